// Replays the fuzz corpus (seeds and regression inputs) through the same
// drivers the libFuzzer targets run, so every build checks them: each input
// must finish with at most the library's expected refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/analyzer_driver.hpp"
#include "fuzz/reader_driver.hpp"
#ifdef VESK4_FUZZ_CLI_TEXT
#include "fuzz/cli_text_driver.hpp"
#endif
#ifdef VESK4_FUZZ_READERS
#include "fuzz/readers_driver.hpp"
#endif

namespace {

namespace fs = std::filesystem;

// Lists only the regular files directly inside the directory for this kind, without descending
// into subdirectories. A missing directory gives an empty list instead of an exception, and
// replay() turns that into a test failure.
std::vector<fs::path> corpus(const char* kind)
{
    std::vector<fs::path> files;
    const fs::path dir = fs::path(VESK4_FUZZ_CORPUS) / kind;
    if (fs::is_directory(dir))
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration order is unspecified, so sorting makes inputs run, and failures appear,
    // in a repeatable order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> contents(const fs::path& file)
{
    // Binary mode keeps the bytes as stored, with no newline translation on Windows.
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

template <class Run>
void replay(const char* kind, Run run)
{
    const std::vector<fs::path> files = corpus(kind);
    // Without this check, an empty corpus would pass with nothing run. A fatal assertion returns
    // from the enclosing function, which must therefore return void.
    ASSERT_FALSE(files.empty()) << "no corpus in " << VESK4_FUZZ_CORPUS << "/" << kind;
    for (const fs::path& file : files) {
        const std::vector<std::uint8_t> data = contents(file);
        // The try sits inside the loop so that one throwing input is recorded under its file name
        // and the remaining files still run.
        try {
            // For an empty file the size is 0 and the pointer may be null.
            run(data.data(), data.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << file.filename().string() << ": " << e.what();
        }
    }
}

TEST(FuzzReplay, AnalyzerCorpus) { replay("analyzer", vesk4_fuzz::run_analyzer_input); }

TEST(FuzzReplay, ReaderCorpus) { replay("reader", vesk4_fuzz::run_reader_input); }

#ifdef VESK4_FUZZ_CLI_TEXT
// Guarded by the same macro as the driver's include, since the function is declared only then.
TEST(FuzzReplay, CliTextCorpus) { replay("cli_text", vesk4_fuzz::run_cli_text_input); }
#endif

#ifdef VESK4_FUZZ_READERS
TEST(FuzzReplay, ReadersCorpus) { replay("readers", vesk4_fuzz::run_readers_input); }
#endif

}  // namespace
