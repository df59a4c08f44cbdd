/// \file
/// vesk4::describe: what a construction of vesk4::vesk<T> will do, worked out
/// from its arguments before any sample is read or any array made.  The
/// constructor computes the same description first and follows it, so front
/// ends that ask describe() see the library's own rules: the tag that wins,
/// the meaning of each value, the lengths of the arrays, whether the
/// finishing stage smooths and how wide its kernel is, the segments, what the
/// constructor refuses, and the memory it will hold at its peak.
#ifndef VESK4_DESCRIBE_HPP
#define VESK4_DESCRIBE_HPP

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "duon/duon.hpp"
#include "vesk/export.hpp"

/// The analyzer library (libvesk4).
namespace vesk4 {

/// The four element types of the analyzer.
enum class element_type {
    real,             ///< double
    extended,         ///< long double (x87, 80 bits)
    complex,          ///< duon4::duon<double>
    complex_extended  ///< duon4::duon<long double>
};

/// element_type_of<T>::value: the element_type of T.
template <class T>
struct element_type_of;
/// double.
template <>
struct element_type_of<double> {
    static constexpr element_type value = element_type::real;  ///< element_type::real
};
/// long double.
template <>
struct element_type_of<long double> {
    static constexpr element_type value = element_type::extended;  ///< element_type::extended
};
/// duon4::duon<double>.
template <>
struct element_type_of<duon4::duon<double>> {
    static constexpr element_type value = element_type::complex;  ///< element_type::complex
};
/// duon4::duon<long double>.
template <>
struct element_type_of<duon4::duon<long double>> {
    /// element_type::complex_extended
    static constexpr element_type value = element_type::complex_extended;
};

/// The kinds of result a tag selects.
enum class mode_family {
    none,        ///< no tag: the staged samples, no transform, no output arrays
    plain,       ///< "F0": the transform of the staged block
    windowed,    ///< "F8", "F16": the transform after a polynomial taper
    gaussian,    ///< "GX": the transform after a Gaussian taper
    derivative,  ///< "F1", "F2", "F4": spectra of the block weighted by a polynomial in time
    segmented    ///< "FC", "FX", "FE", "FW": phase-coherent sums of segment spectra
};

/// What one of the constructor's trailing values means for a mode.
enum class value_role {
    unused,       ///< read by no step of this mode
    inner_width,  ///< inner width of the smoothing kernel, in bins of the unpadded block
    outer_width,  ///< outer width of the smoothing kernel, same unit
    gauss_width,  ///< "GX": the Gaussian window's width in samples
    freq,         ///< segmented modes: reference frequency, half the sampling rate = 1
    sigma         ///< segmented modes: segment scale in samples
};

/// The mode text as the constructor reads it.
struct mode_reading {
    std::string tag;                    ///< the tag that wins ("" when the text holds none)
    mode_family family = mode_family::none;  ///< what the tag computes
    bool raw = false;                   ///< "raw" occurs in the text
    /// The meaning of the trailing values par1 .. par4, in constructor order.
    value_role roles[4] = {value_role::unused, value_role::unused, value_role::unused,
                           value_role::unused};
};

/// The tags in the order the mode text is searched; of the tags a text
/// contains, the last in this order wins.
VESK4_EXPORT const std::vector<std::string>& mode_tags();

/// Reads a mode text as the constructor does: "raw" anywhere, and the last
/// tag of mode_tags() that occurs in it as a substring (case-sensitive).
VESK4_EXPORT mode_reading describe_mode(const std::string& mode);

/// How the finishing stage treats the output.
enum class finishing {
    none,           ///< no tag: no finishing stage
    raw,            ///< "raw": scaled to the block's power
    smoothed,       ///< magnitudes smoothed by the kernel, then scaled
    ratio_refused,  ///< outer / inner outside [1.472, 4.684]: left as computed
    no_kernel       ///< the widths pass the ratio test but define no kernel (zero,
                    ///< not finite, or so narrow that a coefficient overflows): left as computed
};

/// The largest transform exponent p the constructor accepts (N = 2^p), and
/// the largest segment exponent f of the segmented modes.
constexpr int max_exponent = 30;

/// Whether a family transforms the block under one window (none for "F0", a
/// taper for "F8", "F16" and "GX"), so that its transform makes a
/// periodogram: the families plain, windowed and gaussian.
constexpr bool makes_periodogram(mode_family family)
{
    return family == mode_family::plain || family == mode_family::windowed || family == mode_family::gaussian;
}

/// Whether a "GX" width in samples gives a window: positive and finite (the
/// constructor takes any double; 0 or NaN give an empty spectrum, an infinite
/// width no window at all).
inline bool usable_gauss_width(double samples) { return samples > 0.0 && std::isfinite(samples); }

/// The smoothing's ratio test accepts lowest_width_ratio <= outer / inner <=
/// highest_width_ratio.
constexpr double lowest_width_ratio = 1.472;
/// The upper end of the ratio test.
constexpr double highest_width_ratio = 4.684;

/// What one finishing call does to its output.
struct finish_description {
    finishing finish = finishing::none;  ///< raw, smoothed, or left as computed
    long long half_width = 0;            ///< K of the kernel (0 unless smoothed)
    bool blanks_every_bin = false;       ///< smoothed with 2K >= the bin count: the output is zero
};

/// What finish(inner_width, outer_width, tag) does to `bins` output bins of
/// an object with this pad_factor and raw flag (a tag finish() knows).
/// Never throws.
VESK4_EXPORT finish_description describe_finish(int bins, double pad_factor, double inner_width,
                                                double outer_width, bool raw);

/// The segments of a segmented transform.
struct segments_description {
    bool formed = false;         ///< the segments can be formed (else refusal_text says why)
    std::string refusal_text;    ///< the text of the std::runtime_error of a refused call
    int exponent = 0;            ///< f: L = 2^f (31 when the exponent exceeds 30)
    bool exponent_too_large = false;  ///< f > 30
    int length = 0;              ///< L, the segment transform length (when formed)
    int samples = 0;             ///< M, samples per segment
    double hop = 0.0;            ///< distance between positions, in samples
    long long count = 0;         ///< segments summed
    int reference_bin = 0;       ///< t, the bin whose phase is locked to zero
};

/// The segments of fc, fx, fe or fw (tag "FC", "FX", "FE" or "FW") with these
/// arguments on n samples at this padding factor (the requested transform
/// length), as the direct calls and the constructor form them.  A tag that
/// is not segmented forms none.  Never throws (but std::bad_alloc).
VESK4_EXPORT segments_description describe_segments(const std::string& tag, double freq,
                                                    double sigma, double pad_factor, int n);

/// What the constructor refuses, by the exception it throws.
enum class refusal {
    none,                ///< accepted
    negative_count,      ///< n < 0: std::bad_array_new_length
    exponent_too_large,  ///< p > 30: std::invalid_argument
    sigma_too_large,     ///< segmented, sigma > n: prints "VESK4: reduce sigma !", then
                         ///< std::runtime_error("VESK4: sigma too large")
    segments,            ///< segmented, the segments cannot be formed (a hop below one
                         ///< sample, an exponent above 30, a segment longer than its
                         ///< transform, a reference bin outside it): std::runtime_error
    derivative_length    ///< "F1", "F2" below 9 bins, "F4" below 11: std::invalid_argument
};

/// What one construction will do.  Fields that do not apply to the mode hold 0.
struct description {
    mode_reading mode;  ///< tag, family, "raw" and the meaning of each value

