// RLIMIT_AS and the virtual size (address_space.hpp).
#include "frontend/address_space.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace vesk4 {
namespace frontend {

std::optional<address_space> address_space_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    address_space a;
    a.limit = static_cast<std::uint64_t>(limit.rlim_cur);
    // The first field of /proc/self/statm: the virtual size in pages.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(statm, "%llu", &pages) == 1)
            a.used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    return a;
}

std::uint64_t thread_stack_bytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::uint64_t(8) << 20;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace frontend
}  // namespace vesk4
