// vesk: spectra of users' sampled signals as tables and plots.
//
// Standard output carries only the tables: the tool writes them through its
// own copy of descriptor 1 and points the C stream stdout, which the library
// uses for a message of its own, at /dev/null.  The library's refusal still
// reaches the user as the text of its exception.  Nothing it writes replaces
// an input, and an interruption leaves no temporary behind.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cli/jobs/batch.hpp"
#include "cli/budget/estimate_report.hpp"
#include "cli/budget/footprint.hpp"
#include "cli/follow/follow.hpp"
#include "cli/progress/interrupt.hpp"
#include "cli/options/parse_options.hpp"
#include "frontend/text/printable.hpp"

namespace {

std::FILE* private_table_output()
{
    std::fflush(stdout);
    const int tables = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (tables < 0) return nullptr;
    std::FILE* out = fdopen(tables, "w");
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!out || nothing < 0 || dup2(nothing, STDOUT_FILENO) < 0) return nullptr;
    close(nothing);
    return out;
}

// A terminal that takes the progress line's carriage return and erase.
bool progress_terminal()
{
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) != 0 && !(term && std::strcmp(term, "dumb") == 0);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace vesk4::cli;
    return_freed_memory();
    using vesk4::frontend::printable;
    const bool terminal = progress_terminal();
    handle_interruptions(terminal);
    try {
        int status = 0;
        const std::optional<options> o = parse_options(argc, argv, status);
        if (!o) return status;
        const std::vector<file_job> jobs = jobs_of(*o);
        std::FILE* tables = private_table_output();
        if (!tables) {
            std::fprintf(stderr, "vesk: cannot set up standard output: %s\n", std::strerror(errno));
            return 1;
        }
        int result = o->follow ? run_follow(*o, jobs.front(), tables) : run_batch(*o, jobs, tables, terminal);
        if (o->estimate) estimates().print(tables, *o, batch_workers(*o, jobs.size()));
        if (std::fclose(tables) != 0 && result == 0) {
            std::fprintf(stderr, "vesk: standard output: cannot write: %s\n", std::strerror(errno));
            result = 1;
        }
        return result;
    } catch (const usage_error& e) {
        std::fprintf(stderr, "vesk: %s (see vesk --help)\n", printable(e.what()).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", printable(e.what()).c_str());
        return 1;
    }
}
