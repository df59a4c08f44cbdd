// libFuzzer target: the sample file reader over arbitrary file contents and
// sample counts (fuzz/reader_driver.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk4_fuzz::run_reader_input(data, size);
    return 0;
}
