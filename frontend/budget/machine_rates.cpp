// The calibration and its cache (machine_rates.hpp).  The cache is a few
// lines of text:
//   vesk4-rates 1
//   version 4.0.0
//   cpu <model name of /proc/cpuinfo>
//   <element name> <threads> <entries> <entries per second> <divisions per second>
// written aside and renamed, so a reader never sees half a file.
#include "frontend/budget/machine_rates.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "duon/duon.hpp"
#include "vesk/describe.hpp"
#include "vesk/parallel.hpp"
#include "vesk/version.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace frontend {

namespace {

// On one thread: below the lengths from which the library shares a transform
// (2^15 entries) or a smoothing (2 x 2^18 divisions) among threads.  On
// more: above them (a transform of 2^16 entries, 2^15 for the slowest type;
// a smoothing of 2^13 or 2^14 bins of 100 samples, 9 to 36 chunks of 2^18
// divisions).
int transform_exponent(element type, int threads)
{
    return threads == 1 ? 14 : type == element::complex_extended ? 15 : 16;
}
int smoothing_exponent(element type, int threads)
{
    return threads == 1 ? 11 : type == element::complex_extended ? 13 : 14;
}
int smoothing_samples(int threads) { return threads == 1 ? 4 : 100; }

template <class T>
T sample(std::size_t j)
{
    const double v = static_cast<double>((j * 2654435761u) % 2001) / 1000.0 - 1.0;
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(v);
    else
        return T(v, -v);
}

// The fastest of a few constructions, in seconds: at least `runs` of them,
// and more while they take under 2 ms in all (at most 40), so that a busy
// moment of the machine is not taken for its speed.
template <class T>
double fastest(int n, int p, const char* mode, int runs)
{
    std::vector<T> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = sample<T>(j), y[j] = sample<T>(j + 7);
    double best = 1e30, total = 0.0;
    for (int r = 0; r <= runs || (total < 2e-3 && r <= 40); ++r) {  // the first (the plan's making) untimed
        const auto start = std::chrono::steady_clock::now();
        { vesk<T> a(x.data(), y.data(), n, p, mode, 1.0, 1.5); }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r > 0) best = std::min(best, s), total += s;
    }
    return best;
}

template <class T>
machine_rates calibrate(element type, int threads)
{
    machine_rates r;
    r.threads = threads;
    const int p = transform_exponent(type, threads), N = 1 << p;
    r.entries = N;
    r.entries_per_second = N / std::max(fastest<T>(N, p, "F0 raw", 2), 1e-9);
    // The smoothing is what the smoothed construction adds to the raw one.
    const int n = smoothing_samples(threads), q = smoothing_exponent(type, threads);
    const description d = describe(type, n, q, "F0", 1.0, 1.5);
    const double K = d.half_width, L = static_cast<double>(d.out_length);
    const double divisions = (L - 2 * K) * (2 * K + 1);
    const double smoothed = fastest<T>(n, q, "F0", 3);
    const double raw = fastest<T>(n, q, "F0 raw", 3);
    r.divisions_per_second = divisions / std::max(smoothed - raw, smoothed / 10);
    return r;
}

machine_rates calibrate_any(element type, int threads)
{
    switch (type) {
    case element::real: return calibrate<double>(type, threads);
    case element::extended: return calibrate<long double>(type, threads);
    case element::complex: return calibrate<duon4::duon<double>>(type, threads);
    default: return calibrate<duon4::duon<long double>>(type, threads);
    }
}

std::string cpu_model()
{
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.compare(0, 10, "model name") == 0) {
            const std::size_t colon = line.find(':');
            return colon == std::string::npos ? "" : line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    return "unknown";
}

// Keyed by the element type's name and the thread count.
using table = std::map<std::pair<std::string, int>, machine_rates>;

bool usable(double rate) { return std::isfinite(rate) && rate > 0; }

// The cache's rates when its key is this library's and this processor's;
// an empty table for anything else.
table read_cache(const std::string& path, const std::string& version, const std::string& cpu)
{
    table t;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != "vesk4-rates 1") return t;
    if (!std::getline(in, line) || line != "version " + version) return t;
    if (!std::getline(in, line) || line != "cpu " + cpu) return t;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        machine_rates r;
        if (!(fields >> name >> r.threads >> r.entries >> r.entries_per_second >> r.divisions_per_second) ||
            r.threads < 1 || !usable(r.entries) || !usable(r.entries_per_second) ||
            !usable(r.divisions_per_second) || !element_named(name))
            return table();  // corrupt: measured again and rewritten
        t[{name, r.threads}] = r;
    }
    return t;
}

void make_folders(const std::string& path)
{
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
}

// Written aside and renamed; any failure leaves the old file (or none).
void write_cache(const std::string& path, const std::string& version, const std::string& cpu,
                 const table& t)
{
    make_folders(path);
    std::string aside = path + ".XXXXXX";
    const int fd = ::mkstemp(aside.data());
    if (fd < 0) return;
    std::ostringstream text;
    text.precision(6);
    text << "vesk4-rates 1\nversion " << version << "\ncpu " << cpu << "\n";
    for (const auto& [key, r] : t)
        text << key.first << ' ' << r.threads << ' ' << r.entries << ' ' << r.entries_per_second << ' '
             << r.divisions_per_second << '\n';
    const std::string s = text.str();
    const bool written = ::write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size());
    if (::close(fd) == 0 && written && std::rename(aside.c_str(), path.c_str()) == 0) return;
    ::unlink(aside.c_str());
}

}  // namespace

std::string rates_path()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return std::string(cache) + "/vesk4/rates";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/vesk4/rates";
    return "";
}

machine_rates rates_of(element type, int threads)
{
    static std::mutex lock;
    static table known;  // this process's
    const std::lock_guard<std::mutex> hold(lock);
    // A calibration runs on the threads the library has now.
    threads = threads <= 1 ? 1 : std::max(1, vesk4::thread_count());
    const std::pair<std::string, int> key{element_name(type), threads};
    if (auto it = known.find(key); it != known.end()) return it->second;
    const std::string version = vesk4::version(), cpu = cpu_model(), path = rates_path();
    table cached = path.empty() ? table() : read_cache(path, version, cpu);
    if (auto it = cached.find(key); it != cached.end()) return known[key] = it->second;
    try {
        cached[key] = calibrate_any(type, threads);
    } catch (...) {
        // A construction refused here (no memory): a modest machine's rates.
        return machine_rates{threads, 1e6, 16384.0, 1e9};
    }
    if (!path.empty()) write_cache(path, version, cpu, cached);
    return known[key] = cached[key];
}

}  // namespace frontend
}  // namespace vesk4
