// The mode text of a construction, read once into its tag and "raw", and the
// tag text of a finish() call.  Case-sensitive, as the texts are given.
#ifndef VESK4_PIPELINE_MODE_HPP
#define VESK4_PIPELINE_MODE_HPP

#include <string>

#include "vesk/describe.hpp"

namespace vesk4 {
namespace detail {

enum class tag { none, f0, f1, f2, f4, f8, f16, gx, fc, fx, fe, fw };

struct mode {
    tag chosen = tag::none;
    bool raw = false;
};

// "raw" anywhere in the text; the tag: each of F0 F1 F2 F4 F8 F16 GX FC FX FE
// FW searched in this order as a substring, the last one found winning (none
// when the text holds none).
mode read_mode(const std::string& text);

// The tag of a finish() call: a text exactly equal to F0, F1, F2, F4, FC, FX,
// FE or FW; none for any other (a longer text such as "F0 raw" included).
tag finish_tag(const std::string& text);

const char* tag_name(tag t);

// The family of a tag.
mode_family family_of(tag t);

inline bool is_segmented(tag t)
{
    return t == tag::fc || t == tag::fx || t == tag::fe || t == tag::fw;
}

}  // namespace detail
}  // namespace vesk4

#endif
