// What to change when a segmented mode ("FC", "FX", "FE", "FW") cannot run:
// the largest sigma that fits the library's limits (from its own description
// of the construction, vesk4::describe) or the memory available, and the
// memory the sigma asked for needs.  Sigma is shown in seconds where the
// sample interval is known, and always in samples.
#ifndef VESK4_FRONTEND_SEGMENT_ADVICE_HPP
#define VESK4_FRONTEND_SEGMENT_ADVICE_HPP

#include <functional>
#include <string>

#include "frontend/budget/estimate.hpp"
#include "frontend/spectra/mode.hpp"
#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

/// "0.0496 s (2188 samples)" for an interval of seconds per sample, or
/// "2188.4 samples" when the interval is unknown (0); rounded down, so that
/// a sigma typed as shown stays within the limit it is quoted for.
std::string sigma_text(double sigma, double interval);

/// For a segmented construction the library refuses because of sigma (sigma
/// above n, or segments longer than 2^30): why, and the largest sigma that
/// fits, e.g. "sigma = 0.2 s (8820 samples) makes segments of 2^32 entries,
/// above the limit of 2^30: the largest sigma that fits is 0.0496 s (2188
/// samples)".  "" when the description holds no such refusal.
std::string sigma_refusal_advice(const vesk4::description& d, double interval);

/// For a segmented construction refused for memory: the memory this sigma
/// needs and the largest sigma whose estimate, bytes(sigma), fits in
/// `available` bytes, e.g. "sigma = 0.05 s (2205 samples) needs about 40.0
/// GiB; the largest sigma that fits in 12.0 GiB is 0.012 s (529 samples)".
/// bytes must be the estimate the refusal used, non-decreasing in sigma.
/// "" for a description of another family.
std::string sigma_memory_advice(const vesk4::description& d, double interval, double available,
                                const std::function<double(double sigma)>& bytes);

/// The library's description of the construction the front ends make for
/// these checked mode values.
vesk4::description describe_construction(element type, const mode_choice& mode,
                                         const mode_values& values, long long n, int p);

/// sigma_refusal_advice() of that construction: "" unless the library will
/// refuse its sigma; refusal (when not null) receives the library's text.
std::string sigma_advice(element type, const mode_choice& mode, const mode_values& values,
                         long long n, int p, double interval, std::string* refusal = nullptr);

/// sigma_memory_advice() of that construction with the front ends' estimate
/// (estimate_cost of plan_analysis), for a refusal against `available` bytes.
std::string memory_advice(element type, const mode_choice& mode, const mode_values& values,
                          long long n, int p, double interval, double available);

}  // namespace frontend
}  // namespace vesk4

#endif
