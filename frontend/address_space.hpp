// The address-space limit of the process (RLIMIT_AS, "ulimit -v"): under it
// an allocation fails once the process's virtual size reaches the limit, so
// the front ends compare their estimate with what the limit leaves.
#ifndef VESK4_FRONTEND_ADDRESS_SPACE_HPP
#define VESK4_FRONTEND_ADDRESS_SPACE_HPP

#include <cstdint>
#include <optional>

namespace vesk4 {
namespace frontend {

struct address_space {
    std::uint64_t limit = 0;  ///< the soft limit, bytes
    std::uint64_t used = 0;   ///< the process's virtual size now, bytes
    /// What the limit leaves for new mappings.
    std::uint64_t left() const { return limit > used ? limit - used : 0; }
};

/// The limit and the virtual size now; none when the process has no limit.
std::optional<address_space> address_space_limit();

/// Bytes of address space a thread's stack takes (the stack limit, or the
/// system's default of 8 MiB when it has none).
std::uint64_t thread_stack_bytes();

}  // namespace frontend
}  // namespace vesk4

#endif
