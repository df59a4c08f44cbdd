// Splitting text into records and fields (see text_records.hpp).  A record is
// parsed from the start of the unconsumed text; when it runs past the text
// read so far, more is read (at least doubling it) and the record parsed again.
#include "frontend/readers/text_records.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontend/text/printable.hpp"
#include "frontend/readers/retry_read.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

constexpr std::size_t chunk = std::size_t(1) << 16;

bool line_end(char c) { return c == '\n' || c == '\r'; }

// A blank between fields: a space or a tab that is not the separator.
bool blank(char c, char separator) { return (c == ' ' || c == '\t') && c != separator; }

}  // namespace

text_records::text_records(std::string head, std::FILE* rest, delimiter separator, const std::string& name)
    : buffer_(std::move(head)), rest_(rest), at_end_(rest == nullptr), separator_(separator), name_(name)
{
    if (buffer_.size() < 4 && !at_end_) refill();
    if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
    if (buffer_.compare(0, 2, "\xFF\xFE") == 0 || buffer_.compare(0, 2, "\xFE\xFF") == 0)
        throw input_error(printable(name_) + ": the text is UTF-16; save it as UTF-8 (or ASCII) text");
}

text_records::text_records(byte_reader read, delimiter separator, const std::string& name)
    : rest_(nullptr), read_(std::move(read)), at_end_(false), separator_(separator), name_(name)
{
    while (buffer_.size() < 4 && !at_end_) refill();
    if (buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) position_ = 3;
    if (buffer_.compare(0, 2, "\xFF\xFE") == 0 || buffer_.compare(0, 2, "\xFE\xFF") == 0)
        throw input_error(printable(name_) + ": the text is UTF-16; save it as UTF-8 (or ASCII) text");
}

void text_records::refill()
{
    buffer_.erase(0, position_);
    position_ = 0;
    if (buffer_.size() >= longest_record)
        throw input_error(printable(name_) + ":" + std::to_string(line_) + ": a line of more than " +
                          std::to_string(longest_record >> 20) + " MiB (a quote that is not closed?)");
    const std::size_t want = std::max(chunk, buffer_.size());
    const std::size_t old = buffer_.size();
    buffer_.resize(old + want);
    if (read_) {
        const std::size_t got = read_(&buffer_[old], want);
        buffer_.resize(old + got);
        at_end_ = got == 0;
        return;
    }
    const std::size_t got = read_retrying(rest_, &buffer_[old], want);
    buffer_.resize(old + got);
    if (got < want) {
        if (std::ferror(rest_))
            throw open_error(printable(name_) + ": cannot read: " + std::strerror(errno), errno);
        at_end_ = true;
    }
}

