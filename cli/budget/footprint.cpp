// The phases of one file's analysis (footprint.hpp), in the order of
// cli/spectra/analysis.cpp.
#include "cli/budget/footprint.hpp"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/output/table.hpp"
#include "frontend/budget/input_estimate.hpp"

namespace vesk4 {
namespace cli {

namespace {

// The table's text: reserved for every row at first (nothing written yet),
// doubled when the rows outgrow it: at the last doubling the old block and
// its copy are both held.
double table_text_bytes(const run_figures& f)
{
    const double header = 2048;  // comment lines and the column names
    const double rows = static_cast<double>(f.rows);
    double capacity = header + rows * f.reserved_row_bytes;
    const double needed = header + rows * f.row_bytes;
    if (needed <= capacity) return needed;
    while (2 * capacity < needed) capacity *= 2;
    return 2 * capacity;
}

}  // namespace

footprint peak_of(const run_figures& f)
{
    const double n = static_cast<double>(std::max(f.samples, 0LL));
    const double element = static_cast<double>(frontend::element_bytes(f.type));
    const double part = f.type == frontend::element::real || f.type == frontend::element::complex
                            ? sizeof(double)
                            : sizeof(long double);
    const double rows = static_cast<double>(f.spectrum_rows);
    const frontend::cost& c = f.construction;

    // The samples as the reader leaves them.
    const double parts_held = f.sample_parts * n * part;
    // The table's rows: re and im, the frequency, the magnitude and power in
    // dB, and the periodogram column.
    const double spectrum = rows * (2 * element + 8 + part + 8) + (f.scaled ? rows * part : 0.0);
    // While the rows are taken the analyzer is held, and for the periodogram
    // column its bins and the window.
    const double periodogram =
        f.scaled ? static_cast<double>(f.periodogram_bins) * part + static_cast<double>(f.window) * 8 : 0.0;
    // The peaks: the local maxima (at most every other row) found, and sorted
    // with a buffer as long.
    const double maxima = rows / 2;
    const double peaks = frontend::grown_array_bytes(maxima, sizeof(std::size_t)) + maxima * sizeof(std::size_t);

    const struct {
        const char* name;
        double bytes;
    } phases[] = {
        {"reading", f.reading_bytes},
        {"copying the samples", parts_held + 2 * n * element},
        {"construction", c.bytes},
        {"taking the rows", c.retained + spectrum + periodogram},
        {"finding the peaks", f.peaks ? spectrum + peaks : 0.0},
        // Row by row, a piece of the text at a time.
        {"table", spectrum + (f.table_streamed ? static_cast<double>(table_piece_bytes) + 512
                                               : table_text_bytes(f))},
        // The plot: frequency and level copied, the image, its encoding.
        {"plot", f.plot ? spectrum + 2 * rows * 8 + 3.0 * 4 * f.plot_width * f.plot_height : 0.0},
    };
    footprint peak;
    for (const auto& p : phases)
        if (p.bytes > peak.bytes) peak = {p.bytes, p.name};
    return peak;
}

void return_freed_memory()
{
    // Blocks from 256 KiB on are mapped on their own and unmapped when freed;
    // without a fixed threshold the C library raises it after the first such
    // free and keeps later blocks, once freed, in its heaps.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

double held_table_bytes(const run_figures& f)
{
    const double header = 2048;
    return header + static_cast<double>(f.rows) * f.row_bytes;
}

double seconds_of(const run_figures& f)
{
    // Measured with vesk on a busy 15-core machine: text lines and audio
    // samples read a second, numbers formatted a second.
    const double n = static_cast<double>(std::max(f.samples, 0LL));
    const bool extended = f.type == frontend::element::extended ||
                          f.type == frontend::element::complex_extended;
    const bool complex = f.type == frontend::element::complex ||
                         f.type == frontend::element::complex_extended;
    // A row: the frequency and power in double, re, im (two parts each for
    // complex elements) and the magnitude in the part type.
    const double parts_per_row = complex ? 5 : 3;
    const double row_seconds = 2 / 1e7 + parts_per_row / (extended ? 1.1e6 : 1e7);
    return f.construction.seconds + n / (f.text ? 7e6 : 2e7) + static_cast<double>(f.rows) * row_seconds;
}

double resident_bytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0.0;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
}

}  // namespace cli
}  // namespace vesk4
