// Reading the header of an .npy array (see npy_header.hpp).
#include "frontend/readers/npy_header.hpp"

#include <charconv>
#include <vector>

#include "frontend/text/printable.hpp"
#include "frontend/readers/request.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

// The .npy header: magic, version, length, then a Python dict literal.
header read_header(const read_fn& read, const std::string& label)
{
    const std::string bad = label + ": not an .npy array";
    unsigned char head[12];
    if (read(head, 10) != 10 || std::memcmp(head, "\x93NUMPY", 6) != 0) throw input_error(bad);
    // Little-endian: the bytes 0x76 0x00 give 118, and the data then starts at 10 + 118 = 128.
    std::uint32_t length = head[8] | (head[9] << 8);
    std::uint64_t offset = 10;
    // From version 2 on the length has four bytes, so two more are read as its upper half and the
    // dict starts at 12.
    if (head[6] >= 2) {
        if (read(head + 10, 2) != 2) throw input_error(bad);
        length |= static_cast<std::uint32_t>(head[10]) << 16 | static_cast<std::uint32_t>(head[11]) << 24;
        offset = 12;
    }
    // Checked before the string is allocated, as a damaged four-byte length could ask for nearly 4
    // GiB.
    if (length > (1u << 20)) throw input_error(bad + " (a header of " + std::to_string(length) + " bytes)");
    std::string dict(length, '\0');
    if (read(&dict[0], length) != length) throw input_error(bad + " (its header is cut off)");
    header h;
    h.data_offset = offset + length;
    // Where the value of key starts (blanks skipped); a header cut off
    // before it is an input_error, never an index past the text.
    auto value_of = [&](const char* key) -> std::size_t {
        const std::size_t at = dict.find(key);
        if (at == std::string::npos) throw input_error(bad + " (no " + key + " in its header)");
        const std::size_t colon = dict.find(':', at);
        // A missing colon is passed on as npos, so the one test below covers both cases.
        const std::size_t value = colon == std::string::npos ? colon : dict.find_first_not_of(" ", colon + 1);
        if (value == std::string::npos) throw input_error(bad + " (its header is cut off after " + key + ")");
        return value;
    };
    const std::size_t d = value_of("'descr'");
    // A plain type is a quoted string; a record type is written as a list and starts with a
    // bracket.
    if (dict[d] != '\'' && dict[d] != '"')
        throw input_error(label + ": an array of records, not of numbers");
    const std::size_t end = dict.find(dict[d], d + 1);
    const std::string descr = dict.substr(d + 1, end == std::string::npos ? 0 : end - d - 1);
    // "<f8" gives order '<', kind 'f' and size 8. A text that is too short, unclosed or without an
    // order mark leaves kind at 0, which supported() refuses.
    if (descr.size() >= 3 && (descr[0] == '<' || descr[0] == '>' || descr[0] == '|' || descr[0] == '=')) {
        h.type.kind = descr[1];
        h.type.swap = descr[0] == '>';
        // stoi throws when no number follows or it is out of range; size 0 fits no kind, so
        // supported() refuses that too.
        try { h.type.size = std::stoi(descr.substr(2)); } catch (...) { h.type.size = 0; }
    }
    if (!supported(h.type))
        throw input_error(label + ": values of type '" + printable(descr) + "' are not numbers read here");
    (void)value_of("'fortran_order'");  // one dimension: both orders are the same
    const std::size_t s = dict.find('(', value_of("'shape'"));
    // When '(' was not found, this search starts at npos and finds nothing either, so both can be
    // tested together afterwards.
    const std::size_t close = dict.find(')', s);
    if (s == std::string::npos || close == std::string::npos) throw input_error(bad + " (no shape)");
    std::vector<long long> shape;
    const std::string dims = dict.substr(s + 1, close - s - 1);
    // "(1000,)" gives dims "1000,": 1000 is stored, then the comma is skipped and the loop ends.
    for (std::size_t i = 0; i < dims.size();) {
        while (i < dims.size() && (dims[i] == ' ' || dims[i] == ',')) ++i;
        if (i == dims.size()) break;
        long long v = 0;
        const auto r = std::from_chars(dims.data() + i, dims.data() + dims.size(), v);
        // Text without a number is an error, so i moves forward on each round and the loop ends.
        if (r.ec != std::errc() || v < 0) throw input_error(bad + " (shape (" + printable(dims) + "))");
        shape.push_back(v);
        i = static_cast<std::size_t>(r.ptr - dims.data());
    }
    // A scalar's "()" has no dimension and "(3, 2)" has two; both are refused.
    if (shape.size() != 1)
        throw input_error(label + ": an array of shape (" + printable(dims) +
                          "); samples are read from one-dimensional arrays");
    h.length = shape[0];
    return h;
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
