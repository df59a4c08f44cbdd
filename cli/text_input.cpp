// Text files of columns: blank- or comma-separated fields, "#" comment lines,
// an optional header line of names, and a time column checked for uniform
// spacing.  Every field is parsed exactly in the part type of the analysis.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/numbers.hpp"
#include "cli/samples.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Scaled by the first step in check_uniform: with a first step of 0.001, later steps may deviate
// by about 1e-9.
constexpr double uniform_tolerance = 1e-6;  // relative, for the time column

std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string read_all(const std::string& path)
{
    const std::string name = display_name(path);
    // Standard input gets a deleter that does nothing, so it stays open; any other file is closed
    // on every way out, including the throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(path == "-" ? stdin : std::fopen(path.c_str(), "rb"),
                                               path == "-" ? [](FILE*) { return 0; } : std::fclose);
    if (!file) throw data_error(name + ": cannot open: " + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    // fread returns 0 both at the end of the file and on an error, so the loop ends alike for both
    // and ferror tells them apart afterwards.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        text.append(chunk, got);
    if (std::ferror(file.get())) throw data_error(name + ": cannot read: " + std::strerror(errno));
    return text;
}

std::string_view trim(std::string_view field)
{
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    // Removing the carriage return here lets lines that end in CR LF parse like those that end in
    // LF.
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
        field.remove_suffix(1);
    return field;
}

