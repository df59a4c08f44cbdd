// Radix-2 decimation-in-time transform with an extended-precision twiddle table.
//
// The butterflies use twiddle (j + 1) t instead of j t, which yields the
// transform with a positive exponent shifted by one bin; reversing the array
// turns that into the forward transform, and a half rotation centres it.
//
// The butterflies of one stage are independent, and each reads only the two
// entries it writes, so the stages are taken depth first in blocks that stay
// in cache: a block's lower stages all run before the stage that joins it to
// its neighbour.  Every butterfly keeps its operands and its table entry, so
// the result is the same as stage by stage over the whole array.  The reversal
// and the half rotation together reverse each half in place; the last stage
// stores its results there directly.  Long transforms share the stages among
// worker threads by blocks and runs of butterflies, which changes no operand.
//
// Double elements (and complex elements of double parts) go through exact
// four-lane butterflies where the processor has them (butterfly_avx2.hpp),
// with the table in split form; zero-padded inputs skip the blocks that hold
// only +0 (transform.hpp).
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vesk/butterfly_avx2.hpp"
#include "vesk/precision.hpp"
#include "vesk/reversal_avx2.hpp"
#include "vesk/threads.hpp"
#include "vesk/transform.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace detail {

namespace {

struct entry {
    long double c;
    long double s;
};

std::size_t reverse_bits(std::size_t x, int bits)
{
    std::size_t r = 0;
    for (int i = 0; i < bits; ++i) {
        r = (r << 1) | (x & 1);
        x >>= 1;
    }
    return r;
}

int log2_exact(std::size_t n)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    return bits;
}

// Split form w = hi + lo of an extended value (lo keeps the sign of hi when
// zero, so that hi + lo is w again, signed zeros included).
void split(long double w, double& hi, double& lo)
{
    hi = static_cast<double>(w);
    lo = static_cast<double>(w - static_cast<long double>(hi));
    if (lo == 0) lo = std::signbit(hi) ? -0.0 : 0.0;
}

// Storage of a large table in huge pages where the system offers them: each
// call builds its tables afresh, and first touching many small pages costs
// more than filling them.
constexpr std::size_t huge_page = std::size_t(2) << 20;

double* allocate_table(std::size_t count)
{
    const std::size_t bytes = count * sizeof(double);
    void* p = nullptr;
    if (bytes >= 2 * huge_page) {
        if (posix_memalign(&p, huge_page, (bytes + huge_page - 1) / huge_page * huge_page) != 0)
            throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);  // advice only: no error if refused
    } else {
        p = std::malloc(bytes > 0 ? bytes : 1);
        if (!p) throw std::bad_alloc();
    }
    return static_cast<double*>(p);
}

void release_table(double* p) { std::free(p); }

}  // namespace

// cos and sin of 2 pi k / N: one sincos seed, an extended recurrence up to
// N/4, the rest by exact negation and exchange.  Only entries 1 .. N/2 are
// read; they are kept as the recurrence part (entries below N/4) and formed
// from it when read.
struct plan_tables {
    std::size_t n = 0, q = 0, h = 0;
    int bits = 0;
    std::vector<entry> base;  // entries 0 .. q-1 (plans without four lanes)
    entry half{};             // entry N/2 (for N = 2 the seed itself)
    entry quarter{};          // entry N/4 (N >= 4)

    // Double elements on four lanes: entries 1 .. N/4 in split form, and per
    // stage s from 2 to L - 2 the 2^s twiddles (j + 1) t (the last stage
    // reads the quarter table, turned for its upper half).
    bool lanes = false;
    std::unique_ptr<double[], void (*)(double*)> split_store{nullptr, release_table};
    split_twiddles quarter_table{};
    std::vector<split_twiddles> by_stage;

    explicit plan_tables(std::size_t length, bool four_lanes);

    // Entry w of the table, 1 <= w <= N/2.  Plans with four lanes keep only
    // the split tables and the entries N/4 and N/2.
    entry at(std::size_t w) const
    {
        if (w == h) return half;
        if (w == q) return quarter;
        if (w < q) return base[w];
        if (w < 2 * q) return {-base[w - q].s, base[w - q].c};
        return half;
    }
};

