// The public face of the worker threads (threads.hpp holds the machinery).
#include "vesk/parallel.hpp"

#include <algorithm>
#include <atomic>

#include "vesk/support/threads.hpp"

namespace vesk4 {

int thread_count() { return detail::thread_count(); }

void set_thread_count(int count) { detail::set_thread_count(count); }

namespace {

// The tasks of one run_parallel call, handed out one index at a time to the
// runners (the calling thread and at most thread_count() - 1 workers).
struct tasks {
    std::atomic<std::size_t> next{0};
    std::size_t count;
    void (*task)(void*, std::size_t);
    void* context;
    const std::atomic<bool>* flag;  // the caller's cancellation flag, watched by every runner
};

}  // namespace

void run_parallel(std::size_t count, void (*task)(void*, std::size_t), void* context)
{
    if (count == 0) return;
    const std::size_t threads = static_cast<std::size_t>(std::max(1, detail::thread_count()));
    const std::size_t runners = std::min(threads, count);
    if (runners == 1) {
        for (std::size_t i = 0; i < count; ++i) task(context, i);
        return;
    }
    // One chunk per runner, each taking indices until none is left: the pool
    // shares a job's chunks with every idle worker it has, so the chunks, not
    // the tasks, bound how many threads run at once.
    tasks t;
    t.count = count;
    t.task = task;
    t.context = context;
    t.flag = detail::watched_flag();
    detail::run_chunks(
        runners, runners - 1,
        [](void* shared, std::size_t) {
            tasks& t = *static_cast<tasks*>(shared);
            const detail::watching caller(t.flag);
            for (std::size_t i; (i = t.next.fetch_add(1, std::memory_order_relaxed)) < t.count;)
                t.task(t.context, i);
        },
        &t);
}

}  // namespace vesk4
