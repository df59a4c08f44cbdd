// What a construction costs, estimated before it runs: the memory the analyzer
// holds at its peak, from the library's own description of the construction
// (vesk4::describe), and its time, with the memory this process may still
// have.  Front ends add the arrays they hold around it, refuse what cannot
// fit (rather than be killed by the system under memory overcommit) and show
// progress for what will take long.
#ifndef VESK4_FRONTEND_ESTIMATE_HPP
#define VESK4_FRONTEND_ESTIMATE_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/spectra/elements.hpp"
#include "frontend/spectra/plan.hpp"

namespace vesk4 {
namespace frontend {

struct cost {
    double bytes = 0.0;      // peak memory of the analyzer (as the library describes it)
                             // and the front end's copies of the samples
    double retained = 0.0;   // what the analyzer holds after it: re, im, out_re, out_im,
                             // and the transform's plan the library keeps
    double kept = 0.0;       // the transform's plan the library keeps for the process
    double divisions = 0.0;  // smoothing terms, N x (2K + 1)
    double seconds = 0.0;    // expected time of the whole construction
    std::size_t nfft = 0;    // entries of out_re and out_im afterwards
    std::size_t work = 0;    // entries of re and im
};

// The construction of a plan for the element type `type`: its peak memory
// and what it retains from the library's description (the plan's, which
// counts the memory of the element type it was made for, or one made for
// `type`) with the front end's two arrays of samples, its time from the
// smoothing's divisions and the entries transformed (every segment's in the
// segmented modes) at this machine's rates (machine_rates.hpp), divided by
// the threads each stage runs on at vesk4::thread_count().
cost estimate_cost(element type, const analysis_plan& plan);

// The seconds of that construction on one thread: for loops that run
// constructions side by side, one a thread.
double one_thread_seconds(element type, const analysis_plan& plan);

// Memory this process may still use: the system's available memory, or less
// under a control group's limit.  0 when neither can be read.
std::uint64_t available_memory();

// "1.5 GiB", "640 KiB": a byte count for messages.
std::string byte_text(double bytes);

}  // namespace frontend
}  // namespace vesk4

#endif
