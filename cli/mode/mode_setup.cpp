// The mode's values in the library's units (mode_setup.hpp).
#include "cli/mode/mode_setup.hpp"

#include <stdexcept>

#include "cli/text/numbers.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/spectra/gauss_width.hpp"

namespace vesk4 {
namespace cli {

// --gauss, --freq and --sigma are converted and checked first, because the plan that gives the
// length and padding is built from them; widths in Hz need that plan, and the plan returned is
// built again once they are known.
mode_setup set_up_mode(const options& o, const std::string& name, long long n, int p, double d)
{
    const auto needs_interval = [&](const quantity& q, const char* option) {
        // Written as !(d > 0) so that an unknown interval of 0 and a NaN are both refused; a plain
        // number passes without an interval.
        if (q.in != quantity::none && !(d > 0))
            throw usage_error(name + ": " + option + " " + q.text +
                              " needs the sample interval: give --time or --rate, or an audio file");
    };
    frontend::mode_values v;
    if (o.gauss) {
        needs_interval(*o.gauss, "--gauss");
        v.gauss = o.gauss->in == quantity::seconds ? frontend::samples_from_seconds(o.gauss->value, d)
                                                   : o.gauss->value;
        // The test is on the width in samples, which for a value in seconds is known only now that
        // d is.
        if (!frontend::usable_gauss_width(v.gauss))
            throw usage_error(name + ": --gauss " + o.gauss->text + " is " + number_text(v.gauss) +
                              " samples at this sample interval; --gauss must be " + frontend::gauss_width_rule);
    }
    if (o.freq) {
        needs_interval(*o.freq, "--freq");
        v.freq = o.freq->in == quantity::hertz ? frontend::freq_from_hertz(o.freq->value, d) : o.freq->value;
        // The reference bin lies below the Nyquist frequency (at it, it would
        // fall outside the segment's spectrum): said in the user's unit.
        if (!(v.freq < 1.0 && v.freq >= -1.0)) {
            const bool hertz = o.freq->in == quantity::hertz;
            // With d = 0.001 the limit reads 500 Hz; a plain value is measured against 1, the same
            // frequency in the library's unit.
            const std::string nyquist = hertz ? number_text(0.5 / d) + " Hz" : "1 (half the sampling rate)";
            throw usage_error(name + ": --freq " + o.freq->text + " is " +
                              (v.freq >= 1.0 ? (v.freq == 1.0 ? "at" : "above") + std::string(" the Nyquist frequency, ")
                                             : std::string("below minus the Nyquist frequency, -")) +
                              nyquist + "; the reference frequency must lie within it");
        }
    }
    if (o.sigma) {
        needs_interval(*o.sigma, "--sigma");
        v.sigma = o.sigma->in == quantity::seconds ? frontend::samples_from_seconds(o.sigma->value, d)
                                                   : o.sigma->value;
    }
    try {
        frontend::check_values(o.mode, v);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": --gauss: " + e.what());
    }
    // The widths in Hz depend on the length and padding, which they do not change.
    const frontend::analysis_plan shape = frontend::plan_analysis(o.mode, v, n, p, o.type);
    auto width = [&](const std::optional<quantity>& q, const char* option) {
        // A width not given goes into the plan as 0.
        if (!q) return 0.0;
        needs_interval(*q, option);
        return q->in == quantity::hertz
                   ? frontend::width_from_hertz(q->value, d, shape.length, shape.about.finish_pad_factor)
                   : q->value;
    };
    v.inner = width(o.inner, "--widths");
    v.outer = width(o.outer, "--widths");
    // v now holds the widths as well, which the first plan did not have, so shape cannot be
    // returned in its place.
    return {v, frontend::plan_analysis(o.mode, v, n, p, o.type)};
}

}  // namespace cli
}  // namespace vesk4
