// Taper weights applied to a block of n samples before its transform.
// Each returns the double weight of sample j (0 <= j < n).
#ifndef VESK4_SPECTRA_WINDOWS_HPP
#define VESK4_SPECTRA_WINDOWS_HPP

namespace vesk4 {
namespace detail {

double w8_weight(int j, int n);                    // (1 - u^2)^4, u = 1 - 2j/(n-1)
double w16_weight(int j, int n);                   // (1 - u^2)^8
double gauss_weight(int j, int n, double sigma);   // exp(-((j - (n-1)/2) / sigma)^2 / 2)

}  // namespace detail
}  // namespace vesk4

#endif
