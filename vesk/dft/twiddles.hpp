// The constants of the transforms of any length: roots of unity rounded from
// long double, from angles reduced exactly in integers first.
#ifndef VESK4_DFT_TWIDDLES_HPP
#define VESK4_DFT_TWIDDLES_HPP

#include <cstddef>
#include <vector>

namespace vesk4 {
namespace detail {

// cos and sin of 2 pi k / n in long double, for k < n (k reduced by the caller).
void unit_root_ld(std::size_t k, std::size_t n, long double& c, long double& s);

// The same rounded to R (double or long double).
template <class R>
void unit_root(std::size_t k, std::size_t n, R& c, R& s)
{
    long double cl, sl;
    unit_root_ld(k, n, cl, sl);
    c = static_cast<R>(cl);
    s = static_cast<R>(sl);
}

// unit_root_ld(k * (n / length), n) for every divisor `length` of n: the
// values unit_root_ld(k, length) (the same quotients, rounded alike), each
// evaluated once per table.  The tables of a transform's passes share one.
class root_table {
public:
    explicit root_table(std::size_t n);
    // cos and sin of 2 pi k / length, k < length, length dividing n.
    void get(std::size_t k, std::size_t length, long double& c, long double& s);

private:
    std::size_t n_, step_;                // step_: gcd(8, n), the stride of the angles met
    std::vector<long double> cos_, sin_;  // at angle index i / step_, filled on first use
    std::vector<bool> filled_;
};

// (a * b) mod n without overflow, for a, b < n <= 2^32.
inline std::size_t product_mod(std::size_t a, std::size_t b, std::size_t n)
{
    return static_cast<std::size_t>((static_cast<unsigned __int128>(a) * b) % n);
}

}  // namespace detail
}  // namespace vesk4

#endif
