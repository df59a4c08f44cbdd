// The memory of a batch's analyses side by side: each holds its estimate of
// the run's bound while it runs, and one that would take the analyses held
// together above the bound waits until others have finished (one alone always
// runs: an analysis above the bound by itself is refused before it starts).
// Analyses take their share in the order of the inputs, so that one holding
// its share while it waits for its table's turn on standard output never
// waits for a later one.
#ifndef VESK4_CLI_MEMORY_BUDGET_HPP
#define VESK4_CLI_MEMORY_BUDGET_HPP

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "cli/options/options.hpp"
#include "frontend/budget/memory_bound.hpp"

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

    /// The place of input `index` among the analyses that take a share: made
    /// when its job starts; a job that ends without taking one passes it on.
    class place {
    public:
        place(memory_budget& budget, std::size_t index) : budget_(budget), index_(index) {}
        ~place();
        place(const place&) = delete;
        place& operator=(const place&) = delete;

        /// Takes `bytes` of the bound until the place ends, once every earlier
        /// input has taken its share or passed, and there is room.
        void hold(double bytes);

    private:
        memory_budget& budget_;
        std::size_t index_;
        double bytes_ = 0.0;
        bool holding_ = false;
    };

private:
    explicit memory_budget(const options& o);
    // Input index has taken its share or passed; the caller holds the lock.
    void settle_locked(std::size_t index);

    frontend::memory_bound bound_;
    std::mutex lock_;
    std::condition_variable moved_;
    double held_ = 0.0;
    int holders_ = 0;
    std::vector<char> settled_;  // per input: has taken its share or passed
    std::size_t next_ = 0;       // the first input not settled
};

}  // namespace cli
}  // namespace vesk4

#endif