plan_tables::plan_tables(std::size_t length, bool four_lanes) : n(length), q(length / 4), h(length / 2)
{
    // The stage count of the plain form: log N / log 2 + 0.1, truncated.
    bits = static_cast<int>(std::log(static_cast<double>(n)) / 0.6931471805599453 + 0.1);
    if (n < 1 || (n & (n - 1)) != 0 || bits != log2_exact(n))
        throw std::invalid_argument("transform length " + std::to_string(n) +
                                    " is not a power of two of at least 1");
    if (n < 2) return;

    const double angle = 6.283185307179586 / static_cast<double>(n);
    double cs, sn;
    sincos(angle, &sn, &cs);  // glibc order: sine first
    if (n == 2) {
        half = {cs, sn};
        return;
    }
    half = {-static_cast<long double>(1), -static_cast<long double>(0)};
    quarter = {-static_cast<long double>(0), static_cast<long double>(1)};
    lanes = four_lanes && n >= 16;
    if (!lanes) {
        base.resize(q);
        base[0] = {1, 0};
        if (q >= 2) base[1] = {cs, sn};
        for (std::size_t k = 2; k < q; ++k) {
            base[k].c = base[k - 1].c * cs - base[k - 1].s * sn;
            base[k].s = base[k - 1].s * cs + base[k - 1].c * sn;
        }
        return;
    }

    // Four lanes.  The quarter table: entries 1 .. q-1 from the recurrence and
    // N/4 = (-0, 1); the last stage uses entry j + 1 for offset j < N/4 and
    // N/4 + i = (-S[i], C[i]) above, read turned.  Stage s from 2 to L - 2
    // (span c = 2^s) has the entries (j + 1) N / (2c): stage L - 2 the even
    // entries of the quarter table and then the same turned, each lower stage
    // every second entry of the stage above.  (The extended entries are not
    // kept: these plans read only the split tables.)
    // The block holds 3 N - 16 doubles.  One only a little larger than the two
    // work arrays together made the C library's allocator trim the heap after
    // every construction and fault it in again at the next (measured at
    // N = 2^14: twice the time); 256 KB of slack, never touched, avoid that.
    split_store.reset(allocate_table(std::max(3 * n - 16, 2 * n + 32768)));
    double* const store = split_store.get();
    quarter_table = {store, store + q, store + 2 * q, store + 3 * q};
    by_stage.resize(static_cast<std::size_t>(bits));
    // stage s at store + 4 q + 4 (2^s - 4): ch, cl, sh, sl of 2^s each
    auto start = [&](int s) { return store + 4 * q + 4 * ((std::size_t(1) << s) - 4); };
    for (int s = 2; s <= bits - 2; ++s) {
        const std::size_t c = std::size_t(1) << s;
        double* ch = start(s);
        by_stage[static_cast<std::size_t>(s)] = {ch, ch + c, ch + 2 * c, ch + 3 * c};
    }
    {
        double* ch = store;
        double* cl = ch + q;
        double* sh = cl + q;
        double* sl = sh + q;
        // Entries 1 .. q-1 from the recurrence, split by extended stores
        // alone (no double is read back while the recurrence runs).  They lie
        // strictly inside the first quadrant: no hi is zero, so the sign of a
        // zero lo does not matter.
        long double c = cs, s = sn;
        for (std::size_t w = 1; w < q; ++w) {
            if (w >= 2) {
                const long double c1 = c * cs - s * sn;
                const long double s1 = s * cs + c * sn;
                c = c1;
                s = s1;
            }
            ch[w - 1] = static_cast<double>(c);
            sh[w - 1] = static_cast<double>(s);
            cl[w - 1] = static_cast<double>(c - static_cast<long double>(ch[w - 1]));
            sl[w - 1] = static_cast<double>(s - static_cast<long double>(sh[w - 1]));
        }
        split(quarter.c, ch[q - 1], cl[q - 1]);
        split(quarter.s, sh[q - 1], sl[q - 1]);
    }
    {
        double* ch = start(bits - 2);
        double* cl = ch + q;
        double* sh = cl + q;
        double* sl = sh + q;
        const std::size_t half_q = q / 2;
        every_second_avx2(quarter_table, ch, cl, sh, sl, half_q);
        quarter_turn_avx2({ch, cl, sh, sl}, ch + half_q, cl + half_q, sh + half_q, sl + half_q,
                          half_q);
    }
    for (int s = bits - 3; s >= 2; --s) {
        const std::size_t c = std::size_t(1) << s;
        double* ch = start(s);
        every_second_avx2(by_stage[static_cast<std::size_t>(s + 1)], ch, ch + c, ch + 2 * c,
                          ch + 3 * c, c);
    }
}

