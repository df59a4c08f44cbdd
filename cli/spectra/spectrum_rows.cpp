// The rows of the spectrum's table from the constructed analyzer, with the
// front ends' periodogram.
#include "cli/spectra/spectrum_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/text/numbers.hpp"
#include "frontend/spectra/axis.hpp"
#include "cli/options/sides.hpp"
#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace cli {

// The table is filled in two passes: re, im and frequency first, then, for real element types with
// --scaling, a further column computed from the transform. That column uses a.re and a.im even
// when the rows show the finished spectrum, because a periodogram is defined on the transform.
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
    // Frequency 0 sits in the middle of the centred arrays: for nfft = 8 at position 4, so
    // one-sided rows 0 to 4 read 4, 5, 6, 7, 0.
    auto source = [&](std::size_t r) {
        if (!one || o.natural) return r;
        // Centred order: frequency r at nfft/2 + r; the Nyquist row is the centred bin 0.
        return r < nfft / 2 ? nfft / 2 + r : 0;
    };
    sp.re.resize(rows), sp.im.resize(rows), sp.frequency.resize(rows);
    // d must not be zero; the caller passes 1 when the interval is unknown. With nfft = 8 and d =
    // 0.5 the step is 0.25, and the last one-sided row, 4, lies at 1, half the rate of 2.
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
            // The window spans the samples, not the rest of a longer transform: 1000 samples with
            // nfft = 1024 give a window of 1000.
            const std::size_t used = std::min(nfft, run.samples);
            std::vector<T> power(frontend::periodogram_bins(s));
            frontend::scale_periodogram(a.re, a.im, frontend::periodogram_window(s, used), s, power.data());
            comments.push_back(
                s.scaling == frontend::scaling_kind::density
                    ? "psd: |X|^2 / (fs sum w^2), fs = " + number_text(s.fs) +
                          ", units^2 per unit of frequency"
                    : "power: |X|^2 / (sum w)^2, units^2");
            // Completes the line just pushed, so no other comment may be pushed in between.
            comments.back() += std::string(" (X = re + i im of the transform, w the window") +
                               (one ? "; doubled but at 0 and fs/2), as scipy.signal.periodogram"
                                    : "), as scipy.signal.periodogram");
            sp.scaled.resize(rows);
            // The half turn applies to centred rows only: with nfft = 8, row 5 takes bin (5 + 4) %
            // 8 = 1, the first positive frequency.
            for (std::size_t r = 0; r < rows; ++r)
                sp.scaled[r] = power[one || o.natural ? r : (r + nfft / 2) % nfft];
        }
    }
    return sp;
}

// A new element type needs its own line below, or its callers will not link.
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
