// libFuzzer target: constructions of the analyzer and direct calls of its
// public methods, decoded from the input (fuzz/analyzer_driver.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/analyzer_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk4_fuzz::run_analyzer_input(data, size);
    return 0;
}
