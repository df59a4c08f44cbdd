// Two stages per pass for elements of long double parts (extended_stages.hpp),
// written for the x87 registers: the four entries of a pair of stages are
// loaded once, go through their four butterflies in registers and are stored
// once.  An 80-bit load or store costs several products on this hardware;
// one pass per stage takes four of each per butterfly, this about two and a
// half.  The twiddles are read in split form (hi + lo, both doubles, joined
// exactly in an x87 register), which is cheap to load.
//
// Each butterfly is the defined one (butterfly.hpp) on long double values:
//   o = c br - s bi, p = s br + c bi   (each product and sum in extended)
//   b = a - o, a = a + o, and the same with p for the imaginary parts.
// Only stack positions change between the operations below; sums are
// commutative, so st(i) + st(j) in either order is the same value, and every
// difference is formed with st(0) as its destination (st(0) - st(i)).
#include "vesk/transform/extended_stages.hpp"

#if defined(__x86_64__)

namespace vesk4 {
namespace detail {

namespace {

// The twiddles of one offset j: A for the stage of span c, B and C for the
// stage of span 2c at offsets j and j + c; each as ch, cl, sh, sl.
struct pair_twiddles {
    double a[4], b[4], c[4];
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

// One group: x0 .. x3 at re0/im0 + k * stride bytes.
inline void group(long double* re0, long double* im0, long stride, long stride3,
                  const pair_twiddles& t)
{
    __asm__ volatile(
        // x1 with A, then x0: [i1', r1', r0', i0']
        "fldt (%[r],%[s],1)\n\t"
        "fldt (%[i],%[s],1)\n\t" VESK4_PRODUCT("%[ta]")
        "fldt (%[r])\n\t"
        "fld %%st(0)\n\t"
        "fsub %%st(2), %%st\n\t"
        "fxch %%st(1)\n\t"
        "faddp %%st, %%st(2)\n\t"  // [r1', r0', p]
        "fldt (%[i])\n\t"
        "fld %%st(0)\n\t"
        "fsub %%st(4), %%st\n\t"
        "fxch %%st(1)\n\t"
        "faddp %%st, %%st(4)\n\t"  // [i1', r1', r0', i0']
        // x3 with A, then x2; x3' is kept in its own entries for a while
        "fldt (%[r],%[s3],1)\n\t"
        "fldt (%[i],%[s3],1)\n\t" VESK4_PRODUCT("%[ta]")
        "fldt (%[r],%[s],2)\n\t"
        "fld %%st(0)\n\t"
        "fsub %%st(2), %%st\n\t"
        "fxch %%st(1)\n\t"
        "faddp %%st, %%st(2)\n\t"  // [r3', r2', p, i1', r1', r0', i0']
        "fstpt (%[r],%[s3],1)\n\t"
        "fldt (%[i],%[s],2)\n\t"
        "fld %%st(0)\n\t"
        "fsub %%st(3), %%st\n\t"
        "fxch %%st(1)\n\t"
        "faddp %%st, %%st(3)\n\t"  // [i3', r2', i2', i1', r1', r0', i0']
        "fstpt (%[i],%[s3],1)\n\t"
        // x2' with B, then x0' (in registers): y0 and y2
        "fxch %%st(1)\n\t"  // [i2', r2', i1', r1', r0', i0']
        VESK4_PRODUCT("%[tb]")  // [o, p, i1', r1', r0', i0']
        "fld %%st(4)\n\t"
        "fsub %%st(1), %%st\n\t"
        "fstpt (%[r],%[s],2)\n\t"  // y2 re = r0' - o
        "faddp %%st, %%st(4)\n\t"  // [p, i1', r1', y0r, i0']
        "fld %%st(4)\n\t"
        "fsub %%st(1), %%st\n\t"
        "fstpt (%[i],%[s],2)\n\t"  // y2 im = i0' - p
        "faddp %%st, %%st(4)\n\t"  // [i1', r1', y0r, y0i]
        "fxch %%st(2)\n\t"
        "fstpt (%[r])\n\t"  // [r1', i1', y0i]
        "fxch %%st(2)\n\t"
        "fstpt (%[i])\n\t"  // [i1', r1']
        // x3' with C, then x1' (in registers): y1 and y3
        "fldt (%[r],%[s3],1)\n\t"
        "fldt (%[i],%[s3],1)\n\t" VESK4_PRODUCT("%[tc]")  // [o, p, i1', r1']
        "fld %%st(3)\n\t"
        "fsub %%st(1), %%st\n\t"
        "fstpt (%[r],%[s3],1)\n\t"  // y3 re = r1' - o
        "faddp %%st, %%st(3)\n\t"   // [p, i1', y1r]
        "fld %%st(1)\n\t"
        "fsub %%st(1), %%st\n\t"
        "fstpt (%[i],%[s3],1)\n\t"  // y3 im = i1' - p
        "faddp %%st, %%st(1)\n\t"   // [y1i, y1r]
        "fstpt (%[i],%[s],1)\n\t"
        "fstpt (%[r],%[s],1)\n\t"
        :
        : [r] "r"(re0), [i] "r"(im0), [s] "r"(stride), [s3] "r"(stride3), [ta] "r"(t.a),
          [tb] "r"(t.b), [tc] "r"(t.c)
        : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

#undef VESK4_PRODUCT
#undef VESK4_SIN
#undef VESK4_COS

}  // namespace

void two_stages_x87(long double* re, long double* im, std::size_t width, std::size_t length,
                    std::size_t span, const plan_tables& tb)
{
    const std::size_t step_a = tb.h / span, step_b = tb.h / (2 * span);
    const long stride = static_cast<long>(span * width * sizeof(long double));
    for (std::size_t j = 0; j < span; ++j) {
        pair_twiddles t;
        tb.split_at((j + 1) * step_a, t.a);
        tb.split_at((j + 1) * step_b, t.b);
        tb.split_at((j + 1 + span) * step_b, t.c);
        for (std::size_t base = j; base < length; base += 4 * span)
            for (std::size_t k = 0; k < width; ++k)
                group(re + base * width + k, im + base * width + k, stride, 3 * stride, t);
    }
}

}  // namespace detail
}  // namespace vesk4

#endif
