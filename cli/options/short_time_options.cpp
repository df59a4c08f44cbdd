// --spectrogram and --average as options: NPERSEG[,NOVERLAP] read, and the
// options that do not go with them refused.
#include "cli/options/short_time_options.hpp"
#include "frontend/text/numbers.hpp"
#include "frontend/text/trim.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Turns the text after --spectrogram or --average into a short_time_request and refuses options
// that do not fit one. parse_short_time builds the request from the text alone, whereas the two
// checks read it back from options and compare it with the mode, element type and other settings.
// Both checks dereference o.short_time, so a caller must make sure it is set. Every refusal is a
// usage_error that names the option.
std::string option_of(const short_time_request& r)
{
    return r.kind == frontend::short_time_kind::spectrogram ? "--spectrogram" : "--average";
}

// False for anything but a complete read; the callers add the range checks.
bool parse_count(const std::string& text, long long& value)
{
    return frontend::parse_number(frontend::trimmed(text), value) == frontend::parsed::ok;
}

}  // namespace

short_time_request parse_short_time(const std::string& option, const std::string& text,
                                    frontend::short_time_kind kind)
{
    short_time_request r;
    r.kind = kind;
    r.text = option + " " + text;
    const std::size_t comma = text.find(',');
    // Without a comma, find returns npos and substr takes the whole text.
    const std::string first = text.substr(0, comma);
    if (!parse_count(first, r.nperseg) || r.nperseg < 1)
        throw usage_error(r.text + ": NPERSEG must be a positive whole number of samples, got \"" + first + "\"");
    if (comma != std::string::npos) {
        const std::string second = text.substr(comma + 1);
        long long overlap = 0;
        // An overlap equal to NPERSEG would never move to the next frame. "256,128" passes and
        // steps by 128 samples; "256,256" is refused.
        if (!parse_count(second, overlap) || overlap < 0 || overlap >= r.nperseg)
            throw usage_error(r.text + ": NOVERLAP must be a whole number from 0 to NPERSEG - 1 = " +
                              std::to_string(r.nperseg - 1) + ", got \"" + second + "\"");
        r.noverlap = overlap;
    }
    return r;
}

void check_short_time_mode(const options& o)
{
    if (!frontend::makes_periodogram(o.mode))
        throw usage_error(option_of(*o.short_time) + ": mode \"" + o.mode_text +
                          "\" makes no periodogram; its tag must be one of " + frontend::periodogram_tags_text());
}

void check_short_time_options(const options& o, bool widths)
{
    const short_time_request& r = *o.short_time;
    const std::string option = option_of(r);
    if (frontend::is_complex(o.type))
        throw usage_error(option + ": the frames need a real element type (double or long-double; "
                                   "complex input as --re and --im)");
    if (o.natural) throw usage_error(option + ": --natural shows one transform; frames have none to show");
    // widths comes from the caller as a flag because the text of --widths is not kept in options.
    if (widths) throw usage_error(option + ": --widths has no meaning, the frames' periodograms are not smoothed");
    // An average leaves one spectrum to search for peaks, a spectrogram has one per frame.
    if (o.peaks && r.kind == frontend::short_time_kind::spectrogram)
        throw usage_error("--peaks lists the peaks of one spectrum: use it with --average, not --spectrogram");
}

}  // namespace cli
}  // namespace vesk4
