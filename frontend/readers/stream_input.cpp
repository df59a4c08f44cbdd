// Reading a stream as it arrives (see stream_input.hpp).  The reader thread
// waits in poll() on the stream, the stop descriptor and a quit pipe of its
// own (written by the destructor), never holding the lock while it waits.
#include "frontend/readers/stream_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "frontend/text/printable.hpp"
#include "frontend/readers/request.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

// How often a followed file is read again once its end is reached.
constexpr int follow_poll_ms = 5;
// A pipe of 1 MiB where the system allows it: the writer runs ahead further.
constexpr int pipe_bytes = 1 << 20;

bool readable(int fd)
{
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP));
}

}  // namespace

stream_input::stream_input(int fd, int stop_fd, const std::string& name)
    : fd_(fd), stop_fd_(stop_fd), name_(name), queue_(queue_bytes)
{
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        regular_ = S_ISREG(st.st_mode);
        if (S_ISFIFO(st.st_mode)) fcntl(fd, F_SETPIPE_SZ, pipe_bytes);
    }
    if (pipe2(quit_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    reader_ = std::thread([this] { run(); });
}

stream_input::~stream_input()
{
    const char byte = 1;
    const ssize_t ignored = ::write(quit_[1], &byte, 1);
    (void)ignored;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
    }
    changed_.notify_all();
    reader_.join();
    close(quit_[0]);
    close(quit_[1]);
}

void stream_input::run()
{
    try {
        for (;;) {
            std::size_t at = 0, room = 0;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return size_ < queue_.size() || ended_; });
                if (ended_) return;
                at = (head_ + size_) % queue_.size();
                room = std::min(queue_.size() - size_, queue_.size() - at);
            }
            // Wait for bytes, a stop or the destructor's quit.
            if (regular_) {
                if (readable(quit_[0])) return;
            } else {
                pollfd p[3] = {{quit_[0], POLLIN, 0}, {fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
                if (poll(p, stop_fd_ < 0 ? 2 : 3, -1) < 0) continue;  // EINTR
                if (p[0].revents) return;
            }
            if (readable(stop_fd_)) break;
            const ssize_t got = ::read(fd_, queue_.data() + at, room);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                throw open_error(printable(name_) + ": cannot read: " + std::strerror(errno), errno);
            }
            if (got == 0) {
                if (!regular_) break;  // the writer closed the pipe
                // A followed file: read again once it may have grown.
                pollfd q[2] = {{quit_[0], POLLIN, 0}, {stop_fd_, POLLIN, 0}};
                poll(q, stop_fd_ < 0 ? 1 : 2, follow_poll_ms);
                if (q[0].revents) return;
                continue;
            }
            {
                const std::lock_guard<std::mutex> hold(lock_);
                size_ += static_cast<std::size_t>(got);
            }
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        error_ = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
    }
    changed_.notify_all();
}

bool stream_input::stop_seen()
{
    if (!stopped_ && readable(stop_fd_)) stopped_ = true;
    return stopped_;
}

std::size_t stream_input::read_some(char* to, std::size_t n)
{
    if (n == 0 || stop_seen()) return 0;
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return size_ > 0 || ended_; });
    if (size_ == 0) {
        if (error_) std::rethrow_exception(error_);
        hold.unlock();
        stop_seen();
        return 0;
    }
    std::size_t done = 0;
    while (done < n && size_ > 0) {
        const std::size_t k = std::min({n - done, size_, queue_.size() - head_});
        std::memcpy(to + done, queue_.data() + head_, k);
        head_ = (head_ + k) % queue_.size();
        size_ -= k;
        done += k;
    }
    hold.unlock();
    changed_.notify_all();
    return done;
}

std::size_t stream_input::ready()
{
    std::size_t queued = 0;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        queued = size_;
    }
    int bytes = 0;
    if (!regular_ && ioctl(fd_, FIONREAD, &bytes) == 0 && bytes > 0) queued += static_cast<std::size_t>(bytes);
    return queued;
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
