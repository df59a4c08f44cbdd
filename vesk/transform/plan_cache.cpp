// The process's kept plans (plan_cache.hpp): a fixed table of slots under one
// lock, in static storage that is never destroyed (workers still running at
// exit find it intact), so the cache allocates nothing of its own: a plan
// and its shared count come in one allocation, made outside the lock.
//
// In front of it, each thread's own copies of the references to the small
// plans it used last.  A copy is good while the cache's generation (counted
// up whenever the cache drops a plan) is the one it was taken in; a handle
// taken from a copy pins it, so that its thread does not replace it while a
// construction still runs on the plan.
#include "vesk/transform/plan_cache.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

#include "duon/duon.hpp"
#include "vesk/support/process_object.hpp"
#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

namespace {

constexpr std::size_t slot_count = 64;

// Counted up whenever the cache drops a plan: the threads' copies taken in an
// earlier generation may refer to plans the cache no longer keeps.
std::atomic<std::uint64_t> generation{1};

// A plan made for the element type `kind` and the fast forms `forms` (2: the
// lane forms, 1: the x87 forms, as they were when it was made), or a slot
// being filled (ready false: another thread makes the plan), or free.
struct slot {
    int kind = -1;  // -1: free
    int forms = 0;
    std::size_t n = 0;
    bool ready = false;
    std::shared_ptr<const void> plan;
    std::size_t bytes = 0;
    // When last handed out (larger: more recent); threads' copies raise it too.
    std::atomic<std::uint64_t> used{0};

    bool holds(int k, int f, std::size_t length) const
    {
        return kind == k && forms == f && n == length;
    }
    void empty()
    {
        kind = -1;
        ready = false;
        plan.reset();
        bytes = 0;
        used.store(0, std::memory_order_relaxed);
    }
};

using maker = std::shared_ptr<const void> (*)(std::size_t n, std::size_t& bytes);

// What the cache hands out: the plan, and where it keeps it (null: not kept).
struct taken {
    std::shared_ptr<const void> plan;
    std::size_t bytes = 0;
    std::atomic<std::uint64_t>* used = nullptr;
    bool made = false;  // by this call
};

}  // namespace

class plan_cache {
public:
    taken get(int kind, int forms, std::size_t n, maker make)
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            slot* s = find(kind, forms, n);
            if (!s) break;
            if (s->ready) {
                s->used.store(tick(), std::memory_order_relaxed);
                return {s->plan, s->bytes, &s->used};
            }
            made_.wait(hold);  // another thread is making it
        }
        slot* const mine = free_slot();
        if (mine) {
            mine->kind = kind;
            mine->forms = forms;
            mine->n = n;
            mine->ready = false;
        }
        hold.unlock();

        taken t;
        t.made = true;
        try {
            t.plan = make(n, t.bytes);
        } catch (...) {
            hold.lock();
            if (mine) mine->empty();
            made_.notify_all();
            throw;
        }
        std::shared_ptr<const void> dropped[slot_count];
        hold.lock();
        if (mine) {
            if (bound_.plans >= 1 && t.bytes <= bound_.bytes && t.bytes <= bound_.largest) {
                make_room(bound_.plans - 1, bound_.bytes - t.bytes, dropped);
                mine->plan = t.plan;
                mine->bytes = t.bytes;
                mine->ready = true;
                mine->used.store(tick(), std::memory_order_relaxed);
                held_bytes_ += t.bytes;
                t.used = &mine->used;
            } else {
                mine->empty();
            }
            made_.notify_all();
        }
        hold.unlock();
        return t;  // the dropped plans are released here, without the lock
    }

    // The stamp of a thread's copy used again: after every stamp the cache has
    // handed out so far (those are even), the same for all such uses until
    // the cache hands out the next.
    std::uint64_t now() const { return 2 * clock_view_.load(std::memory_order_relaxed) + 1; }

    void set_bound(plan_cache_bound bound)
    {
        std::shared_ptr<const void> dropped[slot_count];
        std::lock_guard<std::mutex> hold(lock_);
        bound_ = {std::min(bound.plans, slot_count), bound.bytes, bound.largest};
        make_room(bound_.plans, bound_.bytes, dropped);
    }

    bool keeps(std::size_t bytes)
    {
        std::lock_guard<std::mutex> hold(lock_);
        return bound_.plans >= 1 && bytes <= bound_.bytes && bytes <= bound_.largest;
    }

    plan_cache_bound holds()
    {
        std::lock_guard<std::mutex> hold(lock_);
        std::size_t plans = 0;
        for (const slot& s : slots_) plans += s.ready ? 1 : 0;
        return {plans, held_bytes_};
    }

    void clear()
    {
        std::shared_ptr<const void> dropped[slot_count];
        std::lock_guard<std::mutex> hold(lock_);
        make_room(0, 0, dropped);
    }

    void lock_for_fork() { lock_.lock(); }
    void unlock_after_fork() { lock_.unlock(); }

    // In the child: one thread, and none of the plans being made will come.
    void renew_after_fork()
    {
        new (&lock_) std::mutex;
        new (&made_) std::condition_variable;
        for (slot& s : slots_)
            if (s.kind >= 0 && !s.ready) s.empty();
    }

