// Sample file reader of the demonstration program.
#include "demo/fread.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// One read takes at most line_buffer_size - 1 characters.
constexpr int line_buffer_size = 5000;

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void refuse_null(const char* array, int sample_count)
{
    throw std::invalid_argument(std::string("fread: ") + array + " is null with sample_count = " +
                                std::to_string(sample_count));
}

}  // namespace

void fread(double* real_parts, double* imag_parts, const char* file_name, int sample_count)
{
    // A negative count is refused before the file is touched.  Thrown here, not
    // left to the array-new below: not every compiler throws for a negative size.
    if (sample_count < 0) throw std::bad_array_new_length();
    // Null output arrays are refused whenever there are samples to hand over.
    if (sample_count > 0 && !real_parts) refuse_null("real_parts", sample_count);
    if (sample_count > 0 && !imag_parts) refuse_null("imag_parts", sample_count);
    // Zero-initialised, so samples that are never read count as 0.
    std::unique_ptr<double[]> samples(new double[sample_count]());

    std::unique_ptr<std::FILE, file_closer> file(std::fopen(file_name, "r"));
    if (!file) {
        std::perror("Error opening file");
        return;
    }
    if (sample_count < 1) return;

    char line[line_buffer_size];
    for (int i = 0; i < sample_count; ++i) {
        if (!std::fgets(line, line_buffer_size, file.get())) break;  // end of file
        std::istringstream numbers(line);
        float first = 0, second = 0;
        // Reaching the end of the text after the second number is fine.
        if (numbers >> first >> second) samples[i] = static_cast<double>(second);
    }
    file.reset();

    long double sum = 0;
    for (int i = 0; i < sample_count; ++i) sum += samples[i];
    const long double mean = sum / sample_count;
    for (int i = 0; i < sample_count; ++i)
        samples[i] = static_cast<double>(samples[i] - mean);

    for (int i = 0; i < sample_count; ++i) {
        real_parts[i] = samples[i];
        imag_parts[i] = 0;
    }
}
