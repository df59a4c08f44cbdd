// What a dft_plan holds (dft.hpp): the route of its length and the tables of
// that route, made once per length and kept by the cache (core_cache.cpp).
#ifndef VESK4_DFT_CORE_HPP
#define VESK4_DFT_CORE_HPP

#include <cstddef>
#include <memory>

#include "vesk/dft/chirp.hpp"
#include "vesk/dft/factors.hpp"
#include "vesk/dft/mixed_radix.hpp"

namespace vesk4 {
namespace detail {

template <class R>
struct dft_core {
    explicit dft_core(std::size_t length);

    std::size_t n;
    dft_route route;
    std::unique_ptr<const mixed_radix<R>> mixed;    // mixed_radix route
    std::unique_ptr<const chirp_transform<R>> chirp;  // chirp route
    // The power-of-two route takes the library's transform plan per run
    // (transform/plan_cache.hpp): it follows the fast forms in force.

    std::size_t bytes() const;
    // Entries of working space a run needs, beyond the output arrays.
    std::size_t work_size() const;
};

// The core of length n (1 <= n <= dft_max_length), kept for the process:
// the most recently used lengths, up to a bound in bytes.  Thread-safe.
template <class R>
std::shared_ptr<const dft_core<R>> shared_dft_core(std::size_t n);

// For tests: drops every kept core.
void clear_dft_cores();

}  // namespace detail
}  // namespace vesk4

#endif
