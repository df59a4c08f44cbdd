// The estimate of one file's analysis in vesk: the figures of its phases
// (cli/budget/footprint.hpp) from the options, the input and the library's plan,
// the peak beside the process's own memory, the time, and the refusal of
// the run's bound; whether its table is written row by row or held whole.
#ifndef VESK4_CLI_RUN_ESTIMATE_HPP
#define VESK4_CLI_RUN_ESTIMATE_HPP

#include <algorithm>
#include <cstddef>
#include <string>

#include "cli/input/file_job.hpp"
#include "cli/options/sides.hpp"
#include "cli/output/table.hpp"
#include "cli/output/units.hpp"
#include "cli/budget/base_memory.hpp"
#include "cli/budget/estimate_report.hpp"
#include "cli/budget/footprint.hpp"
#include "cli/budget/footprint_rows.hpp"
#include "cli/budget/memory_budget.hpp"
#include "cli/options/options.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/input_estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/periodogram/periodogram.hpp"
#include "frontend/spectra/plan.hpp"
#include "frontend/readers/input_file.hpp"

namespace vesk4 {
namespace cli {

// What the analysis of n samples of this input will hold, phase by phase:
// `parts` arrays of parts collected by the reader.
template <class T>
run_figures run_shape(const options& o, const file_job& job,
                      const frontend::readers::input_figures& input, long long n, int parts,
                      double interval, const frontend::cost& cost)
{
    using frontend::readers::input_kind;
    run_figures f;
    f.type = o.type;
    f.samples = n;
    f.sample_parts = parts;
    f.reading_bytes = frontend::reading_bytes(job.input, input, n, parts, sizeof(part_t<T>));
    f.text = input.kind == input_kind::text;
    // The rows as cli/spectra/spectrum_rows.cpp takes them from the analyzer.
    const bool one = onesided(o);
    f.spectrum_rows = one ? cost.nfft / 2 + 1 : cost.nfft;
    f.rows = o.peaks ? std::min<std::size_t>(static_cast<std::size_t>(*o.peaks), f.spectrum_rows / 2)
                     : f.spectrum_rows;
    f.scaled = !is_complex_v<T> && o.scaling.has_value();
    if (f.scaled) {
        frontend::periodogram_settings s;
        s.exponent = o.exponent ? *o.exponent : frontend::default_exponent(n);
        s.onesided = one;
        f.periodogram_bins = frontend::periodogram_bins(s);
        f.window = std::min<std::size_t>(cost.nfft, static_cast<std::size_t>(std::max(n, 0LL)));
    }
    table_layout layout;
    layout.csv = o.table_format == "csv";
    const units u = units_of(o, interval);
    layout.frequency_column = u.frequency_column;
    layout.period_column = u.period_column;
    if (f.scaled) layout.scaled_column = *o.scaling == frontend::scaling_kind::density ? "psd" : "power";
    f.row_bytes = longest_row_bytes<T>(cost.nfft, layout, o.peaks.has_value());
    f.reserved_row_bytes = is_complex_v<T> ? 150 : 90;
    f.peaks = o.peaks.has_value();
    f.plot = !job.plot_path.empty();
    f.plot_width = o.plot_width, f.plot_height = o.plot_height;
    f.construction = cost;
    return f;
}

// The estimate of the analysis of n samples beside the process's own memory,
// and the refusal of the bound ("" when it fits).
struct estimate {
    footprint peak;
    frontend::cost cost;
    double seconds = 0.0;
    bool table_streamed = false;  // the table is written row by row
    double table_bytes = 0.0;     // the text of a table held whole (0: streamed)
    std::string refusal;
};

template <class T>
estimate estimate_run(const options& o, const file_job& job, const frontend::readers::input_figures& input,
                      const frontend::analysis_plan& plan, long long n, int parts, double interval)
{
    estimate e;
    e.cost = frontend::estimate_cost(o.type, plan);
    run_figures figures = run_shape<T>(o, job, input, n, parts, interval, e.cost);
    // Files take their tables row by row, and so does standard output for
    // one input; several tables on standard output are held for their turn.
    figures.table_streamed = !job.table_path.empty() || o.inputs.size() == 1;
    auto assess = [&] {
        e.peak = peak_of(figures);
        e.seconds = seconds_of(figures);
        const double bytes = base_memory() + e.peak.bytes;
        e.refusal = frontend::memory_refusal(bytes, bytes + frontend::thread_address_space(),
                                             memory_budget::of_run(o).bound());
    };
    assess();
    if (!e.refusal.empty() && !figures.table_streamed) {
        // Held whole the table would not fit: it waits for its turn instead.
        figures.table_streamed = true;
        assess();
    }
    e.table_streamed = figures.table_streamed;
    e.table_bytes = figures.table_streamed ? 0.0 : held_table_bytes(figures);
    return e;
}

}  // namespace cli
}  // namespace vesk4

#endif
