// The one place that decides which form of the stages a plan runs.
//
// Four-lane forms exist for double elements and complex elements of double
// parts (lane_stages.hpp), in builds with VESK4_VECTOR_FORMS; every other
// element type, and every plan made while vector_forms() is false, runs the
// plain stages (stages.hpp).  Both give the same bits.  A vector form for
// another element type is a specialisation of lane_stages and an entry here.
#ifndef VESK4_TRANSFORM_FORMS_HPP
#define VESK4_TRANSFORM_FORMS_HPP

#include <type_traits>

#include "duon/duon.hpp"
#include "vesk/transform/stages.hpp"
#include "vesk/vector_forms.hpp"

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
    VESK4_VECTOR_FORMS &&
    (std::is_same_v<T, double> || std::is_same_v<T, duon4::duon<double>>);

// Two stages per pass in the x87 registers, for elements of long double parts.
template <class T>
constexpr bool extended_forms_built =
    VESK4_VECTOR_FORMS && (defined_x87 != 0) &&
    (std::is_same_v<T, long double> || std::is_same_v<T, duon4::duon<long double>>);

// Whether a plan of element type T made now keeps its table for four lanes.
template <class T>
bool lanes_for_new_plan()
{
    return lane_forms_built<T> && vector_forms();
}

// Whether a plan of element type T made now takes two stages per pass.
template <class T>
bool pairs_for_new_plan()
{
    return extended_forms_built<T> && vector_forms();
}

template <class T>
struct lane_stages;

}  // namespace detail
}  // namespace vesk4

#if VESK4_VECTOR_FORMS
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
    std::conditional_t<extended_forms_built<T>, extended_stages<T>, plain_stages<T>>>;

}  // namespace detail
}  // namespace vesk4

#endif
