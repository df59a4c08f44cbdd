// The spectrum run of one file: the samples read, checked and estimated, the
// analyzer constructed, and the table and plot of what it computed.
#ifndef VESK4_CLI_SPECTRUM_RUN_HPP
#define VESK4_CLI_SPECTRUM_RUN_HPP

#include <string>

#include "cli/budget/memory_budget.hpp"
#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"
#include "cli/output/table_sink.hpp"
#include "cli/progress/progress.hpp"
#include "frontend/readers/input_file.hpp"

namespace vesk4 {
namespace cli {

// The analysis of the job's input (opened, named `name` in messages) for the
// element type T, holding its share of the run's memory at `budget`.  Throws
// usage_error for an option that does not fit the file, data_error for what
// cannot be done; with --estimate adds the estimate to the report instead.
template <class T>
void run_spectrum(const options& o, const file_job& job, const std::string& name,
                  frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                  table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
