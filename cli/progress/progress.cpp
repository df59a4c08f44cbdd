// The progress line: redrawn every quarter second on a terminal (once the run
// is a batch or has taken a second), a plain line at most once a second
// elsewhere.  Without its thread it is drawn only when a file ends.
#include "cli/progress/progress.hpp"

#include <cstdio>
#include <system_error>

#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Shares standard error between messages and a progress line, which a closing line replaces at the
// end. Callers change the counts under the lock, and a ticker thread draws from them every quarter
// second. file_done draws too, for plain output and for a terminal whose ticker could not be
// started. close stops the ticker before it erases the line, and the destructor calls it in case
// nobody has.
std::string seconds_text(double s)
{
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%.1f s", s);
    else
        std::snprintf(text, sizeof text, "%d min %02d s", static_cast<int>(s / 60), static_cast<int>(s) % 60);
    return text;
}

}  // namespace

progress::progress(int total_files, bool quiet_, bool asked, bool terminal_)
    : total(total_files), quiet(quiet_), shown(!quiet_ && (terminal_ || asked)), terminal(terminal_)
{
    if (!shown) return;
    try {
        ticker = std::thread([this] { run(); });
        has_ticker = true;
    } catch (const std::system_error&) {
        // No thread to spare: the line is drawn when a file ends.
    }
}

progress::~progress()
{
    close("");
}

// Reads only the constant begin and takes no lock, so line_locked() can call it with the lock
// held.
double progress::elapsed() const
{
    return std::chrono::duration<double>(clock::now() - begin).count();
}

void progress::message(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    // After close() the line is gone though drawn stays true, so closed is tested too.
    const bool redraw = drawn && terminal && !closed;
    if (redraw) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "vesk: %s\n", frontend::printable(line).c_str());
    if (redraw) std::fputs(line_locked().c_str(), stderr);
    std::fflush(stderr);
}

void progress::started(double estimated_seconds)
{
    std::lock_guard<std::mutex> hold(lock);
    ++running;
    estimated_left += estimated_seconds;
}

void progress::finished(double estimated_seconds)
{
    std::lock_guard<std::mutex> hold(lock);
    --running;
    estimated_left -= estimated_seconds;
}

void progress::file_done()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        ++done;
        if (shown && !closed && done < total) {
            // A terminal's ticker redraws on the notice below, so only a run without one draws
            // here. Plain lines keep a second's distance: after one at 5.0 s, a file done at 5.4 s
            // writes none.
            if (terminal ? !has_ticker : clock::now() - last_line >= std::chrono::seconds(1)) draw_locked();
        }
    }
    wake.notify_all();
}

void progress::parts_started(const std::atomic<std::size_t>& done_parts, std::size_t total_parts)
{
    std::lock_guard<std::mutex> hold(lock);
    parts_done = &done_parts;
    parts_total = total_parts;
    parts_begin = clock::now();
}

void progress::parts_finished(const std::atomic<std::size_t>& done_parts)
{
    std::lock_guard<std::mutex> hold(lock);
    // Compared so that the end of one analysis does not drop a counter registered since by
    // another.
    if (parts_done == &done_parts) parts_done = nullptr, parts_total = 0;
}

void progress::close(const std::string& closing)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // A later call, such as the destructor's after an explicit close, writes nothing.
        if (closed) return;
        stopping = true;
    }
    wake.notify_all();
    // Joined with the lock released, as run() must take it again to see stopping. Once joined, the
    // ticker cannot draw over the closing line.
    if (ticker.joinable()) ticker.join();
    std::lock_guard<std::mutex> hold(lock);
    closed = true;
    if (drawn && terminal) std::fputs("\r\033[K", stderr);
    // A single file on a terminal that finished before any line was drawn gets no closing text; a
    // batch gets it even where progress is not shown, unless quiet.
    if (!quiet && !closing.empty() && (total > 1 || (shown && (drawn || !terminal))))
        std::fprintf(stderr, "vesk: %s\n", closing.c_str());
    std::fflush(stderr);
}

std::string progress::line_locked() const
{
    if (parts_done && total == 1) {
        // One long analysis: its frames, and the time left from their pace.
        const std::size_t d = parts_done->load(std::memory_order_relaxed);
        const double seconds = std::chrono::duration<double>(clock::now() - parts_begin).count();
        std::string text = "vesk: frame " + std::to_string(d) + " of " + std::to_string(parts_total) + ", " +
                           seconds_text(elapsed()) + " elapsed";
        if (d > 0 && d < parts_total)
            text += ", about " + seconds_text(seconds / static_cast<double>(d) * static_cast<double>(parts_total - d)) +
                    " remaining";
        return text;
    }
    const double seconds = elapsed();
    std::string text = "vesk: ";
    if (total > 1) text += std::to_string(done) + " of " + std::to_string(total) + " files done, ";
    text += seconds_text(seconds) + " elapsed";
    if (done < total) {
        // From the files done when there are any, else from the estimate.
        double left = done > 0 ? seconds / done * (total - done) : estimated_left - seconds;
        // Less than 0.05 would print as 0.0 s. The estimate covers only analyses now running, so
        // in a batch it can run out with files still waiting, and the line then stops at the
        // elapsed time.
        if (left > 0.05)
            text += ", about " + seconds_text(left) + " remaining";
        else if (total == 1)
            text += ", finishing";
    }
    return text;
}

void progress::draw_locked()
{
    const std::string text = line_locked();
    if (terminal)
        std::fprintf(stderr, "\r\033[K%s", text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    drawn = true;
    last_line = clock::now();
}

void progress::run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        // The wait gives up the lock and holds it again on return, as draw_locked() needs.
        wake.wait_for(hold, std::chrono::milliseconds(250));
        if (stopping) break;
        const auto now = clock::now();
        const double seconds = elapsed();
        if (terminal) {
            if (total > 1 || seconds >= 1.0) draw_locked();
        } else if (seconds >= 1.0 && now - last_line >= std::chrono::seconds(1)) {
            draw_locked();
        }
    }
}

}  // namespace cli
}  // namespace vesk4
