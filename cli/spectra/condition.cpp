// The samples made ready for the spectrum run: cut to the periodogram's
// length and detrended, on the front ends' shared detrending.
#include "cli/spectra/condition.hpp"

#include <string>

#include "frontend/periodogram/detrend.hpp"

namespace vesk4 {
namespace cli {

// Changes the samples in place and returns the notes that describe what was done, the cut first if
// there was one, then the detrending.
template <class R>
std::vector<std::string> condition_samples(const options& o, samples<R>& s, int p)
{
    std::vector<std::string> notes;
    // 2^p samples, so p = 10 gives 1024; any p below 1 gives a single sample.
    const std::size_t length = p >= 1 ? std::size_t(1) << p : 1;
    if (o.scaling && s.count > length) {
        notes.push_back("the first " + std::to_string(length) + " of " + std::to_string(s.count) +
                        " samples: a periodogram of nfft = " + std::to_string(length) +
                        " takes at most nfft samples");
        // Empty columns are skipped because resize() would fill them with zeros and make an absent
        // part look present. The count below has to follow the columns.
        for (auto* column : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]})
            if (!column->empty()) column->resize(length);
        s.count = length;
    }
    // Runs after the cut, so the mean or line is fitted to just the samples that are analysed.
    // Each column is detrended on its own.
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

template std::vector<std::string> condition_samples<double>(const options&, samples<double>&, int);
template std::vector<std::string> condition_samples<long double>(const options&, samples<long double>&,
                                                                 int);

}  // namespace cli
}  // namespace vesk4
