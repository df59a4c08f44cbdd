// The memory of reading an input (input_estimate.hpp).
#include "frontend/budget/input_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vesk4 {
namespace frontend {

double grown_array_bytes(double count, double size)
{
    if (count <= 0) return 0.0;
    // For 5 entries the peak is 8: the full block of 4 plus its copy, more than the 5 finally
    // written.
    return std::max(count, std::exp2(std::ceil(std::log2(count)))) * size;
}

long long expected_text_samples(const std::string& path, std::uint64_t bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    static constexpr std::size_t head = 1 << 16;
    std::string text(head, '\0');
    text.resize(std::fread(&text[0], 1, head, file));
    std::fclose(file);
    long long lines = 0;
    for (char c : text) lines += c == '\n';
    // A file that fits in the head has its newlines counted exactly. Without a newline there is no
    // line length to divide by, so the answer is 1, whatever the file's size.
    if (text.size() >= bytes || lines == 0) return std::max(1LL, lines);
    const double per_line = static_cast<double>(text.size()) / static_cast<double>(lines);
    // 65536 bytes holding 8192 newlines give 8 bytes a line, so a file of 1000000 bytes is
    // expected to hold 125000 samples. The floor of 2 is one character and its newline.
    return static_cast<long long>(std::ceil(static_cast<double>(bytes) / std::max(2.0, per_line)));
}

long long expected_samples(const std::string& path, const readers::input_figures& input)
{
    if (input.kind != readers::input_kind::text) return input.most_samples;
    if (path == "-" || !input.bytes) return -1;
    return expected_text_samples(path, *input.bytes);
}

double reading_bytes(const std::string& path, const readers::input_figures& input, long long n,
                     int parts, std::size_t part_bytes)
{
    // An unknown count (-1) adds nothing for the arrays.
    const double count = static_cast<double>(std::max(n, 0LL));
    const double size = static_cast<double>(part_bytes);
    if (input.kind == readers::input_kind::text) return parts * grown_array_bytes(count, size);
    // Piped bytes stay held beside the sample arrays, so both are added.
    const double held = path == "-" && input.bytes ? grown_array_bytes(static_cast<double>(*input.bytes), 1) : 0.0;
    return held + parts * count * size;
}

}  // namespace frontend
}  // namespace vesk4
