// The analysis options: the mode and its values, the element type, the
// exponent, the spectrum's conventions and the short-time analyses.
#include <CLI/CLI.hpp>

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "cli/options/option_texts.hpp"
#include "cli/options/option_values.hpp"
#include "cli/options/short_time_options.hpp"
#include "frontend/spectra/elements.hpp"
#include "frontend/spectra/gauss_width.hpp"
#include "frontend/text/numbers.hpp"

namespace vesk4 {
namespace cli {

namespace {


// The spectrum's conventions: detrending, sides, scaling, the time unit.
void check_conventions(options& o, const option_texts& t, bool complex)
{
    // Runs after check_analysis has set o.mode, which the --scaling test below reads. The default
    // "constant" in option_texts passes through the same lookup as a typed name.
    o.detrend = frontend::detrend_from_name(t.detrend);
    o.time_unit = trimmed(t.time_unit);
    if (o.time_unit.empty()) throw usage_error("--time-unit: empty unit");
    // The cast to unsigned char is needed because std::isalnum is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII. "year" and "time_step" pass; "m/s" is
    // refused at the slash.
    for (char c : o.time_unit)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw usage_error("--time-unit \"" + t.time_unit +
                              "\": a unit is a word of letters, digits and _ (e.g. s, ms, day, year)");
    // Input counts as real only if the element type is real and no --im was typed, so a double
    // type with --im 3 is complex input here.
    const bool real_input = !complex && t.im.empty();
    if (!t.sides.empty()) {
        // Setting the optional at all records that --sides was given; left unset, the default is
        // one side for real input. The next test therefore looks at the value inside: "two" stores
        // false and is accepted for real and complex input alike.
        o.onesided = t.sides == "one";
        if (*o.onesided && !real_input)
            throw usage_error("--sides one: a one-sided spectrum needs real input (no --im, a real --type)");
    }
    if (!t.scaling.empty()) {
        // o.scaling stays unset without --scaling, and then no psd or power column is asked for.
        // The two refusals below apply only when the user asked for one.
        o.scaling = frontend::scaling_from_name(t.scaling);
        if (!frontend::makes_periodogram(o.mode))
            throw usage_error("--scaling: mode \"" + o.mode_text +
                              "\" makes no periodogram; its tag must be one of " + frontend::periodogram_tags_text());
        // This tests the element type alone, not real_input: complex data given as two real
        // columns with --re and --im is accepted, a complex --type is not.
        if (complex)
            throw usage_error("--scaling: the periodogram needs a real element type (double or "
                              "long-double; complex input as --re and --im)");
    }
}

}  // namespace

// CLI11 keeps references to the bound variables and writes them while parsing, so o and t must
// outlive the parse. Most values land in t as text, because their meaning depends on the mode, the
// type or the time unit, which are known only once the whole line is read; check_analysis then
// interprets them.
void define_analysis_options(CLI::App& app, options& o, option_texts& t)
{
    // Bound straight to o.mode_text, so the initial "F0 raw" remains when the option is absent and
    // check_analysis treats both cases alike.
    app.add_option("--mode", o.mode_text,
                   "Mode: one tag of " + frontend::known_tags_text() +
                       ", optionally with raw. Default: \"F0 raw\". Example: --mode \"F1\"")
        ->type_name("TEXT");
    app.add_option("--widths", t.widths,
                   "Finishing widths INNER,OUTER in bins of the unpadded transform, or in Hz "
                   "(smoothing needs " + frontend::short_number_text(vesk4::lowest_width_ratio) + " <= OUTER/INNER <= " +
                       frontend::short_number_text(vesk4::highest_width_ratio) + "). Example: --widths 1,2  or  "
                   "--widths 0.5Hz,1Hz")->type_name("IN,OUT");
    app.add_option("--gauss", t.gauss,
                   "GX: Gaussian window width in samples, or in seconds. Example: --gauss 200  or  "
                   "--gauss 0.2s")->type_name("WIDTH");
    app.add_option("--freq", t.freq,
                   "FC FX FE FW: reference frequency in units of half the sampling rate, or in "
                   "Hz. Example: --freq 0.1  or  --freq 50Hz")->type_name("F");
    app.add_option("--sigma", t.sigma,
                   "FC FX FE FW: segment scale in samples (at most the sample count), or in "
                   "seconds. Example: --sigma 100  or  --sigma 0.1s")->type_name("S");
    app.add_option("--exponent", t.exponent,
                   "Transform exponent: N = 2^P, P from 0 to " + std::to_string(vesk4::max_exponent) +
                       ". Default: the smallest P with 2^P >= n. The segmented modes pad each segment "
                   "2^P times instead: N = 2^round(log2(K sigma 2^P)) rows, K = 6.4 (FC FX FW) or 5 (FE), "
                   "sigma in samples; so --sigma 0.01s at 22050 Hz (220.5 samples) and P = 11 give "
                   "N = 2^22 (docs/cli-limits.md). Example: --exponent 12")->type_name("P");
    // IsMember makes CLI11 refuse other words during the parse, so a typed value that reaches
    // check_conventions is one of these three.
    app.add_option("--detrend", t.detrend,
                   "Removed before the analysis: none, constant (the mean) or linear (the "
                   "least-squares line). Default: constant. Example: --detrend linear")
        ->type_name("KIND")->check(CLI::IsMember({"none", "constant", "linear"}));
    // t.sides starts empty rather than as "one" or "two", which lets check_conventions tell an
    // absent option from a typed one.
    app.add_option("--sides", t.sides,
                   "one: frequencies 0 ... fs/2 (real input only); two: all N bins. Default: one "
                   "for real input, else two. Example: --sides two")
        ->type_name("one|two")->check(CLI::IsMember({"one", "two"}));
    app.add_option("--scaling", t.scaling,
                   "Add the periodogram as the column psd (density, units^2 per unit of frequency) "
                   "or power (spectrum, units^2), as scipy.signal.periodogram scales it; modes " +
                       frontend::periodogram_tags_text(" ") + ". Example: --scaling density")
        ->type_name("density|spectrum")->check(CLI::IsMember({"density", "spectrum"}));
    app.add_option("--spectrogram", t.spectrogram,
                   "The periodogram of every frame of NPERSEG samples (NOVERLAP shared by "
                   "neighbours; default NPERSEG/8, as scipy.signal.spectrogram): a long table of "
                   "time, frequency, psd or power and dB, and a heat map; the window by --window "
                   "(default tukey,0.25) or --mode " + frontend::periodogram_tags_text(" ") +
                       ". Example: --spectrogram 1024,512")->type_name("NPERSEG[,NOVERLAP]");
    app.add_option("--average", t.average,
                   "The mean of the frames' periodograms (Welch's method; NOVERLAP default "
                   "NPERSEG/2, as scipy.signal.welch): one table and plot; the window by --window (default "
                   "hann) or --mode " + frontend::periodogram_tags_text(" ") + ". Example: --average 1024")
        ->type_name("NPERSEG[,NOVERLAP]");
    // No IsMember here: check_analysis compares the text with the names in element_table and lists
    // them when it refuses.
    app.add_option("--type", t.type,
                   "Element type: " + frontend::element_names_text() + ". Example: --type long-double")
        ->type_name("TYPE");
}

// Turns the typed texts into values in o, throwing usage_error at the first mistake, when o may be
// partly filled. The order matters: the mode and the element type come first, since the column
// count, the scaling and the checks of the mode's own values depend on them.
void check_analysis(options& o, const option_texts& t)
{
    // check_mode reports a bad mode as std::invalid_argument without knowing the option; it is
    // rethrown as usage_error with "--mode: " in front, so that it is handled as a command line
    // mistake.
    try {
        o.mode = frontend::check_mode(o.mode_text);
    } catch (const std::invalid_argument& e) {
        throw usage_error(std::string("--mode: ") + e.what());
    }
    // The accepted names come from element_table, so a type added there is accepted here and
    // listed in the refusal without another edit.
    std::vector<std::string> types;
    for (const frontend::element_names& e : frontend::element_table) types.push_back(e.name);
    // one_of returns only a name taken from the table or throws, so the dereference relies on
    // element_named finding every name in that table.
    o.type = *frontend::element_named(one_of("--type", t.type, types));
    // Without --exponent the optional stays empty, which is different from a typed 0, a valid
    // exponent meaning 2^0 = 1. The range is checked before the value is narrowed to int.
    if (!t.exponent.empty())
        o.exponent = static_cast<int>(whole_number("--exponent", t.exponent, 0, vesk4::max_exponent,
                                                   "a whole number from 0 to " + std::to_string(vesk4::max_exponent)));
    const bool complex = frontend::is_complex(o.type);
    // Needs the element type already decided: "--re 2,3" is two columns for a complex type and an
    // error for a real one.
    check_input_options(o, t, complex);
    check_conventions(o, t, complex);
    // Both options fill the same o.short_time, so without this refusal the second would silently
    // replace the first.
    if (!t.spectrogram.empty() && !t.average.empty())
        throw usage_error("--spectrogram and --average: give one of them");
    if (!t.spectrogram.empty())
        o.short_time = parse_short_time("--spectrogram", t.spectrogram, frontend::short_time_kind::spectrogram);
    if (!t.average.empty())
        o.short_time = parse_short_time("--average", t.average, frontend::short_time_kind::average);
    // Runs only when frames were asked for; it needs both o.mode and o.short_time, so it must stay
    // below the lines that set them.
    if (o.short_time) check_short_time_mode(o);

    using frontend::family;
    const family mode_family = o.mode.reading.family;
    // Called before the value is parsed, so an option that does not belong to the mode is refused
    // for that reason even when its value is malformed too.
    auto refuse_for_mode = [&](const std::string& option, bool allowed) {
        if (!allowed)
            throw usage_error(option + " has no meaning for mode \"" + o.mode_text + "\"");
    };
    if (!t.widths.empty()) {
        const std::vector<std::string> widths = split_commas(t.widths);
        // split_commas keeps empty pieces, so "1" gives one piece and "1,2,3" three, and both are
        // refused here. Each of the two widths then carries its own unit: "0.5Hz,1Hz" gives 0.5
        // and 1, both in hertz.
        if (widths.size() != 2) throw usage_error("--widths: expected INNER,OUTER, got \"" + t.widths + "\"");
        o.inner = parse_quantity("--widths", widths[0]);
        o.outer = parse_quantity("--widths", widths[1]);
        // Both optionals were filled just above, so they can be dereferenced; the pointers let one
        // loop test the two without copying them.
        for (const quantity* q : {&*o.inner, &*o.outer})
            if (q->in == quantity::seconds) throw usage_error("--widths: a width is a frequency, not \"" + q->text + "\"");
    }
    if (!t.gauss.empty()) {
        refuse_for_mode("--gauss", mode_family == family::gaussian);
        o.gauss = parse_quantity("--gauss", t.gauss);
        if (o.gauss->in == quantity::hertz) throw usage_error("--gauss: a width in samples or seconds, not \"" + t.gauss + "\"");
        // The number is tested as typed, before any conversion to samples: "0.2s" is tested as
        // 0.2, since the sample interval may not be known until a file is read.
        if (!frontend::usable_gauss_width(o.gauss->value))
            throw usage_error(std::string("--gauss must be ") + frontend::gauss_width_rule + ", got " + t.gauss);
    }
    if (!t.freq.empty()) {
        refuse_for_mode("--freq", mode_family == family::segmented);
        o.freq = parse_quantity("--freq", t.freq);
        // A plain number is in units of half the sampling rate, so both none and hertz are
        // accepted: at 1000 samples a second, 0.1 and 50Hz name the same frequency.
        if (o.freq->in == quantity::seconds) throw usage_error("--freq: a frequency, not \"" + t.freq + "\"");
    }
    if (!t.sigma.empty()) {
        refuse_for_mode("--sigma", mode_family == family::segmented);
        o.sigma = parse_quantity("--sigma", t.sigma);
        if (o.sigma->in == quantity::hertz) throw usage_error("--sigma: a scale in samples or seconds, not \"" + t.sigma + "\"");
    }
    // The blocks above refuse these options for other modes; this and the next tests cover the
    // opposite case, a mode whose value was not typed. They test the optionals, so a typed 0
    // counts as given.
    if (mode_family == family::segmented && !o.sigma)
        throw usage_error("mode \"" + o.mode_text + "\" needs --sigma (the segment scale)");
    // No silent 0 (the zero-frequency bin) for the frequency the segments' phases are locked to.
    if (mode_family == family::segmented && !o.freq)
        throw usage_error("mode \"" + o.mode_text +
                          "\" needs --freq (the reference frequency, e.g. --freq 50Hz, or --freq 0 for 0 Hz)");
    if (mode_family == family::gaussian && !o.gauss)
        throw usage_error("mode \"" + o.mode_text + "\" needs --gauss (the window width)");
    if (o.natural && mode_family == family::segmented)
        throw usage_error("--natural: the segmented modes keep no transform of the block");
    // "Hz" and "s" are the units of seconds; other time units take plain values.
    if (o.time_unit != "s")
        for (const auto* q : {&o.inner, &o.outer, &o.gauss, &o.freq, &o.sigma})
            if (*q && (*q)->in != quantity::none)
                throw usage_error("\"" + (*q)->text + "\": with --time-unit " + o.time_unit +
                                  " give mode values in bins or samples, without Hz or s");
}

}  // namespace cli
}  // namespace vesk4