private:
    slot* find(int kind, int forms, std::size_t n)
    {
        for (slot& s : slots_)
            if (s.holds(kind, forms, n)) return &s;
        return nullptr;
    }

    slot* free_slot()
    {
        for (slot& s : slots_)
            if (s.kind < 0) return &s;
        return nullptr;
    }

    // Drops the least recently used ready plans until at most `plans` of them
    // and `bytes` bytes are held; their references go to `dropped`.
    void make_room(std::size_t plans, std::size_t bytes, std::shared_ptr<const void>* dropped)
    {
        for (;;) {
            std::size_t ready = 0;
            slot* oldest = nullptr;
            for (slot& s : slots_) {
                if (!s.ready) continue;
                ++ready;
                if (!oldest || s.used.load(std::memory_order_relaxed) <
                                   oldest->used.load(std::memory_order_relaxed))
                    oldest = &s;
            }
            if (!oldest || (ready <= plans && held_bytes_ <= bytes)) return;
            generation.fetch_add(1, std::memory_order_release);
            held_bytes_ -= oldest->bytes;
            *dropped++ = std::move(oldest->plan);
            oldest->empty();
        }
    }

    std::uint64_t tick()
    {
        clock_view_.store(++clock_, std::memory_order_relaxed);
        return 2 * clock_;
    }

    std::mutex lock_;
    std::condition_variable made_;  // a slot being filled was filled or freed
    slot slots_[slot_count];
    plan_cache_bound bound_ = default_plan_cache_bound;
    std::size_t held_bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::atomic<std::uint64_t> clock_view_{0};  // clock_, read without the lock
};

namespace {

plan_cache& the_cache() { return process_object<plan_cache, in_child::renewed>::get(); }

// One thread's copy of a reference the cache handed out.
struct copy {
    int kind = -1;  // -1: none
    int forms = 0;
    std::size_t n = 0;
    std::uint64_t generation = 0;  // of the cache when it was taken
    std::shared_ptr<const void> plan;
    std::atomic<std::uint64_t>* used = nullptr;  // the cache's slot
    std::atomic<int> pins{0};                    // handles running on it
    std::uint64_t last = 0;                      // this thread's clock when last used
};

// A thread's copies.  The library's worker threads live as long as the
// process, and a handle pinned to a thread's copy is released before that
// thread ends, so no copy is destroyed while pinned.
struct thread_copies {
    static constexpr std::size_t count = 4;
    copy copies[count];
    std::uint64_t clock = 0;

    // Releases the copies of earlier generations (all, for 0) that no handle pins.
    void drop_stale(std::uint64_t now)
    {
        for (copy& c : copies)
            if (c.kind >= 0 && c.generation != now && c.pins.load(std::memory_order_acquire) == 0) {
                c.kind = -1;
                c.plan.reset();
            }
    }
};

thread_local thread_copies copies_of_thread;

}  // namespace

void plan_hold::reset() noexcept
{
    if (pin_) pin_->fetch_sub(1, std::memory_order_release);
    owned_.reset();
    plan_ = nullptr;
    pin_ = nullptr;
}

