// The plans of the lengths a process transforms, made once and kept: a
// construction of a length met before takes its twiddle tables from here
// instead of running the recurrence again.
//
// The cache holds at most `plans` plans and `bytes` bytes of tables, and
// drops the least recently used plan first; a plan larger than the whole
// bound is made, used and released as if there were no cache.  A plan is
// shared: one dropped while constructions still run on it lives until the
// last of them ends.  Calls from many threads at once are safe; when several
// ask at once for a plan not yet kept, one makes it and the others wait for
// it.  A child process after fork keeps the plans that were finished.
//
// Each thread also keeps its own references to the small plans it used last
// (kept_by_thread_bytes at most each), so that threads asking at once for the
// plan of one length share no lock and no reference count; they hold a plan
// that the cache dropped until their next request at most.
//
// A plan is kept for its element type, its length and the fast forms it was
// made for (lane_forms() and x87_forms() at the time), so a plan made with the
// fast forms off is never handed to a construction that runs with them on, or
// the reverse.
#ifndef VESK4_TRANSFORM_PLAN_CACHE_HPP
#define VESK4_TRANSFORM_PLAN_CACHE_HPP

#include <atomic>
#include <cstddef>
#include <memory>

#include "vesk/transform/plan.hpp"

namespace vesk4 {
namespace detail {

// A plan in use: it lives at least as long as the handle.  Handles are
// moved, not copied, and may be released on another thread than the one that
// took them.
class plan_hold {
public:
    plan_hold() = default;
    plan_hold(plan_hold&& from) noexcept { take(from); }
    plan_hold& operator=(plan_hold&& from) noexcept
    {
        if (this != &from) {
            reset();
            take(from);
        }
        return *this;
    }
    plan_hold(const plan_hold&) = delete;
    plan_hold& operator=(const plan_hold&) = delete;
    ~plan_hold() { reset(); }

    explicit operator bool() const { return plan_ != nullptr; }
    void reset() noexcept;

protected:
    friend struct plan_taker;  // fills handles (plan_cache.cpp)
    const void* plan_ = nullptr;
    std::atomic<int>* pin_ = nullptr;   // a pin on the taking thread's own copy, or
    std::shared_ptr<const void> owned_;  // a reference of the handle's own

private:
    void take(plan_hold& from) noexcept
    {
        plan_ = from.plan_;
        pin_ = from.pin_;
        owned_ = std::move(from.owned_);
        from.plan_ = nullptr;
        from.pin_ = nullptr;
    }
};

template <class T>
class plan_handle : public plan_hold {
public:
    plan_handle() = default;
    explicit plan_handle(plan_hold&& hold) noexcept : plan_hold(std::move(hold)) {}

    const transform_plan<T>& operator*() const { return *get(); }
    const transform_plan<T>* operator->() const { return get(); }
    const transform_plan<T>* get() const { return static_cast<const transform_plan<T>*>(plan_); }
};

// The plan of length n (a power of two, at least 1; else
// std::invalid_argument), from the cache or made now.  Throws std::bad_alloc
// when the plan cannot be allocated; nothing is then left behind.
template <class T>
plan_handle<T> shared_plan(std::size_t n);

struct plan_cache_bound {
    std::size_t plans;
    std::size_t bytes;
    // The largest plan kept (none larger than `bytes` either).  A kept plan
    // stays through the constructions of its length, so their peak holds it
    // (the description's estimate counts it, pipeline/describe.cpp).
    std::size_t largest = static_cast<std::size_t>(-1);
};

// The default bound: as many plans as a program commonly cycles through
// (numpy keeps 16 too), and tables of up to an eighth of the machine's memory
// in all (64 MiB at least: a double plan of 2^20 entries holds 24 MiB).
plan_cache_bound default_plan_cache_bound();

// Plans of at most this many bytes are also kept by each thread that uses them
// (four at most): N <= 8192 for elements of double parts (whose tables keep
// 256 KiB of slack, lane_tables.cpp), N <= 16384 for those of long double parts.
constexpr std::size_t kept_by_thread_bytes = std::size_t(512) << 10;

// Whether a plan of this many bytes (the plan object and its tables) made now
// would be kept under the current bound.
bool plan_cache_keeps(std::size_t bytes);

// For tests: a new bound (plans are dropped at once to meet it; at most 64
// plans), and what the cache holds now.
void set_plan_cache_bound(plan_cache_bound bound);
plan_cache_bound plan_cache_holds();

// Drops every kept plan, and the calling thread's own references (plans still
// in use live on with their users).
void clear_plan_cache();

}  // namespace detail
}  // namespace vesk4

#endif
