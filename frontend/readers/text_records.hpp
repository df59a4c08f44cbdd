// The records of a text file as RFC 4180 has them: fields separated by a
// comma, a semicolon, a tab or runs of blanks; a field in double quotes may
// hold the separator, line ends and doubled quotes; lines end in LF, CRLF or
// CR.  A UTF-8 byte-order mark in front is dropped; blank lines and lines
// whose first non-blank character is "#" are left out.  The text is read in
// chunks, so a file is never held whole.
#ifndef VESK4_FRONTEND_READERS_TEXT_RECORDS_HPP
#define VESK4_FRONTEND_READERS_TEXT_RECORDS_HPP

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/readers/request.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// The longest record read (a quote that is never closed stops here).
constexpr std::size_t longest_record = std::size_t(1) << 24;

class text_records {
public:
    /// Text that starts with `head` and goes on in `rest` (read in chunks,
    /// not closed here; null when head is all of it).  `name` is the file's
    /// name in messages, as given (made printable here).
    text_records(std::string head, std::FILE* rest, delimiter separator, const std::string& name);

    /// Reads up to n bytes into `to` as they arrive: at least one, or 0 at the
    /// end; throws what the source's faults are.
    using byte_reader = std::function<std::size_t(char* to, std::size_t n)>;
    /// Text read through `read` as it arrives (a pipe, a growing file): a
    /// record is returned as soon as its line end has been read.
    text_records(byte_reader read, delimiter separator, const std::string& name);

    /// A line end among the bytes read but not yet consumed: the next record
    /// (or the line it skips) needs no read.
    bool line_ready() const { return buffer_.find_first_of("\r\n", position_) != std::string::npos; }

    /// Moves to the next record; false at the end of the text.
    bool next();
    /// The fields of the current record: quotes removed, blanks around
    /// unquoted fields trimmed.  Valid until the next call of next().
    const std::vector<std::string_view>& fields() const { return fields_; }
    /// The line on which the current record starts, from 1.
    long long line() const { return record_line_; }
    /// The separator in use: the one asked for, or the one found in the first record.
    delimiter separator() const { return separator_; }

private:
    enum class step { record, skipped, more, end };
    step parse();
    void refill();
    void choose_separator(std::size_t from, std::size_t to);

    std::string buffer_;
    std::size_t position_ = 0;     // start of the text not yet consumed
    std::FILE* rest_;
    byte_reader read_;             // instead of rest_, for text read as it arrives
    bool at_end_;
    delimiter separator_;
    std::string name_;
    long long line_ = 1, record_line_ = 0;
    std::vector<std::string_view> fields_;
    std::string unquoted_;         // quoted fields, with their doubled quotes undone
    struct piece { bool unquoted; std::size_t offset, length; };
    std::vector<piece> pieces_;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
