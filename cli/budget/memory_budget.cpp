// The batch's share of the bound (memory_budget.hpp).
#include "cli/budget/memory_budget.hpp"

#include <algorithm>

#include "cli/budget/base_memory.hpp"
#include "frontend/budget/probes.hpp"

namespace vesk4 {
namespace cli {

// The first call's options fix the bound and the number of inputs; later calls get the same object
// whatever they pass.
memory_budget& memory_budget::of_run(const options& o)
{
    static memory_budget budget(o);
    return budget;
}

memory_budget::memory_budget(const options& o)
    : bound_(frontend::current_bound(frontend::fresh_request_bytes, o.max_memory, "--max-memory")),
      settled_(o.inputs.size(), 0)
{
}

double memory_budget::limit() const
{
    double bytes = bound_.bytes != 0 ? static_cast<double>(bound_.bytes) - base_memory() : 0.0;
    if (bound_.space) {
        const double space = static_cast<double>(bound_.space->left()) - frontend::thread_address_space();
        bytes = bytes == 0.0 ? space : std::min(bytes, space);
    }
    return bytes;
}

// Inputs can settle out of order: with 0 and 2 settled next_ stays at 1, and settling 1 moves it
// to 3. Settling an input again leaves next_ alone but still wakes the waiters, who may be waiting
// for bytes just released.
void memory_budget::settle_locked(std::size_t index)
{
    if (index < settled_.size()) settled_[index] = 1;
    while (next_ < settled_.size() && settled_[next_]) ++next_;
    moved_.notify_all();
}

void memory_budget::place::hold(double bytes)
{
    if (holding_) return;
    std::unique_lock<std::mutex> guard(budget_.lock_);
    const double limit = budget_.limit();
    // With no holder a request passes whatever its size; otherwise one above the limit would wait
    // for ever.
    budget_.moved_.wait(guard, [&] {
        const bool turn = index_ >= budget_.settled_.size() || budget_.next_ >= index_;
        const bool room = budget_.holders_ == 0 || limit <= 0.0 || budget_.held_ + bytes <= limit;
        return turn && room;
    });
    budget_.held_ += bytes;
    ++budget_.holders_;
    bytes_ = bytes;
    holding_ = true;
    // The turn passes on while the share is still held, so later inputs can run beside this one.
    budget_.settle_locked(index_);
}

memory_budget::place::~place()
{
    const std::lock_guard<std::mutex> guard(budget_.lock_);
    if (holding_) {
        budget_.held_ -= bytes_;
        --budget_.holders_;
    }
    budget_.settle_locked(index_);
}

}  // namespace cli
}  // namespace vesk4
