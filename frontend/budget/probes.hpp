// What the front ends read of the system before an analysis, kept so that a
// call does not re-read it: the processor count once per process, and the
// available memory re-read only when the kept figure may mislead.
//
// Reading /proc/meminfo and the control group's files costs some 15 us, far
// more than a short analysis.  The kept figure is read afresh when it is
// older than `memory_reading_lifetime`, when a request is at least
// `fresh_request_bytes` (such an analysis takes milliseconds, so the reading
// is noise beside it), and before a request is refused on it (a refusal
// always rests on a fresh figure).
#ifndef VESK4_FRONTEND_PROBES_HPP
#define VESK4_FRONTEND_PROBES_HPP

#include <chrono>
#include <cstdint>

namespace vesk4 {
namespace frontend {

/// How long a reading of the available memory is kept.
constexpr std::chrono::milliseconds memory_reading_lifetime{1000};

/// Requests of at least this many bytes read the available memory afresh.
constexpr double fresh_request_bytes = 16.0 * 1024 * 1024;

/// available_memory() for a request of `request_bytes`: the kept reading
/// unless the rules above ask for a fresh one.  Safe from any thread.
std::uint64_t available_memory_for(double request_bytes);

/// For tests: the reading that available_memory_for keeps (null: the real
/// available_memory()); also forgets the kept reading.
void set_memory_reading(std::uint64_t (*read)());

/// The machine's processor count (std::thread::hardware_concurrency, which
/// reads a system file), probed once per process; at least 1.
unsigned processor_count();

}  // namespace frontend
}  // namespace vesk4

#endif
