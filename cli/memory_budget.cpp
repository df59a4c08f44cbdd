// The batch's share of the bound (memory_budget.hpp).
#include "cli/memory_budget.hpp"

#include <algorithm>

#include "cli/estimate_report.hpp"
#include "frontend/probes.hpp"

namespace vesk4 {
namespace cli {

memory_budget& memory_budget::of_run(const options& o)
{
    // The static is built once, by the first caller, and concurrent first calls wait for it; the
    // options passed by later calls are not looked at.
    static memory_budget budget(o);
    return budget;
}

memory_budget::memory_budget(const options& o)
    : bound_(frontend::current_bound(frontend::fresh_request_bytes, o.max_memory, "--max-memory"))
{
}

// What the analyses may hold together beside the process's own memory.
double memory_budget::limit() const
{
    double bytes = bound_.bytes != 0 ? static_cast<double>(bound_.bytes) - base_memory() : 0.0;
    if (bound_.space) {
        const double space = static_cast<double>(bound_.space->left()) - frontend::thread_address_space();
        bytes = bytes == 0.0 ? space : std::min(bytes, space);
    }
    return bytes;
}

memory_budget::hold::hold(memory_budget& budget, double bytes) : budget_(budget), bytes_(bytes)
{
    std::unique_lock<std::mutex> guard(budget_.lock_);
    const double limit = budget_.limit();
    budget_.freed_.wait(guard, [&] {
        // A request with no other holder passes whatever its size, and a limit of 0 stops nobody.
        // With a limit of 100 and 60 held, a request for 50 waits until held_ falls to 50 or less.
        return budget_.holders_ == 0 || limit <= 0.0 || budget_.held_ + bytes_ <= limit;
    });
    budget_.held_ += bytes_;
    ++budget_.holders_;
}

memory_budget::hold::~hold()
{
    {
        const std::lock_guard<std::mutex> guard(budget_.lock_);
        budget_.held_ -= bytes_;
        --budget_.holders_;
    }
    // Waiters ask for different amounts, so waking just one could pick one that still does not fit
    // while another would.
    budget_.freed_.notify_all();
}

}  // namespace cli
}  // namespace vesk4
