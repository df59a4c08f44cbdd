// Segmented, phase-coherent spectra: short overlapping segments of the block,
// each windowed, transformed at a power-of-two length L, referred to absolute
// sample time, turned so that a reference bin has zero phase, and summed.
//
// What depends only on L is taken once per call: the transform plan (kept
// for the process) and the table of the turns' cosines and sines.  The bins of a segment are turned and
// added in chunks on several threads; each bin still receives the segments one
// after the other in order, so the sums are the same for any thread count.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "vesk/spectra/segment_plan.hpp"
#include "vesk/support/large_array.hpp"
#include "vesk/support/precision.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/support/instances.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// Unit phasor that turns the reference bin z = (a, b) onto the positive real
// axis: the reciprocal by Smith's method, divided by its modulus.  Returns
// false when the larger component is below 1e-15 (no phase to lock to).
template <class T>
bool unit_phasor(const T& a, const T& b, T& u_re, T& u_im)
{
    using detail::modulus;
    T w_re, w_im;
    if (modulus(b) >= modulus(a)) {
        if (modulus(b) < 1e-15) return false;
        const T q = 1.0 / b;
        const T r = a * q;
        const T den = r * a + b;
        const T g = 1.0 / den;
        w_re = (g * a) * q;
        w_im = -g;
    } else {
        if (modulus(a) < 1e-15) return false;
        const T q = 1.0 / a;
        const T r = b * q;
        const T den = r * b + a;
        const T g = 1.0 / den;
        w_re = g;
        w_im = ((-g) * b) * q;
    }
    const long double m_re = modulus(w_re), m_im = modulus(w_im);
    const double m = std::sqrt(static_cast<double>(m_re * m_re + m_im * m_im));
    const long double scale = 1.0 / m;
    u_re = detail::narrow<T>(w_re * scale);
    u_im = detail::narrow<T>(w_im * scale);
    return true;
}

// Entries per thread: the weighting of a segment's samples and the pass that
// turns and adds a segment's bins.
constexpr std::size_t fill_chunk = std::size_t(1) << 15;
constexpr std::size_t add_chunk = std::size_t(1) << 14;

// Segment sample i (block sample j0 + i) times the operation's weight.
template <class T, class Kind>
void weigh(Kind kind, const T* x, const T* y, T* a, T* b, std::size_t i0, std::size_t i1,
           int j0, int p, int s, double sigma, int M)
{
    const int first = j0 + static_cast<int>(i0), last = j0 + static_cast<int>(i1);
    switch (kind) {
    case Kind::none:
        for (int j = first; j < last; ++j) {
            a[j - j0] = x[j];
            b[j - j0] = y[j];
        }
        break;
    case Kind::gauss:
        for (int j = first; j < last; ++j) {
            const double d = static_cast<double>(j - p);
            const double w = std::exp((((-d) * d) * 0.5) / sigma / sigma);
            a[j - j0] = x[j] * w;
            b[j - j0] = y[j] * w;
        }
        break;
    case Kind::exponential:
        for (int j = first; j < last; ++j) {
            const double d = static_cast<double>(j - p);
            const double w = std::exp(d / sigma);
            a[j - j0] = x[j] * w;
            b[j - j0] = y[j] * w;
        }
        break;
    case Kind::welch: {
        const double span = static_cast<double>(M - 1);
        for (int j = first; j < last; ++j) {
            const double from_start = static_cast<double>(static_cast<long long>(j) - s);
            const double g = 1 - (2 * from_start) / span;
            const double w = 1 - g * g;
            a[j - j0] = x[j] * w;
            b[j - j0] = y[j] * w;
        }
        break;
    }
    }
}

// Cosine and sine of the phase angle of one bin's turn.
struct turn {
    double c;
    double s;
};

// The turn for W = (t - k) s modulo 2^32, read as a signed value:
// theta = ((x - trunc(x)) 2) PI with x = W / L in long double, rounded to double.
turn turn_of(std::uint32_t w, int length)
{
    const long double q = static_cast<long double>(static_cast<std::int32_t>(w)) /
                          static_cast<long double>(length);
    const double theta = static_cast<double>(((q - truncl(q)) * 2) * duon4::PI);
    double sn, cs;
    sincos(theta, &sn, &cs);  // glibc order: sine first
    return {cs, sn};
}

// The turns computed bin by bin.
struct direct_turns {
    int length;
    turn operator()(std::uint32_t w) const { return turn_of(w, length); }
    void prefetch(std::uint32_t) const {}
};