namespace {

// --- butterflies ------------------------------------------------------------

// Complex elements of double parts: with four lanes both parts of an element
// go through them with the element's twiddle (re and im viewed as arrays of
// parts).
using complex_double = duon4::duon<double>;

double* parts(complex_double* a) { return reinterpret_cast<double*>(a); }

// One butterfly: o + ip = (cw + i sw) b, formed wide and rounded once.
template <class T>
inline void butterfly(T& are, T& aim, T& bre, T& bim, long double cw, long double sw)
{
    const T o = detail::narrow<T>(cw * bre - sw * bim);
    const T p = detail::narrow<T>(sw * bre + cw * bim);
    bre = are - o;
    are = are + o;
    bim = aim - p;
    aim = aim + p;
}

// Butterflies j0 .. j1-1 of the block at re/im whose halves are `span` apart.
template <class T>
void span_range(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                const plan_tables& tb)
{
    const std::size_t step = tb.h / span;
    for (std::size_t j = j0; j < j1; ++j) {
        const entry e = tb.at((j + 1) * step);
        butterfly(re[j], im[j], re[j + span], im[j + span], e.c, e.s);
    }
}

// Four-lane butterflies j0 .. j1-1 of a span (multiples of 4), `width`
// doubles per element: the last stage reads the quarter table, as it is
// below N/4 and turned above.
void lanes_span(double* re, double* im, std::size_t width, std::size_t span, std::size_t j0,
                std::size_t j1, const plan_tables& tb)
{
    auto run = [&](std::size_t a, std::size_t b, const split_twiddles& tw, std::size_t entry,
                   bool turned) {
        if (a >= b) return;
        const split_twiddles from{tw.ch + entry, tw.cl + entry, tw.sh + entry, tw.sl + entry};
        if (width == 1)
            span_avx2(re + a, im + a, span, b - a, from, turned);
        else
            span_pairs_avx2(re + 2 * a, im + 2 * a, span, b - a, from, turned);
    };
    if (span == tb.h) {
        const std::size_t q = tb.q;
        run(j0, std::min(j1, q), tb.quarter_table, j0, false);
        run(std::max(j0, q), j1, tb.quarter_table, std::max(j0, q) - q, true);
        return;
    }
    run(j0, j1, tb.by_stage[static_cast<std::size_t>(log2_exact(span))], j0, false);
}

// Four lanes where the processor has them; j0 and j1 are multiples of 4.
void span_range(double* re, double* im, std::size_t span, std::size_t j0, std::size_t j1,
                const plan_tables& tb)
{
    if (tb.lanes && span >= 4) {
        lanes_span(re, im, 1, span, j0, j1, tb);
        return;
    }
    span_range<double>(re, im, span, j0, j1, tb);
}

// All stages of one block of `length` entries that fits in cache, stage by
// stage, each table entry loaded once per stage.
template <class T>
void leaf_stages(T* re, T* im, std::size_t length, const plan_tables& tb)
{
    for (std::size_t span = 1; span < length; span *= 2) {
        const std::size_t step = tb.h / span;
        for (std::size_t j = 0; j < span; ++j) {
            const entry e = tb.at((j + 1) * step);
            for (std::size_t idx = j; idx < length; idx += 2 * span)
                butterfly(re[idx], im[idx], re[idx + span], im[idx + span], e.c, e.s);
        }
    }
}

void leaf_stages(double* re, double* im, std::size_t length, const plan_tables& tb)
{
    if (tb.lanes && length >= 8) {
        first_stages_avx2(re, im, length);
        for (std::size_t span = 4; span < length; span *= 2) {
            if (span == tb.h) {  // the whole transform is one block
                lanes_span(re, im, 1, span, 0, span, tb);
                continue;
            }
            const split_twiddles& tw = tb.by_stage[static_cast<std::size_t>(log2_exact(span))];
            for (std::size_t b = 0; b < length; b += 2 * span) span_avx2(re + b, im + b, span, span, tw);
        }
        return;
    }
    leaf_stages<double>(re, im, length, tb);
}

// The last stage for offsets j0 .. j1-1 (j1 <= N/4) and their mirrors
// h-1-j, results stored so that each half ends reversed (the reversal and
// the half rotation of the plain form): new a[k] = result at k ^ (h - 1).
// In natural order the whole array ends reversed: new a[k] = result at
// N - 1 - k (the reversal alone).
template <class T>
void last_span_reversed(T* re, T* im, std::size_t j0, std::size_t j1, const plan_tables& tb,
                        bool natural)
{
    const std::size_t h = tb.h, top = natural ? h : 0, bottom = natural ? 0 : h;
    for (std::size_t j = j0; j < j1; ++j) {
        const std::size_t m = h - 1 - j;
        T a_re = re[j], a_im = im[j], a_bre = re[j + h], a_bim = im[j + h];
        T b_re = re[m], b_im = im[m], b_bre = re[m + h], b_bim = im[m + h];
        const entry ej = tb.at(j + 1), em = tb.at(m + 1);
        butterfly(a_re, a_im, a_bre, a_bim, ej.c, ej.s);
        butterfly(b_re, b_im, b_bre, b_bim, em.c, em.s);
        re[m + top] = a_re;
        im[m + top] = a_im;
        re[m + bottom] = a_bre;
        im[m + bottom] = a_bim;
        re[j + top] = b_re;
        im[j + top] = b_im;
        re[j + bottom] = b_bre;
        im[j + bottom] = b_bim;
    }
}

void last_span_reversed(double* re, double* im, std::size_t j0, std::size_t j1,
                        const plan_tables& tb, bool natural)
{
    if (tb.lanes && tb.n >= 64) {
        last_span_reversed_avx2(re, im, tb.h, j0, j1, tb.quarter_table, natural);
        return;
    }
    last_span_reversed<double>(re, im, j0, j1, tb, natural);
}

void last_span_reversed(complex_double* re, complex_double* im, std::size_t j0, std::size_t j1,
                        const plan_tables& tb, bool natural)
{
    if (tb.lanes && tb.n >= 64) {
        last_span_reversed_pairs_avx2(parts(re), parts(im), tb.h, j0, j1, tb.quarter_table,
                                      natural);
        return;
    }
    last_span_reversed<complex_double>(re, im, j0, j1, tb, natural);
}

// Butterflies whose second input b is +0 (the upper half of a zero-padded
// block): the products are signed zeros, o and p exact in any precision.
template <class T>
void zero_upper_range(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                      const plan_tables& tb)
{
    span_range(re, im, span, j0, j1, tb);
}

// Split tables: `width` doubles per element (1 for double elements, 2 for
// complex ones), the same twiddle for every part of an element.
void zero_upper_parts(double* re, double* im, std::size_t width, std::size_t span, std::size_t j0,
                      std::size_t j1, const plan_tables& tb)
{
    // entries (j + 1) N / (2 span): from the split tables (the last stage's
    // upper half turned), or for spans 1 and 2 the exact entries
    // N/4 = (-0, 1) and N/2 = (-1, -0)
    const bool last = span == tb.h;
    const split_twiddles* tw =
        last ? &tb.quarter_table
             : span >= 4 ? &tb.by_stage[static_cast<std::size_t>(log2_exact(span))] : nullptr;
    for (std::size_t j = j0; j < j1; ++j) {
        double c = -1.0, s = -0.0;
        if (last && j >= tb.q) {
            c = -tw->sh[j - tb.q];
            s = tw->ch[j - tb.q];
        } else if (tw) {
            c = tw->ch[j];
            s = tw->sh[j];
        } else if (span == 2 && j == 0) {
            c = -0.0;
            s = 1.0;
        }
        const double zero = 0.0;
        const double o = c * zero - s * zero;  // the signs of c and s decide
        const double p = s * zero + c * zero;
        for (std::size_t k = j * width; k < (j + 1) * width; ++k) {
            double& are = re[k];
            double& aim = im[k];
            re[k + span * width] = are - o;
            are = are + o;
            im[k + span * width] = aim - p;
            aim = aim + p;
        }
    }
}

void zero_upper_range(double* re, double* im, std::size_t span, std::size_t j0, std::size_t j1,
                      const plan_tables& tb)
{
    if (tb.lanes)
        zero_upper_parts(re, im, 1, span, j0, j1, tb);
    else
        span_range<double>(re, im, span, j0, j1, tb);
}

void span_range(complex_double* re, complex_double* im, std::size_t span, std::size_t j0,
                std::size_t j1, const plan_tables& tb)
{
    if (tb.lanes && span >= 4) {
        lanes_span(parts(re), parts(im), 2, span, j0, j1, tb);
        return;
    }
    span_range<complex_double>(re, im, span, j0, j1, tb);
}

void leaf_stages(complex_double* re, complex_double* im, std::size_t length, const plan_tables& tb)
{
    if (tb.lanes && length >= 8) {
        first_stages_pairs_avx2(parts(re), parts(im), length);
        for (std::size_t span = 4; span < length; span *= 2) {
            if (span == tb.h) {  // the whole transform is one block
                lanes_span(parts(re), parts(im), 2, span, 0, span, tb);
                continue;
            }
            const split_twiddles& tw = tb.by_stage[static_cast<std::size_t>(log2_exact(span))];
            for (std::size_t b = 0; b < length; b += 2 * span)
                span_pairs_avx2(parts(re + b), parts(im + b), span, span, tw);
        }
        return;
    }
    leaf_stages<complex_double>(re, im, length, tb);
}

void zero_upper_range(complex_double* re, complex_double* im, std::size_t span, std::size_t j0,
                      std::size_t j1, const plan_tables& tb)
{
    if (tb.lanes)
        zero_upper_parts(parts(re), parts(im), 2, span, j0, j1, tb);
    else
        span_range<complex_double>(re, im, span, j0, j1, tb);
}

// Entries per block that the stages take whole: both arrays in 32 KB.
template <class T>
constexpr std::size_t leaf_length()
{
    return 16384 / sizeof(T) < 8 ? 8 : 16384 / sizeof(T);
}

template <class T>
void reverse_halves(T* re, T* im, std::size_t n);
template <class T>
void reverse_whole(T* re, T* im, std::size_t n);

// The stages, depth first.  Blocks that hold only +0 stay +0 and are skipped:
// after the permutation, block b of length 2^s holds the inputs whose low
// bits - s bits, reversed, are b, so it holds data when reverse(b) < filled.
template <class T>
struct stage_runner {
    T* re;
    T* im;
    const plan_tables& tb;
    std::size_t filled;
    bool natural;  // results in natural order rather than centred

