// The library against the plain references of reference/ (the ones the fuzz
// targets use), bit for bit: cooley, the level treatment of finish and the
// segmented sums, for every element type, with the fast forms and without,
// on samples with zeros, tiny and huge values among them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference/finish.hpp"
#include "reference/same_value.hpp"
#include "reference/segmented.hpp"
#include "reference/transform.hpp"
#include "support/element_types.hpp"
#include "support/guard.hpp"
#include "vesk/vesk.hpp"

namespace {

using namespace testref;
using vesk4_reference::same_value;

// Empty fixture: its only job is to let each TYPED_TEST below be instantiated once per entry of
// element_types, which the test body sees as TypeParam.
template <class T>
class AgainstReference : public ::testing::Test {};
TYPED_TEST_SUITE(AgainstReference, element_types);

// Samples of many sizes: mostly ordinary, some zero, tiny or huge.
template <class T>
std::vector<T> samples(splitmix& g, int n)
{
    std::vector<T> v(static_cast<std::size_t>(n));
    for (T& e : v) {
        // One draw picks the size class: 0 gives a zero, 1 a tiny and 2 a huge value, while the
        // other 13 of 16 stay at scale 1. Squared in double, 1e250 overflows and 1e-300 underflows
        // to zero, so the sums meet both ends of the range.
        const auto kind = g.next() % 16;
        const long double scale = kind == 0 ? 0 : kind == 1 ? 1e-300L : kind == 2 ? 1e250L : 1;
        e = random_element<T>(g, scale);
    }
    return v;
}

template <class T>
void expect_same(const T* got, const std::vector<T>& want, const char* what, const setting& s)
{
    // The length comes from want, so got must point to at least that many entries. A failed ASSERT
    // leaves only this helper; the calling test goes on to its next array.
    for (std::size_t k = 0; k < want.size(); ++k)
        ASSERT_TRUE(same_value(got[k], want[k])) << what << " entry " << k << ", "
                                                 << setting_name(s);
}

const setting forms[] = {{true, 1}, {false, 1}, {true, 4}};

TYPED_TEST(AgainstReference, CooleyIsThePlainTransform)
{
    using T = TypeParam;
    // Seeded once, outside the loop over forms: a run is repeatable, yet each form and size gets
    // new samples.
    splitmix g{31};
    for (const setting& s : forms) {
        // Named so that it lives to the end of the loop body and covers the calls under test; an
        // unnamed temporary would be gone at once.
        const scoped_setting in_place(s);
        for (const int p : {0, 1, 2, 3, 4, 5, 6, 8, 11, 14, 17}) {
            const int n = 1 << p;
            const std::vector<T> x = samples<T>(g, n), y = samples<T>(g, n);
            vesk4::vesk<T> v(x.data(), y.data(), n, p, "", 0.0, 0.0);  // staged, no transform
            // Overwrites whatever the constructor left in re and im, so that cooley and the
            // reference start from the same entries in the same order.
            std::copy(x.begin(), x.end(), v.re);
            std::copy(y.begin(), y.end(), v.im);
            std::vector<T> re = x, im = y;
            vesk4_reference::reference_transform(re.data(), im.data(), static_cast<std::size_t>(n));
            v.cooley();
            expect_same(v.re, re, "re", s);
            expect_same(v.im, im, "im", s);
        }
    }
}

TYPED_TEST(AgainstReference, FinishIsThePlainLevelTreatment)
{
    using T = TypeParam;
    struct widths {
        double inner, outer;
    };
    splitmix g{32};
    for (const setting& s : forms) {
        const scoped_setting in_place(s);
        for (const widths w : {widths{1, 1.5}, widths{2, 5}, widths{40, 150}, widths{1, 1.4}})
            for (const bool raw : {true, false}) {
                const int p = 10, n = 1 << p;
                const std::vector<T> zeros(n, T());
                vesk4::vesk<T> v(zeros.data(), zeros.data(), n, p, "", 0.0, 0.0);
                const std::vector<T> re = samples<T>(g, n), im = samples<T>(g, n);
                std::copy(re.begin(), re.end(), v.re);
                std::copy(im.begin(), im.end(), v.im);
                v.raw = raw;
                // Set by hand because the object was built from zeros, not from the samples copied
                // in above. Both numbers are exact in binary.
                v.rms = 0.625;
                v.pad_factor = 1.25;
                std::vector<T> want_re = re, want_im = im;
                // Works in place on the copies and reads rms and pad_factor before finish runs, so
                // both sides get the same inputs.
                vesk4_reference::reference_level(want_re, want_im, 0, raw, v.rms, v.pad_factor,
                                                 w.inner, w.outer);
                v.finish(w.inner, w.outer, "F0");
                expect_same(v.out_re, want_re, "out_re", s);
                expect_same(v.out_im, want_im, "out_im", s);
            }
    }
}

TYPED_TEST(AgainstReference, SegmentedSumsAreThePlainSums)
{
    using T = TypeParam;
    using vesk4_reference::segment_window;
    splitmix g{33};
    const int n = 300;
    for (const setting& s : forms) {
        const scoped_setting in_place(s);
        for (const segment_window kind : {segment_window::none, segment_window::gauss,
                                          segment_window::exponential, segment_window::welch}) {
            const std::vector<T> x = samples<T>(g, n), y = samples<T>(g, n);
            vesk4::vesk<T> v(x.data(), y.data(), n, 9, "", 0.0, 0.0);  // re, im: 512 entries
            std::copy(x.begin(), x.end(), v.re);
            std::copy(y.begin(), y.end(), v.im);
            // On entry nfft is the number of samples to read, here 300 of the 512 entries; on
            // return it is the output length. With sigma 40 and pad factor 8, fc makes segments of
            // 256 entries and 256 * 8 = 2048 outputs.
            v.nfft = n;
            v.pad_factor = 8;
            const double freq = 0.1, sigma = 40;
            std::vector<T> out_re, out_im;
            if (kind == segment_window::none) v.fc(freq, sigma);
            if (kind == segment_window::gauss) v.fx(freq, sigma);
            if (kind == segment_window::exponential) v.fe(freq, sigma);
            if (kind == segment_window::welch) v.fw(freq, sigma);
            // Can be sized only after the call, when nfft holds the output length.
            out_re.assign(static_cast<std::size_t>(v.nfft), T());
            out_im.assign(static_cast<std::size_t>(v.nfft), T());
            // Reads x and y rather than v.re and v.im, which a segmented call may reorder. The
            // literal 8 has to match the pad_factor set above.
            vesk4_reference::reference_segmented(x.data(), y.data(), n, 8, freq, sigma, kind,
                                                 out_re, out_im);
            expect_same(v.out_re, out_re, "out_re", s);
            expect_same(v.out_im, out_im, "out_im", s);
        }
    }
}

}  // namespace
