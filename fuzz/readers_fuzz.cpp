// libFuzzer target: the shared readers over arbitrary contents, as a file,
// on a pipe and as text held whole and streamed (fuzz/readers_driver.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/readers_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk4_fuzz::run_readers_input(data, size);
    return 0;
}