    bool has_data(std::size_t offset, std::size_t length) const
    {
        if (filled >= tb.n) return true;
        const int top = tb.bits - log2_exact(length);
        return reverse_bits(offset / length, top) < filled;
    }

    // Whether every entry of the block can hold data: its last entry holds
    // input reverse(offset / length) + N - N / length.
    bool dense(std::size_t offset, std::size_t length) const
    {
        if (filled >= tb.n) return true;
        const int top = tb.bits - log2_exact(length);
        const std::size_t first = reverse_bits(offset / length, top);
        return first + tb.n - (std::size_t(1) << top) < filled;
    }

    void block(std::size_t offset, std::size_t length) const
    {
        if (!has_data(offset, length)) return;
        if (length <= leaf_length<T>() && dense(offset, length)) {
            leaf_stages(re + offset, im + offset, length, tb);
            return;
        }
        if (length == 1) return;
        const std::size_t half = length / 2;
        block(offset, half);
        block(offset + half, half);
        if (has_data(offset + half, half))
            span_range(re + offset, im + offset, half, 0, half, tb);
        else
            zero_upper_range(re + offset, im + offset, half, 0, half, tb);
    }

    // The same with threads: sixteen blocks side by side, then the stages that
    // join them, each cut into runs of butterflies.
    // The last stage takes the reversal of each half along, except for
    // lengths too short for it.
    bool fused_last() const
    {
        if (tb.lanes) return tb.n >= 64;
        return tb.n >= 4;
    }

