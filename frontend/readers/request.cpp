// Parsing of the reading options shared by the front ends, and the block a
// request keeps.
#include "frontend/readers/request.hpp"

#include <charconv>
#include <cmath>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/text/trim.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

// Turns option texts into the values a read_request holds, and later turns its start and duration
// into a window counted in samples. The parse functions know no sample rate, so a span keeps its
// number, its unit and its text until resolve_window is given the rate. check_window_start then
// compares the window with the input's length, once that is known. Failures name the option and
// show the user's text through printable.
std::string quoted(const std::string& text) { return "\"" + printable(text) + "\""; }

}  // namespace

const char* raw_encodings() { return "s16le, s24le, s32le, f32le, f64le, u8"; }

std::string option_name(const read_request& q, const std::string& name)
{
    if (q.python_names) return name + "=";
    std::string option = "--" + name;
    for (char& c : option)
        if (c == '_') c = '-';
    return option;
}

delimiter parse_delimiter(const std::string& option, const std::string& text)
{
    // Compared untrimmed, because a tab or a blank is itself a valid answer and trimming would
    // remove it.
    if (text == "," || text == "comma") return delimiter::comma;
    if (text == ";" || text == "semicolon") return delimiter::semicolon;
    if (text == "\t" || text == "tab") return delimiter::tab;
    if (text == " " || text == "blank" || text == "blanks" || text == "space") return delimiter::blanks;
    if (text == "auto") return delimiter::detect;
    throw request_error(option + ": " + quoted(text) +
                        " is not a delimiter (comma, semicolon, tab, blank or auto)");
}

int parse_channel(const std::string& option, const std::string& text)
{
    const std::string t = trimmed(text);
    if (t == "mix") return 0;
    int channel = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), channel);
    // The number must take up the whole text: "2x" stops at the x and is refused. So is "0", which
    // must not pass for the 0 that stands for mix.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || channel < 1)
        throw request_error(option + ": " + quoted(text) +
                            " is not a channel (a number from 1, or mix for the mean of the channels)");
    return channel;
}

span parse_span(const std::string& option, const std::string& text)
{
    span s;
    s.text = text;
    std::string number = trimmed(text);
    // The unit is cut off and the rest trimmed again, so "2.5 s" gives 2.5 with seconds set; a
    // lone "s" is not taken as a unit.
    if (number.size() > 1 && number.back() == 's') {
        s.seconds = true;
        number = trimmed(number.substr(0, number.size() - 1));
    }
    if (parse_number(number, s.value) != parsed::ok || !std::isfinite(s.value) || s.value < 0)
        throw request_error(option + ": " + quoted(text) +
                            " is not a time (seconds, or samples where the rate is unknown) of 0 or more");
    return s;
}

namespace {

// A span as a whole number of samples: rounded from seconds at a known rate.
long long samples_of(const read_request& q, const span& s, const char* name, double rate)
{
    const std::string option = option_name(q, name) + (q.python_names ? "" : " ") + printable(s.text);
    if (rate > 0) {
        // With a known rate the value is in seconds with or without the "s": 0.25 at 8000 gives
        // 2000 samples.
        const double count = std::nearbyint(s.value * rate);
        // The bound lies just below 2^63 (about 9.22e18), so the cast cannot overflow; written as
        // a negation, the test refuses NaN as well.
        if (!(count < 9.2e18)) throw request_error(option + ": too far for the sample rate");
        return static_cast<long long>(count);
    }
    if (s.seconds)
        throw request_error(option + ": seconds need the sample rate (give " + option_name(q, "rate") +
                            (q.python_names ? "" : " or --time") + ", or read an audio file)");
    // Without a rate the value is a sample index or count, so 1.5 is refused rather than rounded.
    if (s.value != std::floor(s.value) || !(s.value < 9.2e18))
        throw request_error(option + ": without a sample rate this counts samples, a whole number");
    return static_cast<long long>(s.value);
}

}  // namespace

window resolve_window(const read_request& q, double rate)
{
    // What the request leaves out keeps its default: first 0, count -1 up to the end.
    window w;
    if (q.start) w.first = samples_of(q, *q.start, "start", rate);
    if (q.duration) {
        w.count = samples_of(q, *q.duration, "duration", rate);
        // A short time can round to nothing: 0.00001 s at 8000 is 0.08 of a sample and becomes 0.
        if (w.count < 1)
            throw request_error(option_name(q, "duration") + (q.python_names ? "" : " ") +
                                printable(q.duration->text) + ": shorter than one sample");
    }
    return w;
}

void check_window_start(const read_request& q, const window& w, long long total, double rate,
                        const std::string& name)
{
    // Without a start option an empty input passes here, although first 0 is not below total 0; a
    // given start of 0 is refused for it.
    if (w.first < total || !q.start) return;
    std::string length = std::to_string(total) + (total == 1 ? " sample" : " samples");
    // The length in seconds is added only for a known rate, which also keeps the division from a
    // rate of 0.
    if (rate > 0) length += " (" + number_text(static_cast<double>(total) / rate) + " s)";
    throw input_error(printable(name) + ": " + option_name(q, "start") + (q.python_names ? "" : " ") +
                      printable(q.start->text) + " starts after the end: the file holds " + length);
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
