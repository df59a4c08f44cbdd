// Running the vesk program as a process on files in a temporary directory,
// and reading the tables it prints.
#ifndef VESK4_TESTS_CLI_RUN_HPP
#define VESK4_TESTS_CLI_RUN_HPP

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

extern char** environ;

namespace cli_test {

namespace fs = std::filesystem;

using testref::temp_dir;

inline std::string slurp(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct run_result {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out, err;
};

// Runs vesk with the arguments in dir; stdin_text goes to its standard input.
inline run_result run_vesk(const temp_dir& dir, const std::vector<std::string>& args,
                           const std::string& stdin_text = "")
{
    const std::string in = dir.write(".stdin", stdin_text);
    const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv_text = {VESK4_CLI_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    run_result result;
    const int fault = posix_spawn(&pid, VESK4_CLI_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fault != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(fault));
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(out);
    result.err = slurp(err);
    return result;
}

// A table as printed: the header's column names and the rows' fields as text.
struct table {
    std::vector<std::string> comments;
    std::map<std::string, std::size_t> column;
    std::vector<std::vector<std::string>> rows;
    const std::string& at(std::size_t row, const std::string& name) const
    {
        const auto c = column.find(name);
        if (c == column.end()) throw std::runtime_error("no column " + name);
        return rows.at(row).at(c->second);
    }
};

inline table parse_table(const std::string& text, char sep = '\t')
{
    table t;
    std::istringstream lines(text);
    bool header = true;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '#') {
            t.comments.push_back(line);
            continue;
        }
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t at; (at = line.find(sep, start)) != std::string::npos; start = at + 1)
            fields.push_back(line.substr(start, at - start));
        fields.push_back(line.substr(start));
        if (header) {
            for (std::size_t c = 0; c < fields.size(); ++c) t.column[fields[c]] = c;
            header = false;
        } else {
            t.rows.push_back(fields);
        }
    }
    return t;
}

// Standard error with the seconds of a closing line ("... done in 0.2 s: ...")
// replaced by "N", so that it can be compared whole.
inline std::string seconds_hidden(std::string err)
{
    for (std::size_t at = 0; (at = err.find(" done in ", at)) != std::string::npos;) {
        at += 9;
        const std::size_t end = err.find(" s: ", at);
        if (end == std::string::npos) break;
        err.replace(at, end - at, "N");
    }
    return err;
}

}  // namespace cli_test

#endif