    void last_stage(std::size_t j0, std::size_t j1) const
    {
        last_span_reversed(re, im, j0, j1, tb, natural);
    }

    void all() const
    {
        const std::size_t n = tb.n, h = tb.h;
        const bool threads = thread_count() > 1 && n >= parallel_length;
        if (!fused_last() || !has_data(h, h)) {
            // short lengths, or an empty upper half: the stages, then the reversal
            if (threads)
                stages_parallel(n);
            else
                block(0, n);
            if (natural)
                reverse_whole(re, im, n);
            else
                reverse_halves(re, im, n);
            return;
        }
        if (!threads) {
            block(0, h);
            block(h, h);
            last_stage(0, h / 2);
            return;
        }
        stages_parallel(h);
        const std::size_t run = 1024;  // divides N/4
        parallel_chunks(h / 2 / run, 4, [&](std::size_t u0, std::size_t u1) {
            last_stage(u0 * run, u1 * run);
        });
    }

    // The stages of span below `top`, with threads: sixteen blocks side by
    // side, then the stages that join them, each cut into runs of butterflies.
    void stages_parallel(std::size_t top) const
    {
        const std::size_t n = tb.n;
        const std::size_t parts = 16, length = n / parts;
        parallel_chunks(parts, 1, [&](std::size_t b0, std::size_t b1) {
            for (std::size_t b = b0; b < b1; ++b) block(b * length, length);
        });
        for (std::size_t span = length; span < top; span *= 2) {
            const std::size_t run = 1024;  // divides span
            parallel_chunks(n / 2 / run, 4, [&](std::size_t u0, std::size_t u1) {
                for (std::size_t u = u0; u < u1; ++u) {
                    const std::size_t first = u * run;
                    const std::size_t offset = first / span * 2 * span, j0 = first % span;
                    if (!has_data(offset, 2 * span)) continue;
                    if (has_data(offset + span, span))
                        span_range(re + offset, im + offset, span, j0, j0 + run, tb);
                    else
                        zero_upper_range(re + offset, im + offset, span, j0, j0 + run, tb);
                }
            });
        }
    }

