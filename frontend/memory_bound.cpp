// The bound of an analysis's memory and its refusal (memory_bound.hpp).
#include "frontend/memory_bound.hpp"

#include "frontend/estimate.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

// A user's limit stands in place of the system's figure, which is then not read at all; the
// address-space limit is taken in both cases.
memory_bound current_bound(std::optional<std::uint64_t> user_limit, const std::string& user_name)
{
    memory_bound b;
    if (user_limit) {
        b.bytes = *user_limit;
        b.name = user_name;
    } else {
        b.bytes = available_memory();
    }
    b.space = address_space_limit();
    return b;
}

double thread_stacks(int threads)
{
    // One of the thread_count() threads is not counted as a worker: with a count of 4 and
    // `threads` = 1 the sum is 3 + 1 = 4 stacks.
    const int workers = vesk4::thread_count() - 1;
    return static_cast<double>(thread_stack_bytes()) * (workers + threads);
}

// The memory bound is tested first, so an estimate above both limits is refused on memory. Both
// tests are strict: a need equal to the bound passes.
std::string memory_refusal(double bytes, double virtual_bytes, const memory_bound& bound)
{
    const std::string needs = "the analysis needs about " + byte_text(bytes) + " of memory";
    if (bound.bytes != 0 && bytes > static_cast<double>(bound.bytes)) {
        if (!bound.name.empty()) return needs + ", more than " + bound.name + " " + byte_text(static_cast<double>(bound.bytes));
        return needs + ", but only " + byte_text(static_cast<double>(bound.bytes)) + " are available";
    }
    if (bound.space && virtual_bytes > static_cast<double>(bound.space->left()))
        return needs + " (" + byte_text(virtual_bytes) + " of address space with its threads' stacks)" +
               ", but the address-space limit of " + byte_text(static_cast<double>(bound.space->limit)) +
               " (ulimit -v) leaves only " + byte_text(static_cast<double>(bound.space->left()));
    return "";
}

}  // namespace frontend
}  // namespace vesk4
