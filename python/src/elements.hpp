// The four element types as numpy sees them: the numpy scalar behind each
// element (duon4::duon<R> is two parts re, im, the layout of std::complex<R>
// and so of numpy's complex types), the library's element type (its names in
// frontend/spectra/elements.hpp), and whether a value is finite.
#ifndef VESK4_PYTHON_ELEMENTS_HPP
#define VESK4_PYTHON_ELEMENTS_HPP

#include <cmath>
#include <complex>
#include <cstddef>

#include "duon/duon.hpp"
#include "frontend/spectra/elements.hpp"

namespace vesk4 {
namespace python {

template <class T>
struct element_traits;

template <>
struct element_traits<double> {
    using scalar = double;
    using part = double;
    static constexpr frontend::element kind = frontend::element::real;
    static double element(double v) { return v; }
    static bool finite(double v) { return std::isfinite(v); }
};

template <>
struct element_traits<long double> {
    using scalar = long double;
    using part = long double;
    static constexpr frontend::element kind = frontend::element::extended;
    static long double element(long double v) { return v; }
    static bool finite(long double v) { return std::isfinite(v); }
};

template <class R>
struct complex_traits {
    using scalar = std::complex<R>;
    using part = R;
    static duon4::duon<R> element(const std::complex<R>& z) { return {z.real(), z.imag()}; }
    static bool finite(const std::complex<R>& z)
    {
        return std::isfinite(z.real()) && std::isfinite(z.imag());
    }
    static_assert(sizeof(duon4::duon<R>) == sizeof(std::complex<R>) &&
                      offsetof(duon4::duon<R>, re) == 0 &&
                      offsetof(duon4::duon<R>, im) == sizeof(R),
                  "duon<R> must be laid out as numpy's complex of R");
};

template <>
struct element_traits<duon4::duon<double>> : complex_traits<double> {
    static constexpr frontend::element kind = frontend::element::complex;
};

template <>
struct element_traits<duon4::duon<long double>> : complex_traits<long double> {
    static constexpr frontend::element kind = frontend::element::complex_extended;
};

}  // namespace python
}  // namespace vesk4

#endif
