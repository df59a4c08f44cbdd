// The bound of an analysis's memory and its refusal (memory_bound.hpp).
#include "frontend/budget/memory_bound.hpp"

#include <algorithm>
#include <atomic>

#include "frontend/budget/estimate.hpp"
#include "frontend/budget/probes.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

memory_bound current_bound(double request_bytes, std::optional<std::uint64_t> user_limit,
                           const std::string& user_name)
{
    memory_bound b;
    if (user_limit) {
        b.bytes = *user_limit;
        b.name = user_name;
    } else {
        b.bytes = available_memory_for(request_bytes);
    }
    b.space = address_space_limit(request_bytes);
    return b;
}

namespace {

// The most worker threads the library has had running after a construction.
std::atomic<int> workers_running{0};

// glibc's reservation for the heap of a thread that allocates (HEAP_MAX_SIZE
// on 64-bit systems).
constexpr double thread_heap_bytes = 64.0 * 1024 * 1024;

}  // namespace

double thread_address_space(int threads)
{
    const int workers = std::max(0, vesk4::thread_count() - 1 - workers_running.load());
    return (static_cast<double>(thread_stack_bytes()) + thread_heap_bytes) * (workers + threads);
}

void note_workers_started()
{
    const int workers = vesk4::thread_count() - 1;
    for (int seen = workers_running.load(); workers > seen && !workers_running.compare_exchange_weak(seen, workers);) {
    }
}

std::string memory_refusal(double bytes, double virtual_bytes, const memory_bound& bound,
                           const std::string& subject)
{
    const bool above_bound = bound.bytes != 0 && bytes > static_cast<double>(bound.bytes);
    const bool above_space = bound.space && virtual_bytes > static_cast<double>(bound.space->left());
    if (!above_bound && !above_space) return "";  // the usual case: no text to make
    const std::string needs = subject + " needs about " + byte_text(bytes) + " of memory";
    // Above both: the smaller one binds, and is the one named.
    if (above_bound && (!above_space || static_cast<double>(bound.bytes) <= static_cast<double>(bound.space->left()))) {
        if (!bound.name.empty()) return needs + ", more than " + bound.name + " " + byte_text(static_cast<double>(bound.bytes));
        return needs + ", but only " + byte_text(static_cast<double>(bound.bytes)) + " are available";
    }
    return needs +
           (virtual_bytes > bytes ? " (" + byte_text(virtual_bytes) + " of address space with its threads)" : "") +
           ", but the address-space limit of " + byte_text(static_cast<double>(bound.space->limit)) +
           " (ulimit -v) leaves only " + byte_text(static_cast<double>(bound.space->left()));
}

double binding_bytes(const memory_bound& bound)
{
    double most = bound.bytes != 0 ? static_cast<double>(bound.bytes) : 0.0;
    if (bound.space && (most == 0.0 || static_cast<double>(bound.space->left()) < most))
        most = static_cast<double>(bound.space->left());
    return most;
}

}  // namespace frontend
}  // namespace vesk4
