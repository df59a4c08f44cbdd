// Tables held until their turn, then written whole and flushed.
#include "cli/output/table_sink.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vesk4 {
namespace cli {

namespace {

// A CSV field: quoted when it holds a comma or a quote, or blanks at an end.
std::string csv_field(const std::string& text)
{
    // The name a,"b".csv becomes "a,""b"".csv": quotes around the field, and each inner quote
    // doubled.
    const bool quote = text.find_first_of(",\"") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string field = "\"";
    for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

}  // namespace

// settled and dropped are sized from the member names, as names_ has been moved from by then; this
// relies on names being declared before them. The stream and status are only referred to and must
// outlive the sink.
table_sink::table_sink(std::FILE* file_, std::vector<std::string> names_, bool file_column_, progress& status_)
    : file(file_), names(std::move(names_)), file_column(file_column_), status(status_),
      settled(names.size(), 0), dropped(names.size(), 0)
{
}

// Needs at least 1, since with 0 even the next table would wait. Threads already blocked in
// wait_turn are not woken by the change, so set it before they start.
void table_sink::set_window(std::size_t tables)
{
    std::lock_guard<std::mutex> hold(lock);
    window = tables;
}

// With next 3 and window 4, indices 3 to 6 may start and 7 waits. Testing index < next first keeps
// the unsigned difference from wrapping. A failed write releases everyone.
void table_sink::wait_turn(std::size_t index)
{
    std::unique_lock<std::mutex> hold(lock);
    moved.wait(hold, [&] { return failed || index < next || index - next < window; });
}

// The first call to settle an index wins; a later deliver, pass or stream for it does nothing.
// Whichever thread fills the gap writes all the tables that have become ready, under the lock.
void table_sink::deliver(std::size_t index, std::string text)
{
    std::lock_guard<std::mutex> hold(lock);
    if (index >= settled.size() || settled[index]) return;
    settled[index] = 1;
    waiting.emplace(index, std::move(text));
    write_ready_locked();
}

void table_sink::pass(std::size_t index)
{
    std::lock_guard<std::mutex> hold(lock);
    if (index >= settled.size() || settled[index]) return;
    settled[index] = 1;
    write_ready_locked();
}

bool table_sink::broken() const
{
    std::lock_guard<std::mutex> hold(lock);
    return failed;
}

// A passed index is not lost, and a table still waiting for its turn is not yet lost, so the
// answer is final only once the index has been reached.
bool table_sink::lost(std::size_t index) const
{
    std::lock_guard<std::mutex> hold(lock);
    return index < dropped.size() && dropped[index];
}

// For a.csv, "bin,re" and "0,1" become "file,bin,re" and "a.csv,0,1"; a following b.csv with the
// same header adds only "b.csv,0,1". The caller keeps header across the pieces of one table. Each
// piece must hold whole lines, because its start is taken as the start of a line.
std::string table_sink::with_file_column(const std::string& name, const std::string& table, bool& header)
{
    const std::string field = csv_field(name) + ",";
    std::string out;
    out.reserve(table.size() + table.size() / 40 * field.size());
    for (std::size_t start = 0; start < table.size();) {
        std::size_t end = table.find('\n', start);
        end = end == std::string::npos ? table.size() : end + 1;
        const std::string_view line(table.data() + start, end - start);
        if (!line.empty() && line[0] == '#') {
            out += line;
        } else if (header) {
            header = false;
            // One header for the whole stream, again only where it changes.
            if (line != last_header) {
                out += "file,";
                out += line;
                last_header = std::string(line);
            }
        } else {
            out += field;
            out += line;
        }
        start = end;
    }
    return out;
}

// The lock must be held. After the first failure this returns silently, which is why the message
// appears once.
void table_sink::write_locked(const std::string& name, const std::string& text, bool& header)
{
    if (failed) return;
    const std::string prefixed = file_column ? with_file_column(name, text, header) : std::string();
    const std::string& bytes = file_column ? prefixed : text;
    // Flushing here brings out errors that buffering would hide until later, while it is still
    // known which table they belong to.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
        failed = true;
        status.message(std::string("standard output: cannot write: ") + std::strerror(errno));
    }
}

void table_sink::stream(std::size_t index, const std::function<void(const piece_writer&)>& produce)
{
    std::unique_lock<std::mutex> hold(lock);
    if (index >= settled.size() || settled[index]) return;
    // A failure also ends the wait; produce then still runs, but its pieces are discarded.
    moved.wait(hold, [&] { return failed || next == index; });
    // Its turn: no other table is written until this one is settled, so the
    // pieces are written without holding the lock between them.
    hold.unlock();
    bool header = true;
    bool whole = false;
    try {
        produce([&](const std::string& piece) {
            const std::lock_guard<std::mutex> guard(lock);
            write_locked(names[index], piece, header);
        });
        whole = true;
    } catch (...) {
        // A table cut short counts as lost; the later ones need not wait.
        hold.lock();
        // Settling the index even on an exception lets next move past it; otherwise the later
        // tables would wait for ever.
        settled[index] = 1, dropped[index] = 1;
        write_ready_locked();
        throw;
    }
    hold.lock();
    // Until this point the unsettled index stopped write_ready_locked in other threads, which kept
    // their tables from mixing with the pieces.
    settled[index] = 1;
    if (failed || !whole) dropped[index] = 1;
    write_ready_locked();
}

// The lock must be held. If 1 and 2 are waiting when 0 arrives, one call writes all three and next
// becomes 3. Passed and streamed indices have no entry in waiting and are stepped over. After a
// failure the loop goes on, marking the tables as dropped and freeing their text.
void table_sink::write_ready_locked()
{
    while (next < settled.size() && settled[next]) {
        const auto at = waiting.find(next);
        if (at != waiting.end()) {
            bool header = true;
            write_locked(names[next], at->second, header);
            if (failed) dropped[next] = 1;
            waiting.erase(at);
        }
        ++next;
    }
    moved.notify_all();
}

}  // namespace cli
}  // namespace vesk4
