// Reading the mode text and the tag of a finish() call (mode.hpp), and the
// public reading of a mode text (describe.hpp).
#include "vesk/pipeline/mode.hpp"

#include "vesk/describe.hpp"

namespace vesk4 {
namespace detail {

namespace {

// Every tag with its text, in the order the mode text is searched; the one
// list of the tags (mode_tags() gives it to the front ends).
struct named_tag {
    tag value;
    const char* text;
};

constexpr named_tag tags[] = {{tag::f0, "F0"},   {tag::f1, "F1"}, {tag::f2, "F2"},
                              {tag::f4, "F4"},   {tag::f8, "F8"}, {tag::f16, "F16"},
                              {tag::gx, "GX"},   {tag::fc, "FC"}, {tag::fx, "FX"},
                              {tag::fe, "FE"},   {tag::fw, "FW"}};

}  // namespace

// The last tag of the list whose text occurs anywhere in the mode text (one
// pass over the text: every call reads its mode a few times).
mode read_mode(const std::string& text)
{
    mode m;
    m.raw = text.find("raw") != std::string::npos;
    bool found[sizeof tags / sizeof tags[0]] = {};
    const std::size_t n = text.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const char first = text[i], second = text[i + 1];
        if (first != 'F' && first != 'G') continue;
        for (std::size_t k = 0; k < sizeof tags / sizeof tags[0]; ++k) {
            const char* t = tags[k].text;
            if (t[0] == first && t[1] == second && (t[2] == '\0' || (i + 2 < n && text[i + 2] == t[2])))
                found[k] = true;
        }
    }
    for (std::size_t k = 0; k < sizeof tags / sizeof tags[0]; ++k)
        if (found[k]) m.chosen = tags[k].value;
    return m;
}

tag finish_tag(const std::string& text)
{
    for (const named_tag& t : tags)
        if (text == t.text) {
            const bool windowed = t.value == tag::f8 || t.value == tag::f16 || t.value == tag::gx;
            return windowed ? tag::none : t.value;
        }
    return tag::none;
}

const char* tag_name(tag t)
{
    for (const named_tag& n : tags)
        if (n.value == t) return n.text;
    return "";
}

mode_family family_of(tag t)
{
    switch (t) {
    case tag::none: return mode_family::none;
    case tag::f0: return mode_family::plain;
    case tag::f8:
    case tag::f16: return mode_family::windowed;
    case tag::gx: return mode_family::gaussian;
    case tag::f1:
    case tag::f2:
    case tag::f4: return mode_family::derivative;
    default: return mode_family::segmented;
    }
}

}  // namespace detail

const std::vector<std::string>& mode_tags()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const detail::named_tag& t : detail::tags) all.emplace_back(t.text);
        return all;
    }();
    return texts;
}

// The roles of par1 .. par4 by family: the finishing widths follow the
// values the branch reads first.
mode_reading describe_mode(const std::string& text)
{
    const detail::mode m = detail::read_mode(text);
    mode_reading r;
    r.tag = detail::tag_name(m.chosen);
    r.family = detail::family_of(m.chosen);
    r.raw = m.raw;
    using v = value_role;
    switch (r.family) {
    case mode_family::none: break;
    case mode_family::gaussian:
        r.roles[0] = v::gauss_width, r.roles[1] = v::inner_width, r.roles[2] = v::outer_width;
        break;
    case mode_family::segmented:
        r.roles[0] = v::freq, r.roles[1] = v::sigma;
        r.roles[2] = v::inner_width, r.roles[3] = v::outer_width;
        break;
    default: r.roles[0] = v::inner_width, r.roles[1] = v::outer_width;
    }
    return r;
}

}  // namespace vesk4
