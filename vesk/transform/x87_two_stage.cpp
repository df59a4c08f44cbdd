// Two stages per pass for elements of long double parts (extended_stages.hpp),
// written for the x87 registers: the four entries of two stages are
// loaded once, go through their four butterflies in registers and are stored
// once.  An 80-bit load or store costs several products on this hardware;
// one pass per stage takes four of each per butterfly, this about two and a
// half.  The twiddles are read in split form (hi + lo, both doubles, joined
// exactly in an x87 register), which is cheap to load.  The last two stages
// store their results reversed (stages.hpp, last_reversed) from the same
// registers.
//
// Each butterfly is the defined one (butterfly.hpp) on long double values:
//   o = c br - s bi, p = s br + c bi   (each product and sum in extended)
//   b = a - o, a = a + o, and the same with p for the imaginary parts.
// Only stack positions change between the operations below; sums are
// commutative, so st(i) + st(j) in either order is the same value, and every
// difference is formed with st(0) as its destination (st(0) - st(i)).
#include "vesk/transform/extended_stages.hpp"

#include <cstring>

#if defined(__x86_64__)

namespace vesk4 {
namespace detail {

namespace {

// The twiddles of one offset j: A for the stage of span c, B and C for the
// stage of span 2c at offsets j and j + c; each as ch, cl, sh, sl.
struct two_stage_twiddles {
    const double *a, *b, *c;
    double held[3][4];  // entries the table does not keep as they are

