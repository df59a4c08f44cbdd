// The one place that decides which form of the stages a plan runs.
//
// Both fast forms are built with VESK4_FAST_FORMS (support/fast_forms.hpp):
//   four lanes     elements of double parts (lane_stages.hpp), while
//                  lane_forms() holds (AVX2 and FMA); the spans of double
//                  elements on eight lanes while eight_lanes() holds too
//   x87 two-stage  elements of long double parts (extended_stages.hpp), while
//                  x87_forms() holds (every x86-64 processor, AVX2 or not)
// Every other plan runs the plain stages (stages.hpp).  All give the same
// bits.  A fast form for another element type is a specialisation of
// lane_stages and an entry here.
#ifndef VESK4_TRANSFORM_FORMS_HPP
#define VESK4_TRANSFORM_FORMS_HPP

#include <type_traits>

#include "duon/duon.hpp"
#include "vesk/transform/stages.hpp"
#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

// The x87 forms are written for x86-64.
#if defined(__x86_64__)
constexpr int defined_x87 = 1;
#else
constexpr int defined_x87 = 0;
#endif

template <class T>
constexpr bool lane_forms_built =
    VESK4_FAST_FORMS &&
    (std::is_same_v<T, double> || std::is_same_v<T, duon4::duon<double>>);

// Two stages per pass in the x87 registers, for elements of long double parts.
template <class T>
constexpr bool x87_forms_built =
    VESK4_FAST_FORMS && (defined_x87 != 0) &&
    (std::is_same_v<T, long double> || std::is_same_v<T, duon4::duon<long double>>);

// Whether a plan of element type T made now keeps its table for four lanes.
template <class T>
bool lanes_for_new_plan()
{
    return lane_forms_built<T> && lane_forms();
}

// Whether a plan of element type T made now takes two stages per pass.
template <class T>
bool two_stage_for_new_plan()
{
    return x87_forms_built<T> && x87_forms();
}

template <class T>
struct lane_stages;

}  // namespace detail
}  // namespace vesk4

#if VESK4_FAST_FORMS
#include "vesk/transform/lane_stages.hpp"
#endif
#include "vesk/transform/extended_stages.hpp"

namespace vesk4 {
namespace detail {

// The stages of element type T: lane_stages (which fall back to the plain
// stages for plans without four lanes) or plain_stages.
template <class T>
using stages_of = std::conditional_t<
    lane_forms_built<T>, lane_stages<T>,
    std::conditional_t<x87_forms_built<T>, extended_stages<T>, plain_stages<T>>>;

}  // namespace detail
}  // namespace vesk4

#endif
