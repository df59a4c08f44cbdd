// The kept readings of the system (probes.hpp).  Both are atomics: threads
// that analyse at once read them without a lock, and a thread that finds the
// memory reading stale re-reads it itself (two such readings at once are
// harmless: either value was true a moment ago).
#include "frontend/budget/probes.hpp"

#include <atomic>
#include <thread>

#include "frontend/budget/estimate.hpp"

namespace vesk4 {
namespace frontend {

namespace {

using clock = std::chrono::steady_clock;

std::atomic<std::uint64_t> kept_memory{0};
// When kept_memory was read, in clock ticks since the clock's epoch; 0: never.
std::atomic<clock::rep> kept_since{0};

std::atomic<std::uint64_t (*)()> reading{nullptr};

}  // namespace

void set_memory_reading(std::uint64_t (*read)())
{
    reading.store(read);
    kept_since.store(0);
}

std::uint64_t available_memory_for(double request_bytes)
{
    const clock::rep now = clock::now().time_since_epoch().count();
    const clock::rep since = kept_since.load(std::memory_order_acquire);
    const std::uint64_t kept = kept_memory.load(std::memory_order_relaxed);
    const clock::rep lifetime =
        std::chrono::duration_cast<clock::duration>(memory_reading_lifetime).count();
    // 0 means unknown: nothing is refused on it, so it needs no fresh reading.
    const bool refusal = kept != 0 && request_bytes > static_cast<double>(kept);
    if (since != 0 && now - since < lifetime && request_bytes < fresh_request_bytes && !refusal)
        return kept;
    std::uint64_t (*const read)() = reading.load();
    const std::uint64_t fresh = read ? read() : available_memory();
    kept_memory.store(fresh, std::memory_order_relaxed);
    kept_since.store(now != 0 ? now : 1, std::memory_order_release);
    return fresh;
}

unsigned processor_count()
{
    static const unsigned count = [] {
        const unsigned hardware = std::thread::hardware_concurrency();
        return hardware == 0 ? 1u : hardware;
    }();
    return count;
}

}  // namespace frontend
}  // namespace vesk4
