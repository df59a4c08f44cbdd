// vesk --estimate: the estimate of each input's analysis, gathered as the
// jobs make them (reading what they must, analysing nothing), then printed
// in the order of the inputs with the estimate of the whole run.
#ifndef VESK4_CLI_ESTIMATE_REPORT_HPP
#define VESK4_CLI_ESTIMATE_REPORT_HPP

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

struct estimate_row {
    std::string input;    ///< as given on the command line
    std::string name;     ///< as shown
    double bytes = 0.0;   ///< the analysis's peak beside the process's own memory
    double seconds = 0.0;
    std::string phase;    ///< the part of the analysis that holds the most
    double held_table = 0.0;  ///< a table on standard output held for its turn (bytes; 0: none)
    std::string refusal;  ///< why the run would refuse it, or ""
};

class estimate_report {
public:
    void add(estimate_row row);
    /// The table: one row per input estimated, in the order of o.inputs, and
    /// the run's line (the process's own memory and the `workers` largest
    /// analyses side by side).
    void print(std::FILE* out, const options& o, int workers) const;

private:
    mutable std::mutex lock_;
    std::vector<estimate_row> rows_;
};

/// The process's report.
estimate_report& estimates();


}  // namespace cli
}  // namespace vesk4

#endif
