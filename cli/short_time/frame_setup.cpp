// The frames' window, transform length and second signal (frame_setup.hpp).
#include "cli/short_time/frame_setup.hpp"

#include <algorithm>
#include <stdexcept>

#include "cli/input/input.hpp"
#include "cli/text/numbers.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/windows/window_weights.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Names the window for an error message, as the option when one was given and as the default
// otherwise. The default branch dereferences frame_window(o), so call this only when that holds a
// window, as set_up_frames does.
std::string window_option(const options& o)
{
    return o.window ? "--window " + frontend::window_text(*o.window) : "the default window " +
                                                                           frontend::window_text(*frame_window(o));
}

}  // namespace

long long frame_length(const options& o, const std::string& name, std::size_t count, progress& status)
{
    const short_time_request& r = *o.short_time;
    const long long n = static_cast<long long>(count);
    // A periodogram of nfft samples fewer than the block's takes its first nfft, as scipy cuts it.
    if (r.whole) return o.nfft && static_cast<long long>(*o.nfft) < n ? static_cast<long long>(*o.nfft) : n;
    // Only a default length shrinks to fit: 100 samples with a default of 256 give frames of 100.
    // A length the user gave is returned as it is, for the cut that follows to judge.
    if (r.default_length && n < r.nperseg) {
        status.message(name + ": nperseg = " + std::to_string(r.nperseg) + " is greater than the signal's " +
                       std::to_string(n) +
                       " samples, using nperseg = " + std::to_string(n) + " (as scipy.signal does)");
        return n;
    }
    return r.nperseg;
}

// The order of the tests is the precedence: --window wins even beside --mode, and an explicit mode
// wins over the defaults. An empty result means the mode supplies the weights, so callers must
// test it before use.
std::optional<frontend::window_choice> frame_window(const options& o)
{
    if (o.window) return o.window;
    if (o.mode_given) return std::nullopt;
    const short_time_request& r = *o.short_time;
    if (r.whole) return frontend::window_choice{"boxcar", {}};
    if (r.kind == frontend::short_time_kind::spectrogram) return frontend::window_choice{"tukey", {0.25}};
    return frontend::window_choice{"hann", {}};
}

std::string window_description(const options& o)
{
    const std::optional<frontend::window_choice> w = frame_window(o);
    return w ? frontend::window_text(*w) : "the mode's (" + o.mode.tag + ")";
}

void set_up_frames(const options& o, const std::string& name, long long nperseg, frontend::periodogram_settings& s)
{
    // The maximum with 1 keeps a zero or negative nperseg from turning into a huge unsigned
    // length. --nfft comes before --exponent, and 0 leaves the length to the exponent.
    s.nfft = o.nfft ? *o.nfft : o.exponent ? 0 : static_cast<std::size_t>(std::max(nperseg, 1LL));
    const std::optional<frontend::window_choice> w = frame_window(o);
    // Without a window s.weights stays as it was, which leaves the weighting to the mode; without
    // a positive length there is nothing to weight.
    if (!w || nperseg < 1) return;
    try {
        s.weights = frontend::window_weights(*w, static_cast<std::size_t>(nperseg), true);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + window_option(o) + " of " + std::to_string(nperseg) + " samples: " + e.what());
    }
    // The sum of squares shows two unusable cases at once: it is 0 when all the weights are 0, and
    // it can overflow although each weight is finite, as 1e200 squared does.
    double energy = 0;
    for (double v : s.weights) energy += v * v;
    // Written as !(energy > 0) so that a NaN sum, for which every ordering comparison is false, is
    // refused too.
    if (!frontend::finite_weights(s.weights) || !(energy > 0) || !std::isfinite(energy))
        throw usage_error(name + ": " + window_option(o) + " of " + std::to_string(nperseg) +
                          " samples has weights that are not finite or all zero: choose other parameters");
}

template <class R>
samples<R> read_second_signal(const options& o, const file_job& job, const std::string& name,
                              const samples<R>& first)
{
    const second_signal& c = *o.cross;
    // Starting from the first signal's request gives both signals the same reading options, such
    // as the same cut in time.
    frontend::readers::read_request q = input_request(o);
    std::string path = c.path;
    if (path.empty()) {
        // Without a path the second signal is a column of the first's input, which means reading
        // that input again. Standard input has already been used up by then.
        if (job.input == "-")
            throw usage_error(c.option() + " " + c.text + ": a column of standard input cannot be read "
                              "a second time; give the signals as files");
        path = job.input;
        q.re = {c.column};
    }
    const std::string what = c.option() + " " + frontend::printable(c.text);
    samples<R> second;
    try {
        second = frontend::readers::read_input<R>(path, q);
    } catch (const frontend::readers::input_error& e) {
        // For a separate file the reader's message already fits and passes on unchanged; only the
        // same-file case needs the rewording below.
        if (!c.path.empty()) throw;
        // A column the file does not have: the reader names it as --re's.
        std::string text = e.what();
        // The column went in as a --re column, so the reader complains about "--re 3" where the
        // user typed, say, "--csd 3". The option's own text is put in its place when found;
        // otherwise the message stays as it is.
        const std::string as_re = "--re " + frontend::printable(c.text);
        const std::size_t at = text.find(as_re);
        if (at != std::string::npos) text.replace(at, as_re.size(), what);
        throw usage_error(text);
    }
    if (second.count != first.count)
        throw usage_error(name + ": " + what + " has " + std::to_string(second.count) + " samples, the signal " +
                          std::to_string(first.count) + ": the cross spectrum needs two signals of one length "
                          "(use --start and --duration to cut them)");
    // An interval of 0 means unknown and is not compared: 0 against 0.001 passes, while 0.002
    // against 0.001 is refused.
    if (second.interval != first.interval && second.interval > 0 && first.interval > 0)
        throw usage_error(name + ": " + what + " is sampled every " + number_text(second.interval) +
                          " s, the signal every " + number_text(first.interval) + " s");
    return second;
}

template samples<double> read_second_signal<double>(const options&, const file_job&, const std::string&,
                                                    const samples<double>&);
template samples<long double> read_second_signal<long double>(const options&, const file_job&,
                                                              const std::string&, const samples<long double>&);

}  // namespace cli
}  // namespace vesk4
