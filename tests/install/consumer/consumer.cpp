// A user's program built against an installed vesk4 and nothing else: one
// analyzer of each element type over a single complex exponential, whose
// spectrum is known (N at bin m, zero elsewhere), kept in a std::vector, and
// its description.
// Prints one line per element type and exits non-zero on any mismatch.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vesk/describe.hpp"
#include "vesk/dft.hpp"
#include "vesk/vesk.hpp"
#include "vesk/version.hpp"

namespace {

const int exponent = 9;
const int length = 1 << exponent;
const int bin = 37;

long double part(double x) { return x; }
long double part(long double x) { return x; }
template <class R>
long double part(const duon4::duon<R>& z) { return std::hypot(z.re, z.im); }

template <class T>
T element(long double value) { return T(value); }

// Largest deviation of re/im from the exact spectrum, relative to N.
template <class T>
bool check(const char* name)
{
    const long double two_pi = 6.283185307179586476925286766559L;
    std::vector<T> x(length), y(length);
    for (int j = 0; j < length; ++j) {
        const long double angle = two_pi * ((1L * bin * j) % length) / length;
        x[j] = element<T>(std::cos(angle));
        y[j] = element<T>(std::sin(angle));
    }
    std::vector<vesk4::vesk<T>> analyzers;
    analyzers.emplace_back(x.data(), y.data(), length, exponent, "F0 raw", 0.0, 0.0);
    const vesk4::vesk<T>& a = analyzers.front();
    long double worst = 0;
    for (int k = 0; k < length; ++k) {
        const long double expected = k == bin ? length : 0;
        worst = std::fmax(worst, std::fabs(part(a.re[k]) - expected));
        worst = std::fmax(worst, std::fabs(part(a.im[k])));
    }
    const vesk4::description d = vesk4::describe<T>(length, exponent, "F0 raw", 0.0, 0.0);
    const bool ok = a.nfft == length && worst / length < 1e-9 && std::fabs(a.rms - 1) < 1e-12 &&
                    d.nfft == a.nfft && d.mode.raw && d.work_length == std::size_t(length);
    std::printf("%s %s: nfft %d, largest deviation %.3Lg\n", ok ? "ok" : "FAILED", name, a.nfft,
                worst);
    return ok;
}

// vesk4::dft of a length that is no power of two (1000 = 2^3 5^3) over the
// exponential of bin 37: 1000 there, zero elsewhere.
template <class R>
bool check_dft(const char* name)
{
    const long double two_pi = 6.283185307179586476925286766559L;
    const int n = 1000;
    std::vector<R> x(n), y(n), re(n), im(n);
    for (int j = 0; j < n; ++j) {
        const long double angle = two_pi * ((1L * bin * j) % n) / n;
        x[j] = static_cast<R>(std::cos(angle));
        y[j] = static_cast<R>(std::sin(angle));
    }
    const vesk4::dft_plan<R> plan(n);
    plan.forward(x.data(), y.data(), re.data(), im.data());
    long double worst = 0;
    for (int k = 0; k < n; ++k) {
        worst = std::fmax(worst, std::fabs(re[k] - (k == bin ? n : 0)));
        worst = std::fmax(worst, std::fabs(static_cast<long double>(im[k])));
    }
    const bool ok = plan.size() == std::size_t(n) && worst / n < 1e-12;
    std::printf("%s dft %s: n %d, largest deviation %.3Lg\n", ok ? "ok" : "FAILED", name, n, worst);
    return ok;
}

}  // namespace

int main()
{
    bool ok = std::strcmp(vesk4::version(), VESK4_VERSION_STRING) == 0;
    std::printf("%s library version %s, headers %s\n", ok ? "ok" : "FAILED", vesk4::version(),
                VESK4_VERSION_STRING);
    ok &= check<double>("double");
    ok &= check<long double>("long double");
    ok &= check<duon4::duon<double>>("duon<double>");
    ok &= check<duon4::duon<long double>>("duon<long double>");
    ok &= check_dft<double>("double");
    ok &= check_dft<long double>("long double");
    return ok ? 0 : 1;
}
