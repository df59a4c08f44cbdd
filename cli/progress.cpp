// The progress line: redrawn every quarter second on a terminal (once the run
// is a batch or has taken a second), a plain line a second elsewhere.
#include "cli/progress.hpp"

#include <cstdio>

namespace vesk4 {
namespace cli {

namespace {

// Counts files and analyses for one run and turns the counts into progress text on standard error.
// Callers change the counts under one lock; a ticker thread, started only when progress is shown,
// wakes every quarter second or when notified and draws from them. line_locked and draw_locked
// expect their caller to hold that lock. The destructor draws the last line, then joins the
// ticker.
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

progress::progress(int total_files, bool shown_, bool terminal_)
    : total(total_files), shown(shown_), terminal(terminal_)
{
    if (shown) ticker = std::thread([this] { run(); });
}

progress::~progress()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        // A terminal run that ended before its first draw gets no line; elsewhere a last line is
        // written even then. As stopping is already set, the ticker adds nothing after it.
        if (shown && (drawn || !terminal)) draw_locked(true);
    }
    wake.notify_all();
    if (ticker.joinable()) ticker.join();
}

void progress::message(const std::string& line)
{
    std::lock_guard<std::mutex> hold(lock);
    if (drawn && terminal) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "vesk: %s\n", line.c_str());
    if (drawn && terminal) std::fprintf(stderr, "%s", line_locked().c_str());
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
    {
        std::lock_guard<std::mutex> hold(lock);
        --running;
        ++done;
        estimated_left -= estimated_seconds;
        // The last file is left to the destructor's line. On a terminal the notice below wakes the
        // ticker, which does the drawing.
        if (shown && !terminal && !stopping && done < total) draw_locked(false);
    }
    wake.notify_all();
}

void progress::parts_started(const std::atomic<std::size_t>& done_parts, std::size_t total_parts)
{
    std::lock_guard<std::mutex> hold(lock);
    // Only the address is kept, so the counter must live until parts_finished() is called with it.
    parts_done = &done_parts;
    parts_total = total_parts;
    parts_begin = clock::now();
}

void progress::parts_finished(const std::atomic<std::size_t>& done_parts)
{
    std::lock_guard<std::mutex> hold(lock);
    if (parts_done == &done_parts) parts_done = nullptr, parts_total = 0;
}

std::string progress::line_locked() const
{
    if (parts_done && total == 1) {
        // One long analysis: its frames, and the time left from their pace.
        const std::size_t d = parts_done->load(std::memory_order_relaxed);
        const double seconds = std::chrono::duration<double>(clock::now() - parts_begin).count();
        const double elapsed = std::chrono::duration<double>(clock::now() - begin).count();
        std::string text = "vesk: frame " + std::to_string(d) + " of " + std::to_string(parts_total) + ", " +
                           seconds_text(elapsed) + " elapsed";
        // 300 of 1200 frames in 10 s leave 10 / 300 * 900 = 30 s. The test avoids a division by
        // zero and a wrap of the unsigned difference.
        if (d > 0 && d < parts_total)
            text += ", about " + seconds_text(seconds / static_cast<double>(d) * static_cast<double>(parts_total - d)) +
                    " remaining";
        return text;
    }
    const double elapsed = std::chrono::duration<double>(clock::now() - begin).count();
    std::string text = "vesk: ";
    if (total > 1) text += std::to_string(done) + " of " + std::to_string(total) + " files done, ";
    text += seconds_text(elapsed) + " elapsed";
    // 2 of 6 files done after 8 s leave 8 / 2 * 4 = 16 s; with none done, an estimate of 5 s
    // leaves 3 s after 2 s.
    if (done < total) {
        // From the files done when there are any, else from the estimate.
        double left = done > 0 ? elapsed / done * (total - done) : estimated_left - elapsed;
        text += left > 0.05 ? ", about " + seconds_text(left) + " remaining" : ", finishing";
    }
    return text;
}

void progress::draw_locked(bool final_line)
{
    const std::string text = line_locked();
    // Without a newline until the final line, the next draw can go back to the line's start and
    // overwrite it.
    if (terminal)
        std::fprintf(stderr, "\r\033[K%s%s", text.c_str(), final_line ? "\n" : "");
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    drawn = true;
    last_plain = clock::now();
}

void progress::run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        // An early wake is harmless: plain lines keep their own one-second limit below.
        wake.wait_for(hold, std::chrono::milliseconds(250));
        if (stopping) break;
        const auto now = clock::now();
        const double elapsed = std::chrono::duration<double>(now - begin).count();
        if (terminal) {
            if (total > 1 || elapsed >= 1.0) draw_locked(false);
        } else if (elapsed >= 1.0 && now - last_plain >= std::chrono::seconds(1)) {
            draw_locked(false);
        }
    }
}

}  // namespace cli
}  // namespace vesk4
