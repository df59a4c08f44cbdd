// The readers both front ends share, called directly: text and CSV as RFC
// 4180 has them, the refusals with file, line and column, the block of a
// request, numpy's files, audio recognised by its contents, and reservations
// that a file's header cannot inflate.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "frontend/readers/input_file.hpp"
#include "frontend/readers/text_reader.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace vesk4::frontend::readers;
using testref::temp_dir;

// Builds a request from plain strings, each wrapped as one column selector; a selector may be a
// header name ("v") or a number counted from 1 ("2"). With no value columns given, the cases below
// expect the second of two columns, or the single one.
read_request columns(std::vector<std::string> re, std::vector<std::string> im = {}, std::string time = "")
{
    read_request q;
    for (auto& r : re) q.re.push_back({r});
    for (auto& r : im) q.im.push_back({r});
    q.time.text = time;
    return q;
}

// One text with the samples it must give. An empty im expects a real signal; interval 0.0 is
// expected wherever the request names no time column and no rate, even if the text has a column
// that looks like times.
struct text_case {
    const char* name;
    std::string text;
    read_request q;
    std::vector<double> re, im;  // expected samples
    double interval;
};

TEST(ReadersText, ReadsCsvAsRfc4180HasIt)
{
    read_request semicolon_values = columns({"v"});
    read_request explicit_comma = columns({"2"});
    // Splits "1;2,3" into "1;2" and "3", so column 2 gives 3 and then 6. Without the explicit
    // delimiter the semicolon would compete with the comma.
    explicit_comma.separator = delimiter::comma;
    read_request rate = columns({});
    // Four samples a second, hence the expected interval of 1 / 4 = 0.25 although no time column
    // is named.
    rate.rate = 4.0;
    // Where a time column is named, the interval is its step: 1700 to 1701 gives 1.0, and 0 to 0.5
    // gives 0.5. A header is recognised without being announced, and texts of bare numbers keep
    // their first line as a sample.
    const text_case cases[] = {
        {"quoted header and numbers", "\"YEAR\",\"SUNACTIVITY\"\n\"1700\",\"5.0\"\n\"1701\",\"11.0\"\n",
         columns({"SUNACTIVITY"}, {}, "YEAR"), {5, 11}, {}, 1.0},
        {"byte-order mark", "\xEF\xBB\xBFtime,value\n0,1\n0.5,2\n", columns({"value"}, {}, "time"), {1, 2}, {}, 0.5},
        {"CRLF line ends", "t,a,b\r\n0,1,2\r\n1,3,4\r\n", columns({"a"}, {"b"}, "t"), {1, 3}, {2, 4}, 1.0},
        {"CR line ends", "1\r2\r3\r", columns({}), {1, 2, 3}, {}, 0.0},
        {"doubled quotes in a name", "\"a \"\"x\"\"\",b\n1,2\n", columns({"a \"x\""}), {1}, {}, 0.0},
        {"separator and line end inside quotes", "\"a,\nb\",c\n\"1\",2\n3,4\n", columns({"a,\nb"}, {"c"}), {1, 3}, {2, 4}, 0.0},
        {"semicolons", "t;v\n0;1.5\n1;2.5\n", semicolon_values, {1.5, 2.5}, {}, 0.0},
        {"semicolons with commas in quotes", "\"x,y\";v\n0;7\n", columns({"x,y"}), {0}, {}, 0.0},
        {"tabs with blanks around fields", "t\tv\n0 \t 1\n1\t2\n", columns({"v"}), {1, 2}, {}, 0.0},
        {"blanks", "  0   1\n\t1 \t 2  \n", columns({}), {1, 2}, {}, 0.0},
        {"comments and blank lines", "# c\n\n  # d\n0 1\n\n1 2\n", columns({}), {1, 2}, {}, 0.0},
        {"blanks around quoted fields", "a , \"b\" \n 1 , \" 2\" \n", columns({"b"}), {2}, {}, 0.0},
        {"delimiter given", "1;2,3\n4;5,6\n", explicit_comma, {3, 6}, {}, 0.0},
        {"empty cells in CSV", "a,,b\n1,,2\n", columns({"3"}), {2}, {}, 0.0},
        {"rate given", "0 1\n1 2\n", rate, {1, 2}, {}, 0.25},
        {"no final line end", "0 1\n1 2", columns({}), {1, 2}, {}, 0.0},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The text is passed in memory; "in.csv" merely names it, so no file has to exist.
            const samples<double> s = parse_text<double>("in.csv", c.text, c.q);
            // Exact comparison is sound here because the expected values, such as 1.5 and 0.25,
            // are exact in binary.
            EXPECT_EQ(s.re[0], c.re);
            EXPECT_EQ(s.im[0], c.im);
            EXPECT_EQ(s.count, c.re.size());
            EXPECT_EQ(s.interval, c.interval);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(ReadersText, ChunksSplitAnywhereGiveTheSameSamples)
{
    // Records longer than a chunk, CRLF and quotes across the chunk ends.
    std::string text = "\"t\",\"v\"\r\n";
    std::vector<double> expected;
    // Grows the text past 3 * 65536 = 196608 bytes. The j % 13 trailing blanks vary the record
    // length, so that chunk ends fall at different places within records: inside quotes, between
    // CR and LF, or in the blanks.
    for (int j = 0; text.size() < (3u << 16); ++j) {
        text += "\"" + std::to_string(j) + "\"," + std::to_string(j % 7) + std::string(j % 13, ' ') + "\r\n";
        expected.push_back(j % 7);
    }
    // Two lines above 65536 bytes each: a comment, which must give no sample, and a record whose
    // quoted first field is 70000 zeros and a 1. Column v of that record is 5, hence one more
    // expected value.
    text += std::string(70000, '#') + "\n" + "\"" + std::string(70000, '0') + "1\",5\n";
    expected.push_back(5);
    temp_dir dir;
    const std::string path = dir.write("long.csv", text);
    // Goes through a real file rather than parse_text, since the text must arrive in pieces for
    // this test to mean anything.
    const samples<double> s = read_input<double>(path, columns({"v"}));
    EXPECT_EQ(s.re[0], expected);
}

// An input that must be refused. The message is searched for within the error's text, so it may be
// any part of it; in the array test below, text holds the bytes of a whole .npy file.
struct refusal {
    const char* name;
    std::string text;
    read_request q;
    std::string message;
};

TEST(ReadersText, RefusesWithFileLineAndColumn)
{
    read_request python = columns({});
    // Changes how the message spells the option: skip_bad=True in place of --skip-bad.
    python.python_names = true;
    const refusal cases[] = {
        {"NaN", "0 1\n1 nan\n", columns({}), "in.txt:2: column 2: \"nan\" is not a finite number (--skip-bad skips such lines)"},
        {"infinity", "0 1\n1 -inf\n", columns({}), "in.txt:2: column 2: \"-inf\" is not a finite number"},
        {"NaN in the time column", "0 1\nnan 2\n", columns({}, {}, "1"), "in.txt:2: column 1: \"nan\" is not a finite number"},
        {"quoted NaN", "a,b\n0,\"NaN\"\n", columns({}), "in.txt:2: column 2: \"NaN\" is not a finite number"},
        {"Python's names", "0 1\n1 nan\n", python, "(skip_bad=True skips such lines)"},
        {"line after a quoted line end", "\"a\nb\",c\n1,x\n", columns({}), "in.txt:3: column 2: \"x\" is not a number"},
        {"control characters escaped", "0 1\n1 \x1b[2J\x07\n", columns({}), "column 2: \"\\x1b[2J\\x07\" is not a number"},
        {"header name escaped", "a,\x1b\n0,1\n", columns({"q"}), "no column of that name (columns: a, \\x1b)"},
        {"quote not closed", "0,\"1\n2,3\n", columns({}), "in.txt:1: a quoted field is not closed"},
        {"UTF-16", std::string("\xFF\xFE" "0\0 \0" "1\0", 8), columns({}), "in.txt: the text is UTF-16"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse_text<double>("in.txt", c.text, c.q);
            // Reached when nothing was thrown. ADD_FAILURE does not throw, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const input_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ReadersText, SkipBadSkipsFieldsThatAreNotFiniteAndCountsThem)
{
    read_request q = columns({});
    q.skip_bad = true;
    // Of five lines three are skipped: nan, x and inf. Two of those, nan and inf, also count as
    // not finite, while x is no number at all.
    const samples<long double> s = parse_text<long double>("in.txt", "0 1\n1 nan\n2 x\n3 inf\n4 0.1\n", q);
    // Where long double is wider than double, a value parsed as double first would differ from
    // 0.1L and fail here.
    EXPECT_EQ(s.re[0], (std::vector<long double>{1, 0.1L}));  // parsed in long double, exactly
    EXPECT_EQ(s.skipped, 3);
    EXPECT_EQ(s.skipped_infinite, 2);
    EXPECT_EQ(skipped_text(s.skipped, s.skipped_infinite),
              "skipped 3 lines with fields that are not numbers (2 of them not finite: NaN or infinity)");
}

TEST(ReadersText, KeepsTheBlockOfStartAndDuration)
{
    // Sample k has the value 10 + k, so the kept values show directly which block was taken. The
    // time column steps by 0.5 s, two samples a second.
    const std::string text = "0 10\n0.5 11\n1 12\n1.5 13\n2 14\n2.5 15\n";
    struct row { const char* start; const char* duration; bool time; std::vector<double> kept; };
    // With the time column, start "1" is 1 s * 2 = sample 2, and duration "1" is two samples,
    // giving 12 and 13. Without it, "2" and "3" count samples: 12, 13 and 14. A null start begins
    // at the first sample, and a null duration runs to the end.
    const row rows[] = {
        {"2", "3", false, {12, 13, 14}},      // samples: no rate
        {"1", "1", true, {12, 13}},            // seconds from the time column's step
        {"1s", nullptr, true, {12, 13, 14, 15}},
        {"0", "0.5s", true, {10}},
        {nullptr, "2", false, {10, 11}},
        {"5", "10", false, {15}},              // up to the end
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.start ? r.start : "-") + " " + (r.duration ? r.duration : "-"));
        read_request q = columns({}, {}, r.time ? "1" : "");
        if (r.start) q.start = parse_span("--start", r.start);
        if (r.duration) q.duration = parse_span("--duration", r.duration);
        const samples<double> s = parse_text<double>("in.txt", text, q);
        EXPECT_EQ(s.re[0], r.kept);
        if (r.time) { EXPECT_EQ(s.interval, 0.5); }
    }
    // Start 6 is the first index past six samples, the smallest start to refuse. The request is
    // built by a lambda called on the spot, as columns() takes no span.
    const refusal cases[] = {
        {"start after the end", text, [] { read_request q = columns({}); q.start = parse_span("--start", "6"); return q; }(),
         "--start 6 starts after the end: the file holds 6 samples"},
    };
    for (const refusal& c : cases) {
        try {
            parse_text<double>("in.txt", c.text, c.q);
            ADD_FAILURE() << c.name;
        } catch (const input_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Seconds need a rate; without one a start counts whole samples.
    for (const char* start : {"1s", "1.5"}) {
        read_request q = columns({});
        // Parsing the span must succeed, for it cannot know whether the input has a rate; the
        // refusal belongs to parse_text. "1.5" has no suffix but is no whole number of samples
        // either.
        q.start = parse_span("--start", start);
        // The type is request_error, not input_error: the text is sound, and the request does not
        // fit it.
        EXPECT_THROW(parse_text<double>("in.txt", text, q), request_error) << start;
    }
}

TEST(ReadersOptions, ParseTheirValuesOrNameTheOption)
{
    EXPECT_EQ(parse_delimiter("--delimiter", ";"), delimiter::semicolon);
    EXPECT_EQ(parse_delimiter("--delimiter", "tab"), delimiter::tab);
    // "mix" is stored as 0 and channels count from 1, which is why the digit "0" is refused below
    // instead of being taken for the mix.
    EXPECT_EQ(parse_channel("--channel", "mix"), 0);
    EXPECT_EQ(parse_channel("--channel", "2"), 2);
    EXPECT_TRUE(parse_span("--start", "2.5s").seconds);
    // Each call is wrapped in a function so that it runs, and throws, inside the try block of the
    // loop. The expected text starts with the option's name as passed in.
    const std::pair<std::function<void()>, const char*> bad[] = {
        {[] { parse_delimiter("--delimiter", "|"); }, "--delimiter: \"|\" is not a delimiter"},
        {[] { parse_channel("--channel", "0"); }, "--channel: \"0\" is not a channel"},
        {[] { parse_span("--start", "-1"); }, "--start: \"-1\" is not a time"},
        {[] { parse_span("--duration", "nan"); }, "--duration: \"nan\" is not a time"},
    };
    for (const auto& b : bad) {
        try {
            b.first();
            ADD_FAILURE() << b.second;
        } catch (const request_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.second), std::string::npos) << e.what();
        }
    }
}

// An audio file written by libsndfile: frames of `channels` interleaved samples.
std::string write_audio(const temp_dir& dir, const std::string& name, int format, int channels,
                        const std::vector<double>& interleaved, int rate = 8000)
{
    const std::string path = dir.file(name);
    SF_INFO info{};
    info.samplerate = rate, info.channels = channels, info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(sf_strerror(nullptr));
    // The count is in frames, not values: 128 interleaved values in 2 channels are 64 frames.
    sf_writef_double(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    // Closing completes the file on disk, so it must come before the path is handed to a reader.
    sf_close(f);
    return path;
}

TEST(ReadersAudio, RecognisedByContentsWhateverTheName)
{
    temp_dir dir;
    std::vector<double> stereo, mono;
    // The left channel is j / 64 and the right -j / 128; they differ in sign and size, so a
    // swapped or missing channel changes the mix. Mono repeats the left one.
    for (int j = 0; j < 64; ++j) stereo.push_back(j / 64.0), stereo.push_back(-j / 128.0), mono.push_back(j / 64.0);
    struct row { const char* name; int format; int channels; };
    const row rows[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2}, {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
        {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2}, {"a.iff", SF_FORMAT_SVX | SF_FORMAT_PCM_16, 1},
        {"wav.txt", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2}, {"noname", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = write_audio(dir, r.name, r.format, r.channels, r.channels == 2 ? stereo : mono);
        read_request q;
        // Channel 0 asks for the mean of the channels.
        q.channel = 0;
        q.start = parse_span("--start", "0.001");  // 8 frames at 8 kHz
        // Audio has a rate, so 16 means seconds: 128000 frames, cut to the 64 - 8 = 56 that remain
        // after the start.
        q.duration = parse_span("--duration", "16");
        input_file in(path, q);
        EXPECT_EQ(in.figures().kind, input_kind::audio);
        EXPECT_EQ(in.figures().channels, r.channels);
        // Known before any sample is read, with start and duration already applied.
        EXPECT_EQ(in.figures().most_samples, 56);
        const samples<double> s = in.read<double>();
        ASSERT_EQ(s.count, 56u);
        // Against each channel read alone, from the start, as stored.
        read_request left, right;
        // For a mono file both requests name channel 1, so a and b hold the same samples.
        left.channel = 1, right.channel = r.channels;
        const samples<double> a = read_input<double>(path, left), b = read_input<double>(path, right);
        ASSERT_EQ(a.count, 64u);
        // The block starts 8 frames in, hence j + 8. For j = 0 in stereo the sources are 0.125 and
        // -0.0625, whose mean is 0.03125.
        for (int j = 0; j < 56; ++j)
            EXPECT_EQ(s.re[0][j], r.channels == 2 ? (a.re[0][j + 8] + b.re[0][j + 8]) / 2 : a.re[0][j + 8]) << j;
        // Float samples hold -5 / 128 exactly, so this encoding can be checked against the value
        // written and not just against another reading.
        if ((r.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) { EXPECT_EQ(b.re[0][5], -5 / 128.0); }
        EXPECT_EQ(s.interval, 1.0 / 8000);
    }
}

TEST(ReadersAudio, AHeaderCannotReserveMoreThanTheFileHolds)
{
    // A FLAC file of 16 frames whose STREAMINFO claims 2^30.
    temp_dir dir;
    const std::string path = write_audio(dir, "big.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1,
                                         std::vector<double>(16, 0.25));
    std::string bytes;
    {
        // The inner scope closes this stream before the same path is written again.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The byte offsets patched below hold only if the file starts with the FLAC marker.
    ASSERT_EQ(bytes.compare(0, 4, "fLaC"), 0);
    bytes[21] = static_cast<char>(bytes[21] & 0xF0);  // total samples: 36 bits from byte 21's low nibble
    // These four bytes are the low 32 bits of the count, high byte first: 0x40 << 24 = 2^30.
    bytes[22] = 0x40, bytes[23] = 0, bytes[24] = 0, bytes[25] = 0;
    // The temporary stream is flushed and closed at the end of this statement, before input_file
    // opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    input_file in(path, read_request());
    // The estimate is tied to the file's size, at most 8192 samples a byte: a file of 100 bytes
    // could state 819200 at most, whatever its header claims.
    EXPECT_LE(in.figures().most_samples, static_cast<long long>(bytes.size()) * 8192);
    EXPECT_LT(in.figures().most_samples, 1LL << 30);
    const samples<double> s = in.read<double>();
    EXPECT_EQ(s.count, 16u);
    // The samples grow as frames decode, from a reservation of a frame a byte.
    EXPECT_LE(s.re[0].capacity(), std::max<std::size_t>(bytes.size(), 16));
}

TEST(ReadersAudio, RefusesSamplesThatAreNotFinite)
{
    temp_dir dir;
    // Stored as doubles because integer PCM cannot hold a NaN. Frames count from 0 and channels
    // from 1 in the message; frame 1 at 8000 Hz is at 1 / 8000 = 0.000125 s.
    const std::string path = write_audio(dir, "nan.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, {0.5, NAN, 1});
    try {
        read_input<double>(path, read_request());
        ADD_FAILURE() << "accepted";
    } catch (const input_error& e) {
        EXPECT_NE(std::string(e.what()).find("nan.wav: frame 1 (at 0.000125 s), channel 1: the sample nan is not finite"),
                  std::string::npos) << e.what();
    }
}

TEST(ReadersInput, KindsAndFiguresBeforeTheRead)
{
    temp_dir dir;
    const std::string text = dir.write("a.txt", "0 1\n1 2\n");
    input_file t(text, read_request());
    EXPECT_EQ(t.figures().kind, input_kind::text);
    EXPECT_EQ(t.figures().bytes, 8u);
    // An upper bound, not a count: 8 bytes / 2 = 4, while the read below finds 2 samples.
    EXPECT_EQ(t.figures().most_samples, 4);  // two bytes a sample at least
    EXPECT_EQ(t.read<double>().count, 2u);

    // A binary file that is no audio is not read as text; neither is a name of audio.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"b.dat", std::string("ab\0cd", 5)},
                                      {"c.wav", "0 1\n"}}) {
        try {
            // The constructor itself refuses, before any read. The first file has a zero byte
            // among its five; the second holds plain text, but its name ends in .wav.
            input_file bad(dir.write(name, bytes), read_request());
            ADD_FAILURE() << name;
        } catch (const input_error& e) {
            EXPECT_NE(std::string(e.what()).find(name + ": not a readable audio file"), std::string::npos) << e.what();
        }
    }
    try {
        input_file missing(dir.file("none.txt"), read_request());
        ADD_FAILURE();
    } catch (const open_error& e) {
        // The error carries the errno value, so a caller can tell a missing file from other
        // failures to open.
        EXPECT_EQ(e.code, ENOENT);
    }
}

// .npy files as numpy.save writes them, made here by hand.
std::string npy(const std::string& descr, const std::string& shape, const std::string& data)
{
    // The 10 bytes before the dict are the 6-byte magic, 2 of version and 2 of length. Blanks pad
    // the whole to a multiple of 64: for '<f8' and (2,) the dict has 57 characters, gets 60 blanks
    // and a line end, and 10 + 118 = 128.
    std::string dict = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shape + ", }";
    while ((10 + dict.size() + 1) % 64) dict += ' ';
    dict += '\n';
    std::string out = "\x93NUMPY\x01";
    out += '\0';
    // The length is stored low byte first and includes the padding and the line end: 118 gives the
    // bytes 118 and 0.
    out += static_cast<char>(dict.size() & 255);
    out += static_cast<char>(dict.size() >> 8);
    return out + dict + data;
}

template <class V>
std::string raw(std::initializer_list<V> values)
{
    std::string out;
    // Copies each value in the byte order of the machine, so the "<" types below presume a
    // little-endian one.
    for (V v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

TEST(ReadersArrays, NpyOfEachNumberType)
{
    temp_dir dir;
    struct row { const char* name; std::string bytes; std::vector<double> re, im; };
    std::string big_endian = raw<double>({1.5, -2});
    // Each 8-byte value is reversed on its own; reversing all 16 bytes at once would also swap the
    // two values.
    std::reverse(big_endian.begin(), big_endian.begin() + 8);
    std::reverse(big_endian.begin() + 8, big_endian.end());
    // The half-precision 0x3C00 is 1 and 0xC000 is -2. 2^53 + 1 lies midway between two doubles
    // and rounds to the even one, 2^53. Complex values alternate real and imaginary parts, so 1,
    // 2, 3, 4 give re {1, 3} and im {2, 4}.
    const row rows[] = {
        {"float64", npy("<f8", "(2,)", raw<double>({1.5, -2})), {1.5, -2}, {}},
        {"big-endian float64", npy(">f8", "(2,)", big_endian), {1.5, -2}, {}},
        {"float32", npy("<f4", "(2,)", raw<float>({0.1f, 3})), {static_cast<double>(0.1f), 3}, {}},
        {"float16", npy("<f2", "(2,)", raw<std::uint16_t>({0x3C00, 0xC000})), {1, -2}, {}},
        {"int16", npy("<i2", "(3,)", raw<std::int16_t>({-7, 0, 300})), {-7, 0, 300}, {}},
        {"uint8", npy("|u1", "(2,)", raw<std::uint8_t>({255, 1})), {255, 1}, {}},
        {"int64 rounded as numpy rounds", npy("<i8", "(1,)", raw<std::int64_t>({(1LL << 53) + 1})), {9007199254740992.0}, {}},
        {"bool", npy("|b1", "(2,)", raw<std::uint8_t>({1, 0})), {1, 0}, {}},
        {"complex128", npy("<c16", "(2,)", raw<double>({1, 2, 3, 4})), {1, 3}, {2, 4}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.write("a.npy", r.bytes);
        input_file in(path, read_request());
        EXPECT_EQ(in.figures().kind, input_kind::npy);
        // The header states the number of values and the data bear it out, so here the figure is
        // exact, unlike for text.
        EXPECT_EQ(in.figures().most_samples, static_cast<long long>(r.re.size()));
        const samples<double> s = in.read<double>();
        EXPECT_EQ(s.re[0], r.re);
        EXPECT_EQ(s.im[0], r.im);
    }
    // Shape (1, 2) is refused for its two dimensions though it holds as many values as (2,). The
    // 16 bytes of the cut-off file make 2 doubles of the 3 promised. '<U3' takes 3 * 4 = 12 bytes,
    // so that file is complete and its type alone is at fault. Elements count from 0.
    const refusal bad[] = {
        {"two dimensions", npy("<f8", "(1, 2)", raw<double>({1, 2})), {}, "an array of shape (1, 2)"},
        {"cut off", npy("<f8", "(3,)", raw<double>({1, 2})), {}, "cut off: its header promises 3 values, the file holds 2"},
        {"strings", npy("<U3", "(1,)", std::string(12, 'a')), {}, "values of type '<U3' are not numbers"},
        {"NaN", npy("<f8", "(2,)", raw<double>({1, NAN})), {}, "a.npy: element 1: value nan is not finite"},
    };
    for (const refusal& b : bad) {
        SCOPED_TRACE(b.name);
        try {
            read_input<double>(dir.write("a.npy", b.text), read_request());
            ADD_FAILURE() << "accepted";
        } catch (const input_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
