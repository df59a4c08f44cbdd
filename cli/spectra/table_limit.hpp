// The longest table vesk writes to a terminal or a pipe: beyond it (a
// segmented mode's 2^22 rows, a long spectrogram) the user is asked for a
// file or for the peaks before anything is computed.
#ifndef VESK4_CLI_TABLE_LIMIT_HPP
#define VESK4_CLI_TABLE_LIMIT_HPP

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

/// Rows a table on a terminal or a pipe may have.
constexpr double most_piped_rows = 1e7;

/// Throws usage_error when a table of `rows` rows would go to standard output
/// that is not a regular file (a terminal, a pipe, a device) and has more
/// than most_piped_rows; `what` says what the rows are.
inline void check_piped_rows(const std::string& name, double rows, const std::string& what,
                             const std::string& table_path)
{
    if (!table_path.empty() || rows <= most_piped_rows) return;
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) return;
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", rows);
    throw usage_error(name + ": the table would have " + count + " rows (" + what +
                      "), more than 10^7 for a terminal or a pipe; write it to a file with -o FILE, or keep "
                      "the strongest with --peaks K");
}

}  // namespace cli
}  // namespace vesk4

#endif