namespace {

// Releases one block for a plan of `bytes` made to be kept.  The C library's
// allocator raises its mmap and trim thresholds to the largest block released
// (up to 32 MiB); a kept plan is never released, and without this the work
// arrays of later constructions were trimmed from the heap and faulted in
// again at every call (2^14 to 2^18 entries 1.4 to 1.8 times slower, numpy's
// arrays in the same process up to 3 times).  The block is 8 times the
// tables, the arrays of one construction of that length (complex long
// double), so that they and a caller's copies stay in the heap.  It comes
// from the C library itself: never touched, it holds no memory.
void release_block_for(std::size_t bytes)
{
    const std::size_t most = (std::size_t(32) << 20) - (std::size_t(64) << 10);  // its mapping within 32 MiB
    void* volatile block = std::malloc(std::min(8 * bytes, most));
    std::free(block);
}

}  // namespace

struct plan_taker {
    static plan_hold take(int kind, int forms, std::size_t n, maker make);
};

plan_hold plan_taker::take(int kind, int forms, std::size_t n, maker make)
{
    thread_copies& mine = copies_of_thread;
    const std::uint64_t now = generation.load(std::memory_order_acquire);
    plan_hold hold;
    for (copy& c : mine.copies) {
        if (c.kind != kind || c.forms != forms || c.n != n || c.generation != now) continue;
        c.pins.fetch_add(1, std::memory_order_relaxed);
        c.last = ++mine.clock;
        // The cache's slot learns of the use when its clock has moved on
        // since (a write to a shared line only then).
        const std::uint64_t at = the_cache().now();
        if (c.used->load(std::memory_order_relaxed) < at) c.used->store(at, std::memory_order_relaxed);
        hold.plan_ = c.plan.get();
        hold.pin_ = &c.pins;
        return hold;
    }
    mine.drop_stale(now);

    taken t = the_cache().get(kind, forms, n, make);
    if (t.made && t.used) release_block_for(t.bytes);
    hold.plan_ = t.plan.get();
    if (t.used && t.bytes <= kept_by_thread_bytes) {
        copy* spare = nullptr;
        for (copy& c : mine.copies)
            if (c.pins.load(std::memory_order_acquire) == 0 && (!spare || c.last < spare->last))
                spare = &c;
        if (spare) {
            spare->kind = kind;
            spare->forms = forms;
            spare->n = n;
            spare->generation = now;
            spare->plan = std::move(t.plan);
            spare->used = t.used;
            spare->pins.store(1, std::memory_order_relaxed);
            spare->last = ++mine.clock;
            hold.pin_ = &spare->pins;
            return hold;
        }
    }
    hold.owned_ = std::move(t.plan);
    return hold;
}

namespace {

template <class T>
constexpr int kind_of()
{
    if constexpr (std::is_same_v<T, double>) return 0;
    if constexpr (std::is_same_v<T, long double>) return 1;
    if constexpr (std::is_same_v<T, duon4::duon<double>>) return 2;
    return 3;
}

template <class T>
std::shared_ptr<const void> make_plan(std::size_t n, std::size_t& bytes)
{
    auto plan = std::make_shared<const transform_plan<T>>(n);
    bytes = sizeof(transform_plan<T>) + transform_plan<T>::bytes(n);
    return plan;
}

}  // namespace

template <class T>
plan_handle<T> shared_plan(std::size_t n)
{
    const int forms = (lane_forms() ? 2 : 0) + (x87_forms() ? 1 : 0);
    return plan_handle<T>(plan_taker::take(kind_of<T>(), forms, n, &make_plan<T>));
}

template plan_handle<double> shared_plan(std::size_t);
template plan_handle<long double> shared_plan(std::size_t);
template plan_handle<duon4::duon<double>> shared_plan(std::size_t);
template plan_handle<duon4::duon<long double>> shared_plan(std::size_t);

void set_plan_cache_bound(plan_cache_bound bound) { the_cache().set_bound(bound); }

bool plan_cache_keeps(std::size_t bytes) { return the_cache().keeps(bytes); }

plan_cache_bound plan_cache_holds() { return the_cache().holds(); }

void clear_plan_cache()
{
    the_cache().clear();
    copies_of_thread.drop_stale(0);
}

}  // namespace detail
}  // namespace vesk4
