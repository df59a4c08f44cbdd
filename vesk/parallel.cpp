// The public face of the worker threads (threads.hpp holds the machinery).
#include "vesk/parallel.hpp"

#include "vesk/support/threads.hpp"

namespace vesk4 {

int thread_count() { return detail::thread_count(); }

void set_thread_count(int count) { detail::set_thread_count(count); }

void run_parallel(std::size_t count, void (*task)(void*, std::size_t), void* context)
{
    if (count == 0) return;
    const std::size_t threads = static_cast<std::size_t>(detail::thread_count());
    const std::size_t helpers = threads > 1 ? threads - 1 : 0;
    detail::run_chunks(count, count < helpers ? count - 1 : helpers, task, context);
}

}  // namespace vesk4
