// CLI11 definitions of every option, with an example in each description, and
// the checks that relate options to each other.
#include "cli/options.hpp"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <iostream>
#include <limits>

#include "cli/follow/follow_options.hpp"
#include "cli/input.hpp"
#include "cli/numbers.hpp"
#include "cli/short_time.hpp"
#include "cli/option_values.hpp"
#include "frontend/gauss_width.hpp"
#include "vesk/version.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Strips spaces and tabs only; a text of nothing but these gives an empty string, since substr at
// npos would throw.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Keeps empty pieces so that callers can refuse or count them: "1,,2" gives "1", "" and "2", and
// an empty text gives one empty piece.
std::vector<std::string> split_commas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(trimmed(text.substr(start, comma - start)));
    // What follows the last comma, or the whole text when there is none; the loop leaves start at
    // its beginning.
    parts.push_back(trimmed(text.substr(start)));
    return parts;
}

double parse_plain(const std::string& option, const std::string& text)
{
    double value = 0.0;
    // The finiteness test is separate, so that an infinity or NaN is refused even if parse_number
    // reads it as a number.
    if (parse_number(trimmed(text), value) != parsed::ok || !std::isfinite(value))
        throw usage_error(option + ": \"" + text + "\" is not a finite number");
    return value;
}

std::vector<column_ref> column_list(const std::string& option, const std::string& text,
                                    bool complex)
{
    std::vector<column_ref> refs;
    for (const std::string& part : split_commas(text)) {
        // split_commas keeps empty pieces, so "2," is refused here instead of being read as one
        // column.
        if (part.empty()) throw usage_error(option + ": empty column in \"" + text + "\"");
        refs.push_back({part});
    }
    const std::size_t most = complex ? 2 : 1;
    if (refs.size() > most)
        throw usage_error(option + " \"" + text + "\": " +
                          (complex ? "at most two columns (real part, imaginary part)"
                                   : "one column for a real element type (two need --type "
                                     "complex or complex-long-double)"));
    return refs;
}

frontend::element element_of(const std::string& name)
{
    using frontend::element;
    // Matches against the frontend's own names, so the words that check_analysis lets through for
    // --type have to be the same as those of element_name.
    for (element e : {element::real, element::extended, element::complex,
                      element::complex_extended})
        if (name == frontend::element_name(e)) return e;
    throw usage_error("--type: unknown element type \"" + name + "\"");
}

// The trailing slash alone decides; the disk is not consulted, so an existing directory written
// without it counts as a file name.
bool is_directory_path(const std::string& path) { return !path.empty() && path.back() == '/'; }

