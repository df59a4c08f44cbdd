// The state of the switch between plain and fast forms (fast_forms.hpp).
#include "vesk/support/fast_forms.hpp"

#include <atomic>

namespace vesk4 {
namespace detail {

namespace {

// Relaxed loads and stores suffice for both flags, since no other data is published through them.
std::atomic<bool> requested{true};
std::atomic<bool> eight_requested{true};

bool processor_has_lanes()
{
#if VESK4_FAST_FORMS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool processor_has_eight_lanes()
{
#if VESK4_FAST_FORMS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

}  // namespace

bool lane_forms()
{
    // The processor is probed once, at the first call, but the flag is read every time, so
    // set_fast_forms takes effect later too.
    static const bool available = processor_has_lanes();
    return available && requested.load(std::memory_order_relaxed);
}

bool eight_lanes()
{
    static const bool available = processor_has_eight_lanes();
    // Going through lane_forms() means that turning the fast forms off also turns eight lanes off,
    // while eight_requested keeps its value for when they return.
    return available && lane_forms() && eight_requested.load(std::memory_order_relaxed);
}

bool x87_forms()
{
#if VESK4_FAST_FORMS && defined(__x86_64__)
    // Shares its flag with lane_forms(), so one call switches both.
    return requested.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void set_fast_forms(bool on) { requested.store(on, std::memory_order_relaxed); }

void set_eight_lanes(bool on) { eight_requested.store(on, std::memory_order_relaxed); }

}  // namespace detail
}  // namespace vesk4
