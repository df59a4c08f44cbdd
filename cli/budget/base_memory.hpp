// The process's own memory, beside which every estimate is made.
#ifndef VESK4_CLI_BASE_MEMORY_HPP
#define VESK4_CLI_BASE_MEMORY_HPP

namespace vesk4 {
namespace cli {

/// The process's resident memory when it started, before any input was read.
double base_memory();

}  // namespace cli
}  // namespace vesk4

#endif
