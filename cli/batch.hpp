// Several input files in one call: their output names, and the analyses run
// side by side on a few worker threads.
#ifndef VESK4_CLI_BATCH_HPP
#define VESK4_CLI_BATCH_HPP

#include <vector>

#include "cli/analysis.hpp"
#include "cli/options.hpp"

namespace vesk4 {
namespace cli {

// One job per input, with the table and plot paths the options give it.
// Throws usage_error when two inputs would write the same file.
std::vector<file_job> plan_jobs(const options& o);

// Files analysed at once: -j, else a quarter of the processors, at most one per file.
int batch_workers(const options& o, std::size_t files);

// Runs every job; the result is the highest exit status of any of them.
int run_batch(const options& o, const std::vector<file_job>& jobs, table_sink& out, bool terminal);

}  // namespace cli
}  // namespace vesk4

#endif
