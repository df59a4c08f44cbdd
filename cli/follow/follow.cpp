// The run of --follow (follow.hpp): the stream read by follow_source, its
// frames by frontend::frame_stream, its rows by frame_rows and its average
// by frontend::frame_mean, all as the batch run forms them.
#include "cli/follow/follow.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "cli/follow/follow_source.hpp"
#include "cli/input/input.hpp"
#include "cli/follow/live_plot.hpp"
#include "cli/follow/rewriter.hpp"
#include "cli/progress/interrupt.hpp"
#include "cli/output/output_files.hpp"
#include "cli/input/samples.hpp"
#include "cli/mode/mode_setup.hpp"
#include "cli/short_time/short_time.hpp"
#include "cli/short_time/short_time_output.hpp"
#include "frontend/short_time/frame_mean.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/short_time/frame_stream.hpp"
#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace cli {

namespace {

template <class R>
class follow_run {
public:
    follow_run(const options& o, const file_job& job, std::FILE* tables, const std::string& name)
        : o_(o), job_(job), tables_(tables), average_(o.short_time->kind == frontend::short_time_kind::average)
    {
        r_.name = name;
    }

    // What the stream holds is known: the frames' settings, the outputs, the head.
    void started(const stream_facts& facts)
    {
        const short_time_request& request = *o_.short_time;
        r_.source = frontend::printable(facts.source.empty() ? "samples" : facts.source);
        r_.interval = facts.interval;
        // The frames' settings as the batch run settles them for NPERSEG samples.
        const long long nperseg = request.nperseg;
        const int exponent = o_.exponent ? *o_.exponent : frontend::default_exponent(nperseg);
        const mode_setup setup = set_up_mode(o_, r_.name, nperseg, exponent, facts.interval);
        settle_frames(o_, r_.name, nperseg, frontend::constructor_values(o_.mode, setup.values), exponent,
                      facts.interval, r_);
        const long long noverlap = request.noverlap ? *request.noverlap
                                                    : frontend::default_overlap(request.kind, request.nperseg);
        try {
            frames_.emplace(static_cast<std::size_t>(request.nperseg), static_cast<std::size_t>(noverlap), r_.settings);
        } catch (const std::invalid_argument& e) {
            throw usage_error(r_.name + ": " + request.text + ": " + e.what());
        }
        r_.cut = frames_->shape();
        r_.cut.samples = 0, r_.cut.frames = 0;
        r_.frequencies.resize(frames_->bins());
        frontend::periodogram_frequencies(r_.settings, r_.frequencies.data());
        if (average_) {
            mean_.emplace(frames_->bins());
        } else {
            rows_.emplace(o_, r_);
            if (!job_.table_path.empty()) table_ = std::make_unique<output_file>(job_.table_path);
            if (!job_.plot_path.empty()) heat_ = std::make_unique<live_heat_map<R>>(r_, o_.plot_span);
            write(short_time_head(o_, r_));
        }
        if (average_ || heat_) rewriter_ = std::make_unique<periodic_rewriter>(o_.every, [this] { rewrite(); });
    }

    std::size_t needed() const { return frames_->needed(); }

    void take(const R* x, std::size_t n)
    {
        frames_->push(x, n, [&](std::size_t first, std::size_t count, const R* values) { emit(first, count, values); });
    }

    // The end of the stream (or a stop): the count of the table, the last
    // average and plot.  Returns false when no frame was complete.
    bool finish()
    {
        if (!frames_ || frames_->frames() == 0) return false;
        {
            const std::lock_guard<std::mutex> hold(shared_);
            counted();
        }
        if (!average_) {
            write(short_time_tail(o_, r_.cut));
            if (table_) table_->commit();
        }
        if (rewriter_) rewriter_->finish();
        return true;
    }

    unsigned long long samples() const { return frames_ ? frames_->samples() : 0; }

private:
    void emit(std::size_t first, std::size_t count, const R* values)
    {
        if (!average_) {
            times_.resize(count);
            for (std::size_t i = 0; i < count; ++i) times_[i] = r_.cut.centre(first + i, r_.settings.fs, 0);
            rows_->format(times_.data(), values, count, blocks_);
            for (std::size_t b = 0; b < frontend::frame_blocks(count); ++b) write(blocks_[b], false);
            write("", true);
        }
        if (rewriter_) {
            {
                const std::lock_guard<std::mutex> hold(shared_);
                if (mean_)
                    for (std::size_t i = 0; i < count; ++i) mean_->add(values + i * frames_->bins());
                if (heat_) heat_->add(times_.data(), values, count);
                counted();
            }
            rewriter_->changed();
        }
    }

