// The memory of a batch's analyses side by side: each holds its estimate of
// the run's bound while it runs, and one that would take the analyses held
// together above the bound waits until others have finished (one alone always
// runs: an analysis above the bound by itself is refused before it starts).
#ifndef VESK4_CLI_MEMORY_BUDGET_HPP
#define VESK4_CLI_MEMORY_BUDGET_HPP

#include <condition_variable>
#include <mutex>

#include "cli/options.hpp"
#include "frontend/memory_bound.hpp"

namespace vesk4 {
namespace cli {

class memory_budget {
public:
    /// The run's bound, read once for the whole run: --max-memory or the
    /// memory available when the first analysis asks, and the address-space limit.
    static memory_budget& of_run(const options& o);

    const frontend::memory_bound& bound() const { return bound_; }

    /// What the analyses may hold together beside the process's own memory
    /// (0: no bound known).
    double limit() const;

    /// Holds `bytes` of the bound while it lives.
    class hold {
    public:
        hold(memory_budget& budget, double bytes);
        ~hold();
        hold(const hold&) = delete;
        hold& operator=(const hold&) = delete;

    private:
        memory_budget& budget_;
        double bytes_;
    };

private:
    explicit memory_budget(const options& o);

    frontend::memory_bound bound_;
    std::mutex lock_;
    std::condition_variable freed_;
    double held_ = 0.0;
    int holders_ = 0;
};

}  // namespace cli
}  // namespace vesk4

#endif
