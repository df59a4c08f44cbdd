// Memory and time of a construction: the memory from the library's own
// description of it (vesk4::describe), the time from this machine's rates
// per thread (machine_rates.hpp) on the threads each stage really runs on.
#include "frontend/budget/estimate.hpp"

#include "frontend/budget/machine_rates.hpp"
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

// The segments of the segmented modes go this many times faster per entry
// than one transform (bench/resource_costs: segments at 2^19 entries beside
// transforms of 2^18 to 2^22).
double segment_speedup(element type)
{
    switch (type) {
    case element::real: return 2.2;
    case element::extended: return 1.8;
    case element::complex: return 6.6;
    default: return 2.2;
    }
}

// A transform of 2^18 entries or more, whose arrays leave the caches the
// calibration's fit in, is this many times slower per entry again than the
// logarithm of its length says (bench/estimate_bench, 2^20 and 2^22 entries
// beside the calibration: the types of 8 and 16 bytes whose arithmetic is
// fast wait on memory; long double's arithmetic hides it).
double out_of_cache(element type, double N)
{
    if (N < 262144) return 1.0;
    switch (type) {
    case element::real: return 1.5;
    case element::complex: return 3.0;
    default: return 1.0;
    }
}

// Threads of a loop the library cuts into at most `threads` chunks of at
// least `min_chunk` items (vesk/support/threads.hpp).
double loop_threads(double items, double min_chunk, int threads)
{
    return std::max(1.0, std::min<double>(threads, std::floor(items / min_chunk)));
}

// Seconds of the construction d on `threads` threads (1 or thread_count()),
// at the rates measured on those threads.  A transform of 2^15 entries or
// more runs on every thread (vesk/transform/schedule.cpp), as do the
// segmented modes' segments; per entry it slows as its length's logarithm
// grows.  The smoothing's bins are cut into chunks of at least 2^18 / terms
// bins (vesk/finish/smoothing.cpp): between one thread's rate and all of
// theirs by the chunks it has.
double seconds_on(element type, const vesk4::description& d, int threads)
{
    const machine_rates one = rates_of(type, 1);
    const machine_rates all = threads > 1 ? rates_of(type, threads) : one;
    const double length = static_cast<double>(d.out_length);
    const double K = static_cast<double>(d.half_width), terms = 2 * K + 1;
    const double divisions = d.smooths && 2 * K < length ? (length - 2 * K) * terms : 0.0;
    const double used = loop_threads(length - 2 * K, std::max(1.0, std::floor(262144.0 / terms)), all.threads);
    const double smoothing_rate =
        all.threads > 1 ? one.divisions_per_second +
                              (all.divisions_per_second - one.divisions_per_second) * (used - 1) / (all.threads - 1)
                        : one.divisions_per_second;
    double transforms;
    if (d.segment_count > 0) {
        transforms = static_cast<double>(d.segment_count) * d.segment_length /
                     (all.entries_per_second * segment_speedup(type));
    } else {
        const double N = static_cast<double>(d.transform_length);
        const machine_rates& r = N >= 32768 ? all : one;
        transforms = N * std::max(1.0, std::log2(std::max(N, 2.0)) / std::log2(r.entries)) *
                     out_of_cache(type, N) / r.entries_per_second;
    }
    return divisions / std::max(smoothing_rate, 1.0) + transforms;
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
    c.kept = static_cast<double>(d.kept_bytes);
    c.retained = 2 * element * static_cast<double>(d.work_length + d.out_length) + c.kept;
    const double length = static_cast<double>(d.out_length);
    const double K = static_cast<double>(d.half_width);
    if (d.smooths && 2 * K < length) c.divisions = (length - 2 * K) * (2 * K + 1);
    c.seconds = seconds_on(type, d, std::max(1, vesk4::thread_count()));
    return c;
}

double one_thread_seconds(element type, const analysis_plan& plan)
{
    return seconds_on(type, type == plan.type ? plan.about : describe_as(plan, type), 1);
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
