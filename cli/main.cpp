// vesk: spectra of users' sampled signals as tables and plots.
//
// Standard output carries only the tables: the tool writes them through its
// own copy of descriptor 1 and points the C stream stdout, which the library
// uses for a message of its own, at /dev/null.  The library's refusal still
// reaches the user as the text of its exception.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/batch.hpp"
#include "cli/estimate_report.hpp"
#include "cli/footprint.hpp"
#include "cli/options.hpp"

namespace {

bool private_table_output(vesk4::cli::table_sink& out)
{
    std::fflush(stdout);
    const int tables = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (tables < 0) return false;
    out.file = fdopen(tables, "w");
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!out.file || nothing < 0 || dup2(nothing, STDOUT_FILENO) < 0) return false;
    close(nothing);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace vesk4::cli;
    return_freed_memory();
    try {
        int status = 0;
        const std::optional<options> o = parse_options(argc, argv, status);
        if (!o) return status;
        const std::vector<file_job> jobs = plan_jobs(*o);
        table_sink out;
        if (!private_table_output(out)) {
            std::fprintf(stderr, "vesk: cannot set up standard output: %s\n", std::strerror(errno));
            return 1;
        }
        const int result = run_batch(*o, jobs, out, isatty(STDERR_FILENO) != 0);
        if (o->estimate) estimates().print(out.file, *o, batch_workers(*o, jobs.size()));
        std::fclose(out.file);
        return result;
    } catch (const usage_error& e) {
        std::fprintf(stderr, "vesk: %s (see vesk --help)\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        return 1;
    }
}
