// One construction of the C++ library, its members written as raw bytes, for
// the Python module's bit-for-bit tests.
//
//   reference_dump ELEMENT N P MODE SAMPLES OUTPUT [VALUE...]
//
// ELEMENT is double, long-double, complex or complex-long-double; SAMPLES
// holds the N real parts and then the N imaginary parts as raw elements; the
// 2 to 4 values pick the constructor form.  OUTPUT receives, as int64 or
// double: nfft, entries of re/im, entries of out_re/out_im, pad_factor, rms,
// raw; then the raw elements of re, im, out_re and out_im.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/spectra/construct.hpp"
#include "vesk/vesk.hpp"

namespace {

template <class T>
void write_raw(std::ofstream& out, const T* data, std::size_t count)
{
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count * sizeof(T)));
}

template <class T>
int dump(int n, int p, const std::string& mode, const std::string& input,
         const std::string& output, const std::vector<double>& q)
{
    std::vector<T> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    std::ifstream in(input, std::ios::binary);
    in.read(reinterpret_cast<char*>(x.data()), static_cast<std::streamsize>(n * sizeof(T)));
    in.read(reinterpret_cast<char*>(y.data()), static_cast<std::streamsize>(n * sizeof(T)));
    if (!in) throw std::runtime_error("cannot read " + std::to_string(n) + " samples from " + input);

    const std::unique_ptr<vesk4::vesk<T>> made =
        vesk4::frontend::construct(x.data(), y.data(), n, p, mode, q);
    const vesk4::vesk<T>& a = *made;
    const std::int64_t work =
        static_cast<std::int64_t>(vesk4::frontend::work_length(n, p, mode));
    const std::int64_t header[3] = {a.nfft, work, a.nfft};
    const double levels[2] = {a.pad_factor, a.rms};
    const std::int64_t raw = a.raw;

    std::ofstream out(output, std::ios::binary);
    write_raw(out, header, 3);
    write_raw(out, levels, 2);
    write_raw(out, &raw, 1);
    write_raw(out, a.re, static_cast<std::size_t>(work));
    write_raw(out, a.im, static_cast<std::size_t>(work));
    write_raw(out, a.out_re, static_cast<std::size_t>(a.nfft));
    write_raw(out, a.out_im, static_cast<std::size_t>(a.nfft));
    if (!out) throw std::runtime_error("cannot write " + output);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 9 || argc > 11) {
        std::cerr << "usage: reference_dump ELEMENT N P MODE SAMPLES OUTPUT VALUE VALUE "
                     "[VALUE [VALUE]]\n";
        return 2;
    }
    const std::string element = argv[1];
    const int n = std::atoi(argv[2]);
    const int p = std::atoi(argv[3]);
    std::vector<double> values;
    for (int i = 7; i < argc; ++i) values.push_back(std::strtod(argv[i], nullptr));
    try {
        if (element == "double") return dump<double>(n, p, argv[4], argv[5], argv[6], values);
        if (element == "long-double")
            return dump<long double>(n, p, argv[4], argv[5], argv[6], values);
        if (element == "complex")
            return dump<duon4::duon<double>>(n, p, argv[4], argv[5], argv[6], values);
        if (element == "complex-long-double")
            return dump<duon4::duon<long double>>(n, p, argv[4], argv[5], argv[6], values);
        std::cerr << "reference_dump: unknown element " << element << "\n";
    } catch (const std::exception& e) {
        std::cerr << "reference_dump: " << e.what() << "\n";
    }
    return 1;
}