std::string extension_of(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "run.1/table" has no extension, while
    // "run.1/A.CSV" gives "csv".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, which a plain char outside ASCII
    // can be; hence the cast to unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// Reads a number with an optional unit: "50 Hz" gives 50 in hertz and "0.2s" gives 0.2 in seconds.
// The suffixes are case-sensitive, and text keeps what the user typed for later messages. Whether
// the unit suits the option is left to check_analysis, and the conversion to set_up_mode.
quantity parse_quantity(const std::string& option, const std::string& text)
{
    quantity q;
    q.text = text;
    std::string number = trimmed(text);
    auto strip = [&](const std::string& suffix) {
        // The text must be longer than the suffix, so a lone "s" or "Hz" stays whole and
        // parse_plain quotes it in its refusal.
        if (number.size() > suffix.size() &&
            number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0) {
            number = trimmed(number.substr(0, number.size() - suffix.size()));
            return true;
        }
        return false;
    };
    if (strip("Hz"))
        q.in = quantity::hertz;
    else if (strip("s"))
        q.in = quantity::seconds;
    q.value = parse_plain(option, number);
    return q;
}

namespace {

// Option values read as text, interpreted once all are known.
struct option_texts {
    // An empty text stands for an option not given, which is how the checks tell; type, detrend
    // and time_unit start at their defaults and are checked like typed values.
    std::string re, im, time, rate, widths, gauss, freq, sigma, type = "double", size, range, memory;
    std::string detrend = "constant", sides, scaling, time_unit = "s";
    std::string spectrogram, average;
    std::string channel, start, duration, delimiter;
    std::string exponent, peaks, jobs, table_format, plot_format;
    follow_texts follow;
};

// Binds the options to members of o and t by reference, so both must stay alive and in place until
// app.parse has run. Values that need interpretation or depend on other options go to t as text;
// flags, paths and the mode's text go straight to o.
void define_options(CLI::App& app, options& o, option_texts& t)
{
    // With required(), a command line without an input makes app.parse throw, so check_outputs
    // sees at least one.
    app.add_option("files", o.inputs,
                   "Text or CSV files of columns, audio files (.wav .flac .aiff .iff ...), numpy "
                   ".npy or .npz files, or - for standard "
                   "input; several files form a batch. Example: data.txt b.wav")
        ->required()->type_name("FILE...");

    app.add_option("--re", t.re,
                   "Column of the real parts, 1-based number or header name; complex types "
                   "take REAL,IMAG. Default: the second column (the first when it is the only one). "
                   "Example: --re value  or  --re 2,3")->type_name("COL[,COL]");
    app.add_option("--im", t.im,
                   "Column of the imaginary parts, as --re. Default: zeros. Example: --im 3")
        ->type_name("COL[,COL]");
    app.add_option("--time", t.time,
                   "Time column: its uniform spacing is the sample interval. Example: --time 1")
        ->type_name("COL");
    app.add_option("--rate", t.rate,
                   "Sampling rate: samples per second, or per --time-unit. Example: --rate 44100")
        ->type_name("RATE");
    app.add_option("--time-unit", t.time_unit,
                   "Unit of the time column and of --rate: names the frequency and period columns "
                   "and axes. Default: s. Example: --time-unit year")->type_name("WORD");
    app.add_option("--channel", t.channel,
                   "Audio channel, 1-based, or mix for the mean of the channels. Default: 1. "
                   "Example: --channel 2  or  --channel mix")->type_name("K|mix");
    app.add_option("--start", t.start,
                   "Start of the block read: seconds where the sample rate is known (audio, "
                   "--rate, --time), else samples. Default: 0. Example: --start 1.5")->type_name("T");
    app.add_option("--duration", t.duration,
                   "Length of the block read, in the units of --start. Default: to the end. "
                   "Example: --duration 0.5")->type_name("T");
    app.add_option("--delimiter", t.delimiter,
                   "Field separator of text files: comma, semicolon, tab, blank or auto. "
                   "Default: auto (from the first line). Example: --delimiter semicolon")
        ->type_name("SEP");
    app.add_flag("--skip-bad", o.skip_bad,
                 "Skip text lines whose fields are not finite numbers and report how many. Example: --skip-bad");

    // Only stored here; check_mode interprets it in check_analysis, where a bad mode is reported.
    app.add_option("--mode", o.mode_text,
                   "Mode: one tag of " + frontend::known_tags_text() +
                       ", optionally with raw. Default: \"F0 raw\". Example: --mode \"F1\"")
        ->type_name("TEXT");
    app.add_option("--widths", t.widths,
                   "Finishing widths INNER,OUTER in bins of the unpadded transform, or in Hz "
                   "(smoothing needs 1.472 <= OUTER/INNER <= 4.684). Example: --widths 1,2  or  "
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
                   "Transform exponent: N = 2^P, P from 0 to 30. Default: the smallest P with 2^P >= n. "
                   "Example: --exponent 12")->type_name("P");
    // IsMember refuses other words during app.parse, so detrend_from_name is handed only these
    // three.
    app.add_option("--detrend", t.detrend,
                   "Removed before the analysis: none, constant (the mean) or linear (the "
                   "least-squares line). Default: constant. Example: --detrend linear")
        ->type_name("KIND")->check(CLI::IsMember({"none", "constant", "linear"}));
    // No default is bound: an empty text leaves o.onesided as it was, because the default depends
    // on whether the input is real.
    app.add_option("--sides", t.sides,
                   "one: frequencies 0 ... fs/2 (real input only); two: all N bins. Default: one "
                   "for real input, else two. Example: --sides two")
        ->type_name("one|two")->check(CLI::IsMember({"one", "two"}));
    app.add_option("--scaling", t.scaling,
                   "Add the periodogram as the column psd (density, units^2 per unit of frequency) "
                   "or power (spectrum, units^2), as scipy.signal.periodogram scales it; modes F0 F8 "
                   "F16 GX. Example: --scaling density")
        ->type_name("density|spectrum")->check(CLI::IsMember({"density", "spectrum"}));
    app.add_option("--spectrogram", t.spectrogram,
                   "The periodogram of every frame of NPERSEG samples (NOVERLAP shared by "
                   "neighbours; default NPERSEG/8, as scipy.signal.spectrogram): a long table of "
                   "time, frequency, psd or power and dB, and a heat map; modes F0 F8 F16 GX. "
                   "Example: --spectrogram 1024,512")->type_name("NPERSEG[,NOVERLAP]");
    app.add_option("--average", t.average,
                   "The mean of the frames' periodograms (Welch's method; NOVERLAP default "
                   "NPERSEG/2, as scipy.signal.welch): one table and plot. Example: --average 1024")
        ->type_name("NPERSEG[,NOVERLAP]");
    // The follow options are defined in their own module and keep their texts in t.follow, which
    // parse_options hands to check_follow_options.
    define_follow_options(app, o, t.follow);
    app.add_option("--type", t.type,
                   "Element type: double, long-double, complex or complex-long-double. "
                   "Example: --type long-double")->type_name("TYPE");

    app.add_option("-o,--output", o.output,
                   "Table file (.tsv or .csv), or a directory DIR/ for one table per input "
                   "named after it. Default: standard output. Example: -o spectrum.csv")
        ->type_name("PATH");
    app.add_option("--table-format", t.table_format,
                   "Table format on standard output and in DIR/; CSV of several inputs on standard "
                   "output begins each row with a file column. Default: tsv. Example: "
                   "--table-format csv")->type_name("tsv|csv");
    app.add_flag("--natural", o.natural,
                 "Show the transform re/im (natural order) instead of the finished spectrum. "
                 "Example: --natural");
    app.add_option("--peaks", t.peaks,
                   "Only the K strongest peaks (bins above both neighbours), with their "
                   "interpolated frequency and period. Example: --peaks 5")
        ->type_name("K");
    app.add_option("--plot", o.plot,
                   "Spectrum plot (.png, .svg or .pdf), or DIR/ for one per input. Example: "
                   "--plot spectrum.png")->type_name("PATH");
    app.add_option("--plot-format", t.plot_format,
                   "Plot format in DIR/. Default: png. Example: --plot-format svg")
        ->type_name("png|svg|pdf");
    app.add_option("--plot-size", t.size,
                   "Plot size in pixels. Default: 1000x600. Example: --plot-size 800x500")
        ->type_name("WxH");
    app.add_option("--plot-range", t.range,
                   "Frequency range shown, in the table's units. Example: --plot-range 0,100")
        ->type_name("F1,F2");
    app.add_flag("--plot-log-freq", o.plot_log_frequency,
                 "Logarithmic frequency axis (positive frequencies). Example: --plot-log-freq");

    app.add_option("--max-memory", t.memory,
                   "Refuse analyses estimated to need more: bytes, or K M G T and KiB MiB GiB TiB "
                   "(1024s), KB MB GB TB (1000s). Default: the available memory. "
                   "Example: --max-memory 4G")->type_name("SIZE");
    app.add_flag("--estimate", o.estimate,
                 "Print the estimated peak memory and time of each analysis and of the whole run, "
                 "and exit without analysing. Example: --estimate");
    app.add_option("-j,--jobs", t.jobs,
                   "Files analysed at once in a batch, written in the order given. Default: from "
                   "the processor count. Example: -j 2")->type_name("J");
    app.add_flag("--progress", o.progress,
                 "Show progress also when standard error is not a terminal. Example: --progress");
    app.add_flag("-q,--quiet", o.quiet, "No progress line (warnings and errors still show). Example: -q");
    // CLI11 reports this flag by throwing CallForVersion from app.parse; parse_options does the
    // printing.
    app.set_version_flag("--version", std::string("vesk ") + vesk4::version(),
                         "Print the library version and exit. Example: --version");
}

// The spectrum's conventions: detrending, sides, scaling, the time unit.
void check_conventions(options& o, const option_texts& t, bool complex)
{
    o.detrend = frontend::detrend_from_name(t.detrend);
    // Trimmed before the test, so " ms " is accepted as ms while a blank text is refused as empty.
    o.time_unit = trimmed(t.time_unit);
    if (o.time_unit.empty()) throw usage_error("--time-unit: empty unit");
    // The unit becomes part of column names, where a blank, tab or comma would upset the table's
    // header.
    for (char c : o.time_unit)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw usage_error("--time-unit \"" + t.time_unit +
                              "\": a unit is a word of letters, digits and _ (e.g. s, ms, day, year)");
    // --im makes the input complex even when the element type is real, so both are looked at here.
    const bool real_input = !complex && t.im.empty();
    if (!t.sides.empty()) {
        o.onesided = t.sides == "one";
        if (*o.onesided && !real_input)
            throw usage_error("--sides one: a one-sided spectrum needs real input (no --im, a real --type)");
    }
    if (!t.scaling.empty()) {
        o.scaling = frontend::scaling_from_name(t.scaling);
        // Relies on o.mode, which check_analysis fills before it calls this function.
        const std::string& tag = o.mode.tag;
        if (tag != "F0" && tag != "F8" && tag != "F16" && tag != "GX")
            throw usage_error("--scaling: mode \"" + o.mode_text +
                              "\" makes no periodogram; its tag must be one of F0, F8, F16, GX");
        // Only the element type counts here: --im with a real type passes, being two real columns,
        // though the same input cannot be one-sided.
        if (complex)
            throw usage_error("--scaling: the periodogram needs a real element type (double or "
                              "long-double; complex input as --re and --im)");
    }
}

// The input and analysis options, checked against each other and the mode.
void check_analysis(options& o, const option_texts& t)
{
    // The mode comes first because the tests below read its tag and family. The frontend's
    // invalid_argument is turned into a usage_error so that main exits with 2 and points to
    // --help, not with 1.
    try {
        o.mode = frontend::check_mode(o.mode_text);
    } catch (const std::invalid_argument& e) {
        throw usage_error(std::string("--mode: ") + e.what());
    }
    o.type = element_of(one_of("--type", t.type, {"double", "long-double", "complex", "complex-long-double"}));
    if (!t.exponent.empty())
        o.exponent = static_cast<int>(whole_number("--exponent", t.exponent, 0, 30, "a whole number from 0 to 30"));
    const bool complex = o.type == frontend::element::complex ||
                         o.type == frontend::element::complex_extended;
    // Needs the element type: "2,3" is two columns for a complex type but an error for a real one.
    if (!t.re.empty()) o.re = column_list("--re", t.re, complex);
    if (!t.im.empty()) o.im = column_list("--im", t.im, complex);
    o.time.text = trimmed(t.time);
    read_input_options(o, t.channel, t.start, t.duration, t.delimiter);
    if (!t.rate.empty()) {
        const double rate = parse_plain("--rate", t.rate);
        // A positive rate can still have no usable interval: 1 / 1e-320 overflows to infinity. The
        // negated comparison would also catch a NaN, though parse_plain has already refused it.
        if (!(rate > 0.0) || !usable_interval(1.0 / rate))
            throw usage_error("--rate: \"" + t.rate + "\" is not a positive rate with a finite sample interval");
        o.rate = rate;
    }
    if (o.rate && !t.time.empty()) throw usage_error("--rate and --time both give the sample interval; use one");
    check_conventions(o, t, complex);
    // Both options fill o.short_time, so the second would silently replace the first.
    if (!t.spectrogram.empty() && !t.average.empty())
        throw usage_error("--spectrogram and --average: give one of them");
    if (!t.spectrogram.empty())
        o.short_time = parse_short_time("--spectrogram", t.spectrogram, frontend::short_time_kind::spectrogram);
    if (!t.average.empty())
        o.short_time = parse_short_time("--average", t.average, frontend::short_time_kind::average);
    // Only the match with the mode is tested here; parse_options calls check_short_time_options
    // after check_outputs, when the output options are known too.
    if (o.short_time) check_short_time_mode(o);

    using frontend::family;
    const family kind = o.mode.kind;
    // Called before the value is parsed, so an option foreign to the mode is refused as such even
    // when its value is malformed.
    auto refuse_for_mode = [&](const std::string& option, bool allowed) {
        if (!allowed)
            throw usage_error(option + " has no meaning for mode \"" + o.mode_text + "\"");
    };
    if (!t.widths.empty()) {
        const std::vector<std::string> widths = split_commas(t.widths);
        if (widths.size() != 2) throw usage_error("--widths: expected INNER,OUTER, got \"" + t.widths + "\"");
        o.inner = parse_quantity("--widths", widths[0]);
        o.outer = parse_quantity("--widths", widths[1]);
        // Hz or plain bins are left; the conversion of Hz waits for the sample interval and the
        // transform's length, in set_up_mode.
        for (const quantity* q : {&*o.inner, &*o.outer})
            if (q->in == quantity::seconds) throw usage_error("--widths: a width is a frequency, not \"" + q->text + "\"");
    }
    if (!t.gauss.empty()) {
        refuse_for_mode("--gauss", kind == family::gaussian);
        o.gauss = parse_quantity("--gauss", t.gauss);
        // parse_quantity accepts either unit for any option, so the one that makes no sense is
        // refused by its caller: Hz here and for --sigma, seconds for --freq.
        if (o.gauss->in == quantity::hertz) throw usage_error("--gauss: a width in samples or seconds, not \"" + t.gauss + "\"");
        if (!frontend::usable_gauss_width(o.gauss->value))
            throw usage_error(std::string("--gauss must be ") + frontend::gauss_width_rule + ", got " + t.gauss);
    }
    if (!t.freq.empty()) {
        refuse_for_mode("--freq", kind == family::segmented);
        o.freq = parse_quantity("--freq", t.freq);
        if (o.freq->in == quantity::seconds) throw usage_error("--freq: a frequency, not \"" + t.freq + "\"");
    }
    if (!t.sigma.empty()) {
        refuse_for_mode("--sigma", kind == family::segmented);
        o.sigma = parse_quantity("--sigma", t.sigma);
        if (o.sigma->in == quantity::hertz) throw usage_error("--sigma: a scale in samples or seconds, not \"" + t.sigma + "\"");
    }
    // Tested once the values are parsed: the segment scale and the window width have no default to
    // fall back on, while --freq may be left out.
    if (kind == family::segmented && !o.sigma)
        throw usage_error("mode \"" + o.mode_text + "\" needs --sigma (the segment scale)");
    if (kind == family::gaussian && !o.gauss)
        throw usage_error("mode \"" + o.mode_text + "\" needs --gauss (the window width)");
    if (o.natural && kind == family::segmented)
        throw usage_error("--natural: the segmented modes keep no transform of the block");
    // "Hz" and "s" are the units of seconds; other time units take plain values.
    if (o.time_unit != "s")
        for (const auto* q : {&o.inner, &o.outer, &o.gauss, &o.freq, &o.sigma})
            if (*q && (*q)->in != quantity::none)
                throw usage_error("\"" + (*q)->text + "\": with --time-unit " + o.time_unit +
                                  " give mode values in bins or samples, without Hz or s");
}

// The output options: sizes, ranges, file names and directories.
void check_outputs(options& o, const option_texts& t)
{
    // An option not given leaves the value already in o. A file name given with -o or --plot
    // overrides the format further down: "-o a.csv" sets csv even with --table-format tsv.
    if (!t.table_format.empty()) o.table_format = one_of("--table-format", t.table_format, {"tsv", "csv"});
    if (!t.plot_format.empty()) o.plot_format = one_of("--plot-format", t.plot_format, {"png", "svg", "pdf"});
    if (!t.peaks.empty()) o.peaks = positive_whole_number("--peaks", t.peaks, std::numeric_limits<long long>::max());
    // The upper limit passed is that of int, so the cast cannot lose anything.
    if (!t.jobs.empty()) o.jobs = static_cast<int>(positive_whole_number("--jobs", t.jobs, std::numeric_limits<int>::max()));
    if (!t.size.empty()) {
        const auto x = t.size.find('x');
        // from_chars must stop exactly at the x and at the end, so "800x500px" is refused. A
        // number too large for int leaves w or h at its initial 0, which the lower limit of 100
        // then refuses; that is why both start at 0 and no error code is read.
        int w = 0, h = 0;
        if (x == std::string::npos ||
            std::from_chars(t.size.data(), t.size.data() + x, w).ptr != t.size.data() + x ||
            std::from_chars(t.size.data() + x + 1, t.size.data() + t.size.size(), h).ptr !=
                t.size.data() + t.size.size() ||
            w < 100 || h < 100 || w > 10000 || h > 10000)
            throw usage_error("--plot-size: expected WxH between 100x100 and 10000x10000, got \"" + t.size + "\"");
        o.plot_width = w, o.plot_height = h;
    }
    if (!t.range.empty()) {
        const std::vector<std::string> ends = split_commas(t.range);
        if (ends.size() != 2) throw usage_error("--plot-range: expected F1,F2, got \"" + t.range + "\"");
        const double low = parse_plain("--plot-range", ends[0]);
        const double high = parse_plain("--plot-range", ends[1]);
        // Equal ends are refused too: "5,5" would show an empty range.
        if (!(low < high)) throw usage_error("--plot-range: F1 must be below F2, got \"" + t.range + "\"");
        o.plot_range = std::make_pair(low, high);
    }
    if (!t.memory.empty()) o.max_memory = parse_size("--max-memory", t.memory);

    const bool batch = o.inputs.size() > 1;
    // Without a trailing slash the path is a single file, which several inputs cannot share, and
    // its extension chooses the format.
    if (!o.output.empty() && !is_directory_path(o.output)) {
        if (batch) throw usage_error("-o: several inputs need a directory (end it with /), got \"" + o.output + "\"");
        const std::string ext = extension_of(o.output);
        if (ext != "tsv" && ext != "csv") throw usage_error("-o: the table file must end in .tsv or .csv, got \"" + o.output + "\"");
        o.table_format = ext;
    }
    // The same rules as for -o, with the extension replacing what --plot-format set.
    if (!o.plot.empty() && !is_directory_path(o.plot)) {
        if (batch) throw usage_error("--plot: several inputs need a directory (end it with /), got \"" + o.plot + "\"");
        const std::string ext = extension_of(o.plot);
        if (ext != "png" && ext != "svg" && ext != "pdf") throw usage_error("--plot: the plot file must end in .png, .svg or .pdf, got \"" + o.plot + "\"");
        o.plot_format = ext;
    }
    int stdin_inputs = 0;
    // Each comparison adds 0 or 1. One - beside ordinary files is accepted; a second would find
    // the stream already at its end.
    for (const std::string& input : o.inputs) stdin_inputs += input == "-";
    if (stdin_inputs > 1) throw usage_error("standard input (-) can be read only once");
}

}  // namespace

// Fills and checks the options of one run. For --help and --version it prints, sets exit_status to
// 0 and returns nullopt, and main then returns that status; a mistake of the user throws
// usage_error. On success exit_status is left alone.
std::optional<options> parse_options(int argc, char** argv, int& exit_status)
{
    options o;
    CLI::App app{"vesk " VESK4_VERSION_STRING
                 ": spectra of sampled signals from text and audio files, as tables and plots.\n"
                 "Example: vesk data.txt --mode \"F0 raw\" --peaks 3",
                 "vesk"};
    app.get_formatter()->column_width(34);
    option_texts t;
    define_options(app, o, t);
    try {
        // Fills o and t through the references bound above. The three CallFor types derive from
        // CLI::ParseError, so their handlers have to stand before its own, or --help would be
        // reported as an error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Still reaches the user: main points standard output at /dev/null only after this
        // function has returned options.
        std::cout << app.help();
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help();
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        std::cout << "vesk " << vesk4::version() << "\n";
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        throw usage_error(e.what());
    }

    // check_analysis goes first: it sets o.mode, o.type and o.short_time, and the short-time check
    // below depends on the last of them.
    check_analysis(o, t);
    check_outputs(o, t);
    // Whether --widths and --time were given is passed along separately, since option_texts is
    // private to this file.
    if (o.short_time) check_short_time_options(o, !t.widths.empty());
    check_follow_options(o, t.follow, !t.time.empty());
    // An estimate runs no analysis, so there is no progress to show.
    if (o.estimate) o.quiet = true;
    return o;
}


}  // namespace cli
}  // namespace vesk4
