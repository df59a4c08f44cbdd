// The conventions of the table (conventions.hpp), on the front ends' shared
// detrending and periodogram code.
#include "cli/spectra/conventions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/text/numbers.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/periodogram/detrend.hpp"
#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace cli {

// "0.090909/year (11 year)", "1234.5 Hz (0.00081 s)": a peak's text in the
// plot (five digits of frequency, so that kHz tones keep their Hz).
std::string peak_label(const units& u, const frontend::spectral_peak& peak)
{
    // snprintf writes at most these 96 bytes, so a longer text, as a very long unit name could
    // give, is cut short.
    char text[96];
    // Empty for a known unit other than Hz, because the next line then builds "/" and the unit
    // instead. A frequency of 0.25 reads "0.25 cycles/sample" without an interval and "0.25/year"
    // with years.
    const char* per = !u.known ? " cycles/sample" : u.frequency_unit == "Hz" ? " Hz" : "";
    const std::string unit = u.known && u.frequency_unit != "Hz" ? "/" + u.period_unit : per;
    // An infinite or NaN period would print as "inf" or "nan", so the frequency then stands alone.
    if (std::isfinite(peak.period))
        std::snprintf(text, sizeof text, "%.5g%s (%.3g %s)", peak.frequency, unit.c_str(), peak.period,
                      u.period_unit.c_str());
    else
        std::snprintf(text, sizeof text, "%.5g%s", peak.frequency, unit.c_str());
    return text;
}

// The file's name without its folders, for the plot's title.
std::string base_name(const std::string& name)
{
    const auto slash = name.find_last_of('/');
    // "runs/a.csv" gives "a.csv", and a name that ends in a slash gives an empty string. Only the
    // forward slash separates.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

units units_of(const options& o, double interval)
{
    units u;
    // A zero, negative or NaN interval compares false here, and the axes then count in samples.
    u.known = interval > 0;
    if (!u.known) {
        u.frequency_column = "frequency_cycles_per_sample", u.period_column = "period_samples";
        u.frequency_unit = "cycles per sample", u.period_unit = "samples";
    } else if (o.time_unit == "s") {
        // Only the exact unit "s" turns into Hz; "ms" takes the branch below and gives
        // frequency_per_ms and 1/ms.
        u.frequency_column = "frequency_Hz", u.period_column = "period_s";
        u.frequency_unit = "Hz", u.period_unit = "s";
    } else {
        u.frequency_column = "frequency_per_" + o.time_unit, u.period_column = "period_" + o.time_unit;
        u.frequency_unit = "1/" + o.time_unit, u.period_unit = o.time_unit;
    }
    u.frequency_label = "frequency [" + u.frequency_unit + "]";
    return u;
}

// The cut comes before the detrending, so the mean or line removed is that of the samples kept,
// not of the whole input. s.count changes with the cut, so a caller must take its sample count
// after this call.
template <class R>
std::vector<std::string> condition_samples(const options& o, samples<R>& s, int p)
{
    std::vector<std::string> notes;
    // For p = 3 the length is 8, so 10 samples lose their last two; p below 1 gives length 1.
    const std::size_t length = p >= 1 ? std::size_t(1) << p : 1;
    if (o.scaling && s.count > length) {
        notes.push_back("the first " + std::to_string(length) + " of " + std::to_string(s.count) +
                        " samples: a periodogram of nfft = " + std::to_string(length) +
                        " takes at most nfft samples");
        // An empty column stands for a part the input lacks and must stay empty: resized, it would
        // become a column of zeros and count as a part.
        for (auto* column : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]})
            if (!column->empty()) column->resize(length);
        s.count = length;
    }
    for (auto* column : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]})
        frontend::detrend(column->data(), column->size(), o.detrend);
    switch (o.detrend) {
    case frontend::detrend_kind::none: notes.push_back("detrend none: the samples as read"); break;
    case frontend::detrend_kind::constant:
        notes.push_back("detrend constant: the mean of each part removed before the analysis");
        break;
    case frontend::detrend_kind::linear:
        notes.push_back("detrend linear: the least-squares line of each part removed before the analysis");
        break;
    }
    return notes;
}