    two_stage_twiddles(const plan_tables& tb, std::size_t wa, std::size_t wb, std::size_t wc)
        : a(tb.split_ptr(wa, held[0])), b(tb.split_ptr(wb, held[1])), c(tb.split_ptr(wc, held[2]))
    {
    }
    two_stage_twiddles(const two_stage_twiddles&) = delete;
};

// Pushes c or s of the split twiddle at register T.
#define VESK4_COS(T) "fldl (" T ")\n\tfaddl 8(" T ")\n\t"
#define VESK4_SIN(T) "fldl 16(" T ")\n\tfaddl 24(" T ")\n\t"
// [bi, br, ...] -> [o, p, ...] with the twiddle at T.
#define VESK4_PRODUCT(T)                                   \
    VESK4_SIN(T) "fmul %%st(1), %%st\n\t"  /* s bi */      \
    VESK4_COS(T) "fmul %%st(3), %%st\n\t"  /* c br */      \
    "fsub %%st(1), %%st\n\t"               /* o */         \
    "fstp %%st(1)\n\t"                     /* [o, bi, br] */ \
    VESK4_SIN(T) "fmulp %%st, %%st(3)\n\t" /* s br */      \
    VESK4_COS(T) "fmulp %%st, %%st(2)\n\t" /* c bi */      \
    "fxch %%st(1)\n\t"                                     \
    "faddp %%st, %%st(2)\n\t"              /* [o, p] */

// One group: x0 .. x3 at re0/im0 + k * stride bytes, results y0 .. y3
// stored at the addresses Y0R .. Y3I (x3' is kept in its own entries for a
// while, so those are read after the first results are stored).
#define VESK4_GROUP(Y0R, Y0I, Y1R, Y1I, Y2R, Y2I, Y3R, Y3I)                                           \
        /* x1 with A, then x0: [i1', r1', r0', i0'] */                                             \
        "fldt (%[r],%[s],1)\n\t"                                                                \
        "fldt (%[i],%[s],1)\n\t" VESK4_PRODUCT("%[ta]")                                         \
        "fldt (%[r])\n\t"                                                                       \
        "fld %%st(0)\n\t"                                                                       \
        "fsub %%st(2), %%st\n\t"                                                                \
        "fxch %%st(1)\n\t"                                                                      \
        "faddp %%st, %%st(2)\n\t" /* [r1', r0', p] */                                           \
        "fldt (%[i])\n\t"                                                                       \
        "fld %%st(0)\n\t"                                                                       \
        "fsub %%st(4), %%st\n\t"                                                                \
        "fxch %%st(1)\n\t"                                                                      \
        "faddp %%st, %%st(4)\n\t" /* [i1', r1', r0', i0'] */                                    \
        /* x3 with A, then x2; x3' is kept in its own entries for a while */                           \
        "fldt (%[r],%[s3],1)\n\t"                                                               \
        "fldt (%[i],%[s3],1)\n\t" VESK4_PRODUCT("%[ta]")                                        \
        "fldt (%[r],%[s],2)\n\t"                                                                \
        "fld %%st(0)\n\t"                                                                       \
        "fsub %%st(2), %%st\n\t"                                                                \
        "fxch %%st(1)\n\t"                                                                      \
        "faddp %%st, %%st(2)\n\t" /* [r3', r2', p, i1', r1', r0', i0'] */                       \
        "fstpt (%[r],%[s3],1)\n\t"                                                              \
        "fldt (%[i],%[s],2)\n\t"                                                                \
        "fld %%st(0)\n\t"                                                                       \
        "fsub %%st(3), %%st\n\t"                                                                \
        "fxch %%st(1)\n\t"                                                                      \
        "faddp %%st, %%st(3)\n\t" /* [i3', r2', i2', i1', r1', r0', i0'] */                     \
        "fstpt (%[i],%[s3],1)\n\t"                                                              \
        /* x2' with B, then x0' (in registers): y0 and y2 */                                           \
        "fxch %%st(1)\n\t" /* [i2', r2', i1', r1', r0', i0'] */                                 \
        VESK4_PRODUCT("%[tb]") /* [o, p, i1', r1', r0', i0'] */                                 \
        "fld %%st(4)\n\t"                                                                       \
        "fsub %%st(1), %%st\n\t"                                                                \
        "fstpt " Y2R "\n\t" /* y2 re = r0' - o */                                               \
        "faddp %%st, %%st(4)\n\t" /* [p, i1', r1', y0r, i0'] */                                 \
        "fld %%st(4)\n\t"                                                                       \
        "fsub %%st(1), %%st\n\t"                                                                \
        "fstpt " Y2I "\n\t" /* y2 im = i0' - p */                                               \
        "faddp %%st, %%st(4)\n\t" /* [i1', r1', y0r, y0i] */                                    \
        "fxch %%st(2)\n\t"                                                                      \
        "fstpt " Y0R "\n\t" /* [r1', i1', y0i] */                                               \
        "fxch %%st(2)\n\t"                                                                      \
        "fstpt " Y0I "\n\t" /* [i1', r1'] */                                                    \
        /* x3' with C, then x1' (in registers): y1 and y3 */                                           \
        "fldt (%[r],%[s3],1)\n\t"                                                               \
        "fldt (%[i],%[s3],1)\n\t" VESK4_PRODUCT("%[tc]") /* [o, p, i1', r1'] */                 \
        "fld %%st(3)\n\t"                                                                       \
        "fsub %%st(1), %%st\n\t"                                                                \
        "fstpt " Y3R "\n\t" /* y3 re = r1' - o */                                               \
        "faddp %%st, %%st(3)\n\t" /* [p, i1', y1r] */                                           \
        "fld %%st(1)\n\t"                                                                       \
        "fsub %%st(1), %%st\n\t"                                                                \
        "fstpt " Y3I "\n\t" /* y3 im = i1' - p */                                               \
        "faddp %%st, %%st(1)\n\t" /* [y1i, y1r] */                                              \
        "fstpt " Y1I "\n\t"                                                                     \
        "fstpt " Y1R "\n\t"

#define VESK4_IN_PLACE \
    "(%[r])", "(%[i])", "(%[r],%[s],1)", "(%[i],%[s],1)", "(%[r],%[s],2)", "(%[i],%[s],2)", \
        "(%[r],%[s3],1)", "(%[i],%[s3],1)"
// The last two stages: y0 .. y3 (the results at j, j + N/4, j + N/2,
// j + 3N/4) go to the reversed places, o = ro/io at (N/4 - 1 - j) * stride:
// centred order o + stride, o, o + 3 stride, o + 2 stride; natural order
// o + 3 stride, o + 2 stride, o + stride, o.
#define VESK4_CENTRED \
    "(%[ro],%[os],1)", "(%[io],%[os],1)", "(%[ro])", "(%[io])", "(%[ro],%[os3],1)", \
        "(%[io],%[os3],1)", "(%[ro],%[os],2)", "(%[io],%[os],2)"
#define VESK4_NATURAL \
    "(%[ro],%[os3],1)", "(%[io],%[os3],1)", "(%[ro],%[os],2)", "(%[io],%[os],2)", \
        "(%[ro],%[os],1)", "(%[io],%[os],1)", "(%[ro])", "(%[io])"
#define VESK4_EXPAND(F, ARGS) F(ARGS)
#define VESK4_X87_CLOBBERS "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

inline void group(long double* re0, long double* im0, long stride, long stride3,
                  const two_stage_twiddles& t)
{
    __asm__ volatile(VESK4_EXPAND(VESK4_GROUP, VESK4_IN_PLACE)
                     :
                     : [r] "r"(re0), [i] "r"(im0), [s] "r"(stride), [s3] "r"(stride3),
                       [ta] "r"(t.a), [tb] "r"(t.b), [tc] "r"(t.c)
                     : VESK4_X87_CLOBBERS);
}

// The same group with its results at ro/io + k * out_stride in the order of
// the last two stages (centred or natural).
inline void last_group(long double* re0, long double* im0, long stride, long stride3,
                       long double* ro, long double* io, long out_stride, bool natural,
                       const two_stage_twiddles& t)
{
    const long out_stride3 = 3 * out_stride;
    if (natural)
        __asm__ volatile(VESK4_EXPAND(VESK4_GROUP, VESK4_NATURAL)
                         :
                         : [r] "r"(re0), [i] "r"(im0), [s] "r"(stride), [s3] "r"(stride3),
                           [ro] "r"(ro), [io] "r"(io), [os] "r"(out_stride),
                           [os3] "r"(out_stride3), [ta] "r"(t.a), [tb] "r"(t.b), [tc] "r"(t.c)
                         : VESK4_X87_CLOBBERS);
    else
        __asm__ volatile(VESK4_EXPAND(VESK4_GROUP, VESK4_CENTRED)
                         :
                         : [r] "r"(re0), [i] "r"(im0), [s] "r"(stride), [s3] "r"(stride3),
                           [ro] "r"(ro), [io] "r"(io), [os] "r"(out_stride),
                           [os3] "r"(out_stride3), [ta] "r"(t.a), [tb] "r"(t.b), [tc] "r"(t.c)
                         : VESK4_X87_CLOBBERS);
}

#undef VESK4_X87_CLOBBERS
#undef VESK4_EXPAND
#undef VESK4_NATURAL
#undef VESK4_CENTRED
#undef VESK4_IN_PLACE
#undef VESK4_GROUP
#undef VESK4_PRODUCT
#undef VESK4_SIN
#undef VESK4_COS

}  // namespace

void two_stages_x87(long double* re, long double* im, std::size_t width, std::size_t length,
                    std::size_t span, const plan_tables& tb, std::size_t j0, std::size_t j1)
{
    const std::size_t step_a = tb.h / span, step_b = tb.h / (2 * span);
    const long stride = static_cast<long>(span * width * sizeof(long double));
    for (std::size_t j = j0; j < j1; ++j) {
        const two_stage_twiddles t(tb, (j + 1) * step_a, (j + 1) * step_b, (j + 1 + span) * step_b);
        for (std::size_t base = j; base < length; base += 4 * span)
            for (std::size_t k = 0; k < width; ++k)
                group(re + base * width + k, im + base * width + k, stride, 3 * stride, t);
    }
}

void last_stages_x87(long double* re, long double* im, std::size_t width, std::size_t j0,
                     std::size_t j1, const plan_tables& tb, bool natural)
{
    const std::size_t q = tb.q;
    const long stride = static_cast<long>(q * width * sizeof(long double));
    // The results of group j wait here (four re, four im) while group
    // N/4 - 1 - j, whose places they take, is read; copied on as bytes.
    constexpr std::size_t size = sizeof(long double);
    alignas(16) unsigned char waiting[8 * size] = {};
    long double* const wait_re = reinterpret_cast<long double*>(waiting);
    long double* const wait_im = wait_re + 4;
    for (std::size_t j = j0; j < j1; ++j) {
        const std::size_t mirror = q - 1 - j;
        const two_stage_twiddles tj(tb, 2 * (j + 1), j + 1, j + 1 + q);
        const two_stage_twiddles tm(tb, 2 * (mirror + 1), mirror + 1, mirror + 1 + q);
        for (std::size_t k = 0; k < width; ++k) {
            long double* const rj = re + j * width + k;
            long double* const ij = im + j * width + k;
            long double* const rm = re + mirror * width + k;
            long double* const im_m = im + mirror * width + k;
            last_group(rj, ij, stride, 3 * stride, wait_re, wait_im, size, natural, tj);
            last_group(rm, im_m, stride, 3 * stride, rj, ij, stride, natural, tm);
            for (std::size_t u = 0; u < 4; ++u) {
                std::memcpy(rm + u * q * width, waiting + u * size, size);
                std::memcpy(im_m + u * q * width, waiting + (4 + u) * size, size);
            }
        }
    }
}

}  // namespace detail
}  // namespace vesk4

#endif
