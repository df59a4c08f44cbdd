// The split tables of plans that run four lanes (tables.hpp), and the
// four-lane helpers that derive one stage's table from another (lanes.hpp).
#include <algorithm>

#include "vesk/transform/lane_products.hpp"
#include "vesk/transform/lanes.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

using namespace lanes;

namespace {

// to[j] = from[2 j + 1] for j < count.
VESK4_AVX2_INLINE void odd_entries(const double* from, double* to, std::size_t count)
{
    std::size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256d a = _mm256_loadu_pd(from + 2 * j), b = _mm256_loadu_pd(from + 2 * j + 4);
        // (a1, b1, a3, b3) into (a1, a3, b1, b3)
        _mm256_storeu_pd(to + j, _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8));
    }
    for (; j < count; ++j) to[j] = from[2 * j + 1];
}

}  // namespace

VESK4_AVX2 void quarter_turn_avx2(const split_twiddles& from, double* ch, double* cl, double* sh,
                                  double* sl, std::size_t count)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d c = _mm256_loadu_pd(from.ch + i), l = _mm256_loadu_pd(from.cl + i);
        _mm256_storeu_pd(ch + i, _mm256_xor_pd(_mm256_loadu_pd(from.sh + i), sign));
        _mm256_storeu_pd(cl + i, _mm256_xor_pd(_mm256_loadu_pd(from.sl + i), sign));
        _mm256_storeu_pd(sh + i, c);
        _mm256_storeu_pd(sl + i, l);
    }
    for (; i < count; ++i) {
        ch[i] = -from.sh[i];
        cl[i] = -from.sl[i];
        sh[i] = from.ch[i];
        sl[i] = from.cl[i];
    }
}

VESK4_AVX2 void every_second_avx2(const split_twiddles& from, double* ch, double* cl, double* sh,
                                  double* sl, std::size_t count)
{
    odd_entries(from.ch, ch, count);
    odd_entries(from.cl, cl, count);
    odd_entries(from.sh, sh, count);
    odd_entries(from.sl, sl, count);
}

// The quarter table: entries 1 .. q-1 from the recurrence and N/4 = (-0, 1);
// the last stage uses entry j + 1 for offset j < N/4 and N/4 + i =
// (-S[i], C[i]) above, read turned.  Stage s from 2 to L - 2 (span c = 2^s)
// has the entries (j + 1) N / (2c): stage L - 2 the even entries of the
// quarter table and then the same turned, each lower stage every second entry
// of the stage above.  (The extended entries are not kept: these plans read
// only the split tables.)
void plan_tables::build_split(double cs, double sn)
{
    // The block holds 3 N - 16 doubles.  One only a little larger than the two
    // work arrays together made the C library's allocator trim the heap after
    // every construction and fault it in again at the next (measured at
    // N = 2^14: twice the time); 256 KB of slack, never touched, avoid that.
    split_store = allocate<double>(split_store_count(n));
    double* const store = split_store.get();
    if (thread_count() > 1) touch_pages(store, (3 * n - 16) * sizeof(double));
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

}  // namespace detail
}  // namespace vesk4
