// Audio read as it arrives: libsndfile's virtual I/O over a stream_input,
// for every format whose header comes first and whose samples follow in
// order (WAV, AIFF, AU, FLAC, ..., and headerless PCM).  The bytes read are
// kept while the header is parsed (libsndfile seeks within it), then only a
// window behind the read position.
#ifndef VESK4_FRONTEND_READERS_AUDIO_STREAM_HPP
#define VESK4_FRONTEND_READERS_AUDIO_STREAM_HPP

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "frontend/readers/audio_reader.hpp"
#include "frontend/readers/stream_input.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// The first bytes of a stream name an audio container that libsndfile reads
/// (RIFF, RF64, FORM, .snd, fLaC, OggS, caf, ...).
bool audio_magic(const std::string& head);

class audio_stream {
public:
    /// The audio of `input`, whose first bytes `head` were read already; raw:
    /// headerless PCM.  Throws input_error when libsndfile cannot read it.
    audio_stream(stream_input& input, std::string head, const raw_pcm* raw, const std::string& name);
    ~audio_stream();
    audio_stream(const audio_stream&) = delete;
    audio_stream& operator=(const audio_stream&) = delete;

    int rate() const;
    int channels() const;

    /// Appends channel `channel` (channel_value) of the next frames to out:
    /// at least `least` frames (fewer only at the end of the stream or on a
    /// stop), and more, up to `most`, as far as they have arrived already.
    /// Returns the frames read: 0 at the end.  Throws input_error for a value
    /// that is not finite and for libsndfile's faults.
    template <class R>
    std::size_t read(std::size_t least, std::size_t most, int channel, std::vector<R>& out);

    struct state;

private:
    std::unique_ptr<state> state_;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
