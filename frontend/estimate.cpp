// Memory and time of a construction, from per-entry figures measured on the
// library (peak resident memory of large constructions, divided by the
// transform length) and its rate of smoothing divisions.
#include "frontend/estimate.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vesk4 {
namespace frontend {

namespace {

// Bytes of one element of re, im, out_re or out_im.
double element_bytes(element type)
{
    switch (type) {
    case element::real: return 8;
    case element::extended: return 16;
    case element::complex: return 16;
    default: return 32;
    }
}

// Smoothing divisions per second and thread, measured on x86-64.
constexpr double divisions_per_second = 2.3e9;
// Transform entries per second and thread, any element type (a generous floor).
constexpr double entries_per_second = 2.0e7;

std::uint64_t read_number(const std::string& path)
{
    std::ifstream in(path);
    std::uint64_t value = 0;
    if (in >> value) return value;
    return 0;
}

}  // namespace

const char* element_name(element type)
{
    switch (type) {
    case element::real: return "double";
    case element::extended: return "long-double";
    case element::complex: return "complex";
    default: return "complex-long-double";
    }
}

cost estimate_cost(element type, const analysis_plan& plan)
{
    const double s = element_bytes(type);
    const double length = static_cast<double>(plan.length);
    const double samples = static_cast<double>(std::max(plan.samples, 0LL));
    // Twiddle tables: long double pairs, about 32 bytes per entry (24 for double).
    const double tables = type == element::real ? 24 : 32;
    // The transform holds re/im and the tables; the output arrays follow; the
    // smoothing adds two element arrays and one of double magnitudes.
    double per_entry = std::max(2 * s + tables, 4 * s);
    if (plan.smooths) per_entry = 6 * s + 8;
    cost c;
    // The caller's copy of the samples, and for the segmented modes the
    // analyzer's own staged copy beside its segment buffers.
    c.bytes = per_entry * length + (plan.segmented ? 4 : 2) * s * samples;
    const double K = static_cast<double>(plan.half_width);
    if (plan.smooths && 2 * K < length) c.divisions = (length - 2 * K) * (2 * K + 1);
    const unsigned hardware = std::thread::hardware_concurrency();
    const double threads = std::min(4u, std::max(1u, hardware));
    c.seconds = c.divisions / (divisions_per_second * threads) + length / entries_per_second;
    return c;
}

std::uint64_t available_memory()
{
    std::uint64_t available = 0;
    std::ifstream info("/proc/meminfo");
    for (std::string key; info >> key;) {
        std::uint64_t kib = 0;
        info >> kib;
        if (key == "MemAvailable:") {
            available = kib * 1024;
            break;
        }
        info.ignore(1 << 10, '\n');
    }
    // Under a cgroup v2 limit, what is left of it.
    std::ifstream max_file("/sys/fs/cgroup/memory.max");
    std::string max_text;
    if (max_file >> max_text && max_text != "max") {
        const std::uint64_t limit = std::stoull(max_text);
        const std::uint64_t used = read_number("/sys/fs/cgroup/memory.current");
        const std::uint64_t left = limit > used ? limit - used : 0;
        available = available == 0 ? left : std::min(available, left);
    }
    return available;
}

std::string byte_text(double bytes)
{
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int u = 0;
    while (bytes >= 1024 && u < 4) bytes /= 1024, ++u;
    char text[32];
    std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return text;
}

std::string memory_refusal(const cost& estimate, std::uint64_t available)
{
    if (available == 0 || estimate.bytes <= static_cast<double>(available)) return "";
    return "the analysis needs about " + byte_text(estimate.bytes) + " of memory, but only " +
           byte_text(static_cast<double>(available)) + " are available";
}

}  // namespace frontend
}  // namespace vesk4
