// The mixed-radix transform of a length whose prime factors all have passes
// (factors.hpp): its passes and their tables, made once, run many times.
#ifndef VESK4_DFT_MIXED_RADIX_HPP
#define VESK4_DFT_MIXED_RADIX_HPP

#include <cstddef>
#include <vector>

#include "vesk/dft/passes.hpp"

namespace vesk4 {
namespace detail {

template <class R>
class mixed_radix {
public:
    // n >= 1 with pass_radices(n) not empty, or n = 1 or a power of two.
    explicit mixed_radix(std::size_t n);

    std::size_t size() const { return n_; }
    // The bytes of the tables.
    std::size_t bytes() const;

    // The forward transform of x into y (natural order), with w as working
    // space; all n entries each, x distinct from y and w.  Passes of long
    // transforms are cut among the library's threads (the cut changes no bit),
    // and a raised cancellation flag (vesk/cancel.hpp) stops them between
    // passes with vesk4::cancelled.
    void run(const R* xr, const R* xi, R* yr, R* yi, R* wr, R* wi) const;

private:
    struct pass {
        unsigned r;
        std::size_t m, s;
        std::vector<R> twr, twi;
        std::size_t odd;  // index of the radix's constants in odd_, for odd r
    };
    struct odd_constants {
        unsigned r;
        std::vector<R> c, s;
    };
    std::size_t n_;
    std::vector<pass> passes_;
    std::vector<odd_constants> odd_;
};

extern template class mixed_radix<double>;
extern template class mixed_radix<long double>;

}  // namespace detail
}  // namespace vesk4

#endif