    double inner_width = 0.0;  ///< the value in the inner_width role (0 when none)
    double outer_width = 0.0;  ///< the value in the outer_width role
    double gauss_width = 0.0;  ///< the value in the gauss_width role
    double freq = 0.0;         ///< the value in the freq role
    double sigma = 0.0;        ///< the value in the sigma role

    /// N = 2^p (1 for p <= 0; 0 when p > 30 is refused).
    int transform_length = 0;
    /// nfft after construction: N, or the segment length L of the segmented modes.
    int nfft = 0;
    /// pad_factor after construction: N / n when N > n, else 1 (1 for the segmented modes).
    double pad_factor = 0.0;
    /// Entries of re and im: N, or n for the segmented modes.
    std::size_t work_length = 0;
    /// Entries of out_re and out_im: nfft, or 0 (null arrays) without a tag.
    std::size_t out_length = 0;
    bool padded = false;  ///< n < N outside the segmented modes: zeros after the samples
    bool folded = false;  ///< n > N outside the segmented modes: samples k, k + N, ... summed

    finishing finish = finishing::none;  ///< the treatment of the output
    double finish_inner = 0.0;  ///< inner width the finishing stage receives (1 with "raw")
    double finish_outer = 0.0;  ///< outer width it receives (1.5 with "raw")
    /// The padding factor that converts the widths into bins: pad_factor of
    /// the transform, or 2^p for the segmented modes.
    double finish_pad_factor = 0.0;
    /// Bins blanked at each end after smoothing: 4 for "F1" and "F2", 5 for "F4".
    int edge = 0;
    bool smooths = false;       ///< finish == finishing::smoothed
    long long half_width = 0;   ///< K: the kernel spans offsets -K .. K (at most nfft)
    /// The kernel reaches over the whole output (2K >= nfft): every bin is a
    /// margin bin and the smoothed output is zero.
    bool blanks_every_bin = false;

