// The mixed-radix transform's tables and its run (mixed_radix.hpp).
#include "vesk/dft/mixed_radix.hpp"

#include <algorithm>
#include <type_traits>

#include "vesk/dft/factors.hpp"
#include "vesk/dft/twiddles.hpp"
#include "vesk/support/fast_forms.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/support/threads.hpp"

namespace vesk4 {
namespace detail {

namespace {

// Making tables checks the cancellation flag once every this many entries.
constexpr std::size_t stop_check_every = std::size_t(1) << 16;

// From this length on a pass is cut among threads.
constexpr std::size_t threaded_from = std::size_t(1) << 15;

// One pass over p0 <= p < p1, q0 <= q < q1: in four lanes where the fast
// forms run and the pass has q to fill them, the rest plain.
template <class R>
void run_pass(const pass_view<R>& v, bool in_lanes, std::size_t p0, std::size_t p1,
              std::size_t q0, std::size_t q1)
{
    std::size_t q = q0;
#if VESK4_FAST_FORMS
    if constexpr (std::is_same<R, double>::value) {
        if (in_lanes && v.s >= 4) q = pass_in_lanes(v, p0, p1, q0, q1);
        if (in_lanes && v.s == 1 && p1 > 1) {
            // p = 0 (no twiddle) and what is left after whole steps, plain.
            const std::size_t from = std::max<std::size_t>(p0, 1);
            const std::size_t to = first_pass_in_lanes(v, from, p1);
            if (p0 < from) pass_of_radix<R>(v, p0, from, 0, 1);
            if (to < p1) pass_of_radix<R>(v, to, p1, 0, 1);
            return;
        }
    }
#else
    (void)in_lanes;
#endif
    if (q < q1) pass_of_radix<R>(v, p0, p1, q, q1);
}

}  // namespace

template <class R>
mixed_radix<R>::mixed_radix(std::size_t n) : n_(n)
{
    const std::vector<unsigned> radices = pass_radices(n);
    std::size_t length = n, s = 1;
    root_table roots(n);
    for (const unsigned r : radices) {
        pass ps;
        ps.r = r;
        ps.m = length / r;
        ps.s = s;
        ps.odd = 0;
        ps.twr.resize((r - 1) * ps.m);
        ps.twi.resize((r - 1) * ps.m);
        for (unsigned k = 1; k < r; ++k)
            for (std::size_t p = 0; p < ps.m; ++p) {
                if (p % stop_check_every == 0) stop_point();
                long double c, sn;
                roots.get(p * k, length, c, sn);
                ps.twr[(k - 1) * ps.m + p] = static_cast<R>(c);
                ps.twi[(k - 1) * ps.m + p] = static_cast<R>(-sn);
            }
        if (r % 2 == 1) {
            auto found = std::find_if(odd_.begin(), odd_.end(),
                                      [r](const odd_constants& o) { return o.r == r; });
            if (found == odd_.end()) {
                const unsigned h = (r - 1) / 2;
                odd_constants o{r, std::vector<R>(h * h), std::vector<R>(h * h)};
                for (unsigned j = 1; j <= h; ++j)
                    for (unsigned k = 1; k <= h; ++k)
                        unit_root((j * k) % r, r, o.c[(j - 1) * h + k - 1], o.s[(j - 1) * h + k - 1]);
                odd_.push_back(std::move(o));
                found = odd_.end() - 1;
            }
            ps.odd = static_cast<std::size_t>(found - odd_.begin());
        }
        passes_.push_back(std::move(ps));
        length /= r;
        s *= r;
    }
}

template <class R>
std::size_t mixed_radix<R>::bytes() const
{
    std::size_t b = 0;
    for (const pass& ps : passes_) b += 2 * ps.twr.size() * sizeof(R);
    for (const odd_constants& o : odd_) b += 2 * o.c.size() * sizeof(R);
    return b;
}

template <class R>
void mixed_radix<R>::run(const R* xr, const R* xi, R* yr, R* yi, R* wr, R* wi) const
{
    const std::size_t k = passes_.size();
    if (k == 0) {
        std::copy(xr, xr + n_, yr);
        std::copy(xi, xi + n_, yi);
        return;
    }
    const int threads = n_ >= threaded_from ? thread_count() : 1;
    const bool in_lanes = lane_forms();
    const R* fr = xr;
    const R* fi = xi;
    for (std::size_t i = 0; i < k; ++i) {
        // Long transforms stop between passes once the watched flag is raised.
        if (n_ >= threaded_from) stop_point();
        const pass& ps = passes_[i];
        // The last pass writes y: passes alternate between y and w.
        const bool to_y = (k - 1 - i) % 2 == 0;
        pass_view<R> v{fr, fi, to_y ? yr : wr, to_y ? yi : wi, ps.m, ps.s,
                       ps.twr.data(), ps.twi.data(), nullptr, nullptr, ps.r};
        if (ps.r % 2 == 1) {
            v.cr = odd_[ps.odd].c.data();
            v.ci = odd_[ps.odd].s.data();
        }
        if (threads <= 1) {
            run_pass(v, in_lanes, 0, ps.m, 0, ps.s);
        } else if (ps.m >= ps.s) {
            parallel_chunks(ps.m, 1, [&](std::size_t b, std::size_t e) {
                run_pass(v, in_lanes, b, e, 0, ps.s);
            });
        } else {
            parallel_chunks(ps.s, 1, [&](std::size_t b, std::size_t e) {
                run_pass(v, in_lanes, 0, ps.m, b, e);
            });
        }
        fr = v.yr;
        fi = v.yi;
    }
}

template class mixed_radix<double>;
template class mixed_radix<long double>;

}  // namespace detail
}  // namespace vesk4
