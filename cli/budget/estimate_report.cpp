// The table of vesk --estimate (estimate_report.hpp).
#include "cli/budget/estimate_report.hpp"

#include <algorithm>
#include <cinttypes>
#include <functional>

#include "cli/output/table_sink.hpp"
#include "cli/budget/base_memory.hpp"
#include "cli/budget/footprint.hpp"
#include "cli/budget/memory_budget.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"

namespace vesk4 {
namespace cli {

namespace {

std::string bytes_field(double bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", bytes);
    return text;
}

}  // namespace

estimate_report& estimates()
{
    static estimate_report report;
    return report;
}

void estimate_report::add(estimate_row row)
{
    std::lock_guard<std::mutex> hold(lock_);
    rows_.push_back(std::move(row));
}

void estimate_report::print(std::FILE* out, const options& o, int workers) const
{
    std::lock_guard<std::mutex> hold(lock_);
    // Rows in the order of the inputs (each input once per time it is given).
    std::vector<const estimate_row*> ordered;
    std::vector<bool> used(rows_.size(), false);
    for (const std::string& input : o.inputs)
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (!used[r] && rows_[r].input == input) {
                used[r] = true;
                ordered.push_back(&rows_[r]);
                break;
            }
    const frontend::memory_bound& bound = memory_budget::of_run(o).bound();
    std::string text = "# vesk --estimate: peak memory and time of each analysis, which is not run\n";
    text += "# bound: " + (bound.bytes == 0 ? std::string("unknown") : frontend::byte_text(static_cast<double>(bound.bytes))) +
            (bound.name.empty() ? " available" : " (" + bound.name + ")");
    if (bound.space)
        text += "; address-space limit " + frontend::byte_text(static_cast<double>(bound.space->limit)) +
                " (ulimit -v)";
    text += "\n# the process's own memory: " + frontend::byte_text(base_memory()) + "\n";
    text += "input\tpeak_bytes\tpeak\tseconds\tlargest_during\tfits\n";
    std::vector<double> peaks;
    double seconds = 0.0, longest = 0.0, held = 0.0;
    for (const estimate_row* r : ordered) {
        const double bytes = base_memory() + r->bytes;
        char time[32];
        std::snprintf(time, sizeof time, "%.2g", r->seconds);
        text += r->name + "\t" + bytes_field(bytes) + "\t" + frontend::byte_text(bytes) + "\t" + time + "\t" + r->phase + "\t" +
                (r->refusal.empty() ? "yes" : "no: " + r->refusal) + "\n";
        if (r->refusal.empty()) {
            held = std::max(held, r->held_table);
            peaks.push_back(r->bytes);
            seconds += r->seconds;
            longest = std::max(longest, r->seconds);
        }
    }
    // The analyses of a batch run side by side, `workers` at a time: at most
    // the largest of them at once.
    std::sort(peaks.begin(), peaks.end(), std::greater<double>());
    double together = 0.0;
    for (std::size_t i = 0; i < peaks.size() && i < static_cast<std::size_t>(std::max(1, workers)); ++i)
        together += peaks[i];
    // Analyses that would exceed the bound together wait for each other.
    const double limit = memory_budget::of_run(o).limit();
    if (limit > 0.0 && !peaks.empty()) together = std::min(together, std::max(limit, peaks.front()));
    // Tables on standard output finished ahead of their turn wait in memory
    // (all but the one being written, at most), and one is copied with its
    // file column as it is written.
    const double waiting = static_cast<double>(
        std::min(held_tables(workers), ordered.empty() ? std::size_t(0) : ordered.size() - 1));
    const double copies = waiting + (o.table_format == "csv" ? 1 : 0);
    const double run = base_memory() + together + held * copies;
    const double run_seconds = std::max(longest, seconds / std::max(1, workers));
    char line[160];
    std::snprintf(line, sizeof line, "# run: peak_bytes %s (%s), seconds %.2g, %d %s at a time\n",
                  bytes_field(run).c_str(), frontend::byte_text(run).c_str(), run_seconds, workers,
                  workers == 1 ? "analysis" : "analyses");
    text += line;
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace cli
}  // namespace vesk4
