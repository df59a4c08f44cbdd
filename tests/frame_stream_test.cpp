// The frames of a stream (frontend/short_time/frame_stream.hpp) against the
// spectrogram of the whole signal, for a table of cuts (one sample at a time,
// random pieces, one piece) and batch sizes; their running mean against
// welch; and text read through a byte reader that gives one byte at a time
// against the same text read whole.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frontend/readers/text_reader.hpp"
#include "frontend/readers/text_records.hpp"
#include "frontend/short_time/frame_mean.hpp"
#include "frontend/short_time/frame_stream.hpp"

using namespace vesk4::frontend;

namespace {

// Bytes are compared instead of using ==, so 0.0 and -0.0 count as different and a NaN equals
// itself when its bits do. The first differing element ends the search.
template <class R>
bool same_bits(const R* a, const R* b, std::size_t n)
{
    // An extended long double of the x87 kind holds its value in 10 bytes and fills the rest of
    // its storage with padding. Padding bytes may differ between equal values, so comparing
    // sizeof(R) bytes could fail for no reason.
    const std::size_t bytes = sizeof(R) == sizeof(double) ? 8 : 10;
    for (std::size_t k = 0; k < n; ++k)
        if (std::memcmp(a + k, b + k, bytes) != 0) return false;
    return true;
}

// Piece sizes that add up to n: all 1, random up to 300 (zeros among them), or n.
std::vector<std::size_t> pieces(std::size_t n, int kind, unsigned seed)
{
    std::vector<std::size_t> sizes;
    std::mt19937 g(seed);
    for (std::size_t done = 0; done < n;) {
        // The random piece is cut to what is left, so the sizes add up to exactly n. A draw of 0
        // is kept as an empty piece and merely costs another turn, as done does not move.
        const std::size_t k = kind == 0 ? 1 : kind == 1 ? std::min<std::size_t>(g() % 300, n - done) : n;
        sizes.push_back(k);
        done += k;
    }
    return sizes;
}

// The two references, the spectrogram and the welch mean, are computed once from the whole signal.
// Nine fresh streams (three cut kinds times three batch sizes) then have to reproduce both bit for
// bit.
template <class R>
void check_stream(std::size_t nperseg, std::size_t noverlap, periodogram_settings s)
{
    const std::size_t n = 2500;
    std::mt19937_64 g(nperseg + noverlap);
    std::normal_distribution<double> d;
    std::vector<R> x(n);
    for (R& v : x) v = static_cast<R>(d(g));
    const frame_cut cut = cut_frames(static_cast<long long>(n), static_cast<long long>(nperseg),
                                     static_cast<long long>(noverlap), short_time_kind::spectrogram);
    const std::size_t bins = periodogram_bins(s);
    std::vector<R> whole(cut.frames * bins), mean(bins);
    sample_view<R> view;
    view.x = x.data();
    spectrogram(view, cut, s, whole.data());
    welch(view, cut, s, mean.data());
    for (int kind = 0; kind < 3; ++kind)
        for (std::size_t batch : {std::size_t(1), std::size_t(32), std::size_t(512)}) {
            SCOPED_TRACE("cut kind " + std::to_string(kind) + ", batch " + std::to_string(batch));
            frame_stream<R> stream(nperseg, noverlap, s, batch);
            frame_mean<R> running(bins);
            std::vector<R> got;
            std::size_t at = 0;
            for (std::size_t k : pieces(n, kind, 7)) {
                // The callback must get the frames in order, without gap or repeat: the index of
                // its first frame has to match what was collected so far. A failed ASSERT leaves
                // only the lambda, not check_stream.
                stream.push(x.data() + at, k, [&](std::size_t first, std::size_t count, const R* values) {
                    ASSERT_EQ(first * bins, got.size());
                    ASSERT_LE(count, batch);
                    got.insert(got.end(), values, values + count * bins);
                    for (std::size_t i = 0; i < count; ++i) running.add(values + i * bins);
                });
                at += k;
                // This holds after empty pieces too: the count depends on the samples pushed so
                // far, not on how they were cut.
                EXPECT_EQ(stream.frames(), frame_stream<R>::frames_of(at, stream.shape()));
            }
            // No closing call precedes this check, so the pushes alone must have delivered every
            // frame. It has to be an ASSERT, because the comparison after it reads whole.size()
            // entries of got.
            ASSERT_EQ(got.size(), whole.size());
            EXPECT_TRUE(same_bits(got.data(), whole.data(), whole.size()));
            std::vector<R> m(bins);
            running.mean(m.data());
            EXPECT_TRUE(same_bits(m.data(), mean.data(), bins));
        }
}

}  // namespace

// The settings accumulate from call to call: the third run keeps the linear detrending and F8 of
// the second. The frame steps are 56, 100 and 1 samples, so frames overlap, abut, or start at
// every sample.
TEST(FrameStream, AnyCutGivesTheSpectrogramOfTheWholeSignal)
{
    periodogram_settings s;
    s.exponent = 8;
    check_stream<double>(256, 200, s);
    s.detrend = detrend_kind::linear;
    s.mode = "F8";
    s.exponent = 7;
    check_stream<double>(100, 0, s);
    s.onesided = false;
    s.nfft = 150;
    check_stream<long double>(100, 99, s);
}

TEST(FrameStream, TextReadAsItArrivesIsTheTextReadWhole)
{
    const std::string text = "# a comment\ntime;value\n1;0.5\n2;\"-1.5e-3\"\r\n\n3;7\n4;2.25";
    readers::read_request q;
    q.re = {{"value"}};
    const readers::samples<double> whole = readers::parse_text<double>("t", text, q);
    std::size_t at = 0;
    // The source gives one byte a call and 0 at the end of the text, so quotes, the CR LF pair and
    // numbers are all split between calls.
    readers::text_records records(
        [&](char* to, std::size_t n) {
            if (at == text.size() || n == 0) return std::size_t(0);
            *to = text[at++];
            return std::size_t(1);
        },
        readers::delimiter::detect, "t");
    std::vector<double> drained;
    // The drain takes the samples over and must empty both the column and its count.
    const readers::sample_drain<double> drain = [&](readers::samples<double>& s) {
        drained.insert(drained.end(), s.re[0].begin(), s.re[0].end());
        s.re[0].clear();
        s.count = 0;
    };
    const readers::samples<double> rest = readers::read_text<double>(records, "t", q, &drain);
    // Nothing may be left in the returned samples: the last ones, from a line without a line end,
    // must have gone through the drain as well.
    EXPECT_EQ(rest.count, 0u);
    ASSERT_EQ(drained.size(), whole.count);
    EXPECT_TRUE(same_bits(drained.data(), whole.re[0].data(), whole.count));
}
