// Samples read from one input file, in the part type R of the element type
// (double or long double), with what is known of their sample interval.
#ifndef VESK4_CLI_SAMPLES_HPP
#define VESK4_CLI_SAMPLES_HPP

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.hpp"

namespace vesk4 {
namespace cli {

// A fault of an input file (exit status 1).
struct data_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The largest block the analyzer takes: 2^30 samples, the largest transform.
constexpr long long max_samples = 1LL << 30;

template <class R>
struct samples {
    // Sample j is the element (re[0][j], re[1][j]) for the real parts and
    // (im[0][j], im[1][j]) for the imaginary parts; an empty vector is zeros.
    // Real element types use only re[0] and im[0].
    std::vector<R> re[2], im[2];
    std::size_t count = 0;
    double interval = 0.0;     // seconds per sample; 0 when unknown
    long long skipped = 0;     // lines left out by --skip-bad
    std::string source;        // where the samples come from: "column 2", "channel 1"
};

// Refuses a block larger than the analyzer takes.
void check_sample_count(const std::string& name, long long count);

// Text files of columns ("-" reads standard input).
template <class R>
samples<R> read_text(const std::string& path, const options& o);
// The contents of such a file, already read; name is the file's in messages.
template <class R>
samples<R> parse_text(const std::string& name, const std::string& text, const options& o);
// Audio files through libsndfile.
template <class R>
samples<R> read_audio(const std::string& path, const options& o);
// Whether a path names an audio file, by its extension.
bool is_audio_path(const std::string& path);

}  // namespace cli
}  // namespace vesk4

#endif