// The fields are views into line, so they stay valid only while the text behind it lives. With
// commas an empty field keeps its place, so "1,,3" has three fields; with blanks a run of them
// counts as one separator, so "1  3" has two.
void split_fields(std::string_view line, bool commas, std::vector<std::string_view>& fields)
{
    fields.clear();
    if (commas) {
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
            fields.push_back(trim(line.substr(start, comma - start)));
        fields.push_back(trim(line.substr(start)));
        return;
    }
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

// Decides in resolve whether a column reference is a number. A reference made of digits is
// therefore never looked up among the header names.
bool all_digits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// 0-based index of a column named by number or header name.
std::size_t resolve(const std::string& name, const std::string& option, const column_ref& ref,
                    const std::vector<std::string>& header, std::size_t columns)
{
    if (all_digits(ref.text)) {
        // At most nine digits are accepted, which keeps stoul from overflowing; zero is refused
        // because the subtraction below would wrap around.
        if (ref.text.size() > 9 || std::stoul(ref.text) == 0)
            throw usage_error(option + " " + ref.text + ": columns are numbered from 1");
        const std::size_t index = std::stoul(ref.text) - 1;
        if (index >= columns)
            throw data_error(name + ": " + option + " " + ref.text + ": column " + ref.text +
                             " does not exist (the file has " + std::to_string(columns) +
                             (columns == 1 ? " column)" : " columns)"));
        return index;
    }
    if (header.empty())
        throw data_error(name + ": " + option + " " + ref.text +
                         ": no column of that name (the file has no header line)");
    std::string names;
    for (std::size_t c = 0; c < header.size(); ++c) {
        // The match is exact, including case, and the first of several equal names wins.
        if (header[c] == ref.text) return c;
        names += (c ? ", " : "") + header[c];
    }
    throw data_error(name + ": " + option + " " + ref.text + ": no column of that name (columns: " +
                     names + ")");
}

// Where each component comes from: a column index, or none for zeros.
struct layout {
    // The largest size_t value, which no real column index reaches, marks a component without a
    // column.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t re[2] = {none, none}, im[2] = {none, none}, time = none;
};

// The column count comes from the first line that is neither blank nor a comment. Each of re and
// im has two slots, the real and imaginary part of a complex element, so the options may name at
// most two columns for each.
layout resolve_layout(const std::string& name, const options& o,
                      const std::vector<std::string>& header, std::size_t columns)
{
    layout l;
    // Without --re the samples come from the second column if there is one, as in a file of time
    // and value, and otherwise from the only column.
    if (o.re.empty())
        l.re[0] = columns >= 2 ? 1 : 0;
    for (std::size_t i = 0; i < o.re.size(); ++i) l.re[i] = resolve(name, "--re", o.re[i], header, columns);
    for (std::size_t i = 0; i < o.im.size(); ++i) l.im[i] = resolve(name, "--im", o.im[i], header, columns);
    if (o.time.given()) l.time = resolve(name, "--time", o.time, header, columns);
    return l;
}

// The columns of the samples, for titles and comment lines: "column 2",
// "column value", "columns a + i b".
std::string column_names(const layout& l, const std::vector<std::string>& header)
{
    // Falls back to the 1-based number, the same numbering the options use, when the file has no
    // header.
    auto one = [&](std::size_t c) { return c < header.size() ? header[c] : std::to_string(c + 1); };
    if (l.im[0] == layout::none) return "column " + one(l.re[0]);
    return "columns " + one(l.re[0]) + " + i " + one(l.im[0]);
}

// Each step against the first one; the interval is the mean step.
double check_uniform(const std::string& name, const std::vector<double>& times,
                     const std::vector<long long>& lines)
{
    const std::size_t n = times.size();
    // One sample has no step to measure, so the interval is returned as 0.
    if (n < 2) return 0.0;
    const double first = times[1] - times[0];
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!(first > 0) || !std::isfinite(first))
        throw data_error(name + ":" + std::to_string(lines[1]) + ": the time column does not increase (from " +
                         number_text(times[0]) + " to " + number_text(times[1]) + ")");
    for (std::size_t i = 2; i < n; ++i) {
        const double step = times[i] - times[i - 1];
        // Comparing with the first step rather than the previous one also catches a slow drift.
        // Times 0, 0.1, 0.2, 0.35 fail at the last line, where the step is 0.15 against 0.1. The
        // negation again refuses NaN.
        if (!(std::fabs(step - first) <= uniform_tolerance * first))
            throw data_error(name + ":" + std::to_string(lines[i]) + ": time step " + number_text(step) +
                             " differs from the first step " + number_text(first) +
                             " by more than 1e-6 relative: the samples are not uniformly spaced");
    }
    // The mean depends only on the two end times, so rounding in the printed times between them
    // does not affect it: 0 to 0.3 over four samples gives 0.1.
    const double interval = (times[n - 1] - times[0]) / static_cast<double>(n - 1);
    if (!usable_interval(interval))
        throw data_error(name + ": the time column from " + number_text(times[0]) + " to " +
                         number_text(times[n - 1]) + " gives the sample interval " + number_text(interval) +
                         ": the interval and the rate it gives must be finite");
    return interval;
}

}  // namespace

template <class R>
samples<R> read_text(const std::string& path, const options& o)
{
    return parse_text<R>(display_name(path), read_all(path), o);
}

