// Reading a stream as it arrives (see stream_input.hpp): poll() on the
// stream and the stop descriptor, so that a stop wakes a reader that waits.
#include "frontend/readers/stream_input.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/printable.hpp"
#include "frontend/readers/request.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

// How often a followed file is read again once its end is reached.
constexpr int follow_poll_ms = 5;

}  // namespace

stream_input::stream_input(int fd, int stop_fd, const std::string& name) : fd_(fd), stop_fd_(stop_fd), name_(name)
{
    struct stat st {};
    regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool stream_input::wait_for_stop(int milliseconds)
{
    if (stop_fd_ < 0) {
        if (milliseconds > 0) poll(nullptr, 0, milliseconds);
        return false;
    }
    pollfd p{stop_fd_, POLLIN, 0};
    if (poll(&p, 1, milliseconds) > 0 && (p.revents & (POLLIN | POLLHUP))) return stopped_ = true;
    return false;
}

std::size_t stream_input::read_some(char* to, std::size_t n)
{
    if (stopped_ || n == 0) return 0;
    for (;;) {
        if (wait_for_stop(0)) return 0;
        if (!regular_) {
            // Wait for the stream or the stop, whichever comes first.
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            const int ready = poll(p, stop_fd_ < 0 ? 1 : 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                throw open_error(printable(name_) + ": cannot read: " + std::strerror(errno), errno);
            }
            if (stop_fd_ >= 0 && (p[1].revents & (POLLIN | POLLHUP))) return stopped_ = true, 0;
        }
        const ssize_t got = ::read(fd_, to, n);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw open_error(printable(name_) + ": cannot read: " + std::strerror(errno), errno);
        }
        if (!regular_) return 0;  // the writer closed the pipe
        if (wait_for_stop(follow_poll_ms)) return 0;
    }
}

std::size_t stream_input::ready() const
{
    if (regular_) {
        struct stat st {};
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        if (fstat(fd_, &st) != 0 || at < 0 || st.st_size <= at) return 0;
        return static_cast<std::size_t>(st.st_size - at);
    }
    int bytes = 0;
    if (ioctl(fd_, FIONREAD, &bytes) != 0 || bytes < 0) return 0;
    return static_cast<std::size_t>(bytes);
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
