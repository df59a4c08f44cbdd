// Jobs named after their inputs and taken in turn by the workers.  Each
// analysis already uses up to four threads of the library, so a batch runs a
// quarter as many files at once as there are processors.
#include "cli/batch.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace vesk4 {
namespace cli {

namespace {

// Plans one job per input with its output paths, then runs the jobs on a few threads. Directories
// and name clashes are settled in plan_jobs, so a clash is reported before the jobs exist to be
// run. The workers of run_batch share the job list, the progress object, the table sink and two
// atomics: the next index and the worst exit status.
std::string stem_of(const std::string& input)
{
    if (input == "-") return "stdin";
    return std::filesystem::path(input).stem().string();
}

void make_directory(const std::string& dir)
{
    std::error_code fault;
    std::filesystem::create_directories(dir, fault);
    if (fault) throw usage_error(dir + ": cannot create the directory: " + fault.message());
}

}  // namespace

std::vector<file_job> plan_jobs(const options& o)
{
    // Only a trailing slash makes the option a directory; otherwise each job gets the path
    // unchanged.
    const bool table_dir = !o.output.empty() && o.output.back() == '/';
    const bool plot_dir = !o.plot.empty() && o.plot.back() == '/';
    if (table_dir) make_directory(o.output);
    if (plot_dir) make_directory(o.plot);
    std::vector<file_job> jobs;
    std::map<std::string, std::string> taken;  // output path -> input
    auto claim = [&](const std::string& path, const std::string& input) {
        // emplace keeps the earlier entry, so at->second is the first input: "a/x.wav" and
        // "b/x.flac" both have the stem "x" and clash.
        const auto [at, fresh] = taken.emplace(path, input);
        if (!fresh)
            throw usage_error("inputs " + at->second + " and " + input + " would both write " + path);
    };
    for (const std::string& input : o.inputs) {
        file_job job;
        job.input = input;
        job.table_path = table_dir ? o.output + stem_of(input) + "." + o.table_format : o.output;
        job.plot_path = plot_dir ? o.plot + stem_of(input) + "." + o.plot_format : o.plot;
        if (table_dir) claim(job.table_path, input);
        if (plot_dir) claim(job.plot_path, input);
        jobs.push_back(job);
    }
    return jobs;
}

int batch_workers(const options& o, std::size_t files)
{
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // With 16 processors, no -j and 3 files: min(3, 4) = 3. With 2 processors, 2 / 4 = 0 is raised
    // to 1.
    return std::min(static_cast<int>(files), o.jobs > 0 ? o.jobs : std::max(1, processors / 4));
}

int run_batch(const options& o, const std::vector<file_job>& jobs, table_sink& out, bool terminal)
{
    const int files = static_cast<int>(jobs.size());
    const int workers = batch_workers(o, jobs.size());
    progress status(files, !o.quiet && (terminal || o.progress), terminal);
    std::atomic<int> next{0}, worst{0};
    auto work = [&] {
        for (int i; (i = next++) < files;) {
            const int code = analyse_file(o, jobs[static_cast<std::size_t>(i)], status, out);
            // A failed exchange reloads seen, so the test repeats and a 1 never replaces another
            // worker's 2.
            for (int seen = worst; code > seen && !worst.compare_exchange_weak(seen, code);) {
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (int w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    // The threads use this function's locals, so they must end before it returns.
    for (std::thread& t : pool) t.join();
    return worst;
}

}  // namespace cli
}  // namespace vesk4
