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

/// The periodogram of every frame as the options ask for it: the mode and
/// its constructor values, the exponent (default: the smallest that holds
/// NPERSEG), fs (--rate, else 1 / interval, else 1), detrend, sides, scaling.
frontend::periodogram_settings short_time_settings(const options& o, const std::vector<double>& values,
                                                   double interval);

/// The short-time analysis of one file's samples (real parts, and imaginary
/// parts when read), with the mode's constructor values, holding its share of
/// the run's memory at the job's place.  Throws usage_error when the frames
/// do not fit the file, data_error for what cannot be done.
template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                    const std::vector<double>& values, memory_budget::place& budget, progress& status,
                    table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
