// Reading a stream that a signal may interrupt: an open (of a FIFO, waiting
// for its writer) or a read cut short by EINTR (a handler that returns, on a
// slow pipe or terminal) goes on where it stopped, after the front end's
// check of what the signal asked for.
#ifndef VESK4_FRONTEND_READERS_RETRY_READ_HPP
#define VESK4_FRONTEND_READERS_RETRY_READ_HPP

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace vesk4 {
namespace frontend {
namespace readers {

/// Called when a read was interrupted, before it goes on; it may throw to
/// stop the read (the Python module runs the interpreter's signal handlers).
using interruption_check = void (*)();

/// The check of this process (none by default); set once, before any read.
inline interruption_check& read_interruption_check()
{
    static interruption_check check = nullptr;
    return check;
}

/// fopen(path, "rb"), retried after EINTR; null with errno set on another error.
inline std::FILE* open_retrying(const char* path)
{
    for (;;) {
        std::FILE* file = std::fopen(path, "rb");
        if (file || errno != EINTR) return file;
        if (const interruption_check check = read_interruption_check()) check();
    }
}

/// fread of up to n bytes, retried after EINTR; fewer only at the end of the
/// stream or on another error (ferror then set, errno its code).
inline std::size_t read_retrying(std::FILE* file, void* to, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        done += std::fread(static_cast<char*>(to) + done, 1, n - done, file);
        if (done == n || !std::ferror(file) || errno != EINTR) break;
        std::clearerr(file);
        if (const interruption_check check = read_interruption_check()) check();
    }
    return done;
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
