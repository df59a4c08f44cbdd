// Recognising an input and handing it to its reader (see input_file.hpp).
#include "frontend/readers/input_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>

#include "frontend/text/printable.hpp"
#include "frontend/readers/array_reader.hpp"
#include "frontend/readers/audio_reader.hpp"
#include "frontend/readers/retry_read.hpp"
#include "frontend/readers/source.hpp"
#include "frontend/readers/text_reader.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

// Opens one input, reads up to 65536 bytes from its front and picks the reader: raw PCM when the
// request says so, then numpy by its magic, then whatever libsndfile accepts, and text last. The
// constructor does this and fills the figures; read() then follows whichever of arrays or audio is
// set, or else the text path. The head is shared by these steps: it tells the kind, begins the
// in-memory copy of a pipe, and is finally moved into the text reader, so text can be read only
// once.
constexpr std::size_t head_bytes = std::size_t(1) << 16;

// Names under which a user expects audio: a file that libsndfile refuses
// is then reported as audio rather than read as text.
bool audio_name(const std::string& path)
{
    static const std::set<std::string> extensions = {
        "wav", "wave", "flac", "aif", "aiff", "aifc", "au", "snd", "caf", "w64", "rf64", "ogg",
        "oga", "opus", "mp3", "voc", "paf", "svx", "iff", "8svx", "nist", "sph", "ircam", "sf",
        "mat", "mat4", "mat5", "pvf", "xi", "htk", "sds", "avr", "wve", "mpc", "sd2"};
    const auto dot = path.rfind('.');
    // A dot with a slash after it belongs to a directory: "runs.wav/data" has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // The set holds lower case only, so "WAV" must be folded first; the unsigned char keeps bytes
    // above 127 from reaching tolower as negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extensions.count(ext) > 0;
}

bool starts_with(const std::string& bytes, const char* magic, std::size_t length)
{
    // The size is tested first, so a head shorter than the magic is no match and memcmp stays
    // within the bytes.
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// At most this many samples of total are read, by the request's block.
long long most_samples(const read_request& q, long long total, double rate)
{
    try {
        const window w = resolve_window(q, rate);
        // A start past the end leaves 0, not a negative rest. With total 1000, first 400 and count
        // 300 the result is min(600, 300) = 300; with count -1 it is 600.
        const long long rest = std::max(0LL, total - w.first);
        return w.count < 0 ? rest : std::min(rest, w.count);
    } catch (const request_error&) {
        return total;  // the read says what is wrong
    }
}

}  // namespace

// The open file and the one reader chosen for it. The readers are opened over source, which refers
// to the file or holds the bytes in memory, so both must outlive them.
struct input_file::parts {
    std::FILE* file = nullptr;
    bool owned = false;
    bool seekable = false;        // a regular file
    std::string head;             // the first bytes, read to recognise the kind
    byte_source source;
    std::unique_ptr<audio_file> audio;
    std::unique_ptr<array_file> arrays;
    ~parts()
    {
        // The readers go before the file is closed, since they may still refer to it; left to
        // member destruction they would outlive the fclose.
        audio.reset();
        arrays.reset();
        if (owned && file) std::fclose(file);
    }

    // The head is all there is.
    bool whole() const { return head.size() < head_bytes; }
    void open(const std::string& path, const std::string& shown, input_figures& figures);
    void binary_source(const std::string& shown, input_figures& figures);
    void open_audio(const std::string& shown, input_figures& figures, std::string& why);
};

// Opens the file, takes its size when it is a regular file, and reads the head.
void input_file::parts::open(const std::string& path, const std::string& shown, input_figures& figures)
{
    if (path == "-") {
        file = stdin;
    } else {
        file = open_retrying(path.c_str());
        if (!file) throw open_error(shown + ": cannot open: " + std::strerror(errno), errno);
        // Stays false for stdin, which the destructor must not close.
        owned = true;
    }
    // The descriptor is asked, not the path, so standard input redirected from a file also counts
    // as seekable and has a size.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        seekable = true;
        figures.bytes = static_cast<std::uint64_t>(info.st_size);
    }
    head.resize(head_bytes);
    // The head shrinks to what arrived, and whole() depends on that: 10 bytes of input leave a
    // size of 10, below head_bytes, which means the end was reached.
    head.resize(read_retrying(file, &head[0], head_bytes));
    if (std::ferror(file)) throw open_error(shown + ": cannot read: " + std::strerror(errno), errno);
}

// Audio and numpy files are read from where they lie, or from memory.
void input_file::parts::binary_source(const std::string& shown, input_figures& figures)
{
    if (seekable) {
        source.file = file;
        // open() sets bytes together with seekable, so the optional holds a value here.
        source.size = *figures.bytes;
    } else {
        // The head has already left the pipe and cannot be read again, so the copy must begin with
        // it.
        source.memory = head;
        if (!whole()) {
            char chunk[1 << 16];
            for (std::size_t got; (got = read_retrying(file, chunk, sizeof chunk)) > 0;)
                source.memory.append(chunk, got);
            if (std::ferror(file)) throw open_error(shown + ": cannot read: " + std::strerror(errno), errno);
        }
        source.size = source.memory.size();
        // A pipe's size is known only now that it has been read to its end.
        figures.bytes = source.size;
    }
}

