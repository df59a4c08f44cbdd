// One input file from samples to table and plot: read, check, estimate,
// construct the analyzer, write what it computed.
#ifndef VESK4_CLI_ANALYSIS_HPP
#define VESK4_CLI_ANALYSIS_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "cli/progress.hpp"
#include "cli/table_sink.hpp"

namespace vesk4 {
namespace cli {

struct file_job {
    std::size_t index = 0;   // position among the inputs
    std::string input;
    std::string table_path;  // "" = the table sink (standard output)
    std::string plot_path;   // "" = no plot
};

// An input as named in messages, comment lines and the "file" column:
// "standard input" for "-", control characters escaped.
std::string display_name(const std::string& path);

// The mode's constructor values for the frames of --spectrogram or
// --average at a sample interval (0: unknown).  Throws usage_error naming the
// input for values in seconds or Hz without an interval, or out of range.
std::vector<double> short_time_values(const options& o, const std::string& name, double interval);

// Exit status of the job: 0, 1 for bad data or an output that could not be
// written, 2 for an option that does not fit the file.  Messages go through
// the progress object.
int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
