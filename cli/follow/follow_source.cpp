// Reading a followed stream (follow_source.hpp).
#include "cli/follow/follow_source.hpp"

#include <algorithm>
#include <vector>

#include "cli/input/input.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/readers/audio_stream.hpp"
#include "frontend/readers/text_reader.hpp"
#include "frontend/readers/text_records.hpp"

namespace vesk4 {
namespace cli {

namespace {

namespace readers = frontend::readers;

// Samples handed on at once at most, when they have arrived faster than they
// are analysed: the stream's bounded queue beside one frame.
constexpr std::size_t batch_samples = std::size_t(1) << 18;

template <class R>
stream_facts read_audio(const options& o, readers::stream_input& in, std::string head, const std::string& name,
                        const stream_handlers<R>& on)
{
    // Declared before the stream, which is given a pointer to it. The rate is dereferenced
    // unchecked, so --raw-format must come with --rate by now.
    std::optional<readers::raw_pcm> pcm;
    if (o.raw) pcm = readers::raw_pcm_of(*o.raw, *o.rate, "--rate");
    readers::audio_stream audio(in, std::move(head), pcm ? &*pcm : nullptr, name);
    const int channel = o.channel ? *o.channel : 1;
    stream_facts facts;
    facts.interval = 1.0 / (o.rate ? *o.rate : audio.rate());
    facts.source = channel == 0 ? "channels mixed" : "channel " + std::to_string(channel);
    // Refused before on.started, which opens the outputs and writes the table's head.
    if (channel > audio.channels())
        throw readers::input_error(frontend::printable(name) + ": channel " + std::to_string(channel) +
                                   " does not exist (the stream has " + std::to_string(audio.channels()) +
                                   (audio.channels() == 1 ? " channel)" : " channels)"));
    on.started(facts);
    std::vector<R> samples;
    // The need is asked for again on each pass, because the samples just taken change what the
    // next frame lacks.
    for (;;) {
        samples.clear();
        if (audio.read(on.needed(), batch_samples, channel, samples) == 0) break;
        on.take(samples.data(), samples.size());
    }
    return facts;
}

// Text is pulled through three steps: records asks the lambda for bytes, read_text parses them
// into samples, and drain gathers those in pending until a frame can be completed.
template <class R>
stream_facts read_lines(const options& o, readers::stream_input& in, std::string head, const std::string& name,
                        const stream_handlers<R>& on)
{
    if (!o.im.empty())
        throw readers::request_error("--follow: the frames of a stream take real samples; --im has no meaning");
    if (head.find('\0') != std::string::npos)
        throw readers::input_error(frontend::printable(name) +
                                   ": binary data that is no audio container libsndfile reads; headerless "
                                   "samples need --raw-format (and --rate)");
    // The head read to recognise the stream comes first, then the rest as it
    // arrives.  A stop in the middle of a line ends the text before that line.
    struct stopped_mid_line {};
    // Starts as a line end, so that a stop before any byte has arrived does not count as one
    // inside a line.
    char last = '\n';
    readers::text_records records(
        [&in, &last, first = std::move(head)](char* to, std::size_t n) mutable {
            std::size_t k = 0;
            if (!first.empty()) {
                k = std::min(n, first.size());
                first.copy(to, k);
                first.erase(0, k);
            } else {
                k = in.read_some(to, n);
            }
            if (k > 0) last = to[k - 1];
            // Returning 0 here would end the text normally and let a number cut short pass as a
            // sample: 1.25 stopped after three characters would read as 1.2.
            if (k == 0 && in.stopped() && last != '\n' && last != '\r') throw stopped_mid_line{};
            return k;
        },
        o.separator, name);
    stream_facts facts;
    facts.interval = o.rate ? 1.0 / *o.rate : 0.0;
    bool started = false;
    std::vector<R> pending;  // samples read, handed on once they complete a frame
    // The source's name is known only with the first samples, so on.started waits until then. It
    // must still come before on.needed, which relies on the frames it sets up.
    const readers::sample_drain<R> drain = [&](readers::samples<R>& s) {
        if (!started) {
            started = true;
            facts.source = s.source;
            on.started(facts);
        }
        // The samples move to pending and the reader's array is emptied, so the next call brings
        // only new ones and memory does not grow with the stream.
        pending.insert(pending.end(), s.re[0].begin(), s.re[0].end());
        s.re[0].clear();
        s.count = 0;
        // If a frame lacks 256 samples, 100 pending ones wait. With 300, collecting goes on while
        // another line is ready, up to 262144; once none is, they are handed on at once, since the
        // next read could block.
        if (pending.size() < on.needed() || (records.line_ready() && pending.size() < batch_samples)) return;
        on.take(pending.data(), pending.size());
        pending.clear();
    };
    readers::samples<R> rest;
    try {
        rest = readers::read_text<R>(records, name, input_request(o), &drain);
    } catch (const stopped_mid_line&) {
    } catch (const readers::input_error&) {
        // on.started has not run in this case, so the caller must cope with a run that has no
        // frames set up.
        if (in.stopped() && !started) return facts;  // stopped before the first sample
        throw;
    }
    // What is left may be too short for a frame but is handed on all the same, so that the
    // caller's count of samples is complete.
    if (!pending.empty()) on.take(pending.data(), pending.size());
    facts.skipped = rest.skipped;
    facts.skipped_infinite = rest.skipped_infinite;
    return facts;
}

}  // namespace

// The first bytes choose the reader, and are passed on with the stream because they cannot be read
// from it twice. With --raw-format nothing is read ahead. An empty stream returns default facts
// without calling any handler.
template <class R>
stream_facts read_stream(const options& o, readers::stream_input& in, const std::string& name,
                         const stream_handlers<R>& on)
{
    std::string head;
    if (!o.raw) {
        // Enough of the start to tell an audio container from text.
        char bytes[4];
        // A pipe may deliver fewer bytes than asked for, so reading goes on until four are there
        // or the stream ends.
        while (head.size() < 4) {
            const std::size_t got = in.read_some(bytes, 4 - head.size());
            if (got == 0) break;
            head.append(bytes, got);
        }
        if (head.empty()) return {};
    }
    if (o.raw || readers::audio_magic(head)) return read_audio<R>(o, in, std::move(head), name, on);
    return read_lines<R>(o, in, std::move(head), name, on);
}

// The template's body is visible only in this file, so both sample types that run_follow chooses
// between are instantiated here.
template stream_facts read_stream<double>(const options&, readers::stream_input&, const std::string&,
                                          const stream_handlers<double>&);
template stream_facts read_stream<long double>(const options&, readers::stream_input&, const std::string&,
                                               const stream_handlers<long double>&);

}  // namespace cli
}  // namespace vesk4
