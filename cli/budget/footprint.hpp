// The memory of one file's analysis in vesk at its peak, phase by phase: the
// samples as the reader collects them, their copy as elements, the
// construction (the library's own peak, from its description), the table's
// rows taken from the analyzer (cli/spectra/spectrum_rows.cpp: one-sided or all bins,
// with the periodogram column), the peaks, the table and the plot.  Each
// phase counts the arrays the code holds at that point, sized as their
// containers grow.
#ifndef VESK4_CLI_FOOTPRINT_HPP
#define VESK4_CLI_FOOTPRINT_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/budget/estimate.hpp"

namespace vesk4 {
namespace cli {

struct run_figures {
    frontend::element type = frontend::element::real;
    long long samples = 0;         ///< n
    int sample_parts = 1;          ///< arrays of parts the reader fills (1 to 4)
    double reading_bytes = 0.0;    ///< what the reader holds at most (frontend/budget/input_estimate.hpp)
    std::size_t spectrum_rows = 0; ///< rows taken from the analyzer: N/2 + 1 one-sided, else N
    std::size_t rows = 0;          ///< rows of the table (the peaks' with --peaks)
    double row_bytes = 0.0;        ///< bytes of the longest row the table can have
    double reserved_row_bytes = 0.0;  ///< bytes a row the table's text reserves at first
    bool peaks = false;            ///< the peaks are found among the rows
    bool table_streamed = false;   ///< the table is written row by row, not held whole
    bool scaled = false;           ///< a periodogram column (--scaling)
    std::size_t periodogram_bins = 0;  ///< its bins, computed from the analyzer's transform
    std::size_t window = 0;        ///< the window weights it takes, one per sample used
    bool plot = false;
    int plot_width = 0, plot_height = 0;
    bool text = false;             ///< the samples are parsed from text
    frontend::cost construction;   ///< the library's peak with the two arrays of elements
};

struct footprint {
    double bytes = 0.0;        ///< the largest phase
    const char* phase = "";    ///< its name
};

/// The peak of the analysis of one file (the process's own memory aside).
footprint peak_of(const run_figures& f);

/// The text of the table held whole (as format_table makes it).
double held_table_bytes(const run_figures& f);

/// Its time: reading, the construction and the table.
double seconds_of(const run_figures& f);

/// The process's resident memory now, bytes (0 when unknown).
double resident_bytes();

/// Makes the C library give every large block back to the system when it is
/// freed (a fixed mmap threshold), so that the process's memory follows the
/// arrays it holds, as the estimate counts them.  Called once at start.
void return_freed_memory();

}  // namespace cli
}  // namespace vesk4

#endif
