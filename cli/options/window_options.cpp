// The options of scipy.signal's spectral functions: --window (the frames'
// weights by name), --nfft (any transform length), --average-method,
// --spectrogram-mode, and the cross spectra --csd and --coherence; each
// checked against the analysis it goes with.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <stdexcept>

#include "cli/options/option_texts.hpp"
#include "cli/options/option_values.hpp"
#include "cli/options/short_time_options.hpp"
#include "vesk/dft.hpp"

namespace vesk4 {
namespace cli {

namespace {

// scipy.signal.csd's and coherence's default frames: nperseg 256 (the
// noverlap default is half of it).
constexpr long long cross_nperseg = 256;

// Builds the second signal from --csd or --coherence and stores it in o.cross. Called only when at
// least one of the two texts is not empty. Without a short-time option it also supplies the
// frames, so the rest of the program sees an ordinary average request.
void check_cross(options& o, const option_texts& t)
{
    if (!t.csd.empty() && !t.coherence.empty()) throw usage_error("--csd and --coherence: give one of them");
    second_signal c;
    // Set first, because the choice of text and the option name used in the messages below depend
    // on it.
    c.coherence = !t.coherence.empty();
    c.text = trimmed(c.coherence ? t.coherence : t.csd);
    const std::string option = c.option();
    if (c.text.empty()) throw usage_error(option + ": give the second signal's column or file");
    std::error_code error;
    // An existing regular file wins over a column of the same name: with a file called 2 in the
    // working directory, "--csd 2" reads that file. The error_code overload does not throw, so a
    // name that cannot be looked up simply counts as a column.
    if (std::filesystem::is_regular_file(c.text, error))
        c.path = c.text;
    else
        c.column = {c.text};
    if (o.short_time && o.short_time->kind == frontend::short_time_kind::spectrogram)
        throw usage_error(option + " averages the frames' cross spectra: use it with --average "
                                   "NPERSEG[,NOVERLAP] or alone, not with --spectrogram");
    if (o.type == frontend::element::complex || o.type == frontend::element::complex_extended || !o.im.empty())
        throw usage_error(option + ": the cross spectrum of two real signals (double or long-double, no --im)");
    // Only an explicit request for two sides is refused; an unset o.onesided passes.
    if (o.onesided && !*o.onesided) throw usage_error(option + ": the cross spectrum is one-sided here (no --sides two)");
    if (!o.short_time) {
        short_time_request r;
        r.kind = frontend::short_time_kind::average;
        r.nperseg = cross_nperseg;
        // Marks the length as the default rather than the user's. noverlap is not set here, which
        // leaves the default overlap to apply.
        r.default_length = true;
        r.text = option + " (nperseg " + std::to_string(cross_nperseg) + ")";
        o.short_time = r;
    }
    // Stored last, after every check has passed.
    o.cross = c;
}

}  // namespace

void define_window_options(CLI::App& app, options& o, option_texts& t)
{
    (void)o;
    // The options of this group are all kept as text in t, so nothing binds to o here;
    // check_window_options fills o after the parse.
    app.add_option("--window", t.window,
                   "The frames' window: a name of scipy.signal.get_window with its parameters after "
                   "commas (hann, hamming, blackman, tukey,0.25, kaiser,8.6, gaussian,STD, dpss,NW, "
                   "chebwin,AT, ...) or the library's F0, F8, F16, GX,WIDTH. Default as scipy.signal: "
                   "hann for --average, --csd and --coherence, tukey,0.25 for --spectrogram, boxcar "
                   "for a periodogram. Without --spectrogram, --average or a cross spectrum it makes "
                   "a periodogram of the whole block. Example: --window kaiser,8.6")
        ->type_name("NAME[,P..]");
    app.add_option("--nfft", t.nfft,
                   "The frames' transform length, any size of at least NPERSEG (zero padded). "
                   "Default: NPERSEG, as scipy.signal (a periodogram: the sample count). Example: --nfft 1000")
        ->type_name("N");
    app.add_option("--average-method", t.average_method,
                   "How --average and --csd combine the frames: mean or median (each bin's median "
                   "over its bias, as scipy.signal.welch). Default: mean. Example: --average-method median")
        ->type_name("mean|median");
    app.add_option("--spectrogram-mode", t.spectrogram_mode,
                   "What --spectrogram shows of each frame: psd (its periodogram), magnitude, angle "
                   "or phase (of its scaled transform; phase unwrapped along frequency), as "
                   "scipy.signal.spectrogram's mode. Default: psd. Example: --spectrogram-mode magnitude")
        ->type_name("MODE");
    app.add_option("--csd", t.csd,
                   "The cross spectral density of the signal with a second one: COL, a column of the "
                   "same file, or a file of that name (read as the first); frames as --average "
                   "(default nperseg 256), as scipy.signal.csd. Example: --csd 2")
        ->type_name("COL|FILE");
    app.add_option("--coherence", t.coherence,
                   "The magnitude-squared coherence of the signal with a second one (COL or FILE as "
                   "for --csd), as scipy.signal.coherence. Example: --coherence y")
        ->type_name("COL|FILE");
}

// The order matters: the cross spectrum may create o.short_time, then the window and transform
// length are read, then a whole-block request is made if there is still none, and only then are
// the options tested that depend on the kind of analysis.
void check_window_options(options& o, const option_texts& t)
{
    // Comes first so that "--csd 2 --window hann" windows the default frames of 256 samples
    // instead of being taken for a periodogram of the whole block.
    if (!t.csd.empty() || !t.coherence.empty()) check_cross(o, t);
    if (!t.window.empty()) {
        if (o.mode_given)
            throw usage_error("--window and --mode both choose the frames' weights: give --window alone "
                              "(F0, F8, F16 and GX,WIDTH are windows too)");
        // The parser reports a bad name or parameter as std::invalid_argument; it is rethrown as
        // usage_error so that it reads like the other option errors.
        try {
            o.window = frontend::parse_window_choice(trimmed(t.window));
        } catch (const std::invalid_argument& e) {
            throw usage_error(std::string("--window: ") + e.what());
        }
    }
    if (!t.nfft.empty()) {
        if (o.exponent) throw usage_error("--nfft and --exponent both set the transform length: give one");
        o.nfft = static_cast<std::size_t>(positive_whole_number("--nfft", t.nfft));
        // The limit itself is allowed: 2^30 = 1073741824 passes, one more is refused. Whether the
        // length covers NPERSEG is not tested here.
        if (*o.nfft > vesk4::dft_max_length)
            throw usage_error("--nfft " + trimmed(t.nfft) + " exceeds the transform's limit of 2^30 = " +
                              std::to_string(vesk4::dft_max_length) + " entries");
    }
    // --window or --nfft alone: the periodogram of the whole block, on the frames' engine.
    if (!o.short_time && (o.window || o.nfft)) {
        if (o.mode_given)
            throw usage_error(std::string(o.window ? "--window" : "--nfft") + " makes a periodogram of "
                              "the whole block, which takes no --mode (give the window by --window)");
        short_time_request r;
        // A whole-block periodogram is treated as an average over a single frame, hence no
        // overlap. nperseg is not set here, as the number of samples is not known while options
        // are read; whole marks this.
        r.kind = frontend::short_time_kind::average;
        r.noverlap = 0;
        r.whole = true;
        // Used to name the request; --window is named when both were given.
        r.text = o.window ? "--window " + t.window : "--nfft " + t.nfft;
        o.short_time = r;
    }
    // True for --average and for --csd or --coherence with their default frames, since check_cross
    // gives those the average kind. A whole-block request is left out because one frame has no
    // mean or median to choose between: "--nfft 1000 --average-method median" is refused.
    const bool average = o.short_time && o.short_time->kind == frontend::short_time_kind::average &&
                         !o.short_time->whole;
    if (!t.average_method.empty()) {
        const std::string method = one_of("--average-method", trimmed(t.average_method), {"mean", "median"});
        // Coherence has the average kind as well, so it needs a test of its own.
        if (!average || (o.cross && o.cross->coherence))
            throw usage_error("--average-method goes with --average or --csd (scipy.signal.coherence "
                              "takes the mean)");
        o.median = method == "median";
    }
    if (!t.spectrogram_mode.empty()) {
        const std::string mode =
            one_of("--spectrogram-mode", trimmed(t.spectrogram_mode), {"psd", "magnitude", "angle", "phase"});
        // The name is checked before this test, so a misspelt mode is reported first even without
        // --spectrogram.
        if (!o.short_time || o.short_time->kind != frontend::short_time_kind::spectrogram)
            throw usage_error("--spectrogram-mode goes with --spectrogram");
        o.spectrogram_form = frontend::spectrogram_form_from_name(mode);
        // Magnitude, angle and phase go to the table only; psd, given or by default, may still be
        // plotted.
        if (o.spectrogram_form != frontend::spectrogram_form::psd && !o.plot.empty())
            throw usage_error("--spectrogram-mode " + mode + ": the heat map draws psd in dB; give no --plot "
                              "(the table holds the " + mode + ")");
    }
    // Tested last, for --csd and --coherence alike, whether their frames were typed or supplied by
    // default.
    if (o.cross && o.peaks)
        throw usage_error(o.cross->option() + ": --peaks lists the peaks of a power spectrum; give no --peaks");
}

}  // namespace cli
}  // namespace vesk4
