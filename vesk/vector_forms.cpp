// The state of the switch between plain and vector forms.
#include "vesk/vector_forms.hpp"

#include <atomic>

namespace vesk4 {
namespace detail {

namespace {

std::atomic<bool> requested{true};

bool processor_has_them()
{
#if VESK4_VECTOR_FORMS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

}  // namespace

bool vector_forms()
{
    static const bool available = processor_has_them();
    return available && requested.load(std::memory_order_relaxed);
}

void set_vector_forms(bool on) { requested.store(on, std::memory_order_relaxed); }

}  // namespace detail
}  // namespace vesk4
