// A fresh directory under $TMPDIR (or /tmp) for one test, removed with
// everything in it when the test ends.
#ifndef VESK4_TESTS_TEMP_DIR_HPP
#define VESK4_TESTS_TEMP_DIR_HPP

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testref {

struct temp_dir {
    std::filesystem::path path;
    temp_dir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk4-test-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error(std::strerror(errno));
        path = pattern;
    }
    ~temp_dir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path / name, std::ios::binary) << text;
        return file(name);
    }
};

}  // namespace testref

#endif
