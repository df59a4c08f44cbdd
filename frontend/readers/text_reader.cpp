// Text files of columns (see text_reader.hpp).
#include "frontend/readers/text_reader.hpp"

#include <cmath>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/text/trim.hpp"
#include "frontend/readers/value_column.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

constexpr double uniform_tolerance = 1e-6;  // relative, for the time column

bool all_digits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// 0-based index of a column named by number or header name.
std::size_t resolve(const std::string& name, const read_request& q, const char* key, const column_ref& ref,
                    const std::vector<std::string>& header, std::size_t columns)
{
    const std::string option = option_name(q, key) + (q.python_names ? "" : " ") + printable(ref.text);
    if (all_digits(ref.text)) {
        if (ref.text.size() > 9 || std::stoul(ref.text) == 0)
            throw request_error(option + ": columns are numbered from 1");
        const std::size_t index = std::stoul(ref.text) - 1;
        if (index >= columns)
            throw input_error(printable(name) + ": " + option + ": column " + ref.text +
                              " does not exist (the file has " + plural(static_cast<long long>(columns), "column)", "columns)"));
        return index;
    }
    if (header.empty())
        throw input_error(printable(name) + ": " + option + ": no column of that name (the file has no header line)");
    std::string names;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (header[c] == ref.text) return c;
        names += (c ? ", " : "") + printable(header[c]);
    }
    throw input_error(printable(name) + ": " + option + ": no column of that name (columns: " + names + ")");
}

// Where each component comes from: a column index, or none for zeros.
struct layout {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t re[2] = {none, none}, im[2] = {none, none}, time = none;
    /// The column of component k: re[0], re[1], im[0], im[1].
    std::size_t part(int k) const { return k < 2 ? re[k] : im[k - 2]; }
};

layout resolve_layout(const std::string& name, const read_request& q, const std::vector<std::string>& header,
                      std::size_t columns, std::size_t default_column)
{
    layout l;
    if (q.re.empty()) l.re[0] = default_column;
    for (std::size_t i = 0; i < q.re.size() && i < 2; ++i) l.re[i] = resolve(name, q, "re", q.re[i], header, columns);
    for (std::size_t i = 0; i < q.im.size() && i < 2; ++i) l.im[i] = resolve(name, q, "im", q.im[i], header, columns);
    if (q.time.given()) l.time = resolve(name, q, "time", q.time, header, columns);
    return l;
}

// The records of a text with the next few read ahead (to choose the column
// of values on the first rows of data) and handed out again in their turn.
class lookahead {
public:
    explicit lookahead(text_records& records) : records_(records) {}

    bool next()
    {
        if (queue_.empty()) {
            replayed_ = false;
            return records_.next();
        }
        current_ = std::move(queue_.front());
        queue_.erase(queue_.begin());
        replayed_ = true;
        views_.assign(current_.fields.begin(), current_.fields.end());
        return true;
    }
    const std::vector<std::string_view>& fields() const { return replayed_ ? views_ : records_.fields(); }
    long long line() const { return replayed_ ? current_.line : records_.line(); }

    /// The fields of the current record and of up to n - 1 after it, which
    /// next() then hands out in their turn.
    std::vector<std::vector<std::string>> ahead(std::size_t n)
    {
        if (!replayed_) {
            current_ = {std::vector<std::string>(records_.fields().begin(), records_.fields().end()), records_.line()};
            views_.assign(current_.fields.begin(), current_.fields.end());
            replayed_ = true;
        }
        std::vector<std::vector<std::string>> rows = {current_.fields};
        for (const row& r : queue_) rows.push_back(r.fields);
        while (rows.size() < n && records_.next()) {
            queue_.push_back({std::vector<std::string>(records_.fields().begin(), records_.fields().end()),
                              records_.line()});
            rows.push_back(queue_.back().fields);
        }
        return rows;
    }

private:
    struct row {
        std::vector<std::string> fields;
        long long line = 0;
    };
    text_records& records_;
    std::vector<row> queue_;
    row current_;
    std::vector<std::string_view> views_;
    bool replayed_ = false;
};

// The columns of the samples, for titles and comment lines: "column 2",
// "column value", "columns a + i b" (header names as they are).
std::string column_names(const layout& l, const std::vector<std::string>& header)
{
    auto one = [&](std::size_t c) { return c < header.size() ? header[c] : std::to_string(c + 1); };
    if (l.im[0] == layout::none) return "column " + one(l.re[0]);
    return "columns " + one(l.re[0]) + " + i " + one(l.im[0]);
}

