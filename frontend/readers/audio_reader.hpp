// Audio through libsndfile's virtual I/O, recognised by its contents (never
// by the file's name): one channel or the mean of all, as libsndfile's
// doubles (integer formats scaled to [-1, 1), float formats as stored), the
// block of the request reached by seeking, the sample interval from the
// file's rate.
#ifndef VESK4_FRONTEND_READERS_AUDIO_READER_HPP
#define VESK4_FRONTEND_READERS_AUDIO_READER_HPP

#include <memory>
#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"
#include "frontend/readers/source.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

class audio_file {
public:
    /// The audio in source, or null when libsndfile does not recognise it
    /// (`why` then holds libsndfile's reason).  source must outlive the result.
    static std::unique_ptr<audio_file> open(byte_source& source, std::string& why);
    ~audio_file();

    /// The header's frame count, capped by what the file's size can hold.
    long long frames() const { return frames_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    template <class R>
    samples<R> read(const std::string& name, const read_request& q);

    struct state;  ///< libsndfile's handle and the read position

private:
    audio_file() = default;
    std::unique_ptr<state> state_;
    long long frames_ = 0;
    double reserve_bound_ = 0;  // the most frames reserved before they decode
    int rate_ = 0, channels_ = 0;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
