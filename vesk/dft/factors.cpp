// The factorisation of a length into pass radices (factors.hpp).
#include "vesk/dft/factors.hpp"

namespace vesk4 {
namespace detail {

// Picks a length's transform: route_of tests for powers of two first, then reads an empty radix
// list as chirp.
bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

std::vector<unsigned> pass_radices(std::size_t n)
{
    std::vector<unsigned> radices;
    while (n % 4 == 0) {
        radices.push_back(4);
        n /= 4;
    }
    if (n % 2 == 0) {
        radices.push_back(2);
        n /= 2;
    }
    // Odd composites such as 9 never divide n here, their primes being already taken out.
    for (unsigned p = 3; p <= largest_pass_prime && n > 1; p += 2)
        while (n % p == 0) {
            radices.push_back(p);
            n /= p;
        }
    // 134 leaves 67 here, so the 2 already pushed is dropped too.
    if (n != 1) radices.clear();
    return radices;
}

dft_route route_of(std::size_t n)
{
    if (is_power_of_two(n)) return dft_route::power_of_two;
    return pass_radices(n).empty() ? dft_route::chirp : dft_route::mixed_radix;
}

std::size_t chirp_length(std::size_t n)
{
    // For n = 5 the bound is 9, so m stops at 16.
    std::size_t m = 1;
    while (m < 2 * n - 1) m *= 2;
    return m;
}

}  // namespace detail
}  // namespace vesk4
