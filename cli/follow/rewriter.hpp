// The rewrites of a followed stream's average file and plot, on a thread of
// their own: at most one every --every seconds, as soon as that much time
// has passed since the last one and something changed, whether or not more
// samples arrive (a stalled stream still shows its latest frames), and never
// in the way of the frames' rows.
#ifndef VESK4_CLI_FOLLOW_REWRITER_HPP
#define VESK4_CLI_FOLLOW_REWRITER_HPP

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vesk4 {
namespace cli {

class periodic_rewriter {
public:
    /// rewrite() is called on the rewriter's thread, and last by finish().
    periodic_rewriter(double every_seconds, std::function<void()> rewrite);
    ~periodic_rewriter();
    periodic_rewriter(const periodic_rewriter&) = delete;
    periodic_rewriter& operator=(const periodic_rewriter&) = delete;

    /// Something changed: a rewrite is due once the interval has passed.
    /// Rethrows what a rewrite threw.
    void changed();
    /// Stops the thread and rewrites once more, on the caller's thread.
    void finish();

private:
    void run();
    void rethrow();

    std::chrono::duration<double> every_;
    std::function<void()> rewrite_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool dirty_ = false, done_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace cli
}  // namespace vesk4

#endif
