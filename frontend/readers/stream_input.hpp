// The bytes of a stream as they arrive: standard input, a pipe, a FIFO or a
// growing file.  A read waits for at least one byte; a pipe or FIFO ends when
// its writer closes it, a regular file is followed past its end (read again
// as it grows) until the run is asked to stop.
#ifndef VESK4_FRONTEND_READERS_STREAM_INPUT_HPP
#define VESK4_FRONTEND_READERS_STREAM_INPUT_HPP

#include <cstddef>
#include <string>

namespace vesk4 {
namespace frontend {
namespace readers {

class stream_input {
public:
    /// fd: the stream (not closed here); stop_fd: a descriptor that becomes
    /// readable when the reading must stop (-1: none); name for messages.
    stream_input(int fd, int stop_fd, const std::string& name);

    /// Up to n bytes into `to`: at least one, or 0 at the end or on a stop.
    /// Throws open_error when the system refuses the read.
    std::size_t read_some(char* to, std::size_t n);

    /// Bytes that a read would return now without waiting.
    std::size_t ready() const;

    /// The stop descriptor became readable (0 was then returned).
    bool stopped() const { return stopped_; }
    /// A regular file, followed past its end.
    bool followed() const { return regular_; }

private:
    bool wait_for_stop(int milliseconds);

    int fd_, stop_fd_;
    std::string name_;
    bool regular_ = false;
    bool stopped_ = false;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