bool usable_interval(double seconds)
{
    return seconds > 0.0 && std::isfinite(seconds) && std::isfinite(1.0 / seconds);
}

// The time column: every step against the first one, the interval the mean step.
struct time_track {
    double first = 0, last = 0, step = 0;
    long long count = 0;

    void add(double t, const std::string& name, long long line)
    {
        if (count == 1) {
            step = t - first;
            if (!(step > 0) || !std::isfinite(step))
                throw input_error(printable(name) + ":" + std::to_string(line) +
                                  ": the time column does not increase (from " + number_text(first) + " to " +
                                  number_text(t) + ")");
        } else if (count > 1) {
            const double d = t - last;
            if (!(std::fabs(d - step) <= uniform_tolerance * step))
                throw input_error(printable(name) + ":" + std::to_string(line) + ": time step " + number_text(d) +
                                  " differs from the first step " + number_text(step) +
                                  " by more than 1e-6 relative: the samples are not uniformly spaced");
        }
        if (count == 0) first = t;
        last = t;
        ++count;
    }

    double interval(const std::string& name) const
    {
        if (count < 2) return 0.0;
        const double mean = (last - first) / static_cast<double>(count - 1);
        if (!usable_interval(mean))
            throw input_error(printable(name) + ": the time column from " + number_text(first) + " to " +
                              number_text(last) + " gives the sample interval " + number_text(mean) +
                              ": the interval and the rate it gives must be finite");
        return mean;
    }
};

// Options that text files do not take, or that contradict each other.
void check_text_request(const std::string& name, const read_request& q)
{
    if (q.channel)
        throw request_error(printable(name) + ": " + option_name(q, "channel") +
                            " chooses a channel of an audio file; text files take " + option_name(q, "re") +
                            " and " + option_name(q, "im"));
    if (q.rate && q.time.given())
        throw request_error(option_name(q, "rate") + " and " + option_name(q, "time") +
                            " both give the sample interval; use one");
}

// The first record is a header line when none of its fields is a number.
bool names_columns(const std::vector<std::string_view>& fields)
{
    for (std::string_view f : fields) {
        double v;
        if (parse_number(trim(f), v) != parsed::not_a_number) return false;
    }
    return true;
}

// The columns of the samples, chosen on the first line of data: the value
// column, when the request names none, from the rows read ahead (fields are
// then the current record's, kept apart by the look-ahead) with its note.
layout choose_columns(const std::string& name, const read_request& q, const std::vector<std::string>& header,
                      lookahead& rows, std::vector<std::string_view>& fields, std::string& note)
{
    std::size_t value = fields.size() >= 2 ? 1 : 0;
    if (q.re.empty()) {
        const std::size_t time = q.time.given() ? resolve(name, q, "time", q.time, header, fields.size())
                                                : layout::none;
        const value_column chosen =
            choose_value_column(header, rows.ahead(value_column_rows), time, option_name(q, "re"));
        fields = rows.fields();  // read ahead: the current record's fields are kept apart now
        value = chosen.index;
        note = chosen.note;
    }
    return resolve_layout(name, q, header, fields.size(), value);
}

// One line's components (re[0], re[1], im[0], im[1]) and time; fault is
// empty when every field asked for is a finite number.
template <class R>
struct line_values {
    R values[4] = {0, 0, 0, 0};
    double time = 0.0;
    std::string fault;
    bool infinite = false;  // the fault is a value that is not finite
};

template <class R>
line_values<R> parse_line(const std::vector<std::string_view>& fields, const layout& columns)
{
    line_values<R> line;
    auto field = [&](std::size_t column, auto& value) {
        if (!line.fault.empty()) return;
        if (column >= fields.size()) {
            line.fault = "column " + std::to_string(column + 1) + " is missing (the line has " +
                         std::to_string(fields.size()) + " fields)";
            return;
        }
        // Blanks inside quotes around a number ("" 2 "") are not part of it.
        const parsed p = parse_number(trim(fields[column]), value);
        if (p == parsed::ok && std::isfinite(value)) return;
        line.fault = "column " + std::to_string(column + 1) + ": \"" + printable(fields[column]) +
                     (p == parsed::out_of_range ? "\" is out of range"
                      : p != parsed::ok         ? "\" is not a number"
                                                : "\" is not a finite number");
        line.infinite = p == parsed::ok;
    };
    for (int k = 0; k < 4; ++k)
        if (columns.part(k) != layout::none) field(columns.part(k), line.values[k]);
    if (columns.time != layout::none) field(columns.time, line.time);
    return line;
}

}  // namespace