    int segment_exponent = 0;   ///< f: L = 2^f (31 when the exponent exceeds 30)
    int segment_length = 0;     ///< L (0 unless the segments can be formed)
    int segment_samples = 0;    ///< M: samples per segment
    double hop = 0.0;           ///< distance between segment positions, in samples
    long long segment_count = 0;  ///< segments summed
    int reference_bin = 0;      ///< t: the bin whose phase is locked to zero
    /// The largest sigma the constructor's check accepts: n.
    double sigma_limit = 0.0;
    /// The largest sigma up to n whose segment exponent is at most 30, for
    /// this n, p and tag (0 when n < 1): the largest sigma that fits.
    double largest_sigma = 0.0;
    /// The smallest sigma whose hop reaches one sample.
    double smallest_sigma = 0.0;
    bool sigma_too_large = false;            ///< sigma > n
    bool segment_exponent_too_large = false; ///< f > 30 (or not finite)

    refusal refused = refusal::none;  ///< what the constructor refuses
    std::string refusal_text;         ///< the text of the exception it throws, or ""

    /// Bytes the construction holds at its peak, from its own allocations:
    /// re/im, the output arrays, the transform's tables, segment buffers and
    /// the finishing stage's scratch, for this element type and the current
    /// thread count and fast forms (0 when refused).  Small bookkeeping
    /// (below about 64 KiB) is not counted.
    std::size_t peak_bytes = 0;
};

/// Describes the construction vesk<T>(x, y, n, p, mode, par1, par2[, par3[,
/// par4]]) of the element type `type` (values the form lacks count as 0.0).
/// Never throws for any arguments (but std::bad_alloc): a construction the
/// constructor refuses is described with `refused` and `refusal_text` set.
VESK4_EXPORT description describe(element_type type, int n, int p, const std::string& mode,
                                  double par1, double par2, double par3 = 0.0,
                                  double par4 = 0.0);

/// describe() for the element type T.
template <class T>
description describe(int n, int p, const std::string& mode, double par1, double par2,
                     double par3 = 0.0, double par4 = 0.0)
{
    return describe(element_type_of<T>::value, n, p, mode, par1, par2, par3, par4);
}

}  // namespace vesk4

#endif
