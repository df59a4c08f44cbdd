// Worker threads for the loops whose iterations are independent.  Work is cut
// into contiguous chunks, so every result is the same for any thread count.
// The workers are started at first need and kept for the process (threads.cpp).
#ifndef VESK4_SUPPORT_THREADS_HPP
#define VESK4_SUPPORT_THREADS_HPP

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "vesk/support/stop_point.hpp"

namespace vesk4 {
namespace detail {

// Threads one call may use: by default the processors the process may run on
// (its affinity), at most 4.
int thread_count();
// For tests and benchmarks; a count below 1 restores the default.
void set_thread_count(int count);

// task(context, c) once for every chunk c < chunks: the calling thread takes
// chunks in turn, and so do the process's workers (at most `helpers` of them)
// while any are left.  Returns when every chunk has finished.  Workers that
// the system will not start (std::system_error, e.g. EAGAIN under a thread
// limit) leave their chunks to the calling thread.  task must not throw.
void run_chunks(std::size_t chunks, std::size_t helpers, void (*task)(void*, std::size_t),
                void* context);

// body(begin, end) over [0, count) in at most thread_count() chunks of at least
// min_chunk items.  The chunks are fixed by count, min_chunk and thread_count()
// alone; which thread runs which changes nothing.  An exception from any
// chunk is rethrown (the first by chunk) after all have finished.  Each chunk
// watches the caller's cancellation flag, and none starts once it is raised.
template <class Body>
void parallel_chunks(std::size_t count, std::size_t min_chunk, Body body)
{
    std::size_t chunks = static_cast<std::size_t>(thread_count());
    if (min_chunk < 1) min_chunk = 1;
    chunks = std::min(chunks, count / min_chunk);
    if (chunks <= 1) {
        if (count > 0) body(std::size_t(0), count);
        return;
    }
    std::vector<std::exception_ptr> errors(chunks);
    const std::atomic<bool>* const flag = watched_flag();
    auto run = [&](std::size_t c) {
        const watching caller(flag);
        try {
            stop_point();
            body(count * c / chunks, count * (c + 1) / chunks);
        } catch (...) {
            errors[c] = std::current_exception();
        }
    };
    using run_type = decltype(run);
    run_chunks(chunks, chunks - 1,
               [](void* context, std::size_t c) { (*static_cast<run_type*>(context))(c); }, &run);
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// first() and second(), independent of each other, on two threads when
// `worth` and the thread count allow it, else first() and then second() on
// the calling thread.  Either may run loops of its own (nested loops take
// workers that are idle).  An exception from either is rethrown after both.
template <class First, class Second>
void side_by_side(bool worth, First first, Second second)
{
    if (!worth || thread_count() < 2) {
        first();
        second();
        return;
    }
    parallel_chunks(2, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t task = begin; task < end; ++task) task == 0 ? first() : second();
    });
}

}  // namespace detail
}  // namespace vesk4

#endif
