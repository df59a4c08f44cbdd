// vesk --spectrogram and --average: the periodogram of every frame of a file
// as a long table (time, frequency, psd or power, dB) and a heat map, or
// their mean (Welch's method) as a one-sided table and a spectrum plot.
#ifndef VESK4_CLI_SHORT_TIME_HPP
#define VESK4_CLI_SHORT_TIME_HPP

#include <string>
#include <vector>

#include "cli/budget/memory_budget.hpp"
#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"
#include "cli/output/table_sink.hpp"
#include "cli/progress/progress.hpp"
#include "frontend/readers/input_file.hpp"
#include "cli/short_time/short_time_output.hpp"
#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace cli {

/// The frames' settings and the table's value column of a short-time run,
/// before any sample is read: the mode and its constructor values, the
/// exponent, fs (--rate, else 1 / interval, else 1), detrend, sides,
/// scaling, the window's weights and nfft (set_up_frames), the value name.
/// The batch run and a followed stream both take them from here.  Throws
/// usage_error naming the input for a window the frames cannot take.
template <class R>
void settle_frames(const options& o, const std::string& name, long long nperseg, const std::vector<double>& values,
                   int exponent, double interval, short_time_result<R>& r);

/// The short-time analysis of the job's input (opened, named `name` in
/// messages): its samples read in the part type R, with the mode's
/// constructor values, holding its share of the run's memory at the job's
/// place.  Throws usage_error when the frames do not fit the file, data_error
/// for what cannot be done.
template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name,
                    frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                    table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
