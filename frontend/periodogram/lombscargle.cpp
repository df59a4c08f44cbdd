// lombscargle (lombscargle.hpp).
#include "frontend/periodogram/lombscargle.hpp"

#include <algorithm>
#include <cmath>

#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

namespace {

// About this many samples' terms per task, at least one frequency.
constexpr std::size_t terms_per_task = 1 << 16;

// One pass gathers five sums at the unshifted angles w t; the shift by tau is applied afterwards
// through the angle addition formulas, so the samples are not read a second time.
double power_at(const double* t, const double* y, std::size_t n, double w)
{
    long double xc = 0, xs = 0, cc = 0, ss = 0, cs = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double a = w * t[j];
        const long double c = std::cos(a), s = std::sin(a);
        xc += y[j] * c;
        xs += y[j] * s;
        cc += c * c;
        ss += s * s;
        cs += c * s;
    }
    // 2 cs and cc - ss are the sums of sin(2 w t) and cos(2 w t), whose angle is 2 w tau.
    const long double tau = std::atan2(2 * cs, cc - ss) / (2 * static_cast<long double>(w));
    const long double c = std::cos(w * tau), s = std::sin(w * tau);
    const long double c2 = c * c, s2 = s * s, cs2 = 2 * c * s;
    const long double cos_part = c * xc + s * xs, sin_part = c * xs - s * xc;
    return static_cast<double>(0.5L * (cos_part * cos_part / (c2 * cc + cs2 * cs + s2 * ss) +
                                       sin_part * sin_part / (c2 * ss - cs2 * cs + s2 * cc)));
}

struct job {
    const double *t, *y, *freqs;
    std::size_t n, m, per_task;
    double* out;
};

}  // namespace

void lombscargle(const double* t, const double* y, std::size_t n, const double* freqs, std::size_t m,
                 double* out)
{
    // With 1000 samples a task takes 65 frequencies; above 65536 samples the quotient is 0 and is
    // raised to one. The inner max keeps n = 0 from dividing by zero.
    const std::size_t per_task = std::max<std::size_t>(1, terms_per_task / std::max<std::size_t>(n, 1));
    job j{t, y, freqs, n, m, per_task, out};
    // Tasks write disjoint ranges of out, so they need no lock. The job lives on this stack frame
    // and must outlast them.
    vesk4::run_parallel(
        (m + per_task - 1) / per_task,
        [](void* context, std::size_t task) {
            const job& j = *static_cast<const job*>(context);
            const std::size_t end = std::min(j.m, (task + 1) * j.per_task);
            for (std::size_t i = task * j.per_task; i < end; ++i)
                j.out[i] = power_at(j.t, j.y, j.n, j.freqs[i]);
        },
        &j);
}

}  // namespace frontend
}  // namespace vesk4
