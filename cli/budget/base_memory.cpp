// The process's own memory (base_memory.hpp).
#include "cli/budget/base_memory.hpp"

#include "cli/budget/footprint.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Read while the process starts, before main.
const double memory_at_start = resident_bytes();

}  // namespace

double base_memory() { return memory_at_start; }

}  // namespace cli
}  // namespace vesk4