    // The counts of the cut so far, for the comment lines.
    void counted()
    {
        r_.cut.samples = static_cast<std::size_t>(frames_->samples());
        r_.cut.frames = frames_->frames();
    }

    // The average file and the plot of the frames so far, from a copy taken
    // under the lock (on the rewriter's thread, and last at the end).
    void rewrite()
    {
        std::optional<short_time_result<R>> snapshot;
        {
            const std::lock_guard<std::mutex> hold(shared_);
            if (heat_) {
                snapshot = heat_->snapshot();
            } else if (mean_->frames() > 0) {
                snapshot = r_;
                snapshot->values.resize(frames_->bins());
                mean_->mean(snapshot->values.data());
            }
        }
        if (!snapshot) return;
        if (average_) write_file_atomically(job_.table_path, average_text(o_, *snapshot));
        if (!job_.plot_path.empty()) plot_short_time(o_, job_, *snapshot);
    }

    // Rows to the table file, or to standard output, flushed at once.
    void write(const std::string& text, bool flush = true)
    {
        if (table_) {
            table_->write(text);
            return;
        }
        if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), tables_) != text.size()) ||
            (flush && std::fflush(tables_) != 0))
            throw data_error(std::string("standard output: cannot write: ") + std::strerror(errno));
    }

    const options& o_;
    const file_job& job_;
    std::FILE* tables_;
    const bool average_;
    short_time_result<R> r_;
    std::optional<frontend::frame_stream<R>> frames_;
    std::optional<frame_rows> rows_;
    std::optional<frontend::frame_mean<R>> mean_;
    std::unique_ptr<output_file> table_;
    std::unique_ptr<live_heat_map<R>> heat_;
    std::vector<double> times_;
    std::vector<std::string> blocks_;
    std::mutex shared_;  // the mean, the heat map's ring and the counts, shared with the rewriter
    std::unique_ptr<periodic_rewriter> rewriter_;
};

void say(const std::string& text) { std::fprintf(stderr, "vesk: %s\n", frontend::printable(text).c_str()); }

template <class R>
int follow(const options& o, const file_job& job, std::FILE* tables, frontend::readers::stream_input& in)
{
    const std::string name = display_name(job.input);
    follow_run<R> run(o, job, tables, name);
    stream_handlers<R> on;
    on.started = [&](const stream_facts& f) { run.started(f); };
    on.needed = [&] { return run.needed(); };
    on.take = [&](const R* x, std::size_t n) { run.take(x, n); };
    const stream_facts facts = read_stream<R>(o, in, name, on);
    if (facts.skipped) say(name + ": " + skipped_text(facts.skipped, facts.skipped_infinite));
    if (!run.finish() && !in.stopped()) {
        // No frame complete: the batch run's refusal of so short a signal.
        const short_time_request& request = *o.short_time;
        try {
            frontend::cut_frames(static_cast<long long>(run.samples()), request.nperseg, request.noverlap, request.kind);
        } catch (const std::invalid_argument& e) {
            throw usage_error(name + ": " + request.text + ": " + e.what() + " (the stream ended)");
        }
    }
    return 0;
}

}  // namespace

int run_follow(const options& o, const file_job& job, std::FILE* tables)
{
    const int stop = defer_interruptions();
    const std::string name = display_name(job.input);
    int fd = STDIN_FILENO;
    if (job.input != "-" && (fd = open(job.input.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
        say(name + ": cannot open: " + std::strerror(errno));
        return 1;
    }
    int status = 0;
    try {
        frontend::readers::stream_input in(fd, stop, name);
        status = o.type == frontend::element::extended ? follow<long double>(o, job, tables, in)
                                                       : follow<double>(o, job, tables, in);
    } catch (const usage_error& e) {
        say(std::string(e.what()) + " (see vesk --help)");
        status = 2;
    } catch (const std::bad_alloc&) {
        say(name + ": out of memory");
        status = 1;
    } catch (const std::exception& e) {
        say(e.what());
        status = 1;
    }
    if (fd != STDIN_FILENO) close(fd);
    if (const int sig = stop_signal()) {
        // What a stop cut short (a header half read) ends as the stop.
        say("interrupted: the rows of every complete frame are written");
        return 128 + sig;
    }
    return status;
}

}  // namespace cli
}  // namespace vesk4
