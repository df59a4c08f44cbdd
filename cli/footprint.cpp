// The phases of one file's analysis (footprint.hpp), in the order of
// cli/analysis.cpp.
#include "cli/footprint.hpp"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vesk4 {
namespace cli {

// Only the pages written are resident: at the last doubling the old block,
// full, and its copy in the new one; afterwards the entries written.
double grown_vector_bytes(double count, double size)
{
    if (count <= 0) return 0.0;
    return std::max(count, std::exp2(std::ceil(std::log2(count)))) * size;
}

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
    const double bins = static_cast<double>(f.construction.nfft);
    const frontend::cost& c = f.construction;

    // The samples as read: each array of parts reserved, or grown one
    // sample at a time.
    const double parts_held = f.sample_parts * n * part;
    const double parts = f.parts_reserved ? parts_held : f.sample_parts * grown_vector_bytes(n, part);
    // The spectrum copied out: re and im, the frequency, then magnitude and power.
    const double spectrum = 2 * bins * element + bins * 8;
    const double measured = spectrum + bins * part + bins * 8;

    const struct {
        const char* name;
        double bytes;
    } phases[] = {
        {"reading", f.input_bytes + parts},
        {"copying the samples", parts_held + 2 * n * element},
        {"construction", c.bytes},
        {"copying the spectrum", c.retained + spectrum},
        {"sorting the peaks", f.peaks ? measured + bins * sizeof(std::size_t) : 0.0},
        {"table", measured + table_text_bytes(f)},
        // The plot: frequency and power copied, the image, its encoding.
        {"plot", f.plot ? measured + 2 * bins * 8 + 3.0 * 4 * f.plot_width * f.plot_height : 0.0},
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

long long expected_text_samples(const std::string& path, std::uint64_t bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    static constexpr std::size_t head = 1 << 16;
    std::string text(head, '\0');
    text.resize(std::fread(&text[0], 1, head, file));
    std::fclose(file);
    long long lines = 0;
    for (char c : text) lines += c == '\n';
    if (text.size() >= bytes || lines == 0) return std::max(1LL, lines);
    const double per_line = static_cast<double>(text.size()) / static_cast<double>(lines);
    return static_cast<long long>(std::ceil(static_cast<double>(bytes) / std::max(2.0, per_line)));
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
