// The thread count shared by the library's parallel loops, and the workers
// that run their chunks: started at first need, kept for the process (as an
// OpenMP runtime keeps its team) and shared by every calling thread.
//
// A parallel loop posts a job of numbered chunks.  Its calling thread and any
// idle workers take the next unclaimed chunk until none is left; the caller
// then waits for the chunks that workers took.  The chunks are the loop's, so
// which thread runs which changes no result.  Because the caller can always
// finish its own job alone, loops of many calling threads at once never wait
// for one another, and a pool without workers (none could be started, or a
// child process after fork) still completes every loop.
//
// Waking a sleeping thread costs tens of microseconds, more than many chunks
// take, so a worker that runs out of jobs and a caller that waits for its
// workers first watch for a short while before they sleep.
//
// The pool lives in static storage, its queue runs through the jobs on the
// callers' stacks and its threads are plain POSIX threads: it allocates
// nothing with operator new, so a call that starts workers leaves no block
// of its own behind.
#include "vesk/support/threads.hpp"

#include "vesk/support/process_object.hpp"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace vesk4 {
namespace detail {

namespace {

std::atomic<int> requested{0};

// The processors this process may run on (its affinity mask, which taskset and
// container limits narrow), at most 4; counted once, at the first loop.
int default_count()
{
    static const int count = [] {
        cpu_set_t allowed;
        unsigned cpus = 0;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            cpus = static_cast<unsigned>(CPU_COUNT(&allowed));
        if (cpus == 0) cpus = std::thread::hardware_concurrency();
        return cpus == 0 ? 1 : static_cast<int>(std::min(cpus, 4u));
    }();
    return count;
}

// How long an idle worker or a waiting caller watches before it sleeps.
constexpr std::chrono::microseconds watch_time{50};

// Polls `ready` for up to watch_time; true when it became true.
template <class Ready>
bool watch(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + watch_time;
    for (int i = 0;; ++i) {
        if (ready()) return true;
        if (i % 64 == 63 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// One parallel loop, on its caller's stack.  Counts are guarded by the pool's lock.
struct job {
    void (*task)(void*, std::size_t);
    void* context;
    std::size_t chunks;
    std::size_t next = 0;  // the next chunk to hand out
    std::size_t taken_by_workers = 0;
    std::atomic<std::size_t> done_by_workers{0};
    bool caller_sleeps = false;
    std::condition_variable finished;  // signalled to a sleeping caller by a worker
    job* later = nullptr;              // the next job in the queue
};

class pool {
public:
    // Runs every chunk of `j` with the help of up to `helpers` workers.
    void run(job& j, std::size_t helpers)
    {
        std::unique_lock<std::mutex> hold(lock_);
        start_workers(helpers);
        if (started_ > 0) {
            enqueue(j);
            const std::size_t wake = std::min(j.chunks - 1, sleeping_);
            for (std::size_t i = 0; i < wake; ++i) work_.notify_one();
        }
        for (;;) {
            const std::size_t c = claim(j);
            if (c == j.chunks) break;
            hold.unlock();
            j.task(j.context, c);
            hold.lock();
        }
        // No chunk is handed out any more: taken_by_workers is final.
        const std::size_t taken = j.taken_by_workers;
        if (j.done_by_workers.load() == taken) return;
        hold.unlock();
        const bool done = watch([&] { return j.done_by_workers.load() == taken; });
        // The last worker may still hold the lock to look at j: take it once more.
        hold.lock();
        if (done) return;
        j.caller_sleeps = true;
        j.finished.wait(hold, [&] { return j.done_by_workers.load() == taken; });
    }

    // Before fork: hold the lock, so that the child's copy of the pool is
    // consistent.  The child has none of the workers; it starts afresh.
    void lock_for_fork() { lock_.lock(); }
    void unlock_after_fork() { lock_.unlock(); }

private:
    static constexpr std::size_t most_workers = 63;

    void enqueue(job& j)
    {
        job** end = &first_;
        while (*end) end = &(*end)->later;
        *end = &j;
        queued_.fetch_add(1);
    }

    void dequeue(job& j)
    {
        for (job** at = &first_; *at; at = &(*at)->later)
            if (*at == &j) {
                *at = j.later;
                queued_.fetch_sub(1);
                return;
            }
    }

    // The next chunk of `j`, or j.chunks when all are handed out; the caller
    // holds the lock.  A job leaves the queue with its last chunk.
    std::size_t claim(job& j)
    {
        if (j.next == j.chunks) return j.chunks;
        const std::size_t c = j.next++;
        if (j.next == j.chunks) dequeue(j);
        return c;
    }

    // Up to `count` workers; one the system will not start is simply not
    // there (tried again by a later loop).  The caller holds the lock.
    void start_workers(std::size_t count)
    {
        count = std::min(count, most_workers);
        while (started_ < count) {
            pthread_t thread;
            if (pthread_create(&thread, nullptr, &pool::serve, this) != 0) return;
            pthread_detach(thread);
            ++started_;
        }
    }

    static void* serve(void* self)
    {
        static_cast<pool*>(self)->serve();
        return nullptr;
    }

    void serve()
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (!first_) {
                hold.unlock();
                watch([&] { return queued_.load() > 0; });
                hold.lock();
                ++sleeping_;
                work_.wait(hold, [&] { return first_ != nullptr; });
                --sleeping_;
            }
            job& j = *first_;
            const std::size_t c = claim(j);
            ++j.taken_by_workers;
            hold.unlock();
            j.task(j.context, c);
            hold.lock();
            // Under the lock: the caller leaves only once it can take the lock.
            j.done_by_workers.fetch_add(1);
            if (j.caller_sleeps) j.finished.notify_one();
        }
    }

    std::mutex lock_;
    std::condition_variable work_;        // workers wait here for jobs
    job* first_ = nullptr;                // jobs with chunks still to hand out
    std::atomic<std::size_t> queued_{0};  // their number, for watching without the lock
    std::size_t sleeping_ = 0;            // workers waiting on work_
    std::size_t started_ = 0;
};

// The process's pool, made at first use and never destroyed: its workers wait
// for work until the process ends, and a loop run during static destruction
// still finds it.  A child process after fork makes a new one in its place
// (the parent's workers do not exist there).
pool& the_pool() { return process_object<pool, in_child::remade>::get(); }

}  // namespace

int thread_count()
{
    const int n = requested.load(std::memory_order_relaxed);
    return n >= 1 ? n : default_count();
}

void set_thread_count(int count) { requested.store(count, std::memory_order_relaxed); }

void run_chunks(std::size_t chunks, std::size_t helpers, void (*task)(void*, std::size_t),
                void* context)
{
    job j;
    j.task = task;
    j.context = context;
    j.chunks = chunks;
    the_pool().run(j, helpers);
}

}  // namespace detail
}  // namespace vesk4
