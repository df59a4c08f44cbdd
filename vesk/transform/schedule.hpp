// The stages of a transform on input in bit-reversed order, depth first and
// on worker threads, ending in centred (or natural) order.
#ifndef VESK4_TRANSFORM_SCHEDULE_HPP
#define VESK4_TRANSFORM_SCHEDULE_HPP

#include <cstddef>

#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

// All stages of the transform of length tb.n on re/im, then the reversal
// (with the half rotation unless natural).  Entries from `filled` on hold +0:
// blocks that hold only +0 stay +0 and are skipped.  N >= 2.
template <class T>
void run_stages(T* re, T* im, const plan_tables& tb, std::size_t filled, bool natural);

}  // namespace detail
}  // namespace vesk4

#endif
