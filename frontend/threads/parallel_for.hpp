// The front ends' one parallel loop: body(i) for every i < count on the
// calling thread and the library's workers (vesk4::run_parallel), each task's
// exception kept, and the first by index rethrown once the running tasks have
// finished.  Once task i has thrown (a cancellation, a fault) the tasks after
// it that have not started are skipped; those before it still run, so the
// exception rethrown is the same for any thread count.
#ifndef VESK4_FRONTEND_PARALLEL_FOR_HPP
#define VESK4_FRONTEND_PARALLEL_FOR_HPP

#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

template <class Body>
void parallel_for(std::size_t count, Body&& body)
{
    struct loop {
        Body& body;
        std::vector<std::exception_ptr> errors;
        std::atomic<std::size_t> first_failed{static_cast<std::size_t>(-1)};
    } state{body, std::vector<std::exception_ptr>(count)};
    vesk4::run_parallel(
        count,
        [](void* context, std::size_t i) {
            loop& s = *static_cast<loop*>(context);
            if (i > s.first_failed.load(std::memory_order_relaxed)) return;
            try {
                s.body(i);
            } catch (...) {
                s.errors[i] = std::current_exception();
                for (std::size_t seen = s.first_failed.load(); i < seen && !s.first_failed.compare_exchange_weak(seen, i);) {
                }
            }
        },
        &state);
    for (const std::exception_ptr& e : state.errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace frontend
}  // namespace vesk4

#endif
