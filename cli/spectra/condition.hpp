// The samples made ready for the spectrum run.
#ifndef VESK4_CLI_CONDITION_HPP
#define VESK4_CLI_CONDITION_HPP

#include <string>
#include <vector>

#include "cli/input/samples.hpp"
#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

// Detrends every part column of the samples as --detrend asks; with
// --scaling, first keeps only the first 2^p samples (as a periodogram takes
// them).  Returns the comment lines that say what was done.
template <class R>
std::vector<std::string> condition_samples(const options& o, samples<R>& s, int p);

}  // namespace cli
}  // namespace vesk4

#endif