// The first record's separator: a semicolon, else a comma, else a tab (each
// outside quotes), else blanks.  Semicolons come first since files that use
// them often write decimal commas.
void text_records::choose_separator(std::size_t from, std::size_t to)
{
    bool quoted = false, comma = false, semicolon = false, tab = false;
    for (std::size_t i = from; i < to; ++i) {
        const char c = buffer_[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        comma = comma || c == ',';
        semicolon = semicolon || c == ';';
        tab = tab || c == '\t';
    }
    separator_ = semicolon ? delimiter::semicolon : comma ? delimiter::comma
               : tab ? delimiter::tab : delimiter::blanks;
}

// A blank or comment line from i (its first non-blank character) to its end.
text_records::step text_records::skip_line(std::size_t i)
{
    const std::size_t n = buffer_.size();
    while (i < n && !line_end(buffer_[i])) ++i;
    if (i == n) {
        if (!at_end_) return step::more;
    } else if (buffer_[i] == '\r' && i + 1 == n && !at_end_) {
        return step::more;
    } else {
        i += buffer_[i] == '\r' && i + 1 < n && buffer_[i + 1] == '\n' ? 2 : 1;
    }
    position_ = i;
    ++line_;
    return step::skipped;
}

// The separator from the whole first record, which starts at i; false when
// the text read so far ends inside it.
bool text_records::detect_separator(std::size_t i)
{
    const std::size_t n = buffer_.size();
    std::size_t j = i;
    bool quoted = false;
    while (j < n && (quoted || !line_end(buffer_[j]))) quoted ^= buffer_[j++] == '"';
    if (j == n && !at_end_) return false;
    choose_separator(i, j);
    return true;
}

// A quoted field from its opening quote at i, added to the pieces; the
// position after it, or npos when the text read so far ends inside it.
std::size_t text_records::quoted_field(std::size_t i, char separator, long long& lines)
{
    const std::size_t n = buffer_.size();
    piece p{true, unquoted_.size(), 0};
    for (++i;; ++i) {
        if (i == n) {
            if (!at_end_) return std::string::npos;
            throw input_error(printable(name_) + ":" + std::to_string(record_line_ = line_) +
                              ": a quoted field is not closed");
        }
        if (buffer_[i] == '"') {
            if (i + 1 == n && !at_end_) return std::string::npos;
            if (i + 1 < n && buffer_[i + 1] == '"') {
                unquoted_ += '"';
                ++i;
                continue;
            }
            ++i;
            break;
        }
        if (buffer_[i] == '\n' || (buffer_[i] == '\r' && (i + 1 == n || buffer_[i + 1] != '\n')))
            ++lines;
        unquoted_ += buffer_[i];
    }
    // Text after the closing quote is kept as written, blanks around it dropped.
    std::size_t after = i;
    while (i < n && buffer_[i] != separator && !line_end(buffer_[i]) &&
           (separator != '\0' || !blank(buffer_[i], separator)))
        ++i;
    if (i == n && !at_end_) return std::string::npos;
    std::size_t last = i;
    while (last > after && blank(buffer_[last - 1], separator)) --last;
    while (after < last && blank(buffer_[after], separator)) ++after;
    unquoted_.append(buffer_, after, last - after);
    p.length = unquoted_.size() - p.offset;
    pieces_.push_back(p);
    return i;
}

// An unquoted field from i, added to the pieces; the position after it, or
// npos when the text read so far ends inside it.
std::size_t text_records::plain_field(std::size_t i, char separator)
{
    const std::size_t n = buffer_.size();
    piece p{false, i, 0};
    while (i < n && buffer_[i] != separator && !line_end(buffer_[i]) &&
           (separator != '\0' || !blank(buffer_[i], separator)))
        ++i;
    if (i == n && !at_end_) return std::string::npos;
    std::size_t last = i;
    while (last > p.offset && blank(buffer_[last - 1], separator)) --last;
    p.length = last - p.offset;
    pieces_.push_back(p);
    return i;
}

// The fields of the record at position_, up to and past its line end.
text_records::step text_records::parse_record()
{
    const std::size_t n = buffer_.size();
    const char separator = separator_ == delimiter::comma ? ',' : separator_ == delimiter::semicolon ? ';'
                         : separator_ == delimiter::tab ? '\t' : '\0';
    pieces_.clear();
    unquoted_.clear();
    long long lines = 0;
    std::size_t i = position_;
    for (;;) {
        while (i < n && blank(buffer_[i], separator)) ++i;
        if (i == n && !at_end_) return step::more;
        if (separator == '\0' && (i == n || line_end(buffer_[i]))) break;  // blanks after the last field
        i = i < n && buffer_[i] == '"' ? quoted_field(i, separator, lines) : plain_field(i, separator);
        if (i == std::string::npos) return step::more;
        if (separator != '\0' && i < n && buffer_[i] == separator) {
            ++i;
            continue;
        }
        if (separator == '\0' && i < n && blank(buffer_[i], separator)) continue;
        break;
    }
    // The line end (or the end of the text).
    if (i < n && buffer_[i] == '\r' && i + 1 == n && !at_end_) return step::more;
    if (i < n) i += buffer_[i] == '\r' && i + 1 < n && buffer_[i + 1] == '\n' ? 2 : 1;
    fields_.clear();
    for (const piece& p : pieces_)
        fields_.push_back(p.unquoted ? std::string_view(unquoted_).substr(p.offset, p.length)
                                     : std::string_view(buffer_).substr(p.offset, p.length));
    position_ = i;
    record_line_ = line_;
    line_ += 1 + lines;
    return step::record;
}

text_records::step text_records::parse()
{
    const std::size_t n = buffer_.size();
    std::size_t i = position_;
    // Blank and comment lines.
    while (i < n && (buffer_[i] == ' ' || buffer_[i] == '\t')) ++i;
    if (i == n) return at_end_ ? step::end : step::more;
    if (line_end(buffer_[i]) || buffer_[i] == '#') return skip_line(i);
    if (separator_ == delimiter::detect && !detect_separator(i)) return step::more;
    return parse_record();
}

bool text_records::next()
{
    for (;;) {
        switch (parse()) {
        case step::record: return true;
        case step::end: return false;
        case step::skipped: break;
        case step::more: refill(); break;
        }
    }
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
