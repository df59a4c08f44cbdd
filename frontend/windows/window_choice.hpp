// A window by name and numeric parameters, as both front ends take it: the
// command line's text NAME[,P[,P..]] and the Python module's strings, tuples
// and floats all come down to one window_choice.
#ifndef VESK4_FRONTEND_WINDOWS_WINDOW_SPEC_HPP
#define VESK4_FRONTEND_WINDOWS_WINDOW_SPEC_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk4 {
namespace frontend {

/// A window: its name (any of the accepted spellings) and its parameters in
/// the order the window's function takes them after the length.
struct window_choice {
    std::string name;
    std::vector<double> parameters;
};

/// A window given too few or too many parameters for its name (the Python
/// module raises TypeError for it, as a call with the wrong arguments does).
class window_arity_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The name every spelling of a window stands for ("hann" for "han"), or ""
/// for a name no window has.  Names are case-sensitive.
std::string canonical_window_name(const std::string& name);

/// Whether a bare name is not enough for this window (kaiser needs beta...).
bool window_needs_parameters(const std::string& name);

/// How many parameters the window takes at least and at most (max is
/// std::size_t(-1) for general_cosine's coefficients).  Throws
/// std::invalid_argument for an unknown name.
std::pair<std::size_t, std::size_t> window_parameter_counts(const std::string& name);

/// Reads NAME[,P[,P..]]: the name up to the first comma, then numbers; an
/// empty field is NaN (exponential's center then means the middle).  Throws
/// std::invalid_argument, in words for the user, for an unknown name, a
/// field that is not a number, and a window that needs parameters given none
/// or given the wrong number (window_arity_error).
window_choice parse_window_choice(std::string_view text);

/// The choice as the text parse_window_choice reads back ("tukey,0.25").
std::string window_text(const window_choice& choice);

}  // namespace frontend
}  // namespace vesk4

#endif
