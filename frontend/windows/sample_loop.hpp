// The loop over a window's samples, each weight computed on its own from its
// index: blocks of samples on the library's threads (frontend::parallel_for),
// so that a window of millions of samples takes its share of the cores and
// its bits do not depend on the thread count.
#ifndef VESK4_FRONTEND_WINDOWS_SAMPLE_LOOP_HPP
#define VESK4_FRONTEND_WINDOWS_SAMPLE_LOOP_HPP

#include <algorithm>
#include <cstddef>

#include "frontend/threads/parallel_for.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {

/// Samples per task: enough to outweigh a task's start.
constexpr std::size_t samples_per_task = std::size_t(1) << 15;

/// weight(i) for every i < m, blocks of samples_per_task on the threads.
template <class Weight>
void for_each_sample(std::size_t m, Weight&& weight)
{
    const std::size_t tasks = (m + samples_per_task - 1) / samples_per_task;
    const auto block = [&](std::size_t task) {
        const std::size_t end = std::min(m, (task + 1) * samples_per_task);
        for (std::size_t i = task * samples_per_task; i < end; ++i) weight(i);
    };
    if (tasks <= 1) {
        if (tasks) block(0);
        return;
    }
    parallel_for(tasks, block);
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4

#endif
