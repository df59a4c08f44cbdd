// Audio files (see audio_reader.hpp).
#include "frontend/readers/audio_reader.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

// Decodes audio from a byte_source through libsndfile's virtual I/O and returns one channel, or
// the mean of all, as samples. The opening step hands libsndfile five callbacks and a pointer to
// the state, whose byte position they share, so the state stays at one heap address while the
// handle is open. Opening also fixes the rate, the channel count, a capped frame count and a
// reservation bound; reading then resolves the window against these, seeks and decodes block by
// block. A fault of the source is looked at only after that loop.
struct audio_file::state {
    byte_source* source = nullptr;
    sf_count_t position = 0;
    SNDFILE* file = nullptr;
    SF_INFO info{};
};

namespace {

using state = audio_file::state;

sf_count_t file_length(void* user) { return static_cast<sf_count_t>(static_cast<state*>(user)->source->size); }

// Only moves the position; no bytes are touched until the next read. A target before byte 0
// returns -1 and leaves the position as it was, while one past the end is accepted. With 1000
// bytes, offset -128 from SEEK_END gives 872.
sf_count_t seek(sf_count_t offset, int whence, void* user)
{
    state& s = *static_cast<state*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position
                                                                        : file_length(user);
    if (base + offset < 0) return -1;
    return s.position = base + offset;
}

sf_count_t read_bytes(void* to, sf_count_t count, void* user)
{
    state& s = *static_cast<state*>(user);
    if (count <= 0 || s.position < 0) return 0;
    const std::size_t got = s.source->read_at(static_cast<std::uint64_t>(s.position), to,
                                              static_cast<std::size_t>(count));
    // Advances by what arrived, not by what was asked, so that after a short read the position
    // still matches the bytes handed over.
    s.position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t write_bytes(const void*, sf_count_t, void*) { return 0; }
sf_count_t tell_position(void* user) { return static_cast<state*>(user)->position; }

// The fewest bytes a frame of each encoding takes.  Encodings that compress
// (FLAC, Vorbis, Opus, ALAC, MPEG, ...) are counted at 8192 frames a byte,
// more than any of them packs: a FLAC frame of 65535 constant samples still
// takes 12 bytes.
double least_bytes_per_frame(int format, int channels)
{
    double per_sample = 0;
    // Must come before the switch: 16-bit stereo FLAC would otherwise count as 4 bytes a frame,
    // and a file packed to half that size would lose half its frames to the cap.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return 1.0 / 8192;  // named by its PCM width
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8: per_sample = 1; break;
    case SF_FORMAT_PCM_16: case SF_FORMAT_DPCM_16: per_sample = 2; break;
    case SF_FORMAT_PCM_24: per_sample = 3; break;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: per_sample = 4; break;
    case SF_FORMAT_DOUBLE: per_sample = 8; break;
    case SF_FORMAT_IMA_ADPCM: case SF_FORMAT_MS_ADPCM: case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32: per_sample = 0.25; break;  // 4 bits, headers of blocks aside
    case SF_FORMAT_G723_24: per_sample = 0.375; break;
    case SF_FORMAT_G723_40: per_sample = 0.625; break;
    // An encoding not listed gets the loosest bound, whatever its channels, so its frame count is
    // not cut by mistake.
    default: return 1.0 / 8192;
    }
    return per_sample * channels;
}

std::string plural(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

raw_pcm raw_pcm_of(const raw_layout& raw, double rate, const std::string& rate_option)
{
    static const struct {
        const char* name;
        int format, bytes;
    } encodings[] = {{"s16le", SF_FORMAT_PCM_16, 2}, {"s24le", SF_FORMAT_PCM_24, 3}, {"s32le", SF_FORMAT_PCM_32, 4},
                     {"f32le", SF_FORMAT_FLOAT, 4},  {"f64le", SF_FORMAT_DOUBLE, 8},  {"u8", SF_FORMAT_PCM_U8, 1}};
    raw_pcm pcm;
    for (const auto& e : encodings)
        if (raw.encoding == e.name) pcm.format = SF_FORMAT_RAW | e.format | SF_ENDIAN_LITTLE, pcm.bytes_per_frame = e.bytes;
    // Zero means that no name matched, since SF_FORMAT_RAW makes each matched format nonzero.
    if (!pcm.format)
        throw request_error("raw format \"" + printable(raw.encoding) + "\" is not one of " + raw_encodings());
    if (raw.channels < 1 || raw.channels > 1024)
        throw request_error("raw PCM: " + std::to_string(raw.channels) + " channels; give 1 to 1024");
    // Written as a negated conjunction so that NaN is refused too. The upper limit keeps the cast
    // to int below exact.
    if (!(rate >= 1 && rate <= 1e9 && rate == std::floor(rate)))
        throw request_error("raw PCM needs its sample rate, a whole number of samples a second: give " + rate_option);
    pcm.channels = raw.channels;
    pcm.rate = static_cast<int>(rate);
    // Until here this held the bytes of one sample: s24le with 2 channels becomes 3 * 2 = 6.
    pcm.bytes_per_frame *= raw.channels;
    return pcm;
}

std::unique_ptr<audio_file> audio_file::open(byte_source& source, std::string& why, const raw_pcm* raw)
{
    std::unique_ptr<audio_file> audio(new audio_file());
    audio->state_ = std::make_unique<state>();
    state& s = *audio->state_;
    s.source = &source;
    // For headerless data libsndfile takes these three from the caller; otherwise info stays
    // zeroed and is filled from the header.
    if (raw) s.info.format = raw->format, s.info.channels = raw->channels, s.info.samplerate = raw->rate;
    SF_VIRTUAL_IO io{file_length, seek, read_bytes, write_bytes, tell_position};
    s.file = sf_open_virtual(&io, SFM_READ, &s.info, &s);
    if (!s.file) {
        // There is no handle to ask, so the null one gives the reason for the failed open.
        why = sf_strerror(nullptr);
        return nullptr;
    }
    audio->rate_ = s.info.samplerate;
    // At least 1, which keeps the bytes per frame above zero for the division below.
    audio->channels_ = std::max(s.info.channels, 1);
    const double least = least_bytes_per_frame(s.info.format, audio->channels_);
    const double held = static_cast<double>(source.size) / least;
    // Encodings of a fixed width hold no more frames than their bytes; for
    // those that compress the count is only a hint, and the samples grow as
    // frames decode from a reservation of one frame a byte.
    audio->reserve_bound_ = least >= 0.25 ? held : static_cast<double>(source.size);
    // The header's count is not taken on its word: 1000000 frames claimed by a 4000-byte file of
    // 16-bit stereo become 1000. The comparison is made in double, and 9e18 keeps the cast within
    // long long; a negative count becomes 0.
    audio->frames_ = std::max<long long>(
        0, static_cast<long long>(std::min(static_cast<double>(s.info.frames), std::min(held, 9e18))));
    return audio;
}

audio_file::~audio_file()
{
    // Closed here, before the members are destroyed, because the handle holds a pointer to the
    // state.
    if (state_ && state_->file) sf_close(state_->file);
}

template <class R>
samples<R> audio_file::read(const std::string& name, const read_request& q)
{
    const std::string shown = printable(name);
    state& st = *state_;
    if (!q.re.empty() || !q.im.empty() || q.time.given())
        throw request_error(shown + ": " + option_name(q, "re") + ", " + option_name(q, "im") + " and " +
                            option_name(q, "time") + " choose columns of text files; audio files take " +
                            option_name(q, "channel"));
    const int channel = q.channel ? *q.channel : 1;
    if (channel > channels_)
        throw input_error(shown + ": channel " + std::to_string(channel) + " does not exist (the file has " +
                          plural(channels_, "channel)", "channels)"));
    if (frames_ <= 0) throw input_error(shown + ": no numeric data (the file holds no samples)");
    if (rate_ <= 0 && !q.rate) throw input_error(shown + ": the file gives no sample rate");
    // A rate in the request overrides the file's, both for placing the window and for the sample
    // interval.
    const double rate = q.rate ? *q.rate : rate_;
    const window w = resolve_window(q, rate);
    check_window_start(q, w, frames_, rate, name);
    // A negative count means up to the end. Of 1000 frames, a window of 200 from frame 900 gives
    // 100.
    const long long wanted = w.count < 0 ? frames_ - w.first : std::min(w.count, frames_ - w.first);
    check_sample_count(name, wanted);

    // A window at frame 0 makes no seek and reads from where the handle stands, which is the start
    // after opening.
    if (w.first > 0 && sf_seek(st.file, w.first, SEEK_SET) < 0)
        throw input_error(shown + ": cannot seek to frame " + std::to_string(w.first) + ": " + sf_strerror(st.file));
    samples<R> s;
    s.re[0].reserve(static_cast<std::size_t>(std::min(static_cast<double>(wanted), reserve_bound_)));
    const int channels = channels_;
    constexpr sf_count_t block = 4096;
    std::vector<double> frames(static_cast<std::size_t>(block * channels));
    // An open-ended window keeps -1 and runs until the decoder gives nothing more, so a header
    // that counts too few frames does not cut it short. A bounded one counts down: 10000 frames
    // are asked for as 4096, 4096 and 1808.
    long long left = w.count < 0 ? -1 : wanted;
    while (left != 0) {
        const sf_count_t ask = left < 0 ? block : std::min<sf_count_t>(block, left);
        const sf_count_t got = sf_readf_double(st.file, frames.data(), ask);
        if (got <= 0) break;
        // Repeated for each block, as an open-ended read can pass the count checked before the
        // loop.
        check_sample_count(name, static_cast<long long>(s.count) + got);
        for (sf_count_t f = 0; f < got; ++f) {
            const double* frame = &frames[static_cast<std::size_t>(f * channels)];
            R value;
            int c = 0;
            if (!channel_value(frame, channels, channel, value, c)) {
                // The count does not include the current block yet, so adding f gives the frame in
                // the file: window start 100, 4096 frames done and f = 5 give 4201.
                const long long at = w.first + static_cast<long long>(s.count) + f;
                throw input_error(shown + ": frame " + std::to_string(at) + " (at " +
                                  number_text(static_cast<double>(at) / rate) + " s), channel " +
                                  std::to_string(c + 1) + ": the sample " + number_text(frame[c]) +
                                  " is not finite");
            }
            s.re[0].push_back(value);
        }
        s.count += static_cast<std::size_t>(got);
        if (left > 0) left -= got;
    }
    // Tested before libsndfile's own error, so that a failed read of the source is reported with
    // its system reason and not as a short or damaged file.
    if (st.source->fault) throw open_error(shown + ": cannot read: " + std::strerror(st.source->fault), st.source->fault);
    if (sf_error(st.file) != SF_ERR_NO_ERROR) throw input_error(shown + ": cannot read: " + sf_strerror(st.file));
    if (s.count == 0) throw input_error(shown + ": no numeric data (the file holds no samples)");
    s.interval = 1.0 / rate;
    s.source = channel == 0 ? "channels mixed" : "channel " + std::to_string(channel);
    s.first = w.first;
    return s;
}

// The template's body is visible only here, so both sample types are instantiated for other files
// to link against.
template samples<double> audio_file::read<double>(const std::string&, const read_request&);
template samples<long double> audio_file::read<long double>(const std::string&, const read_request&);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
