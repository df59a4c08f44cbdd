// Audio files through libsndfile: one channel, its samples as libsndfile's
// doubles (integer formats scaled to [-1, 1), float formats as stored), the
// sample interval from the file's rate.
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include "cli/samples.hpp"

namespace vesk4 {
namespace cli {

// Recognises audio files by their extension and decodes one channel of such a file into a samples
// object. is_audio_path judges the name alone and opens nothing. read_audio checks the channel,
// length and rate in the header before it reserves memory, then decodes in blocks. The failures it
// detects are thrown as data_error with the path in front.
bool is_audio_path(const std::string& path)
{
    static const std::set<std::string> extensions = {
        "wav", "wave", "flac", "aif", "aiff", "aifc", "au", "snd", "caf", "w64", "rf64",
        "ogg", "oga", "opus", "mp3", "voc", "paf", "svx", "nist", "sph", "ircam", "sf",
        "mat", "mat4", "mat5", "pvf", "xi", "htk", "sds", "avr", "wve", "mpc", "sd2"};
    const auto dot = path.rfind('.');
    // A slash after the last dot puts that dot in a directory name: "runs.wav/take" has no
    // extension and gives false.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extensions.count(ext) > 0;
}

template <class R>
samples<R> read_audio(const std::string& path, const options& o)
{
    // Open once with the C library for the system's reason of a failure.
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
        throw data_error(path + ": cannot open: " + std::strerror(errno));
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // No handle exists after a failed open, so the null argument asks for the error of that open.
    if (!file) throw data_error(path + ": not a readable audio file: " + sf_strerror(nullptr));
    // Closes the file on the throws below as well as on return; declared after the null check, so
    // f is a real handle.
    struct closer {
        SNDFILE* f;
        ~closer() { sf_close(f); }
    } close_at_end{file};

    if (o.channel > info.channels)
        throw data_error(path + ": channel " + std::to_string(o.channel) + " does not exist (the file has " +
                         std::to_string(info.channels) + (info.channels == 1 ? " channel)" : " channels)"));
    if (info.frames <= 0) throw data_error(path + ": no numeric data (the file holds no samples)");
    check_sample_count(path, info.frames);
    if (info.samplerate <= 0) throw data_error(path + ": the file gives no sample rate");

    samples<R> s;
    s.re[0].reserve(static_cast<std::size_t>(info.frames));
    const int channels = info.channels;
    std::vector<double> frames(4096 * static_cast<std::size_t>(channels));
    // Frames are interleaved and o.channel counts from 1: with 2 channels, channel 2 of frame 3 is
    // at 3 * 2 + 2 - 1 = 7.
    for (sf_count_t got; (got = sf_readf_double(file, frames.data(), 4096)) > 0;)
        for (sf_count_t f = 0; f < got; ++f)
            s.re[0].push_back(static_cast<R>(frames[static_cast<std::size_t>(f * channels + o.channel - 1)]));
    // The loop stops at zero frames both at the end and on a fault; only sf_error tells them
    // apart.
    if (sf_error(file) != SF_ERR_NO_ERROR) throw data_error(path + ": cannot read: " + sf_strerror(file));
    if (s.re[0].empty()) throw data_error(path + ": no numeric data (the file holds no samples)");
    // Counts what was decoded, which can differ from the header's info.frames.
    s.count = s.re[0].size();
    s.source = "channel " + std::to_string(o.channel);
    s.interval = 1.0 / static_cast<double>(info.samplerate);
    if (o.rate) s.interval = 1.0 / *o.rate;
    return s;
}

template samples<double> read_audio<double>(const std::string&, const options&);
template samples<long double> read_audio<long double>(const std::string&, const options&);

}  // namespace cli
}  // namespace vesk4
