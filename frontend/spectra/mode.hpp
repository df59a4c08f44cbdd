// The strict reading of a mode text that the front ends apply before they call
// the library: "raw" and exactly one known tag, separated by blanks.
//
// The library itself searches the text for substrings and silently does
// nothing without a tag; a user at a prompt or in a notebook is better served
// by a refusal that lists what is valid.  The tags, their families and the
// meaning of each value come from the library (vesk/describe.hpp).
#ifndef VESK4_FRONTEND_MODE_HPP
#define VESK4_FRONTEND_MODE_HPP

#include <string>
#include <vector>

#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

// The analyzer's tags, in the library's order.
const std::vector<std::string>& known_tags();
// "F0 F1 F2 F4 F8 F16 GX FC FX FE FW"
std::string known_tags_text();

using family = vesk4::mode_family;

struct mode_choice {
    std::string tag;  // one of known_tags()
    bool raw = false;
    vesk4::mode_reading reading;  // the library's reading of the text: its family and roles
};

// Whether the mode's transform makes a periodogram (vesk4::makes_periodogram).
inline bool makes_periodogram(const mode_choice& mode) { return vesk4::makes_periodogram(mode.reading.family); }
// The tags whose transform makes one, in the library's order, joined by
// `separator`: "F0, F8, F16, GX".
std::string periodogram_tags_text(const std::string& separator = ", ");

// Throws std::invalid_argument, naming the text and the valid tags, unless the
// text is one known tag and at most one "raw", in any order, between blanks.
mode_choice check_mode(const std::string& text);

// What the trailing constructor values mean for a mode, by name.
struct mode_values {
    double inner = 0.0;  // finishing widths
    double outer = 0.0;
    double gauss = 0.0;  // "GX" window width in samples
    double freq = 0.0;   // segmented modes: reference frequency (half the sampling rate = 1)
    double sigma = 0.0;  // segmented modes: segment scale in samples
};

// The constructor's trailing values for this mode, in the library's order
// (as many as the mode reads, at least two).
std::vector<double> constructor_values(const mode_choice& mode, const mode_values& values);
// The reverse reading of up to 4 positional values (missing ones count as 0).
// Throws std::invalid_argument for more than 4 values.
mode_values named_values(const mode_choice& mode, const std::vector<double>& values);

// Throws std::invalid_argument for values that no analysis can take: a
// Gaussian width that is not positive and finite.
void check_values(const mode_choice& mode, const mode_values& values);

}  // namespace frontend
}  // namespace vesk4

#endif
