// How fast this machine runs the library on a number of threads: measured
// once by a short calibration (a few milliseconds: "F0 raw" and "F0"
// constructions of fixed sizes, timed) and kept in the user's cache folder,
// keyed by the library's version and the processor's model, so a new machine
// or a new library measures again.  On one thread the calibration's sizes
// are below those the library shares among threads; on more, above them, so
// the rates include what the threads really gain.
#ifndef VESK4_FRONTEND_MACHINE_RATES_HPP
#define VESK4_FRONTEND_MACHINE_RATES_HPP

#include <string>

#include "frontend/spectra/elements.hpp"

namespace vesk4 {
namespace frontend {

struct machine_rates {
    int threads = 1;
    double entries_per_second = 0.0;    // of a transform and its finishing of `entries` entries
    double entries = 0.0;               // 2^14 on one thread, 2^15 or 2^16 on more
    double divisions_per_second = 0.0;  // of the smoothing's kernel sums
};

// The rates of `type` on `threads` threads (1, or vesk4::thread_count(): a
// calibration runs on the library's threads as they are set): this process's
// measurement, else the cache's, else a calibration now (written back to the
// cache).  A missing, unreadable,
// unwritable or corrupt cache only means the calibration runs; never throws.
machine_rates rates_of(element type, int threads);

// The cache file: $XDG_CACHE_HOME/vesk4/rates, else $HOME/.cache/vesk4/rates;
// empty when neither is set.
std::string rates_path();

}  // namespace frontend
}  // namespace vesk4

#endif
