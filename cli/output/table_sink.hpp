// Tables on standard output: whole tables in the order of the inputs, however
// the analyses finish; in CSV for several inputs each row begins with its
// file's name.
#ifndef VESK4_CLI_TABLE_SINK_HPP
#define VESK4_CLI_TABLE_SINK_HPP

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/progress/progress.hpp"

namespace vesk4 {
namespace cli {

class table_sink {
public:
    /// names: the inputs as named in comment lines, in order.  file_column:
    /// prefix each CSV line with a "file" field.  Write failures are reported
    /// through status, once.
    table_sink(std::FILE* file, std::vector<std::string> names, bool file_column, progress& status);

    /// At most this many tables past the next one to be written are held.
    void set_window(std::size_t tables);
    /// Blocks until input index may start without exceeding the window.
    void wait_turn(std::size_t index);
    /// The whole table of input index: written as soon as every earlier
    /// input's table is written or passed.
    void deliver(std::size_t index, std::string text);
    /// The table of input index written piece by piece as `produce` hands
    /// the pieces to its writer, so that it is never held whole: waits until
    /// every earlier input's table is written or passed.
    using piece_writer = std::function<void(const std::string&)>;
    void stream(std::size_t index, const std::function<void(const piece_writer&)>& produce);
    /// Input index gives no table (failed); later ones need not wait for it.
    /// Nothing happens when it has delivered one.
    void pass(std::size_t index);

    /// A write has failed: nothing more is written.
    bool broken() const;
    /// Input index delivered a table that was never written.
    bool lost(std::size_t index) const;

private:
    void write_ready_locked();
    // header: the next line that is not a comment is the table's header.
    std::string with_file_column(const std::string& name, const std::string& table, bool& header);
    void write_locked(const std::string& name, const std::string& text, bool& header);

    std::FILE* const file;
    const std::vector<std::string> names;
    const bool file_column;
    progress& status;
    mutable std::mutex lock;
    std::condition_variable moved;
    std::size_t next = 0, window = static_cast<std::size_t>(-1);
    std::map<std::size_t, std::string> waiting;  // delivered, not yet written
    std::vector<char> settled, dropped;          // per input: delivered or passed; not written
    std::string last_header;
    bool failed = false;
};

// Tables on standard output finished ahead of their turn that wait in
// memory, at most: a few per worker.
inline std::size_t held_tables(int workers) { return 2 * static_cast<std::size_t>(std::max(1, workers)); }

}  // namespace cli
}  // namespace vesk4

#endif
