// The front ends' one parallel loop: body(i) for every i < count on the
// calling thread and the library's workers (vesk4::run_parallel), each task's
// exception kept, and the first by index rethrown once every task has run.
#ifndef VESK4_FRONTEND_PARALLEL_FOR_HPP
#define VESK4_FRONTEND_PARALLEL_FOR_HPP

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
    } state{body, std::vector<std::exception_ptr>(count)};
    vesk4::run_parallel(
        count,
        [](void* context, std::size_t i) {
            loop& s = *static_cast<loop*>(context);
            try {
                s.body(i);
            } catch (...) {
                s.errors[i] = std::current_exception();
            }
        },
        &state);
    for (const std::exception_ptr& e : state.errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace frontend
}  // namespace vesk4

#endif
