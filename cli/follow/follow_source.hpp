// The samples of a followed stream as they arrive, by the readers of the
// batch run: text lines through text_records and read_text (the same fields,
// numbers and messages), audio and headerless PCM through libsndfile
// (audio_stream, the same channel values as the audio reader).
#ifndef VESK4_CLI_FOLLOW_FOLLOW_SOURCE_HPP
#define VESK4_CLI_FOLLOW_FOLLOW_SOURCE_HPP

#include <cstddef>
#include <functional>
#include <string>

#include "cli/options/options.hpp"
#include "frontend/readers/stream_input.hpp"

namespace vesk4 {
namespace cli {

// What the stream holds, known before its first sample is handed on.
struct stream_facts {
    double interval = 0.0;  // seconds per sample; 0 when unknown
    std::string source;     // "column 2", "channel 1", as the batch run names it
    long long skipped = 0, skipped_infinite = 0;  // text lines left out by --skip-bad, at the end
};

template <class R>
struct stream_handlers {
    std::function<void(const stream_facts&)> started;  // once, before the first samples
    std::function<std::size_t()> needed;               // samples until the next frame is complete
    std::function<void(const R*, std::size_t)> take;   // the samples, in order
};

// Reads `in` to its end or a stop.  Samples are handed on as soon as they
// complete a frame, in larger pieces (up to a bounded batch) when more have
// arrived already.  Returns what the stream held (skip counts included).
// Throws input_error, request_error.
template <class R>
stream_facts read_stream(const options& o, frontend::readers::stream_input& in, const std::string& name,
                         const stream_handlers<R>& on);

}  // namespace cli
}  // namespace vesk4

#endif
