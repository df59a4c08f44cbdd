// Worker threads for the loops whose iterations are independent.  Work is cut
// into contiguous chunks, so every result is the same for any thread count.
#ifndef VESK4_THREADS_HPP
#define VESK4_THREADS_HPP

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk4 {
namespace detail {

// Threads one call may use: by default the hardware's, at most 4.
int thread_count();
// For tests and benchmarks; a count below 1 restores the default.
void set_thread_count(int count);

// body(begin, end) over [0, count) in at most thread_count() chunks of at least
// min_chunk items; the calling thread takes the first chunk, and also every
// chunk whose worker the system would not start (std::system_error, e.g.
// EAGAIN under a thread limit): the chunks stay the same, and so do the
// results.  An exception from any chunk is rethrown after all have finished.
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
    std::vector<std::thread> workers;
    workers.reserve(chunks - 1);
    auto run = [&](std::size_t c) {
        try {
            body(count * c / chunks, count * (c + 1) / chunks);
        } catch (...) {
            errors[c] = std::current_exception();
        }
    };
    std::size_t started = 1;
    try {
        for (; started < chunks; ++started) workers.emplace_back(run, started);
    } catch (const std::system_error&) {
        // No further workers: the chunks from `started` on run here.
    } catch (...) {
        for (std::thread& w : workers) w.join();
        throw;
    }
    run(0);
    for (std::size_t c = started; c < chunks; ++c) run(c);
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace detail
}  // namespace vesk4

#endif
