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

/// Requests of this many bytes or more always read the limit anew.
constexpr double large_request_bytes = 16.0 * 1024 * 1024;

/// The limit and the virtual size now; none when the process has no limit.
/// The limit is read anew for a request of large_request_bytes or more, else
/// when the last reading is a second old (a call of setrlimit is seen by the
/// next large request, or within a second); the virtual size is read each time.
std::optional<address_space> address_space_limit(double request_bytes = large_request_bytes);

/// Bytes of address space a thread's stack takes (the stack limit, or the
/// system's default of 8 MiB when it has none).
std::uint64_t thread_stack_bytes();

}  // namespace frontend
}  // namespace vesk4

#endif
