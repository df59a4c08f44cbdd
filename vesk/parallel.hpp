/// \file
/// The library's threads, offered to its users: how many one parallel loop may
/// use, and a loop of independent tasks run on the same workers the library's
/// own loops use (started at first need and kept for the process).
#ifndef VESK4_PARALLEL_HPP
#define VESK4_PARALLEL_HPP

#include <cstddef>

#include "vesk/export.hpp"

namespace vesk4 {

/// Threads one parallel loop of the library may use, the calling thread
/// included: the count set by set_thread_count(), else the default, the
/// processors the process may run on (its affinity mask, counted at the first
/// loop), at most 4.  No result of the library depends on it.
VESK4_EXPORT int thread_count();

/// Sets the thread count of every later parallel loop, for the whole process;
/// a count below 1 restores the default.
VESK4_EXPORT void set_thread_count(int count);

/// Runs task(context, i) once for every i < count, on the calling thread and
/// on up to thread_count() - 1 of the library's workers, and returns when all
/// have finished.  Tasks may construct analyzers (whose own loops then share
/// the idle workers); they watch the calling thread's cancellation flag
/// (vesk/cancel.hpp), so a raised flag makes their constructions throw
/// vesk4::cancelled.  task must not throw; workers the system refuses to
/// start leave their tasks to the calling thread.
VESK4_EXPORT void run_parallel(std::size_t count, void (*task)(void* context, std::size_t index),
                               void* context);

}  // namespace vesk4

#endif
