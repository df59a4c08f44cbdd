// What the frames of a short-time run are made of beyond the cut: their
// window (--window, the mode's, or scipy.signal's default for the analysis),
// their transform length (--nfft, --exponent, or nperseg), and the second
// signal of a cross spectrum (--csd, --coherence).
#ifndef VESK4_CLI_FRAME_SETUP_HPP
#define VESK4_CLI_FRAME_SETUP_HPP

#include <string>

#include "cli/input/file_job.hpp"
#include "cli/input/samples.hpp"
#include "cli/options/options.hpp"
#include "cli/progress/progress.hpp"
#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace cli {

/// The frame length of the run over `count` samples: NPERSEG, every sample
/// for a periodogram of the whole block, and for a cross spectrum without
/// --average scipy's 256 or the sample count when fewer (with scipy's note).
long long frame_length(const options& o, const std::string& name, std::size_t count, progress& status);

/// The window the run's frames take: --window, else scipy.signal's default
/// for the analysis; none when an explicit --mode gives the weights.
std::optional<frontend::window_choice> frame_window(const options& o);

/// The window's weights for nperseg samples and the transform length into
/// the settings (nfft: --nfft, else nperseg, or 0 for --exponent's 2^P).  Throws usage_error (naming the input and --window) for a
/// window those samples cannot take or whose weights are unusable (not
/// finite, or of no energy).
void set_up_frames(const options& o, const std::string& name, long long nperseg,
                   frontend::periodogram_settings& s);

/// What the comment lines call the window: "hann", "tukey,0.25", "the mode's".
std::string window_description(const options& o);

/// The second signal of --csd or --coherence, read with the first's reading
/// options (a column of the same file by --re's rule, or the named file),
/// checked to match the first: the same sample count and interval.  Throws
/// usage_error or data_error naming what does not match.
template <class R>
samples<R> read_second_signal(const options& o, const file_job& job, const std::string& name,
                              const samples<R>& first);

}  // namespace cli
}  // namespace vesk4

#endif
