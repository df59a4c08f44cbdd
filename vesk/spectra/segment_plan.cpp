// The quantities of a segmented transform (segment_plan.hpp).
#include "vesk/spectra/segment_plan.hpp"

#include <cmath>
#include <sstream>

namespace vesk4 {
namespace detail {

namespace {

// Ten significant digits keep a tiny or huge refused value readable in the message, where
// std::to_string would print six fixed decimals.
std::string text(double x)
{
    std::ostringstream out;
    out.precision(10);
    out << x;
    return out.str();
}

}  // namespace

segment_factors factors_of(tag t)
{
    switch (t) {
    case tag::fx: return {"fx", 6.4, 0.45, 3.2};
    case tag::fe: return {"fe", 5.0, 0.12, 2.5};
    case tag::fw: return {"fw", 6.4, 0.45, 3.2};
    // Any other tag also gets the fc factors; none is refused here.
    default: return {"fc", 6.4, 0.45, 3.2};
    }
}

double segment_exponent(const segment_factors& k, double sigma, double pad_factor)
{
    const double scaled = (sigma * k.length) * pad_factor;
    // Dividing by the double nearest ln 2 and adding 0.5 rounds the base-2
    // logarithm to the nearest integer when it is positive.
    return std::log(scaled) / 0.6931471805599453 + 0.5;
}

bool plan_segments(const segment_factors& k, double freq, double sigma, double pad_factor, int n,
                   segment_plan& plan, std::string& why)
{
    const std::string name = std::string(k.name) + ": ";
    plan = segment_plan{};
    plan.hop = sigma * k.hop;
    // Written as a negation so that a NaN sigma is refused too. With K2 = 0.45, sigma = 2 gives
    // 0.9 and fails.
    if (!(plan.hop >= 1.0)) {
        why = name + "hop h = sigma * " + text(k.hop) + " = " + text(plan.hop) +
              " must be at least 1 sample";
        return false;
    }
    const double D = sigma * k.length;
    const double scaled = D * pad_factor;
    if (!std::isfinite(scaled)) {
        why = name + "D * pad_factor = " + text(scaled) + " must be finite";
        return false;
    }
    // At most 0 means L = 1.
    const double exponent = segment_exponent(k, sigma, pad_factor);
    if (exponent >= max_exponent + 1.0) {
        plan.exponent = max_exponent + 1;
        why = name + "segment length exponent f = " + text(std::trunc(exponent)) + " exceeds the limit " +
              std::to_string(max_exponent);
        return false;
    }
    // With K1 = 6.4, sigma = 100 and pad_factor = 2, scaled is 1280 and the exponent 10.82, so f =
    // 10 and L = 1024. A zero or negative pad_factor gives minus infinity or NaN, which both end
    // at f = 0.
    const int f = exponent >= 1.0 ? static_cast<int>(exponent) : 0;
    plan.exponent = f;
    plan.length = 1;
    for (int i = 0; i < f; ++i) plan.length *= 2;

    const int L = plan.length;
    // Tests trunc(D) > L before the conversion to int: D = 512.9 still fits L = 512, with M = 512.
    if (D >= static_cast<double>(L) + 1.0) {
        why = name + "segment of M = " + text(std::trunc(D)) +
              " samples exceeds its transform length L = " + std::to_string(L);
        return false;
    }
    plan.samples = static_cast<int>(D);

    // A freq of 1 spans half the transform. For L = 1024, freq = 0.25 gives offset 128 and bin
    // 640, while freq = 1 gives offset 512, one past the last bin, and is refused.
    const double offset = std::trunc((freq * static_cast<double>(L)) * 0.5 + 0.5);
    const int half_length = L / 2;
    if (!(offset >= -static_cast<double>(half_length) &&
          offset <= static_cast<double>(L - 1 - half_length))) {
        why = name + "reference bin t = " + text(static_cast<double>(half_length) + offset) +
              " lies outside 0 ... " + std::to_string(L - 1) + " (freq = " + text(freq) + ")";
        return false;
    }
    plan.reference = half_length + static_cast<int>(offset);

    plan.half = sigma * k.half;
    plan.last = static_cast<double>(n - 1) - plan.hop;
    why.clear();
    return true;
}

// Plans accepted by plan_segments have a hop of at least 1, so each step advances. For n = 200 and
// h = 45.5, p_last is 153.5 and the positions are 45, 90 and 135. A small `most` ends the walk
// early when the caller needs no full count.
long long count_segments(const segment_plan& plan, int n, long long most)
{
    long long count = 0;
    for (double position = std::trunc(plan.hop);
         count < most && position < static_cast<double>(n) && position <= plan.last;
         position = std::trunc(position + plan.hop))
        ++count;
    return count;
}

}  // namespace detail
}  // namespace vesk4
