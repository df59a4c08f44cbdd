// One fuzz input run against the demonstration program's sample file reader:
// the first bytes choose the sample count and whether the file is missing,
// the rest is written to a temporary file that the reader then reads.
// Shared by the libFuzzer target and the corpus replay test.
//
// Input layout (missing bytes read as zero):
//   byte 0      31 (mod 32): read a file that does not exist
//   bytes 1-2   sample_count = u16 mod 5004 - 3, so -3 ... 5000
//   the rest    the file's contents
//
// What must hold: a negative count is refused with std::bad_array_new_length;
// a missing file or a count below 1 leaves both arrays untouched; otherwise
// every imaginary part is 0 and every real part is finite (the samples are
// floats).  The arrays hold exactly sample_count entries, so a write past them
// is a sanitizer finding.
#ifndef VESK4_FUZZ_READER_DRIVER_HPP
#define VESK4_FUZZ_READER_DRIVER_HPP

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/fread.hpp"
#include "fuzz/input_bytes.hpp"

namespace vesk4_fuzz {

struct reader_promise : std::logic_error {
    using std::logic_error::logic_error;
};

// A temporary file for the whole process, removed at exit.
class scratch_file {
public:
    scratch_file()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vesk4-fuzz-XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0) throw std::runtime_error("cannot create a temporary file");
        close(fd);
        path_ = pattern;
        absent_ = pattern + ".absent";
    }
    ~scratch_file() { std::remove(path_.c_str()); }

    const std::string& write(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write the temporary file");
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        return path_;
    }
    const std::string& absent() const { return absent_; }

private:
    std::string path_;
    std::string absent_;
};

inline void run_reader_input(const std::uint8_t* data, std::size_t size)
{
    static const scratch_file file;
    input_bytes in(data, size);
    const bool missing = in.byte() % 32 == 31;
    const int count = static_cast<int>(in.u16() % 5004) - 3;
    const std::string& name = missing ? file.absent() : file.write(in.rest(), in.rest_size());

    const double untouched = -12345.0;
    std::vector<double> re(count > 0 ? count : 0, untouched), im(re);
    try {
        fread(re.data(), im.data(), name.c_str(), count);
    } catch (const std::bad_array_new_length&) {
        if (count >= 0) throw reader_promise("bad_array_new_length for a count of at least 0");
        return;
    }
    if (count < 0) throw reader_promise("a negative count was not refused");
    for (int i = 0; i < count; ++i) {
        if (missing) {
            if (re[i] != untouched || im[i] != untouched)
                throw reader_promise("a missing file changed the arrays");
        } else {
            if (im[i] != 0.0) throw reader_promise("an imaginary part is not 0");
            if (!std::isfinite(re[i])) throw reader_promise("a real part is not finite");
        }
    }
}

}  // namespace vesk4_fuzz

#endif
