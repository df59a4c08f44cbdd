// window_weights: the checks of each window's parameters, the lengths 0 and 1
// (ones), and the periodic window as the first n of n + 1 symmetric weights;
// the shapes themselves are in shapes.hpp, the library's own in vesk4.
#include "frontend/windows/window_weights.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "frontend/spectra/gauss_width.hpp"
#include "frontend/text/numbers.hpp"
#include "frontend/windows/shapes.hpp"
#include "vesk/window.hpp"

namespace vesk4 {
namespace frontend {
namespace {

// Computes the weights of a named window and refuses parameters the window cannot take.
// window_weights resolves the name and checks the number of parameters first, which is what lets
// the later code index them without a test. The library's own windows then go to own_weights,
// while kaiser_bessel_derived, dpss and the limits of tukey take paths of their own; the rest
// reach shape. A periodic window is made one sample longer and cut back to n. Refusals of a
// parameter's value pass through refuse, which puts the window's name in front.
[[noreturn]] void refuse(const std::string& name, const std::string& what)
{
    throw std::invalid_argument("window " + name + ": " + what);
}

std::string number_text(double v)
{
    std::string text;
    append_number(text, v);
    return text;
}

// The library's weights of a construction over n samples.
std::vector<double> own_weights(const std::string& tag, const std::vector<double>& parameters, std::size_t n)
{
    const double width = tag == "GX" ? parameters[0] : 0.0;
    if (tag == "GX" && !usable_gauss_width(width))
        refuse("GX", std::string("the width must be ") + gauss_width_rule + " in samples, got " + number_text(width));
    // The library takes the length as an int, so this must come before the cast below.
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        refuse(tag, std::to_string(n) + " samples exceed the library's limit 2**31 - 1");
    std::vector<double> w(n);
    vesk4::window_weights(tag, static_cast<int>(n), width, w.data());
    return w;
}

// taylor's nbar: a whole number of at least 1.
long taylor_nbar(double nbar)
{
    // Written as a negated comparison so that NaN is refused too. Infinity equals its own floor
    // and is caught by the upper limit, which also keeps the cast to long in range.
    if (!(nbar >= 1) || nbar != std::floor(nbar) || nbar > 1e6)
        refuse("taylor", "nbar must be a whole number from 1 to 1000000, got " + number_text(nbar));
    return static_cast<long>(nbar);
}

// The symmetric shape of m >= 2 samples.
shapes::weights shape(const std::string& name, const std::vector<double>& q, std::size_t m)
{
    using namespace shapes;
    if (name == "boxcar") return weights(m, 1.0);
    if (name == "triang") return triang(m);
    if (name == "bartlett") return bartlett(m);
    if (name == "parzen") return parzen(m);
    if (name == "bohman") return bohman(m);
    if (name == "blackman") return general_cosine(m, {0.42, 0.50, 0.08});
    if (name == "nuttall") return general_cosine(m, {0.3635819, 0.4891775, 0.1365995, 0.0106411});
    if (name == "blackmanharris") return general_cosine(m, {0.35875, 0.48829, 0.14128, 0.01168});
    if (name == "flattop")
        return general_cosine(m, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368});
    if (name == "hann") return general_cosine(m, {0.5, 1. - 0.5});
    if (name == "hamming") return general_cosine(m, {0.54, 1. - 0.54});
    if (name == "general_hamming") return general_cosine(m, {q[0], 1. - q[0]});
    if (name == "general_cosine") return general_cosine(m, q);
    if (name == "barthann") return barthann(m);
    if (name == "cosine") return cosine(m);
    if (name == "lanczos") return lanczos(m);
    // Parameters left out get their defaults here: 0.5 for tukey, 4, 30 and true for taylor, NaN
    // and 1.0 for exponential. Windows that index q without a test have a lower bound in the name
    // table that guarantees the entry.
    if (name == "tukey") return tukey(m, q.empty() ? 0.5 : q[0]);
    if (name == "taylor")
        return shapes::taylor(m, taylor_nbar(q.size() > 0 ? q[0] : 4), q.size() > 1 ? q[1] : 30,
                              q.size() > 2 ? q[2] != 0 : true);
    if (name == "kaiser") return kaiser(m, q[0]);
    if (name == "gaussian") return gaussian(m, q[0]);
    if (name == "general_gaussian") return general_gaussian(m, q[0], q[1]);
    if (name == "exponential")
        return exponential(m, q.size() > 0 ? q[0] : std::numeric_limits<double>::quiet_NaN(),
                           q.size() > 1 ? q[1] : 1.0);
    if (name == "chebwin") return chebwin(m, q[0]);
    throw std::logic_error("window_weights: no shape for " + name);
}

// dpss's refusals, in the order the checks are made.
void check_dpss(std::size_t n, double nw)
{
    // NaN fails this comparison and the next one, so it gets through to the explicit test at the
    // end.
    if (nw >= static_cast<double>(n) / 2.)
        refuse("dpss", "NW must be less than half the length (" + number_text(static_cast<double>(n) / 2.) +
                           "), got " + number_text(nw));
    if (nw <= 0) refuse("dpss", "NW must be positive, got " + number_text(nw));
    if (std::isnan(nw)) refuse("dpss", "NW must be a number, got nan");
}

// The first sequence scaled to a peak of 1, and for an even length by
// m^2 / (m^2 + NW) (so that its sum approximates that of the continuous window).
std::vector<double> dpss_window(std::size_t n, double nw, bool fftbins)
{
    // The limit is checked against the n asked for, not the longer m: a periodic window of 8
    // samples needs NW below 4, not 4.5.
    check_dpss(n, nw);
    const std::size_t m = fftbins ? n + 1 : n;
    shapes::weights w = std::move(shapes::dpss(m, nw, 1)[0]);
    double peak = w[0];
    for (double v : w) peak = std::fmax(peak, v);
    for (double& v : w) v /= peak;
    // The parity is that of m, not n. A periodic window of n = 7 has m = 8, so with NW 2.5 it is
    // scaled by 64 / 66.5, about 0.962; one of n = 8 has m = 9 and keeps its peak of 1.
    if (m % 2 == 0) {
        const double m2 = static_cast<double>(m) * static_cast<double>(m);
        const double correction = m2 / (m2 + nw);
        for (double& v : w) v *= correction;
    }
    w.resize(n);
    return w;
}

}  // namespace

std::vector<double> window_weights(const window_choice& choice, std::size_t n, bool fftbins)
{
    const std::string name = canonical_window_name(choice.name);
    const std::vector<double>& q = choice.parameters;
    // Throws for an unknown name, so the empty canonical name such a choice gets above goes no
    // further.
    const std::pair<std::size_t, std::size_t> counts = window_parameter_counts(choice.name);
    if (q.size() < counts.first || q.size() > counts.second)
        throw window_arity_error("window " + choice.name + " takes " + std::to_string(counts.first) +
                                 (counts.first == counts.second ? "" : " to " + std::to_string(counts.second)) +
                                 " parameters, got " + std::to_string(q.size()));
    if (name == "F0" || name == "F8" || name == "F16" || name == "GX") return own_weights(name, q, n);
    const bool sym = !fftbins;
    if (name == "kaiser_bessel_derived") {
        // Comes before the length tests, so a periodic request is refused even for n = 0. Since
        // fftbins defaults to true, callers must pass false for this window.
        if (sym == false) refuse(choice.name, "the window is defined only symmetric (fftbins false)");
        if (n == 0) return {};
        if (n % 2 == 1) refuse(choice.name, "the window is defined only for an even length, got " + std::to_string(n));
        return shapes::kaiser_bessel_derived(n, q[0]);
    }
    if (name == "exponential" && sym && !q.empty() && !std::isnan(q[0]))
        refuse(choice.name, "a symmetric window has its center in the middle: give no center");
    // shape needs at least 2 samples. For n of 0 or 1 this returns before the value checks of
    // dpss, tukey and taylor, so those apply only from n = 2.
    if (n <= 1) return std::vector<double>(n, 1.0);
    if (name == "dpss") {
        return dpss_window(n, q[0], fftbins);
    }
    if (name == "tukey" && !q.empty()) {
        // An alpha of 0 or less gives all ones and one of 1 or more gives hann, so the tukey shape
        // sees only values strictly between. NaN fails both comparisons and is refused after them.
        if (q[0] <= 0) return std::vector<double>(n, 1.0);
        if (q[0] >= 1.0) return window_weights({"hann", {}}, n, fftbins);
        if (std::isnan(q[0])) refuse(choice.name, "alpha must be a number, got nan");
    }
    // Periodic n = 8 computes 9 symmetric weights, and the resize drops the last. For a symmetric
    // window the resize changes nothing.
    std::vector<double> w = shape(name, q, sym ? n : n + 1);
    w.resize(n);
    return w;
}

bool finite_weights(const std::vector<double>& weights)
{
    // An empty vector counts as finite; one NaN or infinity is enough for false.
    for (double v : weights)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace frontend
}  // namespace vesk4