// The turns of every W at one length L.  x - trunc(x) is exactly r / L, r the
// remainder of W by L with the sign of W, so the turn depends only on r: 2L - 1
// values.  Entry u holds r = u (W >= 0), entry L + u holds r = u - L (W < 0;
// r = 0 for u = 0).  Kept in huge pages where the system offers them
// (large_array.hpp), since the bins of a segment read it with a stride of s
// entries.
class turn_table {
public:
    // length 0, or storage refused: no table (the turns are then computed bin
    // by bin, with the same result).
    explicit turn_table(int length) : mask_(static_cast<std::uint32_t>(length) - 1)
    {
        if (length == 0) return;
        const std::size_t L = static_cast<std::size_t>(length);
        while ((std::size_t(1) << bits_) < L) ++bits_;
        const std::size_t count = 2 * L;
        entries_ = detail::try_allocate<turn>(count);
        if (!entries_) return;
        turn* const e = entries_.get();
        detail::parallel_chunks(count, add_chunk, [&](std::size_t i0, std::size_t i1) {
            for (std::size_t i = i0; i < i1; ++i) {
                const long long u = static_cast<long long>(i < L ? i : i - L);
                const long long r = i < L || u == 0 ? u : u - static_cast<long long>(L);
                e[i] = turn_of(static_cast<std::uint32_t>(r), length);
            }
        });
    }

    bool empty() const { return !entries_; }

    // The bytes a table of length L asks for.
    static std::size_t bytes(std::size_t length)
    {
        return detail::storage_bytes(2 * length * sizeof(turn));
    }

    const turn& operator()(std::uint32_t w) const { return entries_[index(w)]; }
    void prefetch(std::uint32_t w) const { __builtin_prefetch(&entries_[index(w)]); }

private:
    std::size_t index(std::uint32_t w) const
    {
        return (w & mask_) + (static_cast<std::size_t>(w >> 31) << bits_);
    }

    detail::storage<turn> entries_;
    std::uint32_t mask_;
    int bits_ = 0;
};

// Bins k0 .. k1 - 1 of a transformed segment a/b: each turned by the phasor u
// and by its phase e^(i theta_k), W = W_k0, added into the output, and the
// bin cleared for the next segment.
template <class T, class Turns>
void add_turned(T* a, T* b, T* out_re, T* out_im, const T& u_re, const T& u_im, std::uint32_t w,
                std::uint32_t step, std::size_t k0, std::size_t k1, const Turns& turns)
{
    const std::uint32_t ahead = step * 24u;
    for (std::size_t i = k0; i < k1; ++i, w -= step) {
        turns.prefetch(w - ahead);
        const turn e = turns(w);
        const long double c = e.c, si = e.s;
        const T y_re = a[i] * u_re - b[i] * u_im;
        const T y_im = a[i] * u_im + b[i] * u_re;
        out_re[i] = detail::narrow<T>((out_re[i] + y_re * c) - y_im * si);
        out_im[i] = detail::narrow<T>((out_im[i] + y_im * c) + y_re * si);
        a[i] = T();
        b[i] = T();
    }
}

// The tag of a taper.
template <class Kind>
detail::tag segmented_tag(Kind kind)
{
    switch (kind) {
    case Kind::none: return detail::tag::fc;
    case Kind::gauss: return detail::tag::fx;
    case Kind::exponential: return detail::tag::fe;
    case Kind::welch: break;
    }
    return detail::tag::fw;
}

}  // namespace

std::size_t detail::turn_table_bytes(int length)
{
    return length > 0 ? turn_table::bytes(static_cast<std::size_t>(length)) : 0;
}

