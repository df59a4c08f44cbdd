// The rewriter's thread (rewriter.hpp).
#include "cli/follow/rewriter.hpp"

namespace vesk4 {
namespace cli {

// Runs a callback on a background thread, which sleeps on wake_ until changed() sets dirty_ or the
// end sets done_; lock_ guards both flags. An exception from the callback ends the thread and
// waits in error_ for the next changed() or finish(). The thread starts in the constructor, so
// thread_ must stay the last member: run() uses the others at once.
periodic_rewriter::periodic_rewriter(double every_seconds, std::function<void()> rewrite)
    : every_(every_seconds), rewrite_(std::move(rewrite)), thread_([this] { run(); })
{
}

periodic_rewriter::~periodic_rewriter()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void periodic_rewriter::run()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return dirty_ || done_; });
        if (done_) return;
        // Cleared before the rewrite, so a change made during it sets the flag again and is not
        // lost.
        dirty_ = false;
        hold.unlock();
        try {
            rewrite_();
        } catch (...) {
            hold.lock();
            error_ = std::current_exception();
            return;
        }
        hold.lock();
        // The next rewrite no sooner than the interval (or the end).
        wake_.wait_for(hold, every_, [&] { return done_; });
        if (done_) return;
    }
}

void periodic_rewriter::rethrow()
{
    if (error_) std::rethrow_exception(error_);
}

void periodic_rewriter::changed()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        rethrow();
        dirty_ = true;
    }
    wake_.notify_all();
}

void periodic_rewriter::finish()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    wake_.notify_all();
    // Joined first, so error_ can be read without the lock and rewrite_ never runs on two threads
    // at once.
    if (thread_.joinable()) thread_.join();
    rethrow();
    rewrite_();
}

}  // namespace cli
}  // namespace vesk4
