// The bytes of a stream as they arrive: standard input, a pipe, a FIFO or a
// growing file.  A thread of its own reads the stream into a bounded queue
// (4 MiB) while the caller works, and waits when the queue is full, so that a
// slow caller holds the source back (a pipe's writer then waits) instead of
// growing.  A read waits for at least one byte; a pipe or FIFO ends when its
// writer closes it, a regular file is followed past its end (read again as it
// grows) until the run is asked to stop.
#ifndef VESK4_FRONTEND_READERS_STREAM_INPUT_HPP
#define VESK4_FRONTEND_READERS_STREAM_INPUT_HPP

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk4 {
namespace frontend {
namespace readers {

class stream_input {
public:
    /// The queue's size: the most read ahead of the caller.
    static constexpr std::size_t queue_bytes = std::size_t(4) << 20;

    /// fd: the stream (not closed here); stop_fd: a descriptor that becomes
    /// readable when the reading must stop (-1: none); name for messages.
    /// Throws std::system_error when no thread can be started.
    stream_input(int fd, int stop_fd, const std::string& name);
    ~stream_input();
    stream_input(const stream_input&) = delete;
    stream_input& operator=(const stream_input&) = delete;

    /// Up to n bytes into `to`: at least one, or 0 at the end or on a stop.
    /// Throws open_error when the system refused a read.
    std::size_t read_some(char* to, std::size_t n);

    /// Bytes that a read would return now without waiting.
    std::size_t ready();

    /// The stop descriptor became readable (0 was then returned).
    bool stopped() const { return stopped_; }
    /// A regular file, followed past its end.
    bool followed() const { return regular_; }

private:
    void run();
    bool stop_seen();

    int fd_, stop_fd_, quit_[2] = {-1, -1};
    std::string name_;
    bool regular_ = false;
    bool stopped_ = false;

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<char> queue_;
    std::size_t head_ = 0, size_ = 0;  // the bytes queued: [head_, head_ + size_) modulo the size
    bool ended_ = false;               // the reader thread read its last byte
    std::exception_ptr error_;
    std::thread reader_;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
