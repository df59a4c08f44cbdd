// Memory and time of a construction, from per-entry figures measured on the
// library (peak resident memory of large constructions, divided by the
// transform length) and its rate of smoothing divisions.
#include "frontend/estimate.hpp"

#include "frontend/construct.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vesk4 {
namespace frontend {

namespace {

// Measured by bench/resource_costs (divisions per second and thread of "F0"
// smoothed with four threads) and raw construction entries per second.
struct figures {
    double element_bytes;      // one element of the front end's sample copies
    double divisions_per_second;
    double entries_per_second;
};

figures measured(element type)
{
    switch (type) {
    case element::real: return {8, 2.98e9, 7.7e6};
    case element::extended: return {16, 2.28e9, 4.7e6};
    case element::complex: return {16, 2.93e9, 1.1e7};
    default: return {32, 2.71e9, 2.8e6};
    }
}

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
    const figures f = measured(type);
    const double length = static_cast<double>(plan.length);
    const double samples = static_cast<double>(std::max(plan.samples, 0LL));
    // The library's peak for the plan's element type; beside it the front
    // end's copy of the samples (real and imaginary parts).
    const double library = static_cast<double>(
        type == plan.type ? plan.about.peak_bytes : describe_as(plan, type).peak_bytes);
    cost c;
    c.bytes = library + 2 * f.element_bytes * samples;
    const double K = static_cast<double>(plan.half_width);
    if (plan.smooths && 2 * K < length) c.divisions = (length - 2 * K) * (2 * K + 1);
    const unsigned hardware = std::thread::hardware_concurrency();
    const double threads = std::min(4u, std::max(1u, hardware));
    c.seconds = c.divisions / (f.divisions_per_second * threads) + length / f.entries_per_second;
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
