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
// A plan is kept for its element type, its length and the fast forms it was
// made for (lane_forms() and x87_forms() at the time), so a plan made with the
// fast forms off is never handed to a construction that runs with them on, or
// the reverse.
#ifndef VESK4_TRANSFORM_PLAN_CACHE_HPP
#define VESK4_TRANSFORM_PLAN_CACHE_HPP

#include <cstddef>
#include <memory>

#include "vesk/transform/plan.hpp"

namespace vesk4 {
namespace detail {

// The plan of length n (a power of two, at least 1; else
// std::invalid_argument), from the cache or made now.  Throws std::bad_alloc
// when the plan or the cache's entry for it cannot be allocated; nothing is
// then left behind.
template <class T>
std::shared_ptr<const transform_plan<T>> shared_plan(std::size_t n);

struct plan_cache_bound {
    std::size_t plans;
    std::size_t bytes;
};

// The default bound: as many plans as a program commonly cycles through
// (numpy keeps 16 too), and tables of up to 64 MiB in all (a double plan of
// 2^20 entries holds 24 MiB).
constexpr plan_cache_bound default_plan_cache_bound{16, std::size_t(64) << 20};

// For tests: a new bound (plans are dropped at once to meet it; at most 64
// plans), and what the cache holds now.
void set_plan_cache_bound(plan_cache_bound bound);
plan_cache_bound plan_cache_holds();

// Drops every kept plan (those still in use live on with their users).
void clear_plan_cache();

}  // namespace detail
}  // namespace vesk4

#endif