// Values are copied out of the analyzer's arrays row by row. The order of the rows is settled by
// source(), and the frequencies and the periodogram column below have to follow that same order,
// or a row would mix different bins.
template <class T>
spectrum<T> table_rows(const options& o, const vesk<T>& a, const analysed& run,
                       std::vector<std::string>& comments)
{
    const double d = run.d;
    const std::size_t nfft = static_cast<std::size_t>(a.nfft);
    const bool one = onesided(o);
    const T* re = o.natural ? a.re : a.out_re;
    const T* im = o.natural ? a.im : a.out_im;
    spectrum<T> sp;
    // Row r holds position source(r) of the analyzer's arrays.
    const std::size_t rows = one ? nfft / 2 + 1 : nfft;
    // With nfft = 8, one-sided rows 0 to 3 read centred positions 4 to 7, and row 4 reads position
    // 0.
    auto source = [&](std::size_t r) {
        if (!one || o.natural) return r;
        // Centred order: frequency r at nfft/2 + r; the Nyquist row is the centred bin 0.
        return r < nfft / 2 ? nfft / 2 + r : 0;
    };
    sp.re.resize(rows), sp.im.resize(rows), sp.frequency.resize(rows);
    const double step = 1.0 / (static_cast<double>(nfft) * d);
    for (std::size_t r = 0; r < rows; ++r) {
        sp.re[r] = re[source(r)], sp.im[r] = im[source(r)];
        sp.frequency[r] = one ? static_cast<double>(r) * step
                        : o.natural ? frontend::natural_frequency(r, nfft, d)
                                    : frontend::centred_frequency(r, nfft, d);
    }
    measure(sp);
    comments.push_back(
        (one ? "one-sided: frequencies 0 ... fs/2, bins 0 ... N/2 of " + std::to_string(nfft) +
                   " (the real input's other half mirrors them)"
             : "two-sided: all " + std::to_string(nfft) + " bins") +
        std::string(o.natural ? "; re, im: the transform of the block (re/im), natural order"
                              : "; re, im: the finished spectrum (out_re/out_im)" +
                                    std::string(one ? "" : ", centred order")));
    comments.push_back("magnitude: sqrt(|re|^2 + |im|^2); power_dB: 20 log10(magnitude / largest magnitude)");

    // For complex element types this block is not compiled in, so sp.scaled stays empty even with
    // --scaling; readers of the spectrum test for that.
    if constexpr (!is_complex_v<T>) {
        if (o.scaling) {
            frontend::periodogram_settings s;
            s.mode = o.mode.tag;
            s.values = run.values;
            s.exponent = run.exponent;
            s.fs = run.fs;
            s.detrend = o.detrend;
            s.onesided = one;
            s.scaling = *o.scaling;
            const std::size_t used = std::min(nfft, run.samples);
            std::vector<T> power(frontend::periodogram_bins(s));
            frontend::scale_periodogram(a.re, a.im, frontend::periodogram_window(s, used), s, power.data());
            comments.push_back(
                s.scaling == frontend::scaling_kind::density
                    ? "psd: |X|^2 / (fs sum w^2), fs = " + number_text(s.fs) +
                          ", units^2 per unit of frequency"
                    : "power: |X|^2 / (sum w)^2, units^2");
            comments.back() += std::string(" (X = re + i im of the transform, w the window") +
                               (one ? "; doubled but at 0 and fs/2), as scipy.signal.periodogram"
                                    : "), as scipy.signal.periodogram");
            sp.scaled.resize(rows);
            // power is indexed in natural order. One-sided and natural rows match it directly;
            // centred rows are turned by half, so with nfft = 8 row 0 takes bin 4 and row 4 takes
            // bin 0.
            for (std::size_t r = 0; r < rows; ++r)
                sp.scaled[r] = power[one || o.natural ? r : (r + nfft / 2) % nfft];
        }
    }
    return sp;
}

}  // namespace cli
}  // namespace vesk4

namespace vesk4 {
namespace cli {

// The template bodies live in this source file, so other files can link only to the types listed
// here: the two part types, then the four element types.
template std::vector<std::string> condition_samples<double>(const options&, samples<double>&, int);
template std::vector<std::string> condition_samples<long double>(const options&, samples<long double>&,
                                                                 int);
#define VESK4_CLI_ROWS(T) \
    template spectrum<T> table_rows<T>(const options&, const vesk<T>&, const analysed&, \
                                       std::vector<std::string>&);
VESK4_CLI_ROWS(double)
VESK4_CLI_ROWS(long double)
VESK4_CLI_ROWS(duon4::duon<double>)
VESK4_CLI_ROWS(duon4::duon<long double>)
#undef VESK4_CLI_ROWS

}  // namespace cli
}  // namespace vesk4
