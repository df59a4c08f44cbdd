// The extended twiddle table of a plan (tables.hpp).
#include "vesk/transform/tables.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

// Builds the cosine and sine entries of a plan from a single seed angle, 2 pi / N, each entry
// below N/4 being computed from the one before. The entries N/4 and N/2 are set exactly, and a
// split copy can be added afterwards from the finished entries. The byte count follows the same
// length cases, so the two must change together.
plan_tables::plan_tables(std::size_t length, bool four_lanes)
    : n(length), q(length / 4), h(length / 2)
{
    // The stage count of the plain form: log N / log 2 + 0.1, truncated.
    bits = static_cast<int>(std::log(static_cast<double>(n)) / 0.6931471805599453 + 0.1);
    if (n < 1 || (n & (n - 1)) != 0 || bits != log2_exact(n))
        throw std::invalid_argument("transform length " + std::to_string(n) +
                                    " is not a power of two of at least 1");
    if (n < 2) return;

    const double angle = 6.283185307179586 / static_cast<double>(n);
    double cs, sn;
    sincos(angle, &sn, &cs);  // glibc order: sine first
    // Here h is 1, so at(1) returns this seed, whose sine is the rounded value near 1.2e-16, not
    // zero.
    if (n == 2) {
        half = {cs, sn};
        return;
    }
    // The signed zeros are what negation and exchange give: (1, 0) becomes (-0, 1), then (-1, -0).
    half = {-static_cast<long double>(1), -static_cast<long double>(0)};
    quarter = {-static_cast<long double>(0), static_cast<long double>(1)};
#if VESK4_FAST_FORMS
    lanes = four_lanes && n >= 16;
    if (lanes) {
        build_split(cs, sn);
        return;
    }
#else
    (void)four_lanes;
#endif
    base.resize(q);
    base[0] = {1, 0};
    if (q >= 2) base[1] = {cs, sn};
    // Angle addition: both parts read entry k - 1, so entries must be filled in ascending order.
    for (std::size_t k = 2; k < q; ++k) {
        base[k].c = base[k - 1].c * cs - base[k - 1].s * sn;
        base[k].s = base[k - 1].s * cs + base[k - 1].c * sn;
    }
}

std::size_t plan_tables::bytes(std::size_t length, bool four_lanes, bool two_stage)
{
    if (length < 4) return 0;
    const std::size_t quarter = length / 4;
#if VESK4_FAST_FORMS
    if (four_lanes && length >= 16)
        return storage_bytes(split_store_count(length) * sizeof(double)) +
               static_cast<std::size_t>(log2_exact(length)) * sizeof(split_twiddles);
#else
    (void)four_lanes;
#endif
    return quarter * sizeof(twiddle) + (two_stage ? 4 * quarter * sizeof(double) : 0);
}

// Needs base already filled; entry w lands at 4w to 4w + 3, where split_ptr points, so entry 3
// takes doubles 12 to 15.
void plan_tables::keep_two_stage()
{
    two_stage = true;
    split_base.resize(4 * base.size());
    for (std::size_t w = 0; w < base.size(); ++w) {
        double to[4];
        split_entry(base[w], to);
        for (int k = 0; k < 4; ++k) split_base[4 * w + k] = to[k];
    }
}

}  // namespace detail
}  // namespace vesk4
