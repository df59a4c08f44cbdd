/// \file
/// vesk4::vesk<T>: spectrum analyzer of a block of complex samples.
///
/// All work happens in the constructor; afterwards read the public members.
/// vesk4::describe (vesk/describe.hpp) tells beforehand what a construction
/// will do.
#ifndef VESK4_VESK_HPP
#define VESK4_VESK_HPP

#include <cstddef>
#include <string>

#include "duon/duon.hpp"
#include "vesk/cancel.hpp"
#include "vesk/export.hpp"
#include "vesk/version.hpp"

namespace vesk4 {

namespace detail {
struct segment_plan;
}

/// The spectrum analyzer of a block of n complex samples.
///
/// T is double, long double, duon4::duon<double> or duon4::duon<long double>.
/// The constructor runs the whole analysis; the caller then reads the public
/// members.  The public methods may also be called on a constructed object.
/// They refuse (std::invalid_argument) a call whose arrays are too short for
/// nfft, judged by the lengths of the arrays the object itself created; a
/// caller who repoints re, im, out_re or out_im at arrays of its own answers
/// for their length.
///
/// The mode text holds "raw" (scale to the block's power instead of
/// smoothing) and one tag; the values after it mean, by tag:
///
/// | tag | family | values, in order | refused beyond p > 30, n < 0, null arrays |
/// |---|---|---|---|
/// | "F0" | plain | inner width, outer width | - |
/// | "F8", "F16" | windowed (polynomial taper) | inner width, outer width | - |
/// | "GX" | windowed (Gaussian, width in samples) | width, inner width, outer width | - |
/// | "F1", "F2", "F4" | derivative | inner width, outer width | N < 9 ("F1", "F2"), N < 11 ("F4") |
/// | "FC", "FX", "FE", "FW" | segmented | freq, sigma, inner width, outer width | sigma > n, a hop below one sample, a segment exponent above 30, a reference bin outside the segment transform |
///
/// Widths whose ratio outer / inner lies outside [1.472, 4.684] leave the
/// result unsmoothed (no error).
///
/// An analyzer can be moved (into a std::vector, out of a function): the
/// moved-from object keeps its scalar members but no arrays.  It cannot be
/// copied.
template <class T>
class VESK4_EXPORT vesk {
public:
    /// Real parts of the transform of the staged block, natural order (N
    /// entries: zero frequency first); the n staged samples for the segmented
    /// modes, and the staged samples rotated by half without a tag.
    T* re;
    /// Imaginary parts, as re.
    T* im;
    /// Finished spectrum, real parts, centred order (zero frequency at
    /// nfft / 2), nfft entries; null without a tag.
    T* out_re;
    /// Finished spectrum, imaginary parts, as out_re.
    T* out_im;
    /// Transform length N = 2^p, or the segment length L of the segmented modes.
    int nfft;
    /// N / n when the block was zero-padded, else 1 (1 for the segmented modes).
    double pad_factor;
    /// RMS modulus of the input samples, sqrt(E / n).
    double rms;
    /// Whether the mode text asked for "raw" scaling.
    bool raw;

