// One input file's job in a run: where it is read from, where its table and
// plot go, and how it is named in messages.
#ifndef VESK4_CLI_FILE_JOB_HPP
#define VESK4_CLI_FILE_JOB_HPP

#include <cstddef>
#include <string>

#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace cli {

struct file_job {
    std::size_t index = 0;   // position among the inputs
    std::string input;
    std::string table_path;  // "" = the table sink (standard output)
    std::string plot_path;   // "" = no plot
};

// An input as named in messages, comment lines and the "file" column:
// "standard input" for "-", control characters escaped.
inline std::string display_name(const std::string& path)
{
    return path == "-" ? "standard input" : frontend::printable(path);
}

// The file's name without its folders, for a plot's title.
inline std::string base_name(const std::string& name)
{
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace cli
}  // namespace vesk4

#endif
