// Several input files in one call: their output names, checked against the
// inputs, and the analyses run side by side on the worker threads that can
// be started.
#ifndef VESK4_CLI_BATCH_HPP
#define VESK4_CLI_BATCH_HPP

#include <cstdio>
#include <vector>

#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"
#include "cli/output/table_sink.hpp"

namespace vesk4 {
namespace cli {

// One job per input, with the table and plot paths the options give it.
// Throws usage_error when two inputs would write the same file or an output
// would replace an input (standard output included, when tables go there).
std::vector<file_job> jobs_of(const options& o);

// Files analysed at once: -j, else a quarter of the processors, at most one per file.
int batch_workers(const options& o, std::size_t files);

// Runs every job, tables on standard output in the order of the inputs; ends
// with a closing line on standard error.  The result is the highest exit
// status of any job (1 when a table could not be written or a file was
// skipped).
int run_batch(const options& o, const std::vector<file_job>& jobs, std::FILE* tables, bool terminal);

}  // namespace cli
}  // namespace vesk4

#endif
