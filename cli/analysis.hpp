// One input file from samples to table and plot: read, check, estimate,
// construct the analyzer, write what it computed.
#ifndef VESK4_CLI_ANALYSIS_HPP
#define VESK4_CLI_ANALYSIS_HPP

#include <cstdio>
#include <mutex>
#include <string>

#include "cli/options.hpp"
#include "cli/progress.hpp"

namespace vesk4 {
namespace cli {

// Standard output for tables: whole tables, one at a time.
struct table_sink {
    std::FILE* file = nullptr;
    std::mutex lock;
    void write(const std::string& text);
};

struct file_job {
    std::string input;
    std::string table_path;  // "" = the table sink
    std::string plot_path;   // "" = no plot
};

// Exit status of the job: 0, 1 for bad data, 2 for an option that does not fit
// the file.  Messages go through the progress object.
int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out);

}  // namespace cli
}  // namespace vesk4

#endif