    // Below this length starting the workers costs more than they save.
    static constexpr std::size_t parallel_length = std::size_t(1) << 18;
};

// --- permutations -------------------------------------------------------------

// A 16 x 16 tile with its row and column indices bit-reversed and exchanged:
// to[rev[c]][rev[r]] = from[r][c], rows `from_stride` and `to_stride` apart.
template <class T>
void reverse_tile(const T* from, std::size_t from_stride, T* to, std::size_t to_stride,
                  const std::size_t (&rev)[16])
{
    if constexpr (std::is_same_v<T, double>) {
        if (avx2_butterflies()) {
            reverse_tile_avx2(from, from_stride, to, to_stride);
            return;
        }
    }
    for (std::size_t r = 0; r < 16; ++r)
        for (std::size_t c = 0; c < 16; ++c) to[r * to_stride + c] = from[rev[c] * from_stride + rev[r]];
}

// Bit-reversal permutation of both arrays: new a[i] = old a[reverse(i)].
template <class T>
void bit_reverse(T* re, T* im, std::size_t n, std::size_t filled)
{
    const int bits = log2_exact(n);
    if (n <= 2) return;
    if (filled < n) {
        // Only the entries below `filled` can differ from +0.
        for (std::size_t i = 0; i < filled; ++i) {
            const std::size_t r = reverse_bits(i, bits);
            if (r > i) {
                std::swap(re[i], re[r]);
                std::swap(im[i], im[r]);
            }
        }
        return;
    }
    if (bits < 8) {
        std::size_t r = 0;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            std::size_t d = n / 2;
            while (d <= r) {
                r -= d;
                d >>= 1;
            }
            r += d;
            if (r > i) {
                std::swap(re[i], re[r]);
                std::swap(im[i], im[r]);
            }
        }
        return;
    }
    // Index = (a, b, c) with a the top 4 bits, c the low 4 bits and b the
    // middle: reverse(a, b, c) = (rev c, rev b, rev a).  Tiles b and rev b
    // (16 rows of 16 consecutive entries) exchange as wholes through buffers.
    const int k = 4;
    const std::size_t side = std::size_t(1) << k;
    const int middle = bits - 2 * k;
    const std::size_t row_stride = std::size_t(1) << (bits - k);
    std::size_t rev[16];
    for (std::size_t i = 0; i < side; ++i) rev[i] = reverse_bits(i, k);
    const std::size_t tiles = std::size_t(1) << middle;
    auto body = [&](std::size_t t0, std::size_t t1) {
        std::vector<T> bx(side * side), by(side * side);
        for (std::size_t b = t0; b < t1; ++b) {
            const std::size_t rb = reverse_bits(b, middle);
            if (rb < b) continue;
            for (T* a : {re, im}) {
                T* x = a + (b << k);
                T* y = a + (rb << k);
                for (std::size_t r = 0; r < side; ++r)
                    for (std::size_t c = 0; c < side; ++c) {
                        bx[r * side + c] = x[r * row_stride + c];
                        by[r * side + c] = y[r * row_stride + c];
                    }
                reverse_tile(by.data(), side, x, row_stride, rev);
                reverse_tile(bx.data(), side, y, row_stride, rev);
            }
        }
    };
    if (n >= (std::size_t(1) << 18))
        parallel_chunks(tiles, 64, body);
    else
        body(0, tiles);
}

