// Strict mode texts and the meaning of the constructor's trailing values, on
// the library's own reading of a mode text.
#include "frontend/spectra/mode.hpp"
#include "frontend/text/printable.hpp"

#include "frontend/spectra/gauss_width.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace vesk4 {
namespace frontend {

// Reads a mode text strictly and translates between named mode values and the constructor's
// positional ones. check_mode splits the text into words, refuses what is not one tag with at most
// one "raw", and keeps the library's reading of it. The roles in that reading then drive both
// translations through field(), so neither needs to know the individual tags. check_mode has to
// come first, since the other steps rely on its reading.
const std::vector<std::string>& known_tags() { return vesk4::mode_tags(); }

std::string known_tags_text()
{
    std::string text;
    for (const std::string& tag : known_tags()) text += (text.empty() ? "" : " ") + tag;
    return text;
}

std::string periodogram_tags_text(const std::string& separator)
{
    std::string text;
    for (const std::string& tag : known_tags())
        if (vesk4::makes_periodogram(vesk4::describe_mode(tag).family))
            text += (text.empty() ? "" : separator) + tag;
    return text;
}

namespace {

bool is_tag(const std::string& word)
{
    // Whole words are compared, case included, so "F1" does not match inside "F16" and "f1" is
    // unknown.
    const std::vector<std::string>& tags = known_tags();
    return std::find(tags.begin(), tags.end(), word) != tags.end();
}

// The field of `values` that holds the value of a role (null for none).
double* field(mode_values& v, value_role role)
{
    // The pointer leads into v itself, so one mapping serves for reading in constructor_values and
    // for writing in named_values.
    switch (role) {
    case value_role::inner_width: return &v.inner;
    case value_role::outer_width: return &v.outer;
    case value_role::gauss_width: return &v.gauss;
    case value_role::freq: return &v.freq;
    case value_role::sigma: return &v.sigma;
    case value_role::unused: break;
    }
    return nullptr;
}

}  // namespace

mode_choice check_mode(const std::string& text)
{
    // The refusal's text is made only when it is needed: a front end checks
    // the mode of every call, and most are valid.
    auto refuse = [&](const std::string& why) {
        // This always throws, so the code after a call to refuse can rely on the condition it
        // tested.
        throw std::invalid_argument("mode \"" + printable(text) + "\": " + why + "; expected one of the tags " +
                                    known_tags_text() +
                                    ", optionally with \"raw\", separated by blanks");
    };
    mode_choice choice;
    // Repeats are counted and judged only after the loop, so "raw raw" is refused for having no
    // tag and "raw F0 raw" for the repeated "raw".
    int raws = 0;
    // Words between blanks (the white space of the C locale).
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && blank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !blank(text[end])) ++end;
        // Reached when only blanks were left. " GX raw " yields "GX" and "raw", then the third
        // pass skips the last blank and stops here instead of taking an empty word.
        if (end == at) break;
        const std::string word = text.substr(at, end - at);
        at = end;
        if (word == "raw") {
            ++raws;
        } else if (is_tag(word)) {
            if (!choice.tag.empty()) refuse("more than one tag");
            choice.tag = word;
        } else {
            refuse("unknown word \"" + word + "\"");
        }
    }
    if (choice.tag.empty()) refuse("no tag");
    if (raws > 1) refuse("\"raw\" more than once");
    // The library reads the text only once it is known to be valid.
    choice.reading = vesk4::describe_mode(text);
    choice.raw = choice.reading.raw;
    return choice;
}

std::vector<double> constructor_values(const mode_choice& mode, const mode_values& v)
{
    std::vector<double> values;
    mode_values copy = v;
    for (value_role role : mode.reading.roles)
        if (const double* value = field(copy, role)) values.push_back(*value);
    // Pads to the shortest constructor form: a single value 5 becomes {5, 0}.
    values.resize(std::max<std::size_t>(values.size(), 2), 0.0);
    return values;
}

mode_values named_values(const mode_choice& mode, const std::vector<double>& values)
{
    // Checked before the loop, which uses each value's position as an index into the roles.
    if (values.size() > 4)
        throw std::invalid_argument("at most 4 mode values, got " +
                                    std::to_string(values.size()));
    mode_values v;
    // A value whose role is unused is dropped without an error.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (double* value = field(v, mode.reading.roles[i])) *value = values[i];
    return v;
}

void check_values(const mode_choice& mode, const mode_values& v)
{
    // The width defaults to 0, so a Gaussian mode given no width is refused as well.
    if (mode.reading.family == family::gaussian && !usable_gauss_width(v.gauss)) {
        std::ostringstream text;
        text << "the Gaussian window width " << v.gauss
             << " must be a positive, finite number of samples";
        throw std::invalid_argument(text.str());
    }
}

}  // namespace frontend
}  // namespace vesk4
