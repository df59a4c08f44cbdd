// One input of either front end, whatever it holds: opened, recognised by its
// contents (an .npy array, an .npz archive, audio that libsndfile reads, else
// text) and its header read, so that the figures the memory estimate needs
// are known before the samples are read.  "-" is standard input: a
// redirected file is read as a file; from a pipe, text is read as it comes,
// audio and numpy files whole into memory first.
#ifndef VESK4_FRONTEND_READERS_INPUT_FILE_HPP
#define VESK4_FRONTEND_READERS_INPUT_FILE_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

enum class input_kind { text, audio, npy, npz };

/// What is known of an input before its samples are read.
struct input_figures {
    input_kind kind = input_kind::text;
    std::optional<std::uint64_t> bytes;  ///< the file's size; none for a pipe
    /// At most this many samples will be read (the request's block
    /// considered): for text from the size (a sample takes two bytes at
    /// least), for audio the header's frame count capped by what the size
    /// can hold, for numpy files the array's length.  -1 when unknown.
    long long most_samples = -1;
    int rate = 0;                        ///< an audio file's sample rate
    int channels = 0;                    ///< an audio file's channel count
    bool extended = false;               ///< numpy values stored as long double
    bool complex_elements = false;       ///< numpy: complex real parts and imaginary parts named too
};

class input_file {
public:
    /// Opens path ("-": standard input) and reads as much as its kind and
    /// header need.  Throws open_error, input_error, request_error.
    input_file(const std::string& path, const read_request& q);
    ~input_file();
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    const input_figures& figures() const { return figures_; }
    /// The name in messages, as given (not yet made printable): the path, or "standard input".
    const std::string& name() const { return name_; }

    /// The samples, by the request; call it once.
    template <class R>
    samples<R> read();

private:
    struct parts;
    std::unique_ptr<parts> parts_;
    std::string name_;
    read_request request_;
    input_figures figures_;
};

/// The samples of one input in one call.
template <class R>
samples<R> read_input(const std::string& path, const read_request& q)
{
    return input_file(path, q).read<R>();
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
