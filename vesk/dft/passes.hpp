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

// The kernels below run over q in steps of one value V: V = R takes one entry
// at a time (the plain form); a vector of R takes several neighbouring q at once
// with the same operations (lane_passes.cpp), leaving the q it cannot fill.
template <class V, class R>
constexpr std::size_t lanes = sizeof(V) / sizeof(R);

template <class V, class R>
inline V load(const R* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class R>
inline void store(R* p, const V& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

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

// (yr, yi) times (wr, wi): (yr wr - yi wi, yr wi + yi wr); W is R or V.
template <class V, class W>
inline void turn(V& yr, V& yi, W wr, W wi)
{
    const V a = yr * wr - yi * wi;
    const V b = yr * wi + yi * wr;
    yr = a;
    yi = b;
}

// --- the r-point DFTs, on values V ------------------------------------------

// Radix 2: y0 = a0 + a1, y1 = a0 - a1.
template <class V>
inline void dft2(const V* ar, const V* ai, V* yr, V* yi)
{
    yr[0] = ar[0] + ar[1];
    yi[0] = ai[0] + ai[1];
    yr[1] = ar[0] - ar[1];
    yi[1] = ai[0] - ai[1];
}

// Radix 4: t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = a1 - a3;
// y0 = t0 + t2, y1 = t1 - i t3, y2 = t0 - t2, y3 = t1 + i t3.
template <class V>
inline void dft4(const V* ar, const V* ai, V* yr, V* yi)
{
    const V t0r = ar[0] + ar[2], t0i = ai[0] + ai[2], t1r = ar[0] - ar[2], t1i = ai[0] - ai[2];
    const V t2r = ar[1] + ar[3], t2i = ai[1] + ai[3], t3r = ar[1] - ar[3], t3i = ai[1] - ai[3];
    yr[0] = t0r + t2r;
    yi[0] = t0i + t2i;
    yr[1] = t1r + t3i;
    yi[1] = t1i - t3r;
    yr[2] = t0r - t2r;
    yi[2] = t0i - t2i;
    yr[3] = t1r - t3i;
    yi[3] = t1i + t3r;
}

// Odd radix r = 2h + 1: with t_j = a_j + a_(r-j) and u_j = a_j - a_(r-j)
// for j = 1..h,
//   y0 = a0 + t_1 + ... + t_h (in that order),
//   A = a0 + t_1 c_1k + ... + t_h c_hk,  B = u_1 s_1k + ... + u_h s_hk,
//   y_k = (A.re + B.im, A.im - B.re),  y_(r-k) = (A.re - B.im, A.im + B.re),
// where c_jk, s_jk = cos, sin of 2 pi j k / r (at [(j - 1) h + (k - 1)] of
// cr, ci) and B's parts are summed from their first term.
template <class V, class R>
inline void dft_odd(unsigned r, const R* cr, const R* ci, const V* ar, const V* ai, V* yr, V* yi)
{
    constexpr unsigned most = 30;  // h of the largest pass prime, 61
    const unsigned h = (r - 1) / 2;
    V tr[most], ti[most], ur[most], ui[most];
    V sr = ar[0], si = ai[0];
    for (unsigned j = 1; j <= h; ++j) {
        tr[j - 1] = ar[j] + ar[r - j];
        ti[j - 1] = ai[j] + ai[r - j];
        ur[j - 1] = ar[j] - ar[r - j];
        ui[j - 1] = ai[j] - ai[r - j];
        sr = sr + tr[j - 1];
        si = si + ti[j - 1];
    }
    yr[0] = sr;
    yi[0] = si;
    for (unsigned k = 1; k <= h; ++k) {
        V Ar = ar[0], Ai = ai[0];
        V Br = ur[0] * ci[k - 1], Bi = ui[0] * ci[k - 1];
        Ar = Ar + tr[0] * cr[k - 1];
        Ai = Ai + ti[0] * cr[k - 1];
        for (unsigned j = 2; j <= h; ++j) {
            const R c = cr[(j - 1) * h + k - 1], sn = ci[(j - 1) * h + k - 1];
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
}

// The DFT of radix r (Fixed = r, or 0 for any odd r known at run time).
template <class V, class R, unsigned Fixed>
inline void dft_of(const pass_view<R>& v, unsigned r, const V* ar, const V* ai, V* yr, V* yi)
{
    if (Fixed == 2)
        dft2(ar, ai, yr, yi);
    else if (Fixed == 4)
        dft4(ar, ai, yr, yi);
    else
        dft_odd(r, v.cr, v.ci, ar, ai, yr, yi);
}

// --- the passes --------------------------------------------------------------

constexpr unsigned largest_radix = 61;

// The pass over p0 <= p < p1 and q0 <= q < q1, in steps of V over q (the
// same twiddles for every q).  Returns the first q not taken.
template <class V, class R, unsigned Fixed>
std::size_t pass_over_q(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
                        std::size_t q1)
{
    constexpr std::size_t L = lanes<V, R>;
    const unsigned r = Fixed ? Fixed : v.r;
    const std::size_t m = v.m, s = v.s, sm = s * m, q_end = q0 + (q1 - q0) / L * L;
    V ar[largest_radix], ai[largest_radix], yr[largest_radix], yi[largest_radix];
    for (std::size_t p = p0; p < p1; ++p) {
        for (std::size_t q = q0; q < q_end; q += L) {
            const std::size_t i = q + s * p, o = q + s * r * p;
            for (unsigned j = 0; j < r; ++j) {
                ar[j] = load<V>(v.xr + i + j * sm);
                ai[j] = load<V>(v.xi + i + j * sm);
            }
            dft_of<V, R, Fixed>(v, r, ar, ai, yr, yi);
            store(v.yr + o, yr[0]);
            store(v.yi + o, yi[0]);
            for (unsigned k = 1; k < r; ++k) {
                if (p != 0) turn(yr[k], yi[k], v.twr[(k - 1) * m + p], v.twi[(k - 1) * m + p]);
                store(v.yr + o + k * s, yr[k]);
                store(v.yi + o + k * s, yi[k]);
            }
        }
    }
    return q_end;
}

// The pass of s = 1 over p0 <= p < p1, in steps of V over p (twiddles of
// neighbouring p side by side; outputs r entries apart).  Returns the first p
// not taken.  Lane forms only: p = 0, which takes no twiddle, is left to the
// plain form by the caller.
template <class V, class R, unsigned Fixed>
std::size_t pass_over_p(const pass_view<R>& v, std::size_t p0, std::size_t p1)
{
    constexpr std::size_t L = lanes<V, R>;
    const unsigned r = Fixed ? Fixed : v.r;
    const std::size_t m = v.m, p_end = p0 + (p1 - p0) / L * L;
    V ar[largest_radix], ai[largest_radix], yr[largest_radix], yi[largest_radix];
    for (std::size_t p = p0; p < p_end; p += L) {
        for (unsigned j = 0; j < r; ++j) {
            ar[j] = load<V>(v.xr + p + j * m);
            ai[j] = load<V>(v.xi + p + j * m);
        }
        dft_of<V, R, Fixed>(v, r, ar, ai, yr, yi);
        for (unsigned k = 1; k < r; ++k)
            turn(yr[k], yi[k], load<V>(v.twr + (k - 1) * m + p), load<V>(v.twi + (k - 1) * m + p));
        for (unsigned k = 0; k < r; ++k) {
            R er[L], ei[L];
            store(er, yr[k]);
            store(ei, yi[k]);
            for (std::size_t l = 0; l < L; ++l) {
                v.yr[r * (p + l) + k] = er[l];
                v.yi[r * (p + l) + k] = ei[l];
            }
        }
    }
    return p_end;
}

// The pass of radix v.r (over q in steps of V, or over p when Over_p).
template <class V, class R, bool Over_p = false>
std::size_t pass_of_radix(const pass_view<R>& v, std::size_t p0, std::size_t p1, std::size_t q0,
                          std::size_t q1)
{
#define VESK4_DFT_PASS(F) \
    return Over_p ? pass_over_p<V, R, F>(v, p0, p1) : pass_over_q<V, R, F>(v, p0, p1, q0, q1)
    switch (v.r) {
    case 2: VESK4_DFT_PASS(2);
    case 4: VESK4_DFT_PASS(4);
    case 3: VESK4_DFT_PASS(3);
    case 5: VESK4_DFT_PASS(5);
    case 7: VESK4_DFT_PASS(7);
    case 11: VESK4_DFT_PASS(11);
    case 13: VESK4_DFT_PASS(13);
    default: VESK4_DFT_PASS(0);
    }
#undef VESK4_DFT_PASS
}

// Four lanes of double (AVX2), where the processor has them: the q from q0 in
// whole steps of four, returning the first q not taken, and the p of a pass
// of s = 1 from p0 likewise (lane_passes.cpp).
std::size_t pass_in_lanes(const pass_view<double>& v, std::size_t p0, std::size_t p1,
                          std::size_t q0, std::size_t q1);
std::size_t first_pass_in_lanes(const pass_view<double>& v, std::size_t p0, std::size_t p1);

}  // namespace detail
}  // namespace vesk4

#endif
