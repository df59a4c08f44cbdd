// How a length is transformed (dft.hpp): its radices in pass order, or the
// chirp transform when a prime factor is too large for a pass of its own.
#ifndef VESK4_DFT_FACTORS_HPP
#define VESK4_DFT_FACTORS_HPP

#include <cstddef>
#include <vector>

namespace vesk4 {
namespace detail {

// The largest prime that gets a pass of its own; lengths with a larger prime
// factor take the chirp transform.
constexpr unsigned largest_pass_prime = 61;

enum class dft_route { power_of_two, mixed_radix, chirp };

// The route of length n >= 1.
dft_route route_of(std::size_t n);

bool is_power_of_two(std::size_t n);

// The radices of n's passes in order: 4s, one 2 if left, then the odd prime
// factors in increasing order with repetition.  Empty when n has a prime
// factor above largest_pass_prime, or n = 1.
std::vector<unsigned> pass_radices(std::size_t n);

// The chirp transform's convolution length: the least power of two >= 2n - 1.
std::size_t chirp_length(std::size_t n);

}  // namespace detail
}  // namespace vesk4

#endif
