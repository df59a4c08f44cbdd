// What the spectrum run works out before it analyses: the estimate made
// before the samples are read, and the advice a refusal for memory gives.
#ifndef VESK4_CLI_RUN_AHEAD_HPP
#define VESK4_CLI_RUN_AHEAD_HPP

#include <algorithm>
#include <optional>
#include <string>

#include "cli/budget/memory_budget.hpp"
#include "cli/options/options.hpp"
#include "cli/budget/run_estimate.hpp"
#include "cli/input/input.hpp"
#include "cli/mode/mode_setup.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/input_estimate.hpp"
#include "frontend/short_time/segment_advice.hpp"
#include "frontend/spectra/plan.hpp"

namespace vesk4 {
namespace cli {

// The estimate made before the samples are read, for as many as the input is
// expected to hold (a text file's line length sampled at its start, an audio
// or numpy file's header) and, where the options' units need it, the sample
// interval it gives.  None when the input does not say.
template <class T>
std::optional<estimate> estimate_before_reading(const options& o, const file_job& job, const std::string& name,
                                                const frontend::readers::input_figures& input)
{
    using frontend::readers::input_kind;
    const long long n = frontend::expected_samples(job.input, input);
    // A count the analyzer cannot take is refused by the reader, in its words.
    if (n <= 0 || n > frontend::readers::max_samples) return std::nullopt;
    const double interval = o.rate ? 1.0 / *o.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
    const int p = o.exponent ? *o.exponent : frontend::default_exponent(n);
    const int parts = input.kind == input_kind::text
                          ? std::max<int>(1, static_cast<int>(o.re.size())) + static_cast<int>(o.im.size())
                          : 1 + (input.complex_elements ? 1 : 0);
    try {
        return estimate_run<T>(o, job, input, set_up_mode(o, name, n, p, interval).plan, n, parts, interval);
    } catch (const usage_error&) {
        return std::nullopt;  // the values need the interval that the samples give
    }
}

// What to change when an analysis does not fit: for a segmented mode the
// largest sigma and the largest exponent that fit (N = 2^round(log2(K1 sigma
// 2^P)) grows with both), else a smaller exponent or a shorter block.
template <class T>
std::string segmented_advice(const options& o, const file_job& job, const frontend::readers::input_figures& input,
                             const mode_setup& setup, long long n, int p, int parts, double interval)
{
    static const std::string plain = "; use a smaller --exponent or a shorter block (--start, --duration)";
    const double limit = memory_budget::of_run(o).limit();
    auto bytes_of = [&](const frontend::mode_values& values, int exponent) {
        const frontend::analysis_plan plan = frontend::plan_analysis(o.mode, values, n, exponent, o.type);
        return estimate_run<T>(o, job, input, plan, n, parts, interval).peak.bytes;
    };
    const std::string sigma = frontend::sigma_memory_advice(setup.plan.about, interval, limit, [&](double s) {
        frontend::mode_values with = setup.values;
        with.sigma = s;
        return bytes_of(with, p);
    });
    if (sigma.empty() || !(limit > 0)) return plain;
    for (int q = p - 1; q >= 0; --q) {
        if (bytes_of(setup.values, q) > limit) continue;
        const frontend::analysis_plan plan = frontend::plan_analysis(o.mode, setup.values, n, q, o.type);
        return "; " + sigma + "; or keep the sigma with --exponent " + std::to_string(q) +
               ", the largest that fits (N = " + std::to_string(frontend::estimate_cost(o.type, plan).nfft) +
               " rows)";
    }
    return "; " + sigma + "; no --exponent fits this sigma";
}

}  // namespace cli
}  // namespace vesk4

#endif
