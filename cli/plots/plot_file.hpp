// A plot written as an output file: PLplot draws into the temporary's stream,
// and the plot is renamed into place only when PLplot has complained of
// nothing and every byte reached the disk.
#ifndef VESK4_CLI_PLOT_FILE_HPP
#define VESK4_CLI_PLOT_FILE_HPP

#include <cstdio>
#include <functional>
#include <string>

namespace vesk4 {
namespace cli {

/// Calls draw with the stream to draw into (PLplot's sfile; PLplot closes it)
/// and commits the file.  Throws data_error "<path>: cannot write the plot:
/// <reason>" on any failure: a write or flush that failed, PLplot's own
/// complaint, or draw's std::runtime_error.
void write_plot(const std::string& path, const std::function<void(std::FILE*)>& draw);

}  // namespace cli
}  // namespace vesk4

#endif
