// --spectrogram and --average as options: NPERSEG[,NOVERLAP] read, and the
// options that do not go with them refused.
#include <charconv>

#include "cli/options/short_time_options.hpp"

namespace vesk4 {
namespace cli {

namespace {

std::string option_of(const short_time_request& r)
{
    return r.kind == frontend::short_time_kind::spectrogram ? "--spectrogram" : "--average";
}

bool parse_count(const std::string& text, long long& value)
{
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

short_time_request parse_short_time(const std::string& option, const std::string& text,
                                    frontend::short_time_kind kind)
{
    short_time_request r;
    r.kind = kind;
    r.text = option + " " + text;
    const std::size_t comma = text.find(',');
    const std::string first = text.substr(0, comma);
    if (!parse_count(first, r.nperseg) || r.nperseg < 1)
        throw usage_error(r.text + ": NPERSEG must be a positive whole number of samples, got \"" + first + "\"");
    if (comma != std::string::npos) {
        const std::string second = text.substr(comma + 1);
        long long overlap = 0;
        if (!parse_count(second, overlap) || overlap < 0 || overlap >= r.nperseg)
            throw usage_error(r.text + ": NOVERLAP must be a whole number from 0 to NPERSEG - 1 = " +
                              std::to_string(r.nperseg - 1) + ", got \"" + second + "\"");
        r.noverlap = overlap;
    }
    return r;
}

void check_short_time_mode(const options& o)
{
    const std::string& tag = o.mode.tag;
    if (tag != "F0" && tag != "F8" && tag != "F16" && tag != "GX")
        throw usage_error(option_of(*o.short_time) + ": mode \"" + o.mode_text +
                          "\" makes no periodogram; its tag must be one of F0, F8, F16, GX");
}

void check_short_time_options(const options& o, bool widths)
{
    const short_time_request& r = *o.short_time;
    const std::string option = option_of(r);
    if (o.type == frontend::element::complex || o.type == frontend::element::complex_extended)
        throw usage_error(option + ": the frames need a real element type (double or long-double; "
                                   "complex input as --re and --im)");
    if (o.natural) throw usage_error(option + ": --natural shows one transform; frames have none to show");
    if (widths) throw usage_error(option + ": --widths has no meaning, the frames' periodograms are not smoothed");
    if (o.peaks && r.kind == frontend::short_time_kind::spectrogram)
        throw usage_error("--peaks lists the peaks of one spectrum: use it with --average, not --spectrogram");
}

}  // namespace cli
}  // namespace vesk4
