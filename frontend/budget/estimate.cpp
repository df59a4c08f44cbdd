// Memory and time of a construction: the memory from the library's own
// description of it (vesk4::describe), the time from rates measured on the
// library (bench/resource_costs: divisions per second and thread of "F0"
// smoothed with four threads; entries per second of "F0 raw" constructions
// of 2^18 to 2^22 entries, and of the segments of "FX raw" at 2^19 entries,
// on four threads of a busy 15-core machine).
#include "frontend/budget/estimate.hpp"

#include "frontend/spectra/construct.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "vesk/describe.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

namespace {

struct rates {
    double divisions_per_second;  // per thread
    double entries_per_second;    // of a transform and its finishing
    double segment_entries_per_second;
};

rates measured(element type)
{
    switch (type) {
    case element::real: return {2.98e9, 5.5e7, 1.2e8};
    case element::extended: return {2.28e9, 1.4e7, 2.5e7};
    case element::complex: return {2.93e9, 8e6, 5.3e7};
    default: return {2.71e9, 3.4e6, 7.5e6};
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

cost estimate_cost(element type, const analysis_plan& plan)
{
    const vesk4::description d = type == plan.type ? plan.about : describe_as(plan, type);
    const double element = static_cast<double>(element_bytes(type));
    const double samples = static_cast<double>(std::max(plan.samples, 0LL));
    cost c;
    c.nfft = d.out_length;
    c.work = d.work_length;
    // The library's peak; beside it the front end's copy of the samples
    // (real and imaginary parts).
    c.bytes = static_cast<double>(d.peak_bytes) + 2 * element * samples;
    c.retained = 2 * element * static_cast<double>(d.work_length + d.out_length);
    const double length = static_cast<double>(d.out_length);
    const double K = static_cast<double>(d.half_width);
    if (d.smooths && 2 * K < length) c.divisions = (length - 2 * K) * (2 * K + 1);
    // The segmented modes transform every segment at the segment length.
    const rates r = measured(type);
    const double transforms =
        d.segment_count > 0
            ? static_cast<double>(d.segment_count) * d.segment_length / r.segment_entries_per_second
            : static_cast<double>(d.transform_length) / r.entries_per_second;
    const double threads = std::max(1, vesk4::thread_count());
    c.seconds = c.divisions / (r.divisions_per_second * threads) + transforms;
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


}  // namespace frontend
}  // namespace vesk4
