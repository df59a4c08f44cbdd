// The watched flag of each thread (cancel.hpp, stop_point.hpp).
#include "vesk/cancel.hpp"

#include "vesk/support/stop_point.hpp"

namespace vesk4 {

namespace {

// Initial-exec: a thread's first access takes no allocation, even in a library
// loaded at run time (a Python extension's).
__attribute__((tls_model("initial-exec"))) thread_local const std::atomic<bool>* watched = nullptr;

}  // namespace

const char* cancelled::what() const noexcept { return "vesk4: construction cancelled"; }

cancel_watch::cancel_watch(const std::atomic<bool>& flag) noexcept : previous_(watched)
{
    watched = &flag;
}

cancel_watch::~cancel_watch() { watched = previous_; }

namespace detail {

const std::atomic<bool>* watched_flag() noexcept { return watched; }

void set_watched_flag(const std::atomic<bool>* flag) noexcept { watched = flag; }

void throw_cancelled() { throw cancelled(); }

}  // namespace detail
}  // namespace vesk4
