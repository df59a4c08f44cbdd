// libFuzzer target: the command-line tool's option parser and text file
// reader over arbitrary command lines and file contents
// (fuzz/cli_text_driver.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/cli_text_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk4_fuzz::run_cli_text_input(data, size);
    return 0;
}
