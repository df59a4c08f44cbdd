// The memory an analysis may use, and the refusal of one estimated to need
// more: the bound is the memory still available (or the user's own limit,
// vesk's --max-memory), and under an address-space limit (RLIMIT_AS) also
// what that limit leaves of the process's virtual size.
#ifndef VESK4_FRONTEND_MEMORY_BOUND_HPP
#define VESK4_FRONTEND_MEMORY_BOUND_HPP

#include <cstdint>
#include <optional>
#include <string>

#include "frontend/budget/address_space.hpp"

namespace vesk4 {
namespace frontend {

struct memory_bound {
    std::uint64_t bytes = 0;               ///< 0: unknown, nothing is refused on it
    std::string name;                      ///< "--max-memory" for a user's limit, "" for the available memory
    std::optional<address_space> space;    ///< the address-space limit, when there is one
};

/// The available memory for a request of `request_bytes` (read as
/// frontend/budget/probes.hpp keeps it), or `user_limit`, named `user_name`, when
/// given; and the address-space limit now.
memory_bound current_bound(double request_bytes, std::optional<std::uint64_t> user_limit = std::nullopt,
                           const std::string& user_name = "");

/// "" when an analysis estimated at `bytes` of memory, `virtual_bytes` of
/// address space (its memory and the stacks of the threads it starts), fits
/// the bound; else a refusal naming the estimate and the figure it exceeds
/// (of two exceeded, the smaller: the one that binds).
/// `subject` names what needs it.
std::string memory_refusal(double bytes, double virtual_bytes, const memory_bound& bound,
                           const std::string& subject = "the analysis");

/// The smaller of the bound's memory and what its address-space limit
/// leaves: the figure that binds (0 when neither is known).
double binding_bytes(const memory_bound& bound);

/// Address space an analysis takes beyond its memory for threads: the
/// library's worker threads not yet started (it starts them at its first
/// parallel loop and keeps them) and `threads` more, each with its stack and
/// the 64 MiB that the C library reserves for a thread's own heap.
double thread_address_space(int threads = 0);

/// Called after a construction: the library's workers are running.
void note_workers_started();

}  // namespace frontend
}  // namespace vesk4

#endif