template <class T>
void vesk<T>::segmented(double sigma, taper kind, int samples, const detail::segment_plan& plan)
{
    const int n = samples;
    if (!re || !im || n < 0 || work_size < static_cast<std::size_t>(n))
        throw std::invalid_argument(std::string(detail::factors_of(segmented_tag(kind)).name) +
                                    ": re and im hold " + std::to_string(work_size) +
                                    " entries, fewer than nfft = " + std::to_string(n));
    const int L = plan.length, M = plan.samples;
    const std::size_t size = static_cast<std::size_t>(L);

    // Positions p of the segments, in the order they are added; each next one
    // is trunc(p + h), the sum in double.
    const double first = std::trunc(plan.hop);
    auto admissible = [&](double position) {
        return position < static_cast<double>(n) && position <= plan.last;
    };
    auto next = [&](double position) { return std::trunc(position + plan.hop); };
    const long long segments = detail::count_segments(plan, n, 2);

    if (segments == 0) {
        ensure_output(L, fresh::zero);
        nfft = L;
        return;
    }

    // Everything that depends only on L is taken once for all segments: the
    // transform's plan (kept for the process, plan_cache.hpp) and, when more
    // than one segment shares it, the cosines and sines of the turn.
    std::unique_ptr<T[]> seg_re(new T[size]());
    std::unique_ptr<T[]> seg_im(new T[size]());
    const detail::plan_handle<T> plan_of_length = detail::shared_plan<T>(size);
    const detail::transform_plan<T>& transform = *plan_of_length;
    const turn_table turns(segments > 1 ? L : 0);

    ensure_output(L, fresh::zero);  // segments are added into it

    T* const a = seg_re.get();
    T* const b = seg_im.get();
    const T* const x = re;
    const T* const y = im;
    const std::uint32_t t = static_cast<std::uint32_t>(plan.reference);

    for (double position = first; admissible(position); position = next(position)) {
        detail::stop_point();
        const int p = static_cast<int>(position);
        const int s = static_cast<int>(std::trunc(static_cast<double>(p) - plan.half));
        const int j0 = s > 0 ? s : 0;
        const long long end = static_cast<long long>(j0) + M;
        const int j1 = end > n ? n : static_cast<int>(end);
        const std::size_t H = static_cast<std::size_t>(j1 - j0);

        // The buffers hold +0 from H on: every entry was cleared after the
        // previous segment was added.
        detail::parallel_chunks(H, fill_chunk, [&](std::size_t i0, std::size_t i1) {
            weigh(kind, x, y, a, b, i0, i1, j0, p, s, sigma, M);
        });
        transform.run(a, b, H);

        T u_re, u_im;
        const bool turned = unit_phasor(a[plan.reference], b[plan.reference], u_re, u_im);
        // W_k = (t - k) s modulo 2^32, W_0 = t s; only W_k modulo L and its
        // sign enter the phase.
        const std::uint32_t step = static_cast<std::uint32_t>(s);
        detail::parallel_chunks(size, add_chunk, [&](std::size_t k0, std::size_t k1) {
            const std::uint32_t w = t * step - static_cast<std::uint32_t>(k0) * step;
            if (!turned) {
                std::fill(a + k0, a + k1, T());
                std::fill(b + k0, b + k1, T());
            } else if (turns.empty()) {
                add_turned(a, b, out_re, out_im, u_re, u_im, w, step, k0, k1, direct_turns{L});
            } else {
                add_turned(a, b, out_re, out_im, u_re, u_im, w, step, k0, k1, turns);
            }
        });
    }
    nfft = L;
}

// Direct calls: nfft holds the sample count and pad_factor the requested
// length; the arguments are refused (std::runtime_error) before anything
// changes when the segments cannot be formed.
template <class T>
void vesk<T>::segmented_call(double freq, double sigma, taper kind)
{
    detail::segment_plan plan;
    std::string why;
    if (!detail::plan_segments(detail::factors_of(segmented_tag(kind)), freq, sigma, pad_factor,
                               nfft, plan, why))
        throw std::runtime_error(why);
    segmented(sigma, kind, nfft, plan);
}

template <class T>
void vesk<T>::fc(double freq, double sigma) { segmented_call(freq, sigma, taper::none); }

template <class T>
void vesk<T>::fx(double freq, double sigma) { segmented_call(freq, sigma, taper::gauss); }

template <class T>
void vesk<T>::fe(double freq, double sigma) { segmented_call(freq, sigma, taper::exponential); }

template <class T>
void vesk<T>::fw(double freq, double sigma) { segmented_call(freq, sigma, taper::welch); }

#define VESK4_SEGMENTED_MEMBERS(T)                                                       \
    template void vesk<T>::segmented(double, vesk<T>::taper, int,                      \
                                     const detail::segment_plan&);                     \
    template void vesk<T>::segmented_call(double, double, vesk<T>::taper);             \
    template void vesk<T>::fc(double, double);                                         \
    template void vesk<T>::fx(double, double);                                         \
    template void vesk<T>::fe(double, double);                                         \
    template void vesk<T>::fw(double, double);
VESK4_FOR_EACH_ELEMENT(VESK4_SEGMENTED_MEMBERS)

}  // namespace vesk4
