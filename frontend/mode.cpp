// Strict mode texts and the meaning of the constructor's trailing values.
#include "frontend/mode.hpp"

#include <stdexcept>

namespace vesk4 {
namespace frontend {

const std::vector<std::string>& known_tags()
{
    static const std::vector<std::string> tags = {"F0", "F1", "F2", "F4", "F8", "F16",
                                                  "GX", "FC", "FX", "FE", "FW"};
    return tags;
}

std::string known_tags_text()
{
    std::string text;
    for (const std::string& tag : known_tags()) text += (text.empty() ? "" : " ") + tag;
    return text;
}

namespace {

// Expects a tag that known_tags holds. What the tests do not match, here FC, FX, FE and FW, counts
// as segmented, so a new tag needs its own test unless it takes the segmented values.
family family_of(const std::string& tag)
{
    if (tag == "F0") return family::plain;
    if (tag == "F8" || tag == "F16") return family::windowed;
    if (tag == "GX") return family::gaussian;
    if (tag == "F1" || tag == "F2" || tag == "F4") return family::derivative;
    return family::segmented;
}

bool is_tag(const std::string& word)
{
    for (const std::string& tag : known_tags())
        if (word == tag) return true;
    return false;
}

}  // namespace

// Takes the words in either order: "raw F8" and "F8 raw" both give tag F8, raw true and kind
// windowed. Exactly one tag is required, and the same tag twice is refused like two different
// ones. An empty or blank text ends at "no tag".
mode_choice check_mode(const std::string& text)
{
    // The refusal's text is made only when it is needed: a front end checks
    // the mode of every call, and most are valid.
    auto refuse = [&](const std::string& why) {
        throw std::invalid_argument("mode \"" + text + "\": " + why + "; expected one of the tags " +
                                    known_tags_text() +
                                    ", optionally with \"raw\", separated by blanks");
    };
    mode_choice choice;
    int raws = 0;
    // Words between blanks (the white space of the C locale).
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && blank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !blank(text[end])) ++end;
        // Trailing blanks leave `at` at the end of the text with no word after them; without this
        // stop an empty word would be refused as unknown.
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
    choice.raw = raws == 1;
    choice.kind = family_of(choice.tag);
    return choice;
}

// The order is positional and must mirror named_values, which reads the same slots back: freq,
// sigma, inner, outer for a segmented mode, the width before inner and outer for a Gaussian one,
// inner and outer alone for the other families.
std::vector<double> constructor_values(const mode_choice& mode, const mode_values& v)
{
    switch (mode.kind) {
    case family::gaussian:
        return {v.gauss, v.inner, v.outer};
    case family::segmented:
        return {v.freq, v.sigma, v.inner, v.outer};
    default:
        return {v.inner, v.outer};
    }
}

mode_values named_values(const mode_choice& mode, const std::vector<double>& values)
{
    if (values.size() > 4)
        throw std::invalid_argument("at most 4 mode values, got " +
                                    std::to_string(values.size()));
    // Values not given count as 0: for GX, the list {5} gives gauss 5, and inner and outer 0.
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < values.size(); ++i) q[i] = values[i];
    mode_values v;
    switch (mode.kind) {
    case family::gaussian:
        v.gauss = q[0], v.inner = q[1], v.outer = q[2];
        break;
    case family::segmented:
        v.freq = q[0], v.sigma = q[1], v.inner = q[2], v.outer = q[3];
        break;
    default:
        v.inner = q[0], v.outer = q[1];
    }
    return v;
}

}  // namespace frontend
}  // namespace vesk4
