// Untrusted text (file names, fields read from a file) made safe to print in
// a message or a table's comment line: control characters and bytes that are
// not UTF-8 become visible escapes, so that nothing read from a file can move
// a terminal's cursor, ring its bell or start a new table row.
#ifndef VESK4_FRONTEND_PRINTABLE_HPP
#define VESK4_FRONTEND_PRINTABLE_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk4 {
namespace frontend {

// "\n", "\r", "\t" for those three; "\xHH" for the other C0 controls, DEL,
// the C1 controls (U+0080 ... U+009F) and every byte that does not begin or
// continue a valid UTF-8 sequence; "\xHH" for each byte of the bidirectional
// controls too (U+200E, U+200F, U+202A ... U+202E, U+2066 ... U+2069, U+061C),
// which would reorder the text around them.  Printable text, UTF-8 included,
// passes unchanged.
inline bool bidi_control(unsigned long point)
{
    return point == 0x200e || point == 0x200f || (point >= 0x202a && point <= 0x202e) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0x61c;
}

inline std::string printable(std::string_view text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead == '\n') out += "\\n";
            else if (lead == '\r') out += "\\r";
            else if (lead == '\t') out += "\\t";
            else if (lead < 0x20 || lead == 0x7f) escape(lead);
            else out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Length and smallest code point of a sequence that starts with lead.
        std::size_t length = 0;
        unsigned long point = 0, least = 0;
        if ((lead & 0xe0) == 0xc0) { length = 2; point = lead & 0x1f; least = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; point = lead & 0x0f; least = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; point = lead & 0x07; least = 0x10000; }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        valid = valid && point >= least && point <= 0x10ffff &&
                !(point >= 0xd800 && point <= 0xdfff) && !(point >= 0x80 && point <= 0x9f);
        if (!valid) {
            escape(lead);
            ++i;
            continue;
        }
        if (bidi_control(point)) {
            for (std::size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace frontend
}  // namespace vesk4

#endif