// Source tiles of 16 x 16 entries that reverse_copy() holds at once: 32 KB.
template <class T>
constexpr std::size_t tiles_per_visit()
{
    return 32768 / (16 * 16 * sizeof(T)) > 0 ? 32768 / (16 * 16 * sizeof(T)) : 1;
}

// dst[reverse(i)] = src[i] for i < count, +0 (or the zero element) for the
// rest: a staging copy and the permutation in one pass.
template <class T>
void reverse_copy(T* re, T* im, const T* x, const T* y, std::size_t count, std::size_t n)
{
    const int bits = log2_exact(n);
    if (count < n || bits < 8) {
        for (std::size_t i = 0; i < n; ++i) re[i] = im[i] = T{};
        std::size_t r = 0;  // reverse(i), stepped along
        for (std::size_t i = 0; i < count; ++i) {
            re[r] = x[i];
            im[r] = y[i];
            std::size_t d = n / 2;
            while (r & d) {
                r ^= d;
                d >>= 1;
            }
            r |= d;
        }
        return;
    }
    // Index (a, b, c) as in bit_reverse: tile b of the source (16 rows of 16
    // consecutive entries) becomes tile reverse(b) of the destination, row
    // reverse(c) taking column reverse(a).  Neighbouring source tiles are read
    // together (32 KB of them), in longer runs than one tile's rows.
    const int k = 4;
    const std::size_t side = std::size_t(1) << k;
    const int middle = bits - 2 * k;
    const std::size_t row_stride = std::size_t(1) << (bits - k);
    const std::size_t tiles = std::size_t(1) << middle;
    const std::size_t group = std::min(tiles_per_visit<T>(), tiles);
    std::size_t rev[16];
    for (std::size_t i = 0; i < side; ++i) rev[i] = reverse_bits(i, k);
    const std::size_t band = side * group;  // entries per row of the source band
    auto body = [&](std::size_t g0, std::size_t g1) {
        T buffer[tiles_per_visit<T>() * 16 * 16];
        for (std::size_t g = g0; g < g1; ++g) {
            const std::size_t b0 = g * group;
            for (int part = 0; part < 2; ++part) {
                const T* from = (part == 0 ? x : y) + (b0 << k);
                for (std::size_t r = 0; r < side; ++r)
                    std::copy(from + r * row_stride, from + r * row_stride + band, buffer + r * band);
                for (std::size_t t = 0; t < group; ++t)
                    reverse_tile(buffer + t * side, band,
                                 (part == 0 ? re : im) + (reverse_bits(b0 + t, middle) << k),
                                 row_stride, rev);
            }
        }
    };
    if (n >= (std::size_t(1) << 18))
        parallel_chunks(tiles / group, 4, body);
    else
        body(0, tiles / group);
}

