// Audio through libsndfile's virtual I/O, recognised by its contents (never
// by the file's name): one channel or the mean of all, as libsndfile's
// doubles (integer formats scaled to [-1, 1), float formats as stored), the
// block of the request reached by seeking, the sample interval from the
// file's rate.
#ifndef VESK4_FRONTEND_READERS_AUDIO_READER_HPP
#define VESK4_FRONTEND_READERS_AUDIO_READER_HPP

#include <cmath>
#include <memory>
#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"
#include "frontend/readers/source.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// Sample `channel` (1-based; 0: the mean of all) of one frame of libsndfile's
/// doubles, as every audio reader forms it (the channels added in order, then
/// divided by their count); false when a value it reads is not finite, with
/// `bad` set to its 0-based channel.
template <class R>
bool channel_value(const double* frame, int channels, int channel, R& value, int& bad)
{
    const int from = channel == 0 ? 0 : channel - 1, to = channel == 0 ? channels : channel;
    value = static_cast<R>(frame[from]);  // the channel itself, -0 kept
    for (int c = from; c < to; ++c) {
        if (!std::isfinite(frame[c])) return bad = c, false;
        if (c > from) value += static_cast<R>(frame[c]);
    }
    if (channel == 0) value /= static_cast<R>(channels);
    return true;
}

/// What libsndfile is told of headerless PCM (raw_layout at `rate` samples a
/// second): its format, channels and rate.  Throws request_error for an
/// encoding it does not name.
struct raw_pcm {
    int format = 0, channels = 1, rate = 0;
    int bytes_per_frame = 0;
};
raw_pcm raw_pcm_of(const raw_layout& raw, double rate, const std::string& rate_option);

class audio_file {
public:
    /// The audio in source, or null when libsndfile does not recognise it
    /// (`why` then holds libsndfile's reason).  source must outlive the result.
    /// With raw, the bytes are that headerless PCM.
    static std::unique_ptr<audio_file> open(byte_source& source, std::string& why, const raw_pcm* raw = nullptr);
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
