// What one finishing call works on (vesk<T>::pass): handed down by the
// construction, or made by a direct finish() call from the object as it is.
#ifndef VESK4_PIPELINE_PASS_HPP
#define VESK4_PIPELINE_PASS_HPP

#include <cstddef>

#include "vesk/finish/smoothing.hpp"
#include "vesk/pipeline/mode.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

template <class T>
struct vesk<T>::pass {
    detail::tag tag = detail::tag::none;  // the exact tag of the call
    double pad_factor = 0.0;              // converts the widths into bins
    // re/im hold the spectrum in natural order (zero frequency first), read
    // rotated into centred order.
    bool natural = false;
    // The block energy, summed late alongside the raw power sum so that the two
    // chains of additions overlap: the samples while it is pending.
    bool energy_pending = false;
    const T* energy_x = nullptr;
    const T* energy_y = nullptr;
    std::size_t energy_n = 0;
    // A construction's pass follows its description: it smooths with the
    // described kernel, or (null) not at all.  A direct call makes the
    // kernel from its widths.
    bool described = false;
    const detail::kernel* kernel = nullptr;
};

}  // namespace vesk4

#endif
