// The process's kept plans (plan_cache.hpp): a fixed table of slots under one
// lock, in static storage that is never destroyed (workers still running at
// exit find it intact), so the cache allocates nothing of its own: a plan
// and its shared count come in one allocation, made outside the lock.
#include "vesk/transform/plan_cache.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

#include "duon/duon.hpp"
#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

namespace {

constexpr std::size_t slot_count = 64;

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
    std::uint64_t used = 0;  // when last handed out (larger: more recent)

    bool holds(int k, int f, std::size_t length) const
    {
        return kind == k && forms == f && n == length;
    }
};

using maker = std::shared_ptr<const void> (*)(std::size_t n, std::size_t& bytes);

class plan_cache {
public:
    std::shared_ptr<const void> get(int kind, int forms, std::size_t n, maker make)
    {
        std::unique_lock<std::mutex> hold(lock_);
        slot* mine = nullptr;
        for (;;) {
            slot* s = find(kind, forms, n);
            if (!s) break;
            if (s->ready) {
                s->used = ++clock_;
                return s->plan;
            }
            made_.wait(hold);  // another thread is making it
        }
        mine = free_slot();
        if (mine) *mine = slot{kind, forms, n, false, nullptr, 0, 0};
        hold.unlock();

        std::size_t bytes = 0;
        std::shared_ptr<const void> plan;
        try {
            plan = make(n, bytes);
        } catch (...) {
            hold.lock();
            if (mine) *mine = slot();
            made_.notify_all();
            throw;
        }
        std::shared_ptr<const void> dropped[slot_count];
        hold.lock();
        if (mine) {
            if (bound_.plans >= 1 && bytes <= bound_.bytes) {
                make_room(bound_.plans - 1, bound_.bytes - bytes, dropped);
                mine->plan = plan;
                mine->bytes = bytes;
                mine->ready = true;
                mine->used = ++clock_;
                held_bytes_ += bytes;
            } else {
                *mine = slot();
            }
            made_.notify_all();
        }
        hold.unlock();
        return plan;  // the dropped plans are released here, without the lock
    }

    void set_bound(plan_cache_bound bound)
    {
        std::shared_ptr<const void> dropped[slot_count];
        std::lock_guard<std::mutex> hold(lock_);
        bound_ = {std::min(bound.plans, slot_count), bound.bytes};
        make_room(bound_.plans, bound_.bytes, dropped);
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
            if (s.kind >= 0 && !s.ready) s = slot();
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
                if (!oldest || s.used < oldest->used) oldest = &s;
            }
            if (!oldest || (ready <= plans && held_bytes_ <= bytes)) return;
            held_bytes_ -= oldest->bytes;
            *dropped++ = std::move(oldest->plan);
            *oldest = slot();
        }
    }

    std::mutex lock_;
    std::condition_variable made_;  // a slot being filled was filled or freed
    slot slots_[slot_count];
    plan_cache_bound bound_ = default_plan_cache_bound;
    std::size_t held_bytes_ = 0;
    std::uint64_t clock_ = 0;
};

alignas(plan_cache) unsigned char storage[sizeof(plan_cache)];
plan_cache* current = nullptr;
std::once_flag made;

plan_cache& the_cache()
{
    std::call_once(made, [] {
        current = new (storage) plan_cache;
        pthread_atfork([] { current->lock_for_fork(); }, [] { current->unlock_after_fork(); },
                       [] { current->renew_after_fork(); });
    });
    return *current;
}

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
    bytes = plan->bytes();
    return plan;
}

}  // namespace

template <class T>
std::shared_ptr<const transform_plan<T>> shared_plan(std::size_t n)
{
    return std::static_pointer_cast<const transform_plan<T>>(
        the_cache().get(kind_of<T>(), (lane_forms() ? 2 : 0) + (x87_forms() ? 1 : 0), n,
                        &make_plan<T>));
}

template std::shared_ptr<const transform_plan<double>> shared_plan(std::size_t);
template std::shared_ptr<const transform_plan<long double>> shared_plan(std::size_t);
template std::shared_ptr<const transform_plan<duon4::duon<double>>> shared_plan(std::size_t);
template std::shared_ptr<const transform_plan<duon4::duon<long double>>> shared_plan(std::size_t);

void set_plan_cache_bound(plan_cache_bound bound) { the_cache().set_bound(bound); }

plan_cache_bound plan_cache_holds() { return the_cache().holds(); }

void clear_plan_cache() { the_cache().clear(); }

}  // namespace detail
}  // namespace vesk4
