// Reader of the demonstration program's sample file: one sample per line, the
// second number of the line, returned as real samples with the mean removed.
#ifndef VESK4_DEMO_FREAD_HPP
#define VESK4_DEMO_FREAD_HPP

// Reads sample_count lines of file_name; real_parts[i] becomes the second
// number of line i (as a float, widened) minus the block mean, imag_parts[i]
// becomes 0.  Lines longer than 4999 characters are taken in pieces, each
// piece as a line of its own.  Samples past the end of the file, and lines
// that do not hold two numbers, count as 0 before the mean is removed.
// A file that cannot be opened is reported on stderr ("Error opening file: ...")
// and leaves both arrays untouched; so does a sample_count below 1.
// A negative sample_count throws std::bad_array_new_length before the file is
// opened; a null real_parts or imag_parts with sample_count above 0 throws
// std::invalid_argument, before anything is allocated or opened.
//
// This is a C++ overload beside the C library's fread(void*, size_t, size_t,
// FILE*); the parameter types keep the two apart.
void fread(double* real_parts, double* imag_parts, const char* file_name, int sample_count);

#endif
