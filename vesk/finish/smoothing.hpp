// The magnitude smoothing of the finishing stage, step by step: the kernel of
// two widths, the smoothed bins (each keeping its phase), the repair of empty
// bins, the renormalisation to the block's power and the blanking of edges.
#ifndef VESK4_FINISH_SMOOTHING_HPP
#define VESK4_FINISH_SMOOTHING_HPP

#include <cstddef>
#include <memory>

#include "vesk/describe.hpp"

namespace vesk4 {
namespace detail {

// Weight 1 / (1 + c2 d^2 + c8 d^8) at offset d, for |d| <= half_width.
struct kernel {
    double c2;
    double c8;
    long long half_width;
};

// The ratio test of the widths: outer / inner within [1.472, 4.684], both
// comparisons strict (a NaN passes).
inline bool widths_pass_ratio(double inner_width, double outer_width)
{
    return !(outer_width < lowest_width_ratio * inner_width ||
             outer_width > highest_width_ratio * inner_width);
}

// The kernel of the widths (in bins of pad_factor) over n bins; false when the
// ratio test refuses them or they define no kernel (zero, NaN or infinite
// widths, coefficients that overflow): the output then stays as it is.
bool make_kernel(double pad_factor, double inner_width, double outer_width, int n, kernel& k);

template <class T>
class smoothing {
public:
    // Smooths the n bins of out_re/out_im into work arrays of its own.
    smoothing(const T* out_re, const T* out_im, int n, const kernel& k);

    // The bytes of those work arrays and of the kernel's denominators.
    static std::size_t bytes(int n, const kernel& k)
    {
        const std::size_t size = static_cast<std::size_t>(n);
        const std::size_t terms =
            2 * k.half_width < n ? static_cast<std::size_t>(2 * k.half_width + 1) : 0;
        return 2 * size * sizeof(T) + (size + terms) * sizeof(double);
    }

    // Empty bins (magnitude exactly zero) from edge to n - edge - 1, ascending,
    // take the mean of their smoothed neighbours; an end bin of the whole
    // array takes its one neighbour.
    void repair(int edge);

    // out = factor * smoothed over bins edge .. n - edge - 1, the factor
    // bringing their power to (n - 2 edge) rms^2; bins outside stay.
    void renormalise(T* out_re, T* out_im, int edge, double rms) const;

private:
    int n_;
    std::unique_ptr<T[]> re_, im_;
    std::unique_ptr<double[]> magnitude_;
};

// Bins 0 .. edge-1 and the last edge bins of out_re/out_im set to zero.
template <class T>
void blank_edges(T* out_re, T* out_im, int n, int edge);

}  // namespace detail
}  // namespace vesk4

#endif