template <class R>
samples<R> read_text(text_records& records, const std::string& name, const read_request& q,
                     const sample_drain<R>* drain)
{
    check_text_request(name, q);
    samples<R> s;
    std::vector<std::string> header;
    layout columns;
    time_track times;
    const bool windowed = q.start || q.duration;
    // The block to keep; with a time column and no rate it waits for the first step.
    bool resolved = !windowed || q.rate || !q.time.given();
    window w = resolved ? resolve_window(q, q.rate ? *q.rate : 0.0) : window{};
    bool started = false;
    long long good = 0;  // lines that gave a sample, kept or not
    std::vector<R>* targets[4] = {&s.re[0], &s.re[1], &s.im[0], &s.im[1]};

    lookahead rows(records);
    bool header_line = false;
    std::vector<std::string_view> fields;  // the current record's (views into the reader's text)
    while (rows.next()) {
        fields = rows.fields();
        if (!started || header_line) {
            if (!started && names_columns(fields)) {
                // A header line: the columns are chosen on the first line of data.
                started = header_line = true;
                for (std::string_view f : fields) header.emplace_back(f);
                continue;
            }
            started = true;
            header_line = false;
            columns = choose_columns(name, q, header, rows, fields, s.column_note);
            s.source = column_names(columns, header);
        }
        if (resolved && w.count >= 0 && good >= w.first + w.count) break;
        const line_values<R> line = parse_line<R>(fields, columns);
        if (!line.fault.empty()) {
            if (!q.skip_bad)
                throw input_error(printable(name) + ":" + std::to_string(rows.line()) + ": " + line.fault + " (" +
                                  option_name(q, "skip_bad") + (q.python_names ? "True" : "") +
                                  " skips such lines)");
            ++s.skipped;
            s.skipped_infinite += line.infinite;
            continue;
        }
        if (columns.time != layout::none) {
            times.add(line.time, name, rows.line());
            if (!resolved && times.count == 2) {
                resolved = true;
                w = resolve_window(q, 1.0 / times.step);
                if (w.first > 0)
                    for (std::vector<R>* t : targets) t->clear();
                if (w.first > 0) s.count = 0;
            }
        }
        const bool keep = resolved ? good >= w.first && (w.count < 0 || good < w.first + w.count) : good == 0;
        ++good;
        if (!keep) continue;
        check_sample_count(name, static_cast<long long>(s.count) + 1);
        for (int k = 0; k < 4; ++k)
            if (columns.part(k) != layout::none) targets[k]->push_back(line.values[k]);
        ++s.count;
        if (drain) (*drain)(s);
    }
    if (good == 0)
        throw input_error(printable(name) + ": no numeric data" +
                          (s.skipped ? " (" + plural(s.skipped, "line", "lines") + " skipped)" : ""));
    if (!resolved) w = resolve_window(q, q.rate ? *q.rate : 0.0);
    const double rate = q.rate ? *q.rate : times.count >= 2 ? 1.0 / times.step : 0.0;
    if (s.count == 0) check_window_start(q, w, good, rate, name);
    s.interval = times.interval(name);
    if (q.rate) s.interval = 1.0 / *q.rate;
    s.first = w.first;
    return s;
}

template <class R>
samples<R> parse_text(const std::string& name, const std::string& text, const read_request& q)
{
    text_records records(text, nullptr, q.separator, name);
    return read_text<R>(records, name, q);
}

template samples<double> read_text<double>(text_records&, const std::string&, const read_request&,
                                           const sample_drain<double>*);
template samples<long double> read_text<long double>(text_records&, const std::string&, const read_request&,
                                                     const sample_drain<long double>*);
template samples<double> parse_text<double>(const std::string&, const std::string&, const read_request&);
template samples<long double> parse_text<long double>(const std::string&, const std::string&,
                                                      const read_request&);

std::string skipped_text(long long skipped, long long infinite)
{
    std::string text = "skipped " + plural(skipped, "line", "lines") + " with fields that are not numbers";
    if (infinite) text += " (" + std::to_string(infinite) + " of them not finite: NaN or infinity)";
    return text;
}

void check_sample_count(const std::string& name, long long count)
{
    if (count > max_samples)
        throw input_error(printable(name) + ": too many samples: " + std::to_string(count) +
                          " exceed the limit of " + std::to_string(max_samples) +
                          " (2^" + std::to_string(vesk4::max_exponent) + ", the largest transform exponent)");
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
