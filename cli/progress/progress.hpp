// Standard error of vesk: one line per message, and a progress line (files
// done of total, elapsed, estimated remaining) redrawn in place on a terminal
// or written as plain lines when asked for elsewhere; at the end, a closing
// line in its place.
#ifndef VESK4_CLI_PROGRESS_HPP
#define VESK4_CLI_PROGRESS_HPP

#include <atomic>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vesk4 {
namespace cli {

class progress {
public:
    /// quiet: no progress line and no closing line.  asked: progress also when
    /// standard error is not a terminal.  The progress line is redrawn by a
    /// thread of its own when one can be started, else at each file's end.
    progress(int total_files, bool quiet, bool asked, bool terminal);
    ~progress();
    progress(const progress&) = delete;
    progress& operator=(const progress&) = delete;

    /// A message line ("vesk: " is put in front, control characters escaped),
    /// clear of the progress line.
    void message(const std::string& line);
    /// An analysis expected to take this long has started; one has ended.
    void started(double estimated_seconds);
    void finished(double estimated_seconds);
    /// The parts (frames) of a long analysis: done is read for the progress
    /// line, "frame 1200 of 51677", and its time left, until parts_finished().
    void parts_started(const std::atomic<std::size_t>& done, std::size_t total);
    void parts_finished(const std::atomic<std::size_t>& done);
    /// A file has been dealt with, analysed or failed.
    void file_done();

    /// Ends the progress line (erased on a terminal) and puts closing in its
    /// place: always for a batch, for one file only when progress was shown.
    void close(const std::string& closing);
    /// Seconds since the start.
    double elapsed() const;

private:
    void run();
    std::string line_locked() const;
    void draw_locked();

    using clock = std::chrono::steady_clock;
    const int total;
    const bool quiet, shown, terminal;
    const clock::time_point begin = clock::now();
    mutable std::mutex lock;
    std::condition_variable wake;
    int done = 0, running = 0;
    double estimated_left = 0.0;  // of the analyses now running
    clock::time_point last_line{};
    const std::atomic<std::size_t>* parts_done = nullptr;
    std::size_t parts_total = 0;
    clock::time_point parts_begin{};
    bool drawn = false, stopping = false, closed = false, has_ticker = false;
    std::thread ticker;
};

}  // namespace cli
}  // namespace vesk4

#endif
