// The passes of the mixed-radix transform (decimation in frequency,
// self-sorting): one pass of radix r over a transform of N = r m s entries
// reads a_j = x[q + s (p + j m)] for j < r, forms the r-point DFT y_k of the
// a_j, multiplies y_k by the twiddle w^(p k) (w = exp(-2 pi i / (r m)); not
// for p = 0, where it is 1) and writes y[q + s (r p + k)], for every p < m and
// q < s.  Every pass's arithmetic is written once here, as plain operations
// in a fixed order; which entries a thread or a vector lane takes changes
// nothing.
#ifndef VESK4_DFT_PASSES_HPP
#define VESK4_DFT_PASSES_HPP

#include <cstddef>

namespace vesk4 {
namespace detail {

// One pass's operands: source and destination (split parts), its sizes, and
// its twiddles w^(p k) at [(k - 1) m + p] (parts c and -s of the angle).
template <class R>
struct pass_view {
    const R* xr;
    const R* xi;
    R* yr;
    R* yi;
    std::size_t m;
    std::size_t s;
    const R* twr;
    const R* twi;
    // Odd radices: cos and sin of 2 pi j k / r at [(j - 1) h + (k - 1)], h = (r - 1) / 2.
    const R* cr;
    const R* ci;
    unsigned r;
};

// (yr, yi) times (wr, wi): (yr wr - yi wi, yr wi + yi wr).
template <class R>
inline void turn(R& yr, R& yi, R wr, R wi)
{
    const R a = yr * wr - yi * wi;
    const R b = yr * wi + yi * wr;
    yr = a;
    yi = b;
}

// Radix 2: y0 = a0 + a1, y1 = a0 - a1.
template <class R>
void pass2(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
           std::size_t q1)
{
    const std::size_t m = v.m, s = v.s;
    for (std::size_t p = p0; p < p1; ++p) {
        const R wr = v.twr[p], wi = v.twi[p];
        for (std::size_t q = q0; q < q1; ++q) {
            const std::size_t i = q + s * p, o = q + s * 2 * p;
            const R ar = v.xr[i], ai = v.xi[i], br = v.xr[i + s * m], bi = v.xi[i + s * m];
            R y1r = ar - br, y1i = ai - bi;
            if (p != 0) turn(y1r, y1i, wr, wi);
            v.yr[o] = ar + br;
            v.yi[o] = ai + bi;
            v.yr[o + s] = y1r;
            v.yi[o + s] = y1i;
        }
    }
}

// Radix 4: t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = a1 - a3;
// y0 = t0 + t2, y1 = t1 - i t3, y2 = t0 - t2, y3 = t1 + i t3.
template <class R>
void pass4(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
           std::size_t q1)
{
    const std::size_t m = v.m, s = v.s, sm = s * m;
    for (std::size_t p = p0; p < p1; ++p) {
        const R w1r = v.twr[p], w1i = v.twi[p];
        const R w2r = v.twr[m + p], w2i = v.twi[m + p];
        const R w3r = v.twr[2 * m + p], w3i = v.twi[2 * m + p];
        for (std::size_t q = q0; q < q1; ++q) {
            const std::size_t i = q + s * p, o = q + s * 4 * p;
            const R a0r = v.xr[i], a0i = v.xi[i];
            const R a1r = v.xr[i + sm], a1i = v.xi[i + sm];
            const R a2r = v.xr[i + 2 * sm], a2i = v.xi[i + 2 * sm];
            const R a3r = v.xr[i + 3 * sm], a3i = v.xi[i + 3 * sm];
            const R t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
            const R t2r = a1r + a3r, t2i = a1i + a3i, t3r = a1r - a3r, t3i = a1i - a3i;
            R y1r = t1r + t3i, y1i = t1i - t3r;
            R y2r = t0r - t2r, y2i = t0i - t2i;
            R y3r = t1r - t3i, y3i = t1i + t3r;
            if (p != 0) {
                turn(y1r, y1i, w1r, w1i);
                turn(y2r, y2i, w2r, w2i);
                turn(y3r, y3i, w3r, w3i);
            }
            v.yr[o] = t0r + t2r;
            v.yi[o] = t0i + t2i;
            v.yr[o + s] = y1r;
            v.yi[o + s] = y1i;
            v.yr[o + 2 * s] = y2r;
            v.yi[o + 2 * s] = y2i;
            v.yr[o + 3 * s] = y3r;
            v.yi[o + 3 * s] = y3i;
        }
    }
}

// Odd radix r = 2h + 1 (Fixed = r, or 0 for v.r): with t_j = a_j + a_(r-j)
// and u_j = a_j - a_(r-j) for j = 1..h,
//   y0 = a0 + t_1 + ... + t_h (in that order),
//   A = a0 + t_1 c_1k + ... + t_h c_hk,  B = u_1 s_1k + ... + u_h s_hk,
//   y_k = (A.re + B.im, A.im - B.re),  y_(r-k) = (A.re - B.im, A.im + B.re),
// where c_jk, s_jk = cos, sin of 2 pi j k / r and B's parts are summed from
// their first term.
template <class R, unsigned Fixed>
void pass_odd(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
           std::size_t q1)
{
    constexpr unsigned most = 31;  // h of the largest pass prime, 61
    const unsigned r = Fixed ? Fixed : v.r, h = (r - 1) / 2;
    const std::size_t m = v.m, s = v.s, sm = s * m;
    R tr[most], ti[most], ur[most], ui[most], yr[2 * most + 1], yi[2 * most + 1];
    for (std::size_t p = p0; p < p1; ++p) {
        for (std::size_t q = q0; q < q1; ++q) {
            const std::size_t i = q + s * p, o = q + s * r * p;
            const R a0r = v.xr[i], a0i = v.xi[i];
            R sr = a0r, si = a0i;
            for (unsigned j = 1; j <= h; ++j) {
                const R ar = v.xr[i + j * sm], ai = v.xi[i + j * sm];
                const R br = v.xr[i + (r - j) * sm], bi = v.xi[i + (r - j) * sm];
                tr[j - 1] = ar + br;
                ti[j - 1] = ai + bi;
                ur[j - 1] = ar - br;
                ui[j - 1] = ai - bi;
                sr = sr + tr[j - 1];
                si = si + ti[j - 1];
            }
            yr[0] = sr;
            yi[0] = si;
            for (unsigned k = 1; k <= h; ++k) {
                R Ar = a0r, Ai = a0i;
                R Br = ur[0] * v.ci[k - 1], Bi = ui[0] * v.ci[k - 1];
                Ar = Ar + tr[0] * v.cr[k - 1];
                Ai = Ai + ti[0] * v.cr[k - 1];
                for (unsigned j = 2; j <= h; ++j) {
                    const R c = v.cr[(j - 1) * h + k - 1], sn = v.ci[(j - 1) * h + k - 1];
                    Ar = Ar + tr[j - 1] * c;
                    Ai = Ai + ti[j - 1] * c;
                    Br = Br + ur[j - 1] * sn;
                    Bi = Bi + ui[j - 1] * sn;
                }
                yr[k] = Ar + Bi;
                yi[k] = Ai - Br;
                yr[r - k] = Ar - Bi;
                yi[r - k] = Ai + Br;
            }
            v.yr[o] = yr[0];
            v.yi[o] = yi[0];
            for (unsigned k = 1; k < r; ++k) {
                R zr = yr[k], zi = yi[k];
                if (p != 0) turn(zr, zi, v.twr[(k - 1) * m + p], v.twi[(k - 1) * m + p]);
                v.yr[o + k * s] = zr;
                v.yi[o + k * s] = zi;
            }
        }
    }
}

// One pass of radix v.r over entries p0 <= p < p1 and q0 <= q < q1.
template <class R>
void run_pass(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
           std::size_t q1)
{
    switch (v.r) {
    case 2: pass2(v, p0, p1, q0, q1); break;
    case 4: pass4(v, p0, p1, q0, q1); break;
    case 3: pass_odd<R, 3>(v, p0, p1, q0, q1); break;
    case 5: pass_odd<R, 5>(v, p0, p1, q0, q1); break;
    case 7: pass_odd<R, 7>(v, p0, p1, q0, q1); break;
    case 11: pass_odd<R, 11>(v, p0, p1, q0, q1); break;
    case 13: pass_odd<R, 13>(v, p0, p1, q0, q1); break;
    default: pass_odd<R, 0>(v, p0, p1, q0, q1); break;
    }
}

}  // namespace detail
}  // namespace vesk4

#endif
