// The peak resident set of this process's own memory (VmHWM, kB), 0 if
// unknown.  Not the rusage of a child: a process started by exec inherits
// there the high-water mark of the memory image it replaced, the parent's.
#ifndef VESK4_BENCH_PEAK_MEMORY_HPP
#define VESK4_BENCH_PEAK_MEMORY_HPP

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline long own_peak_kb()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

}  // namespace bench

#endif
