// Reading the mode text and the tag of a finish() call (mode.hpp).
#include "vesk/pipeline/mode.hpp"

namespace vesk4 {
namespace detail {

namespace {

// Every tag with its text, in the order the mode text is searched.
struct named_tag {
    tag value;
    const char* text;
};

constexpr named_tag tags[] = {{tag::f0, "F0"},   {tag::f1, "F1"}, {tag::f2, "F2"},
                              {tag::f4, "F4"},   {tag::f8, "F8"}, {tag::f16, "F16"},
                              {tag::gx, "GX"},   {tag::fc, "FC"}, {tag::fx, "FX"},
                              {tag::fe, "FE"},   {tag::fw, "FW"}};

}  // namespace

mode read_mode(const std::string& text)
{
    mode m;
    m.raw = text.find("raw") != std::string::npos;
    for (const named_tag& t : tags)
        if (text.find(t.text) != std::string::npos) m.kind = t.value;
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

}  // namespace detail
}  // namespace vesk4
