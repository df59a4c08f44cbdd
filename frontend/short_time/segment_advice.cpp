// The segmented modes' advice (segment_advice.hpp), on the library's description.
#include "frontend/short_time/segment_advice.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/budget/estimate.hpp"
#include "frontend/spectra/plan.hpp"

namespace vesk4 {
namespace frontend {

namespace {

// x rounded down to `digits` significant digits, as text ("%g" style).
std::string down(double x, int digits)
{
    // The logarithm below needs a positive finite x; zero, negative, infinite and NaN values are
    // turned into text here.
    if (!(x > 0) || !std::isfinite(x)) return x == 0 ? "0" : std::to_string(x);
    const int exponent = static_cast<int>(std::floor(std::log10(x)));
    // The weight of the last digit kept: 123.456 with 5 digits has exponent 2 and unit 0.01, so
    // kept is 123.45.
    const double unit = std::pow(10.0, exponent - digits + 1);
    double kept = std::floor(x / unit) * unit;
    char text[64];
    // Printing rounds to nearest and the floor's product is inexact, so the text may read back
    // above x. It is parsed again and lowered by one unit until it does not, or until kept reaches
    // zero.
    for (;; kept -= unit) {
        std::snprintf(text, sizeof text, "%.*g", digits, kept);
        if (std::strtod(text, nullptr) <= x || kept <= 0) break;
    }
    return text;
}

vesk4::element_type library_element(element type)
{
    switch (type) {
    case element::real: return vesk4::element_type::real;
    case element::extended: return vesk4::element_type::extended;
    case element::complex: return vesk4::element_type::complex;
    default: return vesk4::element_type::complex_extended;
    }
}

// A sigma in samples: whole samples from 1000 on, else five digits.
std::string samples_text(double sigma)
{
    // The cast drops the fraction, so this branch rounds down as down() does: 1234.9 gives 1234.
    // The upper bound keeps the value within the range of long long.
    if (sigma >= 1000 && sigma < 1e15) return std::to_string(static_cast<long long>(sigma)) + " samples";
    return down(sigma, 5) + " samples";
}

// The other way to shorten the segments: they are padded by 2^p.
std::string exponent_hint(const vesk4::description& d)
{
    if (!(d.finish_pad_factor > 1)) return "";
    return " (or a smaller exponent p: the segments are padded by 2^p = " +
           std::to_string(static_cast<long long>(d.finish_pad_factor)) + ")";
}

}  // namespace

std::string sigma_text(double sigma, double interval)
{
    if (!(interval > 0)) return samples_text(sigma);
    // The seconds shown, read back and divided by the interval, must not
    // exceed sigma: start from seconds whose quotient does not.
    double seconds = sigma * interval;
    while (seconds > 0 && seconds / interval > sigma) seconds = std::nextafter(seconds, 0.0);
    // Both forms are rounded down separately: sigma 1234.5 at interval 0.01 reads "12.3 s (1234
    // samples)".
    return down(seconds, 3) + " s (" + samples_text(sigma) + ")";
}

// Returns "" for other mode families and when neither sigma fault is set, which sigma_advice()
// takes as nothing to report. If both faults are set, the signal's limit is the one named.
std::string sigma_refusal_advice(const vesk4::description& d, double interval)
{
    if (d.mode.family != vesk4::mode_family::segmented) return "";
    const std::string asked = "sigma = " + sigma_text(d.sigma, interval);
    std::string why;
    if (d.sigma_too_large)
        why = asked + " exceeds the signal's " + sigma_text(d.sigma_limit, interval);
    else if (d.segment_exponent_too_large)
        why = asked + " makes segments longer than 2^30 entries";
    else
        return "";
    if (!(d.largest_sigma > 0)) return why + "; no sigma fits a signal of so few samples";
    // The exponent hint goes only with the segment-length fault, not with a sigma beyond the
    // signal's limit.
    return why + ": the largest sigma that fits is " + sigma_text(d.largest_sigma, interval) +
           (d.sigma_too_large ? "" : exponent_hint(d));
}

std::string sigma_memory_advice(const vesk4::description& d, double interval, double available,
                                const std::function<double(double sigma)>& bytes)
{
    if (d.mode.family != vesk4::mode_family::segmented) return "";
    const std::string needs = "sigma = " + sigma_text(d.sigma, interval) + " needs about " +
                              byte_text(bytes(d.sigma));
    // The search stops at the sigma asked for, so the advice never proposes a larger one.
    double low = d.smallest_sigma, high = d.largest_sigma > d.sigma ? d.sigma : d.largest_sigma;
    // The negated comparison also catches a NaN bound, besides an empty range.
    if (!(low <= high) || bytes(low) > available)
        return needs + "; no sigma fits in " + byte_text(available) + ": use a shorter block";
    // Past this line bytes(low) fits and bytes(high) does not. The bisection keeps both true, so
    // low can be reported whenever the loop ends: at neighbouring doubles or after 200 halvings.
    // That low is the largest fit relies on bytes not falling as sigma grows.
    if (bytes(high) <= available) return needs;
    // The estimate is a step function of sigma: bisect for its last step below the bound.
    for (int i = 0; i < 200 && std::nextafter(low, high) < high; ++i) {
        // If everything up to 32 fits, a range of 10 to 50 tries 30 (low moves up), 40 (high moves
        // down), then 35 (high again), closing in on 32.
        const double middle = low + (high - low) / 2;
        (bytes(middle) <= available ? low : high) = middle;
    }
    return needs + "; the largest sigma that fits in " + byte_text(available) + " is " +
           sigma_text(low, interval) + exponent_hint(d);
}

vesk4::description describe_construction(element type, const mode_choice& mode,
                                         const mode_values& values, long long n, int p)
{
    const std::vector<double> v = constructor_values(mode, values);
    // Clamped to the largest int before narrowing; a longer signal would otherwise be described
    // with a wrapped length.
    const int count = n > 2147483647LL ? 2147483647 : static_cast<int>(n);
    const std::string text = mode.tag + (mode.raw ? " raw" : "");
    // v[0] and v[1] are read unchecked, so constructor_values() must give at least two values; a
    // missing third or fourth is passed as 0.
    return vesk4::describe(library_element(type), count, p, text, v[0], v[1],
                           v.size() > 2 ? v[2] : 0.0, v.size() > 3 ? v[3] : 0.0);
}

std::string sigma_advice(element type, const mode_choice& mode, const mode_values& values,
                         long long n, int p, double interval, std::string* refusal)
{
    if (mode.reading.family != family::segmented) return "";
    const vesk4::description d = describe_construction(type, mode, values, n, p);
    const std::string advice = sigma_refusal_advice(d, interval);
    // *refusal is written only along with non-empty advice, so the caller's text otherwise stays
    // as it was; a null pointer skips it.
    if (refusal && !advice.empty()) *refusal = d.refusal_text;
    return advice;
}

std::string memory_advice(element type, const mode_choice& mode, const mode_values& values,
                          long long n, int p, double interval, double available)
{
    if (mode.reading.family != family::segmented) return "";
    const vesk4::description d = describe_construction(type, mode, values, n, p);
    // The search calls this for each sigma it tries: a copy of the values with only sigma replaced
    // is planned and costed anew, leaving the caller's values unchanged.
    return sigma_memory_advice(d, interval, available, [&](double sigma) {
        mode_values with = values;
        with.sigma = sigma;
        return estimate_cost(type, plan_analysis(mode, with, n, p)).bytes;
    });
}

}  // namespace frontend
}  // namespace vesk4
