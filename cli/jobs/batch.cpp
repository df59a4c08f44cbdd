// Jobs named after their inputs and taken in turn by the workers.  Each
// analysis already uses up to four threads of the library, so a batch runs a
// quarter as many files at once as there are processors; a worker that the
// system will not start is done without, down to the calling thread alone.
#include "cli/jobs/batch.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

#include "cli/jobs/analyse_file.hpp"
#include "cli/output/output_files.hpp"

namespace vesk4 {
namespace cli {

namespace {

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

std::string count_text(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<file_job> jobs_of(const options& o)
{
    const bool table_dir = !o.output.empty() && o.output.back() == '/';
    const bool plot_dir = !o.plot.empty() && o.plot.back() == '/';
    std::vector<file_job> jobs;
    std::vector<planned_output> outputs;
    std::map<std::string, std::string> taken;  // output path -> input
    auto claim = [&](const std::string& path, const std::string& input) {
        const auto [at, fresh] = taken.emplace(path, input);
        if (!fresh)
            throw usage_error("inputs " + at->second + " and " + input + " would both write " + path);
    };
    for (const std::string& input : o.inputs) {
        file_job job;
        job.index = jobs.size();
        job.input = input;
        job.table_path = table_dir ? o.output + stem_of(input) + "." + o.table_format : o.output;
        job.plot_path = plot_dir ? o.plot + stem_of(input) + "." + o.plot_format : o.plot;
        if (table_dir) claim(job.table_path, input);
        if (plot_dir) claim(job.plot_path, input);
        if (!job.table_path.empty()) outputs.push_back({job.table_path, input});
        if (!job.plot_path.empty()) outputs.push_back({job.plot_path, input});
        jobs.push_back(job);
    }
    refuse_outputs_that_are_inputs(outputs, o.inputs, o.output.empty());
    if (table_dir) make_directory(o.output);
    if (plot_dir) make_directory(o.plot);
    return jobs;
}


int batch_workers(const options& o, std::size_t files)
{
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(static_cast<int>(files), o.jobs > 0 ? o.jobs : std::max(1, processors / 4));
}

int run_batch(const options& o, const std::vector<file_job>& jobs, std::FILE* tables, bool terminal)
{
    const int files = static_cast<int>(jobs.size());
    const int workers = batch_workers(o, jobs.size());
    progress status(files, o.quiet, o.progress, terminal);
    std::vector<std::string> names;
    for (const file_job& job : jobs) names.push_back(display_name(job.input));
    table_sink out(tables, names, files > 1 && o.table_format == "csv", status);
    // Tables finished ahead of their turn wait in memory: a few per worker.
    out.set_window(held_tables(workers));

    constexpr int skipped = -1;
    std::vector<int> codes(jobs.size(), skipped);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            const bool on_stdout = jobs[i].table_path.empty();
            if (on_stdout) out.wait_turn(i);
            if (on_stdout && out.broken()) {
                out.pass(i);  // standard output is gone: the rest is skipped
                continue;
            }
            codes[i] = analyse_file(o, jobs[i], status, out);
            out.pass(i);
            status.file_done();
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // carry on with the workers started so far
        }
    }
    work();
    for (std::thread& t : pool) t.join();

    int analysed = 0, failed = 0, not_started = 0, worst = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        int code = codes[i];
        if (code == 0 && out.lost(i)) code = 1;
        if (code == skipped) ++not_started, code = 1;
        else if (code == 0) ++analysed;
        else ++failed;
        worst = std::max(worst, code);
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", status.elapsed());
    status.close(std::to_string(analysed + failed) + " of " + count_text(files, "file", "files") + " done in " +
                 seconds + ": " + std::to_string(analysed) + " analysed, " + std::to_string(failed) +
                 " failed, " + std::to_string(not_started) + " skipped");
    return worst;
}

}  // namespace cli
}  // namespace vesk4