// libsndfile looks at the contents; from a pipe, at the head first.  why says
// what it found wrong when audio stays null.
void input_file::parts::open_audio(const std::string& shown, input_figures& figures, std::string& why)
{
    if (seekable) {
        binary_source(shown, figures);
        audio = audio_file::open(source, why);
    } else {
        // Probing a copy of the head leaves the rest of the pipe unread. If libsndfile refuses it,
        // the text reader can still go on from there.
        byte_source probe;
        probe.memory = head;
        probe.size = head.size();
        if (audio_file::open(probe, why)) {
            binary_source(shown, figures);
            // The probe's audio_file is gone by now and knew only the head's size, so the audio is
            // opened again over all the bytes.
            audio = audio_file::open(source, why);
        }
    }
}

input_file::input_file(const std::string& path, const read_request& q)
    : parts_(std::make_unique<parts>()), name_(path == "-" ? "standard input" : path), request_(q)
{
    parts& p = *parts_;
    const std::string shown = printable(name_);
    p.open(path, shown, figures_);
    std::string why;
    // Tested before any magic, because headerless samples may begin with any bytes, even those of
    // another format.
    if (q.raw) {
        // Headerless PCM: what it holds is what the request says.
        const raw_pcm pcm = raw_pcm_of(*q.raw, q.rate ? *q.rate : 0.0, option_name(q, "rate"));
        p.binary_source(shown, figures_);
        p.audio = audio_file::open(p.source, why, &pcm);
        if (!p.audio) throw input_error(shown + ": cannot read as raw PCM: " + why);
        figures_.kind = input_kind::audio;
        figures_.rate = p.audio->rate();
        figures_.channels = p.audio->channels();
        figures_.most_samples = most_samples(q, p.audio->frames(), pcm.rate);
        return;
    }
    // PK\x05\x06 begins a zip archive without entries, which has no PK\x03\x04 record to start
    // with.
    if (starts_with(p.head, "\x93NUMPY", 6) || starts_with(p.head, "PK\x03\x04", 4) ||
        starts_with(p.head, "PK\x05\x06", 4)) {
        const bool archive = p.head[0] == 'P';
        figures_.kind = archive ? input_kind::npz : input_kind::npy;
        p.binary_source(shown, figures_);
        p.arrays = array_file::open(p.source, archive, name_, q);
        figures_.extended = p.arrays->extended();
        figures_.complex_elements = p.arrays->complex_elements();
        figures_.most_samples = most_samples(q, p.arrays->length(), q.rate ? *q.rate : 0.0);
        return;
    }
    p.open_audio(shown, figures_, why);
    if (p.audio) {
        figures_.kind = input_kind::audio;
        figures_.rate = p.audio->rate();
        figures_.channels = p.audio->channels();
        // A rate given by the user goes before the header's when start and duration are turned
        // into samples.
        figures_.most_samples = most_samples(q, p.audio->frames(), q.rate ? *q.rate : p.audio->rate());
        return;
    }
    // UTF-16 text is full of zero bytes, so its byte order mark exempts it from the NUL test
    // below, which otherwise takes a zero byte as a sign of binary data.
    const bool utf16 = starts_with(p.head, "\xFF\xFE", 2) || starts_with(p.head, "\xFE\xFF", 2);
    if (audio_name(path) || (!utf16 && p.head.find('\0') != std::string::npos))
        throw input_error(shown + ": not a readable audio file: " + why);
    figures_.kind = input_kind::text;
    // A sample needs a digit and a separator, and the last may lack its separator: the 5 bytes
    // "1\n2\n3" give (5 + 1) / 2 = 3.
    if (figures_.bytes) figures_.most_samples = static_cast<long long>((*figures_.bytes + 1) / 2);
    // libsndfile's attempt may have moved the file position. The text reader gets the head and
    // then reads on from the file, so the position must be just after the head. A pipe was probed
    // from memory and already stands there.
    if (p.seekable && fseeko(p.file, static_cast<off_t>(p.head.size()), SEEK_SET) != 0)
        throw open_error(shown + ": cannot read: " + std::strerror(errno), errno);
}

// Defined here because unique_ptr can delete parts only where the type is complete.
input_file::~input_file() = default;

template <class R>
samples<R> input_file::read()
{
    parts& p = *parts_;
    if (p.arrays) return p.arrays->read<R>(name_, request_);
    if (p.audio) return p.audio->read<R>(name_, request_);
    // Must be taken before the head is moved from, as whole() looks at its size. When it is true,
    // no file is passed on, since nothing is left to read.
    const bool whole = p.whole();
    text_records records(std::move(p.head), whole ? nullptr : p.file, request_.separator, name_);
    return read_text<R>(records, name_, request_);
}

// The body of read() is visible only in this source, so a further part type needs its own
// instantiation here to link.
template samples<double> input_file::read<double>();
template samples<long double> input_file::read<long double>();

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
