// The input options: the files, their columns, the sample interval and the
// block read, handed to the shared readers (frontend/readers/).
#include <CLI/CLI.hpp>

#include "cli/options/option_texts.hpp"

namespace vesk4 {
namespace cli {

namespace readers = frontend::readers;

// The file list and --skip-bad go straight into o, the rest into t as text for check_input_options
// to read once the element type is known. CLI11 holds references to both objects until the parse
// is done.
void define_input_options(CLI::App& app, options& o, option_texts& t)
{
    // A name without dashes makes this positional in CLI11, and the vector collects every such
    // argument; required() has the parse itself refuse a command line without a file.
    app.add_option("files", o.inputs,
                   "Text or CSV files of columns, audio files (.wav .flac .aiff .iff ...), numpy "
                   ".npy or .npz files, or - for standard "
                   "input; several files form a batch. Example: data.txt b.wav")
        ->required()->type_name("FILE...");

    app.add_option("--re", t.re,
                   "Column of the real parts, 1-based number or header name; complex types "
                   "take REAL,IMAG. Default: the first numeric column that is neither the --time column nor one counting the rows (an index 0, 1, 2 ... or times in even steps), with a warning naming it when others were passed over. "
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
    // The unit is read by check_conventions, not by check_input_options, since it also decides
    // whether mode values may carry Hz or s.
    app.add_option("--time-unit", t.time_unit,
                   "Unit of the time column and of --rate: names the frequency and period columns "
                   "and axes. Default: s. Example: --time-unit year")->type_name("WORD");
    app.add_option("--channel", t.channel,
                   "Audio channel, 1-based, or mix for the mean of the channels. Default: 1. "
                   "Example: --channel 2  or  --channel mix")->type_name("K|mix");
    // Stays text in t: whether 1.5 means seconds or samples depends on whether the sample rate is
    // known, which may take opening the file.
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

}

namespace {

// --channel, --start, --duration and --delimiter as typed ("" when not
// given) into o; throws usage_error.
void read_input_options(options& o, const std::string& channel, const std::string& start,
                        const std::string& duration, const std::string& delimiter)
{
    // Each field is touched only when its option was typed. Otherwise channel, start and duration
    // stay unset and separator stays at detect, so the defaults are those of the options struct.
    if (!channel.empty()) o.channel = readers::parse_channel("--channel", channel);
    if (!start.empty()) o.start = readers::parse_span("--start", start);
    if (!duration.empty()) o.duration = readers::parse_span("--duration", duration);
    if (!delimiter.empty()) o.separator = readers::parse_delimiter("--delimiter", delimiter);
}


}  // namespace

// Called by check_analysis once the element type is known. It fills the columns, the block and the
// rate in o, which check_follow_options later tests against a raw format or a stream.
void check_input_options(options& o, const option_texts& t, bool complex)
{
    // An empty o.re or o.im means that no column was chosen, so column_list is not called for an
    // empty text, which it would refuse as an empty column.
    if (!t.re.empty()) o.re = column_list("--re", t.re, complex);
    if (!t.im.empty()) o.im = column_list("--im", t.im, complex);
    // Assigned without a test, because an empty text already stands for no time column.
    o.time.text = trimmed(t.time);
    read_input_options(o, t.channel, t.start, t.duration, t.delimiter);
    if (!t.rate.empty()) {
        const double rate = parse_finite("--rate", t.rate);
        // The sign is tested first, so 1.0 / rate is never a division by zero. A positive rate can
        // still fail: for 1e-310 the interval would be about 1e310, which overflows a double to
        // infinity.
        if (!(rate > 0.0) || !usable_interval(1.0 / rate))
            throw usage_error("--rate: \"" + t.rate + "\" is not a positive rate with a finite sample interval");
        o.rate = rate;
    }
    // Placed after the rate is parsed, so a malformed --rate is reported before the conflict with
    // --time.
    if (o.rate && !t.time.empty()) throw usage_error("--rate and --time both give the sample interval; use one");
}

}  // namespace cli
}  // namespace vesk4
