// RLIMIT_AS and the virtual size (address_space.hpp).
#include "frontend/budget/address_space.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace vesk4 {
namespace frontend {

namespace {

// The soft limit as last read (0: none) and when; a reading is a system call,
// a sizeable part of a small analysis.
std::mutex limit_lock;
bool limit_known = false;
std::uint64_t limit_bytes = 0;
std::chrono::steady_clock::time_point limit_read;

std::uint64_t soft_limit(double request_bytes)
{
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> hold(limit_lock);
    if (!limit_known || request_bytes >= large_request_bytes ||
        now - limit_read >= std::chrono::seconds(1)) {
        rlimit limit{};
        limit_bytes = getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                          ? 0
                          : static_cast<std::uint64_t>(limit.rlim_cur);
        limit_known = true;
        limit_read = now;
    }
    return limit_bytes;
}

}  // namespace

std::optional<address_space> address_space_limit(double request_bytes)
{
    const std::uint64_t limit = soft_limit(request_bytes);
    if (limit == 0) return std::nullopt;
    address_space a;
    a.limit = limit;
    // The first field of /proc/self/statm: the virtual size in pages.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(statm, "%llu", &pages) == 1)
            a.used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    return a;
}

namespace {

std::uint64_t read_thread_stack_bytes()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::uint64_t(8) << 20;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t thread_stack_bytes()
{
    // Read once: the stack limit of new threads is the process's at its start
    // for all practical purposes.
    static const std::uint64_t bytes = read_thread_stack_bytes();
    return bytes;
}

}  // namespace frontend
}  // namespace vesk4
