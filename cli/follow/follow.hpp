// vesk --follow: the short-time analysis of a stream as it arrives.  Each
// frame is analysed and its rows are written (and flushed) as soon as its
// last sample has arrived, by the frame computation and the row writer of
// the batch run, so that the table is the batch run's on the samples read;
// --average rewrites the running mean (frontend::frame_mean, the order of
// every average) in its file at the --every interval, and --plot the plot.
// The first SIGINT, SIGTERM or SIGHUP ends the run after the frames complete
// so far (exit 128 + the signal); the end of a pipe ends it with 0.
#ifndef VESK4_CLI_FOLLOW_FOLLOW_HPP
#define VESK4_CLI_FOLLOW_FOLLOW_HPP

#include <cstdio>

#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

// The exit status of the run of the job (the one input) with tables on
// `tables` (standard output's copy).
int run_follow(const options& o, const file_job& job, std::FILE* tables);

}  // namespace cli
}  // namespace vesk4

#endif
