// One fuzz input run against the readers both front ends share
// (frontend/readers/): the same bytes as a regular file and through a pipe
// (a FIFO, read as standard input is: text as it comes, binary kinds whole
// into memory), recognised by their contents (.npy, .npz, audio, text); and
// as text, held whole and streamed in chunks from a cut chosen by the input.
// Shared by the libFuzzer target and the corpus replay test.
//
// Input layout (missing bytes read as zero):
//   byte 0      bits 0-2 the request: an entry of requests(); bit 3 --skip-bad;
//               bit 4 long double parts (else double)
//   byte 1      where the streamed text's first chunk ends (mod the size + 1)
//   the rest    the file's contents
//
// What must hold: each reading ends in samples or an input_error /
// request_error whose text names the input; the file and the pipe give the
// same (their names aside), and so do the text held whole and streamed;
// samples are finite, count entries long, and first + count within the
// input.  Anything else leaving the reader is a finding.
#ifndef VESK4_FUZZ_READERS_DRIVER_HPP
#define VESK4_FUZZ_READERS_DRIVER_HPP

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "frontend/readers/input_file.hpp"
#include "frontend/readers/text_reader.hpp"
#include "fuzz/input_bytes.hpp"

namespace vesk4_fuzz {

namespace fr = vesk4::frontend::readers;

struct readers_promise : std::logic_error {
    using std::logic_error::logic_error;
};

// Requests as a user could make them: columns by number and name, a rate,
// a block of the file, an audio channel, an archive's arrays.
inline fr::read_request request_of(std::uint8_t selector)
{
    fr::read_request q;
    switch (selector & 7) {
    case 1: q.re = {{"2"}}; break;
    case 2: q.time = {"1"}, q.re = {{"2"}}; break;
    case 3: q.rate = 1000.0, q.start = fr::span{0.002, true, "0.002s"}; break;
    case 4: q.rate = 8.0, q.duration = fr::span{3, false, "3"}; break;
    case 5: q.channel = 0; break;
    case 6: q.re = {{"x"}}, q.im = {{"y"}}; break;
    case 7: q.re = {{"value"}}, q.separator = fr::delimiter::semicolon; break;
    default: break;
    }
    q.skip_bad = (selector & 8) != 0;
    return q;
}

// What one reading gave: its samples' bits, or the error's kind and text with
// the input's name replaced by "<input>".
struct outcome {
    std::string text;
    bool operator==(const outcome& o) const { return text == o.text; }
};

// Both scratch names become "<input>", wherever they stand: an input's bytes
// may quote either path, and the file's and the pipe's readings of the same
// bytes must then still read alike.
inline std::string named_as_input(std::string text, const std::string& name, const std::string& other = "")
{
    for (const std::string* n : {&name, &other})
        for (std::size_t at; !n->empty() && (at = text.find(*n)) != std::string::npos;)
            text.replace(at, n->size(), "<input>");
    return text;
}

template <class R>
std::string bits_of(const fr::samples<R>& s, long long total_bytes)
{
    std::string out = "samples " + std::to_string(s.count) + " from " + std::to_string(s.first) + ": ";
    if (s.first < 0 || (total_bytes >= 0 && s.first > total_bytes))
        throw readers_promise("the block starts outside the input");
    for (const auto* part : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) {
        if (!part->empty() && part->size() != s.count) throw readers_promise("a part is not count entries long");
        for (R v : *part) {
            if (!std::isfinite(v)) throw readers_promise("a sample is not finite");
            out.append(reinterpret_cast<const char*>(&v), sizeof v == sizeof(long double) ? 10 : sizeof v);
        }
        out += '|';
    }
    return out;
}

template <class Read>
outcome outcome_of(Read read, const std::string& name, const std::string& other = "")
{
    try {
        return {read()};
    } catch (const fr::input_error& e) {
        const std::string text = e.what();
        if (text.find(name) == std::string::npos && text.find("standard input") == std::string::npos)
            throw readers_promise("an input_error that does not name the input: " + text);
        return {"input_error: " + named_as_input(text, name, other)};
    } catch (const fr::request_error& e) {
        return {"request_error: " + named_as_input(e.what(), name, other)};
    }
}

// The scratch files of the process: a regular file and a FIFO, removed at exit.
class scratch_pair {
public:
    scratch_pair()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vesk4-readers-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        file_ = folder_ + "/file";
        fifo_ = folder_ + "/pipe";
        if (mkfifo(fifo_.c_str(), 0600) != 0) throw std::runtime_error("cannot create a FIFO");
        signal(SIGPIPE, SIG_IGN);  // a reader that stops early leaves the writer a closed pipe
    }
    ~scratch_pair()
    {
        std::remove(file_.c_str());
        std::remove(fifo_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& write(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write the temporary file");
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        return file_;
    }
    const std::string& fifo() const { return fifo_; }

private:
    std::string folder_, file_, fifo_;
};

template <class R>
void run_readers_as(const fr::read_request& q, const std::uint8_t* data, std::size_t size, std::size_t cut)
{
    static const scratch_pair scratch;
    const long long total = static_cast<long long>(size);
    const std::string& file = scratch.write(data, size);
    const outcome as_file =
        outcome_of([&] { return bits_of(fr::read_input<R>(file, q), total); }, file, scratch.fifo());

    // The same bytes through a pipe, written by a thread as the reader takes
    // them; it gives up once the reader has finished, however it finished.
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        int fd = -1;
        while (fd < 0 && !finished) {
            fd = open(scratch.fifo().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::microseconds(50));  // no reader yet
        }
        for (std::size_t done = 0; fd >= 0 && done < size && !finished;) {
            struct pollfd room {fd, POLLOUT, 0};
            if (poll(&room, 1, 10) <= 0) continue;
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (fd >= 0) close(fd);
    });
    outcome as_pipe;
    try {
        as_pipe = outcome_of([&] { return bits_of(fr::read_input<R>(scratch.fifo(), q), total); }, scratch.fifo(),
                             file);
    } catch (...) {
        finished = true;
        writer.join();
        throw;
    }
    finished = true;
    writer.join();
    if (!(as_file == as_pipe))
        throw readers_promise("a file and the same bytes on a pipe differ:\n  file: " + as_file.text.substr(0, 300) +
                              "\n  pipe: " + as_pipe.text.substr(0, 300));

    // The bytes as text, held whole and streamed from a first chunk of `cut` bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = "text.txt";
    const outcome whole = outcome_of([&] { return bits_of(fr::parse_text<R>(name, text, q), total); }, name);
    std::FILE* rest = size > cut ? fmemopen(const_cast<char*>(text.data()) + cut, size - cut, "rb") : nullptr;
    outcome streamed;
    try {
        streamed = outcome_of([&] {
            fr::text_records records(text.substr(0, cut), rest, q.separator, name);
            return bits_of(fr::read_text<R>(records, name, q), total);
        }, name);
    } catch (...) {
        if (rest) std::fclose(rest);
        throw;
    }
    if (rest) std::fclose(rest);
    if (!(whole == streamed))
        throw readers_promise("text held whole and streamed differ:\n  whole: " + whole.text.substr(0, 300) +
                              "\n  streamed: " + streamed.text.substr(0, 300));
}

inline void run_readers_input(const std::uint8_t* data, std::size_t size)
{
    input_bytes in(data, size);
    const std::uint8_t selector = in.byte();
    const std::uint8_t cut_byte = in.byte();
    const std::size_t cut = cut_byte % (in.rest_size() + 1);
    const fr::read_request q = request_of(selector);
    if (selector & 16)
        run_readers_as<long double>(q, in.rest(), in.rest_size(), cut);
    else
        run_readers_as<double>(q, in.rest(), in.rest_size(), cut);
}

}  // namespace vesk4_fuzz

#endif
