// Samples read from one input, in the part type R of the element type
// (double or long double), with what is known of their sample interval.
#ifndef VESK4_FRONTEND_READERS_SAMPLES_HPP
#define VESK4_FRONTEND_READERS_SAMPLES_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// The largest block the analyzer takes: 2^30 samples, the largest transform.
constexpr long long max_samples = 1LL << vesk4::max_exponent;

template <class R>
struct samples {
    /// Sample j is the element (re[0][j], re[1][j]) for the real parts and
    /// (im[0][j], im[1][j]) for the imaginary parts; an empty vector is
    /// zeros.  Real element types use only re[0] and im[0].
    std::vector<R> re[2], im[2];
    std::size_t count = 0;
    double interval = 0.0;          ///< seconds per sample; 0 when unknown
    long long skipped = 0;          ///< text lines left out by skip-bad
    long long skipped_infinite = 0; ///< of those, lines whose values were NaN or infinite
    std::string source;             ///< what was read: "column 2", "channel 1", "" for arrays
    std::string column_note;        ///< text: why the default column was chosen, for a warning ("" when plain)
    long long first = 0;            ///< the file's sample at which the block read starts
};

/// "skipped 3 lines with fields that are not numbers (1 of them not finite:
/// NaN or infinity)": what skip-bad left out.
std::string skipped_text(long long skipped, long long infinite);

/// Refuses a block larger than the analyzer takes (input_error naming the file).
void check_sample_count(const std::string& name, long long count);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
