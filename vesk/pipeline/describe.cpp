// What a construction will do (describe.hpp, construction.hpp): the mode, the
// lengths, the finishing, the segments, the refusals and the peak memory, in
// the order the pipeline meets them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "vesk/describe.hpp"
#include "vesk/finish/raw_scaling.hpp"
#include "vesk/finish/smoothing.hpp"
#include "vesk/pipeline/construction.hpp"
#include "vesk/spectra/derivative_length.hpp"
#include "vesk/transform/plan_cache.hpp"

namespace vesk4 {
namespace detail {

namespace {

// The largest double in [lo, hi] for which fits() holds, given that it holds
// at lo and fails at hi and that it is monotone: a bisection over the bit
// patterns of non-negative doubles, which are ordered as the values are.
template <class Fits>
double largest_fitting(double lo, double hi, Fits fits)
{
    std::uint64_t a, b;
    std::memcpy(&a, &lo, sizeof a);
    std::memcpy(&b, &hi, sizeof b);
    while (b - a > 1) {
        const std::uint64_t m = a + (b - a) / 2;
        double v;
        std::memcpy(&v, &m, sizeof v);
        (fits(v) ? a : b) = m;
    }
    double v;
    std::memcpy(&v, &a, sizeof v);
    return v;
}

// The sigma limits of a segmented tag on n samples at padding factor pad:
// the largest sigma up to n whose exponent is at most 30, and the smallest
// whose hop reaches one sample.
void sigma_limits(const segment_factors& k, int n, double pad, description& d)
{
    d.sigma_limit = static_cast<double>(n);
    auto fits = [&](double sigma) { return segment_exponent(k, sigma, pad) < 31.0; };
    const double top = static_cast<double>(n);
    d.largest_sigma = n < 1 ? 0.0 : fits(top) ? top : largest_fitting(0.0, top, fits);
    double low = 1.0 / k.hop;
    while (low * k.hop < 1.0) low = std::nextafter(low, HUGE_VAL);
    while (std::nextafter(low, 0.0) * k.hop >= 1.0) low = std::nextafter(low, 0.0);
    d.smallest_sigma = low;
}

// The values by their roles.
void name_values(const double (&par)[4], description& d)
{
    for (int i = 0; i < 4; ++i) {
        switch (d.mode.roles[i]) {
        case value_role::inner_width: d.inner_width = par[i]; break;
        case value_role::outer_width: d.outer_width = par[i]; break;
        case value_role::gauss_width: d.gauss_width = par[i]; break;
        case value_role::freq: d.freq = par[i]; break;
        case value_role::sigma: d.sigma = par[i]; break;
        case value_role::unused: break;
        }
    }
}

void refuse(description& d, refusal why, std::string text)
{
    d.refused = why;
    d.refusal_text = std::move(text);
}

// The segments of tag t (a segmented one) and their plan.
segments_description segments_of(tag t, double freq, double sigma, double pad, int n,
                                 segment_plan& plan)
{
    const segment_factors k = factors_of(t);
    segments_description s;
    const double e = segment_exponent(k, sigma, pad);
    s.exponent_too_large = e >= 31.0;
    s.exponent = e >= 31.0 ? 31 : e >= 1.0 ? static_cast<int>(e) : 0;
    s.formed = plan_segments(k, freq, sigma, pad, n, plan, s.refusal_text);
    if (!s.formed) return s;
    s.length = plan.length;
    s.samples = plan.samples;
    s.hop = plan.hop;
    s.reference_bin = plan.reference;
    s.count = count_segments(plan, n, LLONG_MAX);
    return s;
}

// The segments of a segmented tag: refused when sigma exceeds n (the
// constructor's own check, first) or when they cannot be formed.
void plan_segmented(construction& c, int n, const double (&par)[4])
{
    description& d = c.about;
    const double requested = static_cast<double>(d.transform_length);
    sigma_limits(factors_of(c.chosen), n, requested, d);
    d.finish_pad_factor = requested;
    d.pad_factor = 1.0;
    d.sigma_too_large = par[1] > static_cast<double>(n);
    const segments_description s = segments_of(c.chosen, par[0], par[1], requested, n, c.segments);
    d.segment_exponent = s.exponent;
    d.segment_exponent_too_large = s.exponent_too_large;
    if (d.sigma_too_large) return refuse(d, refusal::sigma_too_large, "VESK4: sigma too large");
    if (!s.formed) return refuse(d, refusal::segments, s.refusal_text);
    d.segment_length = d.nfft = s.length;
    d.segment_samples = s.samples;
    d.hop = s.hop;
    d.reference_bin = s.reference_bin;
    d.segment_count = s.count;
}

// The treatment of `bins` output bins, and the kernel when it smooths.
finish_description finish_of(int bins, double pad, double inner, double outer, bool raw,
                             kernel& k)
{
    finish_description f;
    if (raw)
        f.finish = finishing::raw;
    else if (!widths_pass_ratio(inner, outer))
        f.finish = finishing::ratio_refused;
    else if (!make_kernel(pad, inner, outer, bins, k))
        f.finish = finishing::no_kernel;
    else
        f.finish = finishing::smoothed;
    if (f.finish != finishing::smoothed) return f;
    f.half_width = k.half_width;
    f.blanks_every_bin = 2 * f.half_width >= bins;
    return f;
}

// The finishing of the construction: its widths (1 and 1.5 with "raw") and
// what it does with them.
void plan_finishing(construction& c, const double (&par)[4])
{
    description& d = c.about;
    const bool raw = d.mode.raw;
    const int first = d.mode.family == mode_family::gaussian    ? 1
                      : d.mode.family == mode_family::segmented ? 2
                                                                : 0;
    d.finish_inner = raw ? 1.0 : par[first];
    d.finish_outer = raw ? 1.5 : par[first + 1];
    d.edge = c.chosen == tag::f4 ? 5 : c.chosen == tag::f1 || c.chosen == tag::f2 ? 4 : 0;
    const finish_description f =
        finish_of(static_cast<int>(d.out_length), d.finish_pad_factor, d.finish_inner,
                  d.finish_outer, raw, c.smoothing_kernel);
    d.finish = f.finish;
    d.smooths = f.finish == finishing::smoothed;
    d.half_width = f.half_width;
    d.blanks_every_bin = f.blanks_every_bin;
}

// The bytes the pipeline holds at its peak: re/im throughout; beside them
// first the transform (its plan, and for the segmented tags the segment
// buffers, the turns and the output), then the output with the finishing
// stage's scratch, and with the plan when the plan cache keeps it (counted
// as made by this construction: a plan kept before is not made again).
template <class T>
std::size_t peak_bytes(const construction& c, int n)
{
    const description& d = c.about;
    const std::size_t element = sizeof(T);
    const std::size_t work = 2 * d.work_length * element;
    if (c.chosen == tag::none) return work;
    const std::size_t bins = d.out_length;
    const std::size_t output = 2 * bins * element;
    const bool planned = !is_segmented(c.chosen) || d.segment_count > 0;
    const std::size_t plan = planned ? sizeof(transform_plan<T>) + transform_plan<T>::bytes(bins) : 0;
    const std::size_t kept = plan_cache_keeps(plan) ? plan : 0;
    std::size_t transform = plan;
    if (is_segmented(c.chosen)) {
        transform += output;
        if (d.segment_count > 0)
            transform += 2 * bins * element +
                         (d.segment_count > 1 ? turn_table_bytes(d.segment_length) : 0);
    }
    std::size_t scratch = 0;
    const std::size_t samples = static_cast<std::size_t>(n);
    if (d.finish == finishing::raw && squares_apart<T>(bins, samples))
        scratch = squares_bytes(bins, samples);
    if (d.smooths) scratch = smoothing<T>::bytes(static_cast<int>(bins), c.smoothing_kernel);
    return work + std::max(transform, output + scratch + kept);
}

}  // namespace

template <class T>
construction plan_construction(int n, int p, const std::string& mode, const double (&par)[4])
{
    construction c;
    description& d = c.about;
    d.mode = describe_mode(mode);
    c.chosen = read_mode(mode).chosen;
    const bool windowed = c.chosen == tag::f8 || c.chosen == tag::f16 || c.chosen == tag::gx;
    c.finish_tag = windowed ? tag::f0 : c.chosen;
    name_values(par, d);
    if (n < 0) {
        refuse(d, refusal::negative_count, std::bad_array_new_length().what());
        return c;
    }
    if (p > max_exponent) {
        refuse(d, refusal::exponent_too_large, "vesk: transform exponent p = " + std::to_string(p) +
                                                   " exceeds the limit " + std::to_string(max_exponent));
        return c;
    }
    const int N = p >= 1 ? 1 << p : 1;
    d.transform_length = d.nfft = N;
    const bool segmented = is_segmented(c.chosen);
    d.work_length = static_cast<std::size_t>(segmented ? n : N);
    d.pad_factor = N > n ? static_cast<double>(N) / static_cast<double>(n) : 1.0;
    d.finish_pad_factor = d.pad_factor;
    d.padded = !segmented && n < N;
    d.folded = !segmented && n > N;
    if (c.chosen == tag::none) {
        d.peak_bytes = peak_bytes<T>(c, n);
        return c;
    }
    if (segmented) {
        plan_segmented(c, n, par);
    } else if (d.mode.family == mode_family::derivative && N < derivative_minimum(c.chosen)) {
        const std::string name = tag_name(c.chosen);
        const std::string method = name == "F1" ? "f1" : name == "F2" ? "f2" : "f4";
        refuse(d, refusal::derivative_length,
               derivative_length_refusal(method.c_str(), name.c_str(), N,
                                         derivative_minimum(c.chosen)));
    }
    if (d.refused != refusal::none) return c;
    d.out_length = static_cast<std::size_t>(d.nfft);
    plan_finishing(c, par);
    d.peak_bytes = peak_bytes<T>(c, n);
    return c;
}

template construction plan_construction<double>(int, int, const std::string&, const double (&)[4]);
template construction plan_construction<long double>(int, int, const std::string&,
                                                     const double (&)[4]);
template construction plan_construction<duon4::duon<double>>(int, int, const std::string&,
                                                             const double (&)[4]);
template construction plan_construction<duon4::duon<long double>>(int, int, const std::string&,
                                                                  const double (&)[4]);

}  // namespace detail

finish_description describe_finish(int bins, double pad_factor, double inner_width,
                                   double outer_width, bool raw)
{
    detail::kernel k;
    return detail::finish_of(bins, pad_factor, inner_width, outer_width, raw, k);
}

segments_description describe_segments(const std::string& tag, double freq, double sigma,
                                       double pad_factor, int n)
{
    const detail::tag t = detail::read_mode(tag).chosen;
    if (tag != detail::tag_name(t) || !detail::is_segmented(t)) {
        segments_description s;
        s.refusal_text = "\"" + tag + "\" is not a segmented tag";
        return s;
    }
    detail::segment_plan plan;
    return detail::segments_of(t, freq, sigma, pad_factor, n, plan);
}

description describe(element_type type, int n, int p, const std::string& mode, double par1,
                     double par2, double par3, double par4)
{
    const double par[4] = {par1, par2, par3, par4};
    switch (type) {
    case element_type::real: return detail::plan_construction<double>(n, p, mode, par).about;
    case element_type::extended:
        return detail::plan_construction<long double>(n, p, mode, par).about;
    case element_type::complex:
        return detail::plan_construction<duon4::duon<double>>(n, p, mode, par).about;
    case element_type::complex_extended: break;
    }
    return detail::plan_construction<duon4::duon<long double>>(n, p, mode, par).about;
}

}  // namespace vesk4