    /// Analyzes n samples (real parts x, imaginary parts y) at the transform
    /// exponent p (N = 2^p, 1 for p <= 0, p <= 30) with the mode text `mode`
    /// ("raw" and one tag) and two values (the others count as 0); their
    /// meaning by tag: vesk4::describe_mode.  Throws what vesk4::describe
    /// says it refuses, std::invalid_argument for null sample arrays with
    /// n > 0, and std::bad_alloc.
    vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2);
    /// The same with three values.
    vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2,
         double par3);
    /// The same with four values.
    vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2,
         double par3, double par4);

    vesk(const vesk&) = delete;
    vesk& operator=(const vesk&) = delete;

    /// The arrays change owner; the source is left with null arrays.
    vesk(vesk&& other) noexcept { take(other); }
    /// Releases this object's arrays and takes other's; other is left with null arrays.
    vesk& operator=(vesk&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }

    /// Releases re, im, out_re and out_im.
    ~vesk() { release(); }

    /// Radix-2 forward transform of re/im (nfft entries) in place, left in
    /// centred order.
    void cooley();
    /// Fills out_re/out_im for the pass named by tag ("F0", "F1", "F2", "F4",
    /// "FC", "FX", "FE", "FW"; any other text changes nothing), then scales
    /// them ("raw") or smooths them with the kernel of the two widths
    /// (vesk4::describe_finish tells which).
    void finish(double inner_width, double outer_width, std::string tag);
    /// Derivative spectrum of re/im (first order) into out_re/out_im; nfft >= 9.
    void f1();
    /// Derivative spectrum of the second order; nfft >= 9.
    void f2();
    /// Derivative spectrum of the fourth order; nfft >= 11.
    void f4();
    /// Segmented, phase-coherent spectrum of the nfft samples in re/im, unweighted
    /// segments, added into out_re/out_im: freq the reference frequency (half
    /// the sampling rate = 1), sigma the segment scale in samples, pad_factor
    /// the requested transform length.  Refuses (std::runtime_error) arguments
    /// whose segments cannot be formed (vesk4::describe_segments).
    void fc(double freq, double sigma);
    /// As fc, with Gaussian segment windows.
    void fx(double freq, double sigma);
    /// As fc, with exponential segment windows.
    void fe(double freq, double sigma);
    /// As fc, with Welch segment windows.
    void fw(double freq, double sigma);

private:
    // Lengths of the arrays the object created: re/im and out_re/out_im.
    std::size_t work_size;
    std::size_t out_size;

    enum class taper { none, gauss, exponential, welch };

    // What a finishing call works on: its tag, its padding factor and, from
    // the construction, the order of re/im and the block energy still to be
    // summed (vesk/pass.hpp).
    struct pass;

    vesk() noexcept;
    // Frees the arrays the object holds.
    void release() noexcept
    {
        if (re) delete[] re;
        if (im) delete[] im;
        if (out_re) delete[] out_re;
        if (out_im) delete[] out_im;
    }
    // Every member from other; other keeps its scalars and loses its arrays.
    void take(vesk& other) noexcept
    {
        re = other.re;
        im = other.im;
        out_re = other.out_re;
        out_im = other.out_im;
        nfft = other.nfft;
        pad_factor = other.pad_factor;
        rms = other.rms;
        raw = other.raw;
        work_size = other.work_size;
        out_size = other.out_size;
        other.re = other.im = other.out_re = other.out_im = nullptr;
        other.work_size = other.out_size = 0;
    }

    void build(const T* x, const T* y, int n, int p, std::string mode, const double (&par)[4]);
    // rms = sqrt(E / n / n) of the block energy E that the pass still holds
    // (summed here, or given when a caller summed it), after which it holds none.
    void settle_level(pass& state);
    void settle_level(pass& state, double energy);
    // The segmented transform of `samples` staged samples by a plan of its
    // segments; a direct call (fc ... fw) makes the plan from its arguments.
    void segmented(double sigma, taper kind, int samples, const detail::segment_plan& plan);
    void segmented_call(double freq, double sigma, taper kind);
    // cooley() on re/im already in bit-reversed order, entries from `filled`
    // on +0; natural: the result in natural order rather than centred.
    void cooley_permuted(std::size_t filled, bool natural);
    // finish() in its steps: the output filled for the tag (returns the edge
    // width), then the raw scaling or the smoothing.
    void finish_pass(pass& state, double inner_width, double outer_width);
    int fill_output(const pass& state);
    void scale_raw(pass& state);
    void smooth_output(pass& state, double inner_width, double outer_width, int edge);
    // Output arrays of at least `length` entries: created when both are null
    // (zero when the caller adds to them, else left to be written in full).
    enum class fresh { zero, written };
    void ensure_output(int length, fresh contents);
    // The checks and the output arrays of f1, f2 and f4.
    void start_derivative(const char* method, const char* mode, int minimum);
};

}  // namespace vesk4

#endif
