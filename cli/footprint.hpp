// The memory of one file's analysis in vesk at its peak, phase by phase: the
// samples as the reader collects them, their copy as elements, the
// construction (the library's own peak, from its description), the spectrum
// copied out of the analyzer, the table and the plot.  Each phase counts the
// arrays the code holds at that point, sized as their containers grow.
#ifndef VESK4_CLI_FOOTPRINT_HPP
#define VESK4_CLI_FOOTPRINT_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/estimate.hpp"

namespace vesk4 {
namespace cli {

struct run_figures {
    frontend::element type = frontend::element::real;
    long long samples = 0;         ///< n
    int sample_parts = 1;          ///< arrays of parts the reader fills (1 to 4)
    bool parts_reserved = false;   ///< reserved whole at first, rather than grown sample by sample
    double input_bytes = 0.0;      ///< the input held whole while it is read (0: none)
    std::size_t rows = 0;          ///< rows of the table
    double row_bytes = 0.0;        ///< bytes of the longest row the table can have
    double reserved_row_bytes = 0.0;  ///< bytes a row the table's text reserves at first
    bool peaks = false;            ///< the strongest bins are sorted out of all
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

/// Its time: reading, the construction and the table.
double seconds_of(const run_figures& f);

/// Bytes of a std::vector of `count` entries of `size` bytes grown one entry
/// at a time (its capacity doubles), at its last growth, when the old and the
/// new block are both held.
double grown_vector_bytes(double count, double size);

/// The samples a text file of `bytes` bytes is expected to hold: its size
/// over the length of the lines at its start (at most one per two bytes).
long long expected_text_samples(const std::string& path, std::uint64_t bytes);

/// The process's resident memory now, bytes (0 when unknown).
double resident_bytes();

/// Makes the C library give every large block back to the system when it is
/// freed (a fixed mmap threshold), so that the process's memory follows the
/// arrays it holds, as the estimate counts them.  Called once at start.
void return_freed_memory();

}  // namespace cli
}  // namespace vesk4

#endif
