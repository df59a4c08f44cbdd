// vesk --spectrogram and --average: the periodogram of every frame of a file
// as a long table (time, frequency, psd or power, dB) and a heat map, or
// their mean (Welch's method) as a one-sided table and a spectrum plot.
#ifndef VESK4_CLI_SHORT_TIME_HPP
#define VESK4_CLI_SHORT_TIME_HPP

#include <string>
#include <vector>

#include "cli/analysis.hpp"
#include "cli/memory_budget.hpp"
#include "cli/samples.hpp"
#include "frontend/short_time.hpp"
#include "frontend/periodogram.hpp"

namespace vesk4 {
namespace cli {

/// "NPERSEG[,NOVERLAP]" of --spectrogram or --average; throws usage_error
/// naming the option unless NPERSEG is a positive integer and NOVERLAP an
/// integer from 0 to NPERSEG - 1.
short_time_request parse_short_time(const std::string& option, const std::string& text,
                                    frontend::short_time_kind kind);

/// Refuses a mode that makes no periodogram (usage_error), before the mode's
/// own values are asked for.
void check_short_time_mode(const options& o);

/// Refuses options that have no meaning for a short-time analysis
/// (usage_error), once all are read; widths: --widths was given.
void check_short_time_options(const options& o, bool widths);

/// What a short-time analysis of `count` samples at `interval` (0: unknown)
/// needs: its frames and settings, the peak of the run beside the process's
/// own memory (the reading's peak, `reading_bytes`, or the samples held,
/// `held_bytes`, with the frames at work and the table, whichever is more),
/// its time, whether its table is streamed, and the refusal of the run's
/// bound ("" when it fits).  Throws usage_error when the frames do not fit.
struct short_time_need {
    frontend::frame_cut cut;
    frontend::periodogram_settings settings;
    double bytes = 0.0, seconds = 0.0;
    bool streamed = false;
    std::string refusal;
};
template <class R>
short_time_need plan_short_time(const options& o, const file_job& job, const std::string& name, long long count,
                                double interval, const std::vector<double>& values, double reading_bytes,
                                double held_bytes);

/// The short-time analysis of one file's samples (real parts, and imaginary
/// parts when read), with the mode's constructor values (`reading_bytes`: what
/// reading them held at its peak), holding its share of
/// the run's memory at the job's place.  Throws usage_error when the frames
/// do not fit the file, data_error for what cannot be done.
template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                    const std::vector<double>& values, double reading_bytes, memory_budget::place& budget,
                    progress& status, table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
