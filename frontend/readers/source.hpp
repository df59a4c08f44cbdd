// The bytes of one binary input (audio, .npy, .npz): a regular file read
// where it lies, or standard input from a pipe read whole into memory.
#ifndef VESK4_FRONTEND_READERS_SOURCE_HPP
#define VESK4_FRONTEND_READERS_SOURCE_HPP

#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/readers/retry_read.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

struct byte_source {
    std::FILE* file = nullptr;  ///< a seekable file, not closed here; or null
    std::string memory;         ///< all the bytes, when file is null
    std::uint64_t size = 0;     ///< bytes in all
    int fault = 0;              ///< errno of the first failed read, 0 if none

    /// Up to n bytes from offset on into to; fewer at the end or on a fault.
    /// Never throws (libsndfile calls it).
    std::size_t read_at(std::uint64_t offset, void* to, std::size_t n)
    {
        if (offset >= size) return 0;
        if (n > size - offset) n = static_cast<std::size_t>(size - offset);
        if (!file) {
            memory.copy(static_cast<char*>(to), n, static_cast<std::size_t>(offset));
            return n;
        }
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return fault = errno, 0;
        const std::size_t got = read_retrying(file, to, n);
        if (got < n && std::ferror(file)) fault = errno;
        return got;
    }
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
