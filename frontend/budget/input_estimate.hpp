// The memory of reading an input, estimated before it is read: how many
// samples it is expected to hold (an audio or numpy header says, capped by
// the readers at what the file's size can hold; a text file's size over the
// length of the lines at its start) and what the readers hold while they
// collect them (text into arrays that grow sample by sample, audio and numpy
// arrays reserved; binary input from a pipe held whole).
#ifndef VESK4_FRONTEND_INPUT_ESTIMATE_HPP
#define VESK4_FRONTEND_INPUT_ESTIMATE_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/readers/input_file.hpp"

namespace vesk4 {
namespace frontend {

/// Resident bytes of a std::vector of `count` entries of `size` bytes grown
/// one entry at a time (its capacity doubles): at the last doubling the old
/// block, full, and its copy in the new one; only written pages count.
double grown_array_bytes(double count, double size);

/// The samples a text file of `bytes` bytes is expected to hold: its size
/// over the length of the lines at its start (at most one per two bytes); -1
/// when it cannot be opened.
long long expected_text_samples(const std::string& path, std::uint64_t bytes);

/// The samples the input at `path` is expected to hold; -1 when unknown (text
/// from a pipe).
long long expected_samples(const std::string& path, const readers::input_figures& input);

/// Bytes the readers hold at most while they read `n` samples of the input
/// into `parts` arrays of parts of `part_bytes` each.
double reading_bytes(const std::string& path, const readers::input_figures& input, long long n,
                     int parts, std::size_t part_bytes);

}  // namespace frontend
}  // namespace vesk4

#endif
