// libsndfile over a stream as it arrives (see audio_stream.hpp).
#include "frontend/readers/audio_stream.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

// Bytes kept from the start while the header is parsed; after it, bytes
// behind the read position kept for libsndfile's short seeks back.
constexpr std::size_t header_bytes = std::size_t(1) << 20;
constexpr std::size_t behind_bytes = std::size_t(1) << 16;
// The length reported to libsndfile: a stream has no end it knows of.
constexpr sf_count_t endless = sf_count_t(1) << 62;

}  // namespace

struct audio_stream::state {
    stream_input* input = nullptr;
    std::string name;
    std::string kept;        // bytes [base, base + kept.size()) of the stream
    sf_count_t base = 0;
    sf_count_t position = 0;
    bool ended = false;      // the stream gave its last byte
    SNDFILE* file = nullptr;
    SF_INFO info{};
    int bytes_per_frame = 0; // of plain PCM, else 0 (frames only as asked)
    sf_count_t frame = 0;    // frames read so far
    std::vector<double> frames;

    // Reads more of the stream into kept: false at its end or on a stop.
    bool more(std::size_t at_least)
    {
        if (ended) return false;
        const std::size_t old = kept.size();
        kept.resize(old + std::max<std::size_t>(at_least, 1 << 16));
        const std::size_t got = input->read_some(&kept[old], kept.size() - old);
        kept.resize(old + got);
        if (got == 0) ended = true;
        return got > 0;
    }

    // Bytes after the position already read or ready to be read.
    std::size_t ahead() const
    {
        const sf_count_t have = base + static_cast<sf_count_t>(kept.size()) - position;
        return static_cast<std::size_t>(std::max<sf_count_t>(have, 0)) + input->ready();
    }
};

namespace {

using state = audio_stream::state;

sf_count_t stream_length(void*) { return endless; }

sf_count_t stream_seek(sf_count_t offset, int whence, void* user)
{
    state& s = *static_cast<state*>(user);
    const sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? s.position + offset : endless + offset;
    if (to < s.base) return -1;  // behind what is kept
    return s.position = to;
}

// A position further than this beyond the bytes received is past the end of
// what a header looks at (libsndfile seeks past the data to look for more
// chunks): reads there find nothing, and the stream is not read ahead to it.
constexpr sf_count_t farthest_skip = sf_count_t(1) << 20;

sf_count_t stream_read(void* to, sf_count_t count, void* user)
{
    state& s = *static_cast<state*>(user);
    if (count <= 0) return 0;
    if (s.position > s.base + static_cast<sf_count_t>(s.kept.size()) + farthest_skip) return 0;
    // libsndfile takes a short read as the end: wait for all of it.
    while (s.base + static_cast<sf_count_t>(s.kept.size()) < s.position + count &&
           s.more(static_cast<std::size_t>(s.position + count - s.base) - s.kept.size())) {
    }
    const sf_count_t end = std::min(s.position + count, s.base + static_cast<sf_count_t>(s.kept.size()));
    const sf_count_t n = std::max<sf_count_t>(0, end - s.position);
    if (n > 0) std::memcpy(to, s.kept.data() + (s.position - s.base), static_cast<std::size_t>(n));
    s.position += n;
    // Past the header, only a window behind the position stays.
    const sf_count_t behind = std::min(s.position - s.base, static_cast<sf_count_t>(s.kept.size()));
    if (s.position > static_cast<sf_count_t>(header_bytes) && behind > static_cast<sf_count_t>(2 * behind_bytes)) {
        const std::size_t drop = static_cast<std::size_t>(behind) - behind_bytes;
        s.kept.erase(0, drop);
        s.base += static_cast<sf_count_t>(drop);
    }
    return n;
}

sf_count_t stream_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t stream_tell(void* user) { return static_cast<state*>(user)->position; }

// Bytes per sample of the plain PCM encodings, else 0.
int pcm_bytes(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_AIFF && container != SF_FORMAT_AU &&
        container != SF_FORMAT_RAW && container != SF_FORMAT_W64 && container != SF_FORMAT_RF64 &&
        container != SF_FORMAT_WAVEX && container != SF_FORMAT_CAF)
        return 0;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

bool starts(const std::string& head, const char* magic)
{
    return head.compare(0, std::strlen(magic), magic) == 0;
}

}  // namespace

bool audio_magic(const std::string& head)
{
    for (const char* magic : {"RIFF", "RIFX", "RF64", "FORM", ".snd", "dns.", "fLaC", "OggS", "caff", "riff",
                              "NIST", "wvpk", "MAC "})
        if (starts(head, magic)) return true;
    return false;
}

audio_stream::audio_stream(stream_input& input, std::string head, const raw_pcm* raw, const std::string& name)
    : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.input = &input;
    s.name = name;
    s.kept = std::move(head);
    if (raw) s.info.format = raw->format, s.info.channels = raw->channels, s.info.samplerate = raw->rate;
    SF_VIRTUAL_IO io{stream_length, stream_seek, stream_read, stream_write, stream_tell};
    s.file = sf_open_virtual(&io, SFM_READ, &s.info, &s);
    if (!s.file) {
        if (input.stopped()) throw input_error(printable(name) + ": stopped before the audio header was read");
        throw input_error(printable(name) + ": not audio that can be read as it arrives: " + sf_strerror(nullptr));
    }
    if (s.info.channels < 1 || s.info.samplerate <= 0)
        throw input_error(printable(name) + ": the audio header gives no channels or no sample rate");
    s.bytes_per_frame = pcm_bytes(s.info.format) * s.info.channels;
}

audio_stream::~audio_stream()
{
    if (state_ && state_->file) sf_close(state_->file);
}

int audio_stream::rate() const { return state_->info.samplerate; }
int audio_stream::channels() const { return state_->info.channels; }

template <class R>
std::size_t audio_stream::read(std::size_t least, std::size_t most, int channel, std::vector<R>& out)
{
    state& s = *state_;
    const int channels = s.info.channels;
    if (channel > channels)
        throw input_error(printable(s.name) + ": channel " + std::to_string(channel) + " does not exist (the stream has " +
                          std::to_string(channels) + (channels == 1 ? " channel)" : " channels)"));
    std::size_t want = std::max<std::size_t>(least, 1);
    if (s.bytes_per_frame > 0) want = std::max(want, s.ahead() / static_cast<std::size_t>(s.bytes_per_frame));
    want = std::min(want, std::max<std::size_t>(most, 1));
    s.frames.resize(want * static_cast<std::size_t>(channels));
    const sf_count_t got = sf_readf_double(s.file, s.frames.data(), static_cast<sf_count_t>(want));
    if (sf_error(s.file) != SF_ERR_NO_ERROR)
        throw input_error(printable(s.name) + ": cannot read: " + sf_strerror(s.file));
    for (sf_count_t f = 0; f < got; ++f) {
        R value;
        int bad = 0;
        const double* frame = &s.frames[static_cast<std::size_t>(f * channels)];
        if (!channel_value(frame, channels, channel, value, bad)) {
            const sf_count_t at = s.frame + f;
            throw input_error(printable(s.name) + ": frame " + std::to_string(at) + " (at " +
                              number_text(static_cast<double>(at) / s.info.samplerate) + " s), channel " +
                              std::to_string(bad + 1) + ": the sample " + number_text(frame[bad]) + " is not finite");
        }
        out.push_back(value);
    }
    s.frame += got;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

template std::size_t audio_stream::read<double>(std::size_t, std::size_t, int, std::vector<double>&);
template std::size_t audio_stream::read<long double>(std::size_t, std::size_t, int, std::vector<long double>&);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
