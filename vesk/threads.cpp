// The thread count shared by the library's parallel loops.
#include "vesk/threads.hpp"

#include <atomic>

namespace vesk4 {
namespace detail {

namespace {

std::atomic<int> requested{0};

int default_count()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : static_cast<int>(std::min(hardware, 4u));
}

}  // namespace

int thread_count()
{
    const int n = requested.load(std::memory_order_relaxed);
    return n >= 1 ? n : default_count();
}

void set_thread_count(int count) { requested.store(count, std::memory_order_relaxed); }

}  // namespace detail
}  // namespace vesk4