// Works in one pass over the lines: the first usable line fixes the separator, the header and the
// column layout, and every later line is read by that layout. The time column is checked only
// after all lines are in.
template <class R>
samples<R> parse_text(const std::string& name, const std::string& text, const options& o)
{
    samples<R> s;
    std::vector<double> times;
    std::vector<long long> time_lines;
    std::vector<std::string> header;
    std::vector<std::string_view> fields;
    layout columns;
    bool commas = false, started = false;
    long long line_number = 0;

    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end of the text and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // position in the file.
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        if (!started) {
            started = true;
            // Decided once for the whole file, so a later line that uses the other separator is
            // split wrongly and normally reported as bad.
            commas = line.find(',') != std::string_view::npos;
            split_fields(line, commas, fields);
            // A line is a header only if none of its fields is a number. A number that is out of
            // range still counts as one, so such a line is treated as data.
            bool any_number = false;
            for (std::string_view f : fields) {
                double v;
                any_number = any_number || parse_number(f, v) != parsed::not_a_number;
            }
            if (!any_number)
                for (std::string_view f : fields) header.emplace_back(f);
            columns = resolve_layout(name, o, header, fields.size());
            s.source = column_names(columns, header);
            // A header is used up here, while a first line with numbers goes on to be read as
            // data.
            if (!any_number) continue;
        }
        split_fields(line, commas, fields);
        // Parses one component of this line; false when the line is bad.
        std::string fault;
        // Leaves a failure in fault instead of returning it. Once fault is set later calls do
        // nothing, so the message names the first bad column tried.
        auto field = [&](std::size_t column, auto& value) {
            if (!fault.empty()) return;
            if (column >= fields.size()) {
                fault = "column " + std::to_string(column + 1) + " is missing (the line has " +
                        std::to_string(fields.size()) + " fields)";
                return;
            }
            const parsed p = parse_number(fields[column], value);
            if (p != parsed::ok)
                fault = "column " + std::to_string(column + 1) + ": \"" + std::string(fields[column]) +
                        (p == parsed::out_of_range ? "\" is out of range" : "\" is not a number");
        };
        // All values of a line are parsed into locals before any vector grows, so a bad line
        // leaves nothing behind and the component vectors keep equal lengths.
        R values[4] = {0, 0, 0, 0};
        double time = 0.0;
        // Entry k here belongs to entry k of values and of targets below, so the three must keep
        // the same order.
        const std::size_t* sources[4] = {&columns.re[0], &columns.re[1], &columns.im[0], &columns.im[1]};
        for (int k = 0; k < 4; ++k)
            if (*sources[k] != layout::none) field(*sources[k], values[k]);
        if (columns.time != layout::none) field(columns.time, time);
        if (!fault.empty()) {
            if (!o.skip_bad)
                throw data_error(name + ":" + std::to_string(line_number) + ": " + fault +
                                 " (--skip-bad skips such lines)");
            // A skipped line leaves a gap in the time column: times 0, 0.1, a bad line, then 0.3
            // give a step of 0.2, which check_uniform refuses.
            ++s.skipped;
            continue;
        }
        // Checked with the new sample included and before it is stored, so the vectors never grow
        // past the limit.
        check_sample_count(name, static_cast<long long>(s.count) + 1);
        std::vector<R>* targets[4] = {&s.re[0], &s.re[1], &s.im[0], &s.im[1]};
        for (int k = 0; k < 4; ++k)
            if (*sources[k] != layout::none) targets[k]->push_back(values[k]);
        if (columns.time != layout::none) times.push_back(time), time_lines.push_back(line_number);
        ++s.count;
    }
    // Reached for an empty text, for one with only comments or a header, and when every data line
    // was skipped.
    if (s.count == 0)
        throw data_error(name + ": no numeric data" +
                         (s.skipped ? " (" + std::to_string(s.skipped) + " lines skipped)" : ""));
    if (columns.time != layout::none) s.interval = check_uniform(name, times, time_lines);
    // Comes after the time column check, so a given rate replaces the measured interval but does
    // not excuse uneven times. A rate of 250 gives 0.004.
    if (o.rate) s.interval = 1.0 / *o.rate;
    return s;
}

// The templates are defined in this source file, so only these part types can be linked from
// elsewhere.
template samples<double> read_text<double>(const std::string&, const options&);
template samples<long double> read_text<long double>(const std::string&, const options&);
template samples<double> parse_text<double>(const std::string&, const std::string&, const options&);
template samples<long double> parse_text<long double>(const std::string&, const std::string&,
                                                      const options&);

// A count equal to max_samples is still accepted.
void check_sample_count(const std::string& name, long long count)
{
    if (count > max_samples)
        throw data_error(name + ": too many samples: " + std::to_string(count) +
                         " exceed the limit of " + std::to_string(max_samples) +
                         " (2^30, the largest transform exponent)");
}

}  // namespace cli
}  // namespace vesk4
