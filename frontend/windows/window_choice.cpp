// The window names (every spelling scipy.signal.get_window accepts, and the
// library's own tags), how many parameters each takes, and the command
// line's text NAME[,P[,P..]].
#include "frontend/windows/window_choice.hpp"

#include <cmath>
#include <limits>

#include "frontend/text/numbers.hpp"

namespace vesk4 {
namespace frontend {
namespace {

// Looks window names up in a fixed table and turns the text form of a window into a window_choice
// and back. Lookups go through find, which reports an unknown name as null; known turns that null
// into std::invalid_argument with a text for the user. parse_window_choice resolves the name
// before it reads a parameter, then holds the number of parameters against the table row.
// window_text is the way back, with NaN and an empty field standing for each other. The constant
// here is the upper count for a window that sets no limit.
constexpr std::size_t any = std::numeric_limits<std::size_t>::max();

struct window_name {
    const char* spelling;
    const char* canonical;
    bool needs_parameters;  // a bare name is refused
    // Both bounds are inclusive, so 0 and 3 for taylor accept none, one, two or three parameters.
    std::size_t fewest, most;
};

// The canonical column is what window_weights and shape compare against, so a new canonical name
// also needs a branch there; without one shape ends in std::logic_error. A new spelling of an
// existing window needs only a row, with the same flag and counts as its siblings.
const window_name names[] = {
    {"barthann", "barthann", false, 0, 0}, {"brthan", "barthann", false, 0, 0},
    {"bth", "barthann", false, 0, 0},
    {"bartlett", "bartlett", false, 0, 0}, {"bart", "bartlett", false, 0, 0},
    {"brt", "bartlett", false, 0, 0},
    {"blackman", "blackman", false, 0, 0}, {"black", "blackman", false, 0, 0},
    {"blk", "blackman", false, 0, 0},
    {"blackmanharris", "blackmanharris", false, 0, 0}, {"blackharr", "blackmanharris", false, 0, 0},
    {"bkh", "blackmanharris", false, 0, 0},
    {"bohman", "bohman", false, 0, 0}, {"bman", "bohman", false, 0, 0},
    {"bmn", "bohman", false, 0, 0},
    {"boxcar", "boxcar", false, 0, 0}, {"box", "boxcar", false, 0, 0},
    {"ones", "boxcar", false, 0, 0}, {"rect", "boxcar", false, 0, 0},
    {"rectangular", "boxcar", false, 0, 0},
    {"chebwin", "chebwin", true, 1, 1}, {"cheb", "chebwin", true, 1, 1},
    {"cosine", "cosine", false, 0, 0}, {"halfcosine", "cosine", false, 0, 0},
    {"dpss", "dpss", true, 1, 1},
    {"exponential", "exponential", false, 0, 2}, {"poisson", "exponential", false, 0, 2},
    {"flattop", "flattop", false, 0, 0}, {"flat", "flattop", false, 0, 0},
    {"flt", "flattop", false, 0, 0},
    {"gaussian", "gaussian", true, 1, 1}, {"gauss", "gaussian", true, 1, 1},
    {"gss", "gaussian", true, 1, 1},
    {"general cosine", "general_cosine", true, 0, any},
    {"general_cosine", "general_cosine", true, 0, any},
    {"general gaussian", "general_gaussian", true, 2, 2},
    {"general_gaussian", "general_gaussian", true, 2, 2},
    {"general gauss", "general_gaussian", true, 2, 2},
    {"general_gauss", "general_gaussian", true, 2, 2}, {"ggs", "general_gaussian", true, 2, 2},
    {"general hamming", "general_hamming", true, 1, 1},
    {"general_hamming", "general_hamming", true, 1, 1},
    {"hamming", "hamming", false, 0, 0}, {"hamm", "hamming", false, 0, 0},
    {"ham", "hamming", false, 0, 0},
    {"hann", "hann", false, 0, 0}, {"han", "hann", false, 0, 0},
    {"kaiser", "kaiser", true, 1, 1}, {"ksr", "kaiser", true, 1, 1},
    {"kaiser bessel derived", "kaiser_bessel_derived", true, 1, 1},
    {"kbd", "kaiser_bessel_derived", true, 1, 1},
    {"lanczos", "lanczos", false, 0, 0}, {"sinc", "lanczos", false, 0, 0},
    {"nuttall", "nuttall", false, 0, 0}, {"nutl", "nuttall", false, 0, 0},
    {"nut", "nuttall", false, 0, 0},
    {"parzen", "parzen", false, 0, 0}, {"parz", "parzen", false, 0, 0},
    {"par", "parzen", false, 0, 0},
    {"taylor", "taylor", false, 0, 3}, {"taylorwin", "taylor", false, 0, 3},
    {"triangle", "triang", false, 0, 0}, {"triang", "triang", false, 0, 0},
    {"tri", "triang", false, 0, 0},
    {"tukey", "tukey", false, 0, 1}, {"tuk", "tukey", false, 0, 1},
    // The library's own windows: its constructions' weights.
    {"F0", "F0", false, 0, 0}, {"F8", "F8", false, 0, 0}, {"F16", "F16", false, 0, 0},
    {"GX", "GX", true, 1, 1},
};

// Compares whole strings, case included, so "Hann" is not found. The pointer refers to the static
// table and stays valid; null means no such name.
const window_name* find(const std::string& name)
{
    for (const window_name& w : names)
        if (name == w.spelling) return &w;
    return nullptr;
}

const window_name& known(const std::string& name)
{
    const window_name* w = find(name);
    if (!w)
        throw std::invalid_argument("unknown window \"" + name +
                                    "\" (names are those of scipy.signal.get_window, e.g. hann, "
                                    "hamming, tukey, kaiser; or F0, F8, F16, GX)");
    return *w;
}

std::string count_text(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " parameter" : " parameters");
}

}  // namespace

// Does not throw for an unknown name, unlike the two functions below, so a caller can use it to
// test a name.
std::string canonical_window_name(const std::string& name)
{
    const window_name* w = find(name);
    return w ? w->canonical : "";
}

bool window_needs_parameters(const std::string& name) { return known(name).needs_parameters; }

std::pair<std::size_t, std::size_t> window_parameter_counts(const std::string& name)
{
    const window_name& w = known(name);
    return {w.fewest, w.most};
}

window_choice parse_window_choice(std::string_view text)
{
    window_choice choice;
    const std::size_t comma = text.find(',');
    // Without a comma the position is npos and substr takes the whole text. The spelling is kept
    // as typed, so "han" stays "han" here.
    choice.name = std::string(text.substr(0, comma));
    const window_name& w = known(choice.name);
    if (comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        for (;;) {
            const std::size_t next = rest.find(',');
            const std::string_view field = rest.substr(0, next);
            // The NaN survives only for an empty field: "exponential,,2" gives {NaN, 2}, and a
            // trailing comma as in "tukey," gives one NaN, which counts as a parameter.
            double value = std::numeric_limits<double>::quiet_NaN();
            if (!field.empty() && parse_number(field, value) != parsed::ok)
                throw std::invalid_argument("window \"" + std::string(text) + "\": parameter \"" +
                                            std::string(field) + "\" is not a number");
            choice.parameters.push_back(value);
            if (next == std::string_view::npos) break;
            rest = rest.substr(next + 1);
        }
    }
    const std::size_t given = choice.parameters.size();
    // Needed besides the range check because general_cosine has a lower bound of 0: its bare name
    // would pass the range, and only the flag refuses it.
    if (w.needs_parameters && given == 0)
        throw window_arity_error("window \"" + choice.name + "\" needs parameters: give them after "
                                 "its name, e.g. \"" + choice.name + ",P\"");
    if (given < w.fewest || given > w.most)
        throw window_arity_error("window \"" + choice.name + "\" takes " +
                                 (w.fewest == w.most ? count_text(w.most)
                                                     : "from " + std::to_string(w.fewest) + " to " +
                                                           std::to_string(w.most) + " parameters") +
                                 ", got " + std::to_string(given));
    return choice;
}

std::string window_text(const window_choice& choice)
{
    std::string text = choice.name;
    for (double p : choice.parameters) {
        text += ',';
        // NaN is written as nothing after its comma, so {NaN, 2} becomes "exponential,,2" and
        // reads back with the same number of parameters.
        if (!std::isnan(p)) append_number(text, p);
    }
    return text;
}

}  // namespace frontend
}  // namespace vesk4
