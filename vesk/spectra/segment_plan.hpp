// The quantities of a segmented transform that depend only on its arguments:
// segment length L, samples per segment M, hop, reference bin and the
// positions visited.  Worked out once, by the transform itself and by the
// description of a construction, so that both refuse the same arguments
// with the same words.
#ifndef VESK4_SPECTRA_SEGMENT_PLAN_HPP
#define VESK4_SPECTRA_SEGMENT_PLAN_HPP

#include <cstddef>
#include <string>

#include "vesk/pipeline/mode.hpp"

namespace vesk4 {
namespace detail {

// Length, hop and half-length factors of a segment, in units of sigma.
struct segment_factors {
    const char* name;  // of the method: "fc", "fx", "fe", "fw"
    double length;     // K1
    double hop;        // K2
    double half;       // K3
};

// The factors of a segmented tag (fc, fx, fe or fw).
segment_factors factors_of(tag t);

struct segment_plan {
    double hop;      // h
    double half;     // sigma * K3, the distance from a position back to its start
    int exponent;    // f
    int length;      // L
    int samples;     // M
    int reference;   // t
    double last;     // p_last
};

// log2(sigma K1 pad_factor) + 0.5, whose truncation is the exponent f.
double segment_exponent(const segment_factors& k, double sigma, double pad_factor);

// The quantities of one call on n samples.  False, with the reason in `why`
// ("fc: hop h = ..."), for every value for which the segments would not fit,
// never advance or address a bin outside the transform.  Each value is
// range-checked as a double before it is converted.
bool plan_segments(const segment_factors& k, double freq, double sigma, double pad_factor, int n,
                   segment_plan& plan, std::string& why);

// Positions the segment loop visits: trunc(h), then trunc(p + h) (the sum in
// double) while p < n and p <= p_last.  Counts at most `most`.
long long count_segments(const segment_plan& plan, int n, long long most);

// Bytes of the table of turns of one call at length L (segmented.cpp).
std::size_t turn_table_bytes(int length);

}  // namespace detail
}  // namespace vesk4

#endif
