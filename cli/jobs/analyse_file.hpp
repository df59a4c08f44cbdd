// One job of a run: its input opened and given to the spectrum run or the
// short-time run for the element type asked, and its faults made an exit
// status.
#ifndef VESK4_CLI_ANALYSE_FILE_HPP
#define VESK4_CLI_ANALYSE_FILE_HPP

#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"
#include "cli/output/table_sink.hpp"
#include "cli/progress/progress.hpp"

namespace vesk4 {
namespace cli {

// Exit status of the job: 0, 1 for bad data or an output that could not be
// written, 2 for an option that does not fit the file.  Messages go through
// the progress object.
int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