// The reversal followed by the half rotation: new a[k] = old a[k ^ (N/2 - 1)],
// that is each half reversed in place.
template <class T>
void reverse_halves(T* re, T* im, std::size_t n)
{
    const std::size_t h = n / 2, quarter = h / 2;
    auto body = [&](std::size_t i0, std::size_t i1) {
        for (T* a : {re, im})
            for (std::size_t base = 0; base < n; base += h)
                for (std::size_t i = i0; i < i1; ++i) std::swap(a[base + i], a[base + h - 1 - i]);
    };
    if (n >= (std::size_t(1) << 18))
        parallel_chunks(quarter, 4096, body);
    else
        body(0, quarter);
}

// The reversal alone: new a[k] = old a[N - 1 - k].
template <class T>
void reverse_whole(T* re, T* im, std::size_t n)
{
    auto body = [&](std::size_t i0, std::size_t i1) {
        for (T* a : {re, im})
            for (std::size_t i = i0; i < i1; ++i) std::swap(a[i], a[n - 1 - i]);
    };
    if (n >= (std::size_t(1) << 18))
        parallel_chunks(n / 2, 4096, body);
    else
        body(0, n / 2);
}

}  // namespace

template <class T>
transform_plan<T>::transform_plan(std::size_t n)
    : n_(n),
      tables_(new plan_tables(n, (std::is_same<T, double>::value ||
                                  std::is_same<T, duon4::duon<double>>::value) &&
                                     avx2_butterflies()))
{
}

template <class T>
transform_plan<T>::~transform_plan() = default;

template <class T>
void transform_plan<T>::run(T* re, T* im, std::size_t filled) const
{
    reverse_input(re, im, n_, filled);
    run_permuted(re, im, filled);
}

template <class T>
void transform_plan<T>::run_permuted(T* re, T* im, std::size_t filled, bool natural) const
{
    if (n_ < 2) return;
    stage_runner<T>{re, im, *tables_, std::min(filled, n_), natural}.all();
}

template <class T>
void reverse_input(T* re, T* im, std::size_t n, std::size_t filled)
{
    bit_reverse(re, im, n, std::min(filled, n));
}

template <class T>
void reverse_input(T* re, T* im, const T* x, const T* y, std::size_t count, std::size_t n)
{
    reverse_copy(re, im, x, y, std::min(count, n), n);
}

template class transform_plan<double>;
template class transform_plan<long double>;
template class transform_plan<duon4::duon<double>>;
template class transform_plan<duon4::duon<long double>>;
template void reverse_input(double*, double*, std::size_t, std::size_t);
template void reverse_input(long double*, long double*, std::size_t, std::size_t);
template void reverse_input(duon4::duon<double>*, duon4::duon<double>*, std::size_t, std::size_t);
template void reverse_input(duon4::duon<long double>*, duon4::duon<long double>*, std::size_t,
                            std::size_t);
template void reverse_input(double*, double*, const double*, const double*, std::size_t,
                            std::size_t);
template void reverse_input(long double*, long double*, const long double*, const long double*,
                            std::size_t, std::size_t);
template void reverse_input(duon4::duon<double>*, duon4::duon<double>*, const duon4::duon<double>*,
                            const duon4::duon<double>*, std::size_t, std::size_t);
template void reverse_input(duon4::duon<long double>*, duon4::duon<long double>*,
                            const duon4::duon<long double>*, const duon4::duon<long double>*,
                            std::size_t, std::size_t);

}  // namespace detail

template <class T>
void vesk<T>::cooley()
{
    if (nfft < 1 || (nfft & (nfft - 1)) != 0)
        throw std::invalid_argument("cooley: nfft = " + std::to_string(nfft) +
                                    " is not a power of two of at least 1");
    const std::size_t n = static_cast<std::size_t>(nfft);
    if (!re || !im || work_size < n)
        throw std::invalid_argument("cooley: re and im hold " + std::to_string(work_size) +
                                    " entries, fewer than nfft = " + std::to_string(nfft));
    // The permutation first, while the staged block is still in cache: a
    // long table would push it out.
    detail::reverse_input(re, im, n, n);
    const detail::transform_plan<T> plan(n);
    plan.run_permuted(re, im, n);
}

template <class T>
void vesk<T>::cooley_permuted(std::size_t filled, bool natural)
{
    const detail::transform_plan<T> plan(static_cast<std::size_t>(nfft));
    plan.run_permuted(re, im, filled, natural);
}

template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;

}  // namespace vesk4
