// --follow and headerless PCM as options: the options of a followed stream
// (--follow, --every, --plot-span) and of headerless samples (--raw-format,
// --channels), and the combinations refused.
#include <CLI/CLI.hpp>

#include <cmath>

#include "cli/options/option_texts.hpp"
#include "cli/options/option_values.hpp"
#include "cli/text/numbers.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Reads a time in seconds with or without its unit: "0.5", "0.5s" and "0.5 s" all give 0.5. Unlike
// parse_quantity it returns a plain double, as no other unit is accepted.
double seconds_of(const std::string& option, const std::string& text)
{
    double value = 0.0;
    // A copy is shortened so that the error message can still quote the text as typed. The
    // emptiness test in the loop guards back(), which is undefined on an empty string.
    std::string number = text;
    while (!number.empty() && (number.back() == ' ' || number.back() == 's')) number.pop_back();
    // The upper limit is inclusive: 1e6 passes, 1000001 is refused. Zero and negative numbers fail
    // the test for a positive value.
    if (parse_number(number, value) != parsed::ok || !std::isfinite(value) || !(value > 0.0) || value > 1e6)
        throw usage_error(option + ": \"" + text + "\" is not a positive number of seconds (at most 1e6)");
    return value;
}

}  // namespace

void define_follow_options(CLI::App& app, options& o, option_texts& t)
{
    app.add_flag("--follow", o.follow,
                 "Analyse a stream as it arrives (standard input, a pipe, a FIFO, or a growing file read "
                 "on past its end): each frame's rows are written as soon as its last sample has arrived; "
                 "needs --spectrogram or --average. Ends at the end of a pipe, or on Ctrl-C. Example: "
                 "arecord -t raw -f S16_LE -r 48000 | vesk - --follow --raw-format s16le --rate 48000 "
                 "--spectrogram 1024,512");
    // Kept as text although o.every already holds the default of 1 second: check_follow_options
    // must know whether the option was typed, to refuse it without --follow.
    app.add_option("--every", t.every,
                   "With --follow: seconds between rewrites of the --average table (-o) and the plot. "
                   "Default: 1. Example: --every 0.5")->type_name("SECONDS");
    app.add_option("--plot-span", t.plot_span,
                   "With --follow --spectrogram: the seconds of the latest frames the heat map shows. "
                   "Default: 30. Example: --plot-span 10")->type_name("SECONDS");
    app.add_option("--raw-format", t.raw_format,
                   "Headerless PCM samples, little-endian: s16le, s24le, s32le, f32le, f64le or u8 "
                   "(integers scaled to [-1, 1) as audio files are); needs --rate. Example: --raw-format s16le")
        ->type_name("ENC");
    app.add_option("--channels", t.channels,
                   "With --raw-format: channels interleaved in each frame; --channel chooses one. "
                   "Default: 1. Example: --channels 2")->type_name("C");
}

// Must run after check_analysis and check_window_options, because it reads what they store in o,
// such as the rate, the columns and the short-time request. The raw format part applies with or
// without --follow; the rest only to a followed stream.
void check_follow_options(options& o, const option_texts& t)
{
    const bool time_column = !t.time.empty();
    if (!t.raw_format.empty()) {
        // Filled locally and stored in o.raw only after the rate and column checks pass, so o.raw
        // is set only for an accepted combination.
        frontend::readers::raw_layout raw;
        raw.encoding = one_of("--raw-format", t.raw_format, {"s16le", "s24le", "s32le", "f32le", "f64le", "u8"});
        if (!t.channels.empty())
            raw.channels = static_cast<int>(whole_number("--channels", t.channels, 1, 1024, "a whole number from 1 to 1024"));
        if (!o.rate) throw usage_error("--raw-format: headerless samples need their rate: give --rate (e.g. --rate 48000)");
        // A value equal to its own floor is whole: 48000 passes, 44100.5 does not.
        if (*o.rate != std::floor(*o.rate))
            throw usage_error("--raw-format: --rate must be a whole number of samples a second");
        if (time_column || !o.re.empty() || !o.im.empty())
            throw usage_error("--raw-format: --re, --im and --time choose columns of text; raw PCM takes --channel");
        o.raw = raw;
    } else if (!t.channels.empty()) {
        throw usage_error("--channels gives the layout of headerless PCM: use it with --raw-format");
    }
    // Parsed before the test for --follow, so "--every 0" is reported as not positive even when
    // --follow is missing too.
    if (!t.every.empty()) o.every = seconds_of("--every", t.every);
    if (!t.plot_span.empty()) o.plot_span = seconds_of("--plot-span", t.plot_span);
    if (!o.follow) {
        // When both were typed without --follow, the message names --every; --plot-span is named
        // only when it stands alone.
        if (!t.every.empty() || !t.plot_span.empty())
            throw usage_error(std::string(t.every.empty() ? "--plot-span" : "--every") +
                              " paces the rewrites of a followed stream: use it with --follow");
        return;
    }
    // Must come before the tests below that dereference o.short_time.
    if (!o.short_time)
        throw usage_error("--follow analyses a stream frame by frame: give --spectrogram NPERSEG[,NOVERLAP] "
                          "or --average NPERSEG[,NOVERLAP]");
    if (o.inputs.size() != 1)
        throw usage_error("--follow reads one stream, got " + std::to_string(o.inputs.size()) +
                          " inputs: follow one at a time (or analyse the files as a batch without --follow)");
    if (o.start || o.duration)
        throw usage_error("--follow: --start and --duration cut a block out of a file; a stream is analysed "
                          "from its first sample on");
    if (time_column)
        throw usage_error("--follow: the sample interval of a stream must be known before its first frame: "
                          "give --rate instead of --time");
    if (o.estimate) throw usage_error("--follow: --estimate has no stream to measure; a stream holds one batch of frames");
    // A mean can be updated from a running sum as each frame completes, but a median needs the
    // values of all the frames, and a single frame of the whole block is complete only when the
    // stream ends.
    if (o.short_time->whole || o.cross || o.median ||
        o.spectrogram_form != frontend::spectrogram_form::psd)
        throw usage_error("--follow analyses frames as they complete: a spectrogram's periodograms or their "
                          "mean; the whole block, --csd, --coherence, --average-method median and "
                          "--spectrogram-mode other than psd need the whole signal (run them without --follow)");
    const bool average = o.short_time->kind == frontend::short_time_kind::average;
    // An empty output means standard output, where rows already written cannot be replaced by a
    // newer mean. A spectrogram only appends rows, so it may go there.
    if (average && o.output.empty())
        throw usage_error("--follow --average rewrites the running mean in a file: give -o FILE.tsv (or .csv)");
    // Reached only with --follow, so a typed --plot-span is in its right place apart from the kind
    // of analysis.
    if (!t.plot_span.empty() && average)
        throw usage_error("--plot-span: the plot of --average shows the mean of every frame; use it with --spectrogram");
    // A trailing '/' marks a directory elsewhere in the options, but one stream gives one table.
    // The test for empty comes first because back() is undefined on an empty string.
    if (!o.output.empty() && o.output.back() == '/')
        throw usage_error("--follow: -o names one table file, not a directory");
    if (!o.plot.empty() && o.plot.back() == '/')
        throw usage_error("--follow: --plot names one plot file, not a directory");
}

}  // namespace cli
}  // namespace vesk4
