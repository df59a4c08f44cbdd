// vesk run as a process on what the shared readers open: audio on standard
// input from a pipe and from a redirected file, the mean of the channels and
// a block of --start and --duration (its table equal to that of the same
// samples written as text), numpy files, and CSV as spreadsheets write it.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <charconv>
#include <cmath>

#include "support/cli_run.hpp"

namespace {

using namespace cli_test;

// Runs "cat input | vesk args" through the shell: standard input is a pipe.
run_result run_vesk_piped(const temp_dir& dir, const std::string& input, const std::vector<std::string>& args)
{
    // Each argument goes in single quotes, so that "F0 raw" stays one word and the shell expands
    // nothing; neither a path nor an argument may hold a single quote itself.
    std::string command = "cat '" + input + "' | '" VESK4_CLI_PROGRAM "'";
    for (const std::string& a : args) command += " '" + a + "'";
    // Both redirections belong to vesk, the last command of the pipeline. Every call in the same
    // folder writes the same two files, so they are read back before the function returns.
    command += " >'" + dir.file(".out") + "' 2>'" + dir.file(".err") + "'";
    const int status = std::system(command.c_str());
    run_result r;
    // A pipeline's status is that of its last command, so this is vesk's exit status and not
    // cat's. The -1 for a shell that did not exit normally equals no exit status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir.file(".out"));
    r.err = slurp(dir.file(".err"));
    return r;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, so
// samples passed as text lose nothing. std::to_string would round them to six decimals.
std::string shortest(double value)
{
    // The longest such form of a double has 24 characters, as in -2.2250738585072014e-308. No
    // terminating null is written, so the string is built from the returned end pointer.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A stereo file of two tones at 8 kHz, written by libsndfile.
std::string write_stereo(const temp_dir& dir, const std::string& name, int format, int frames = 512)
{
    const std::string path = dir.file(name);
    SF_INFO info{};
    info.samplerate = 8000, info.channels = 2, info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // No handle exists after a failed open; a null one asks libsndfile for the error of that open.
    if (!f) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<double> v;
    // Samples are interleaved, left then right, so 512 frames make 1024 doubles; sf_writef_double
    // below counts frames, not doubles.
    for (int j = 0; j < frames; ++j)
        v.push_back(0.5 * std::cos(0.3 * j)), v.push_back(0.25 * std::sin(0.71 * j + 1));
    sf_writef_double(f, v.data(), frames);
    // The file must be closed before vesk or channels_of opens it, since closing completes what is
    // on disk.
    sf_close(f);
    return path;
}

// The channels of an audio file as libsndfile reads them.
std::vector<std::vector<double>> channels_of(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // The size is known only after sf_open has filled info with the file's own frame and channel
    // counts.
    std::vector<double> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(f, all.data(), info.frames);
    sf_close(f);
    std::vector<std::vector<double>> out(static_cast<std::size_t>(info.channels));
    // Undoes the interleaving: with two channels, sample 5 goes to channel 5 % 2 = 1 as its third
    // value.
    for (std::size_t j = 0; j < all.size(); ++j) out[j % out.size()].push_back(all[j]);
    return out;
}

TEST(CliReaders, AudioOnStandardInputFromAPipeOrARedirect)
{
    temp_dir dir;
    // Only the first entry spells out the pair type; it fixes the list's element type, which the
    // bare braces then take.
    for (const auto& [name, format] : {std::pair<const char*, int>{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                       {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                                       {"a.iff", SF_FORMAT_SVX | SF_FORMAT_PCM_16}}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        if (std::string(name) == "a.iff") {
            SF_INFO info{};  // 8SVX holds one channel
            info.samplerate = 8000, info.channels = 1, info.format = format;
            SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
            std::vector<double> v(300);
            for (int j = 0; j < 300; ++j) v[j] = 0.5 * std::cos(0.3 * j);
            sf_writef_double(f, v.data(), 300);
            sf_close(f);
        } else {
            write_stereo(dir, name, format);
        }
        // The run on the named file is the reference for the other two. A failed run ends the test
        // here, as two empty tables would compare equal.
        const run_result named = run_vesk(dir, {path, "--channel", "1"});
        ASSERT_EQ(named.status, 0) << named.err;
        // 1 / 8000 Hz = 0.000125 s; no --rate is given, so the interval has to come from the audio
        // header.
        EXPECT_NE(named.out.find("sample interval 0.000125 s (from the audio file)"), std::string::npos);
        const run_result piped = run_vesk_piped(dir, path, {"-", "--channel", "1"});
        ASSERT_EQ(piped.status, 0) << piped.err;
        // Rows are compared rather than whole outputs, because the comment lines above a table
        // name its input.
        EXPECT_EQ(parse_table(piped.out).rows, parse_table(named.out).rows);
        const run_result redirected = run_vesk(dir, {"-", "--channel", "1"}, slurp(path));
        ASSERT_EQ(redirected.status, 0) << redirected.err;
        EXPECT_EQ(parse_table(redirected.out).rows, parse_table(named.out).rows);
    }
    // Text from a pipe is read as text.
    const std::string text = dir.write("t.txt", "0 1\n1 2\n2 4\n");
    // The argument is "-" as for the audio above, so there is no file extension to tell text from
    // sound.
    const run_result piped = run_vesk_piped(dir, text, {"-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(parse_table(piped.out).rows, parse_table(run_vesk(dir, {text}).out).rows);
}

TEST(CliReaders, ChannelMeanAndBlockEqualTheSameSamplesAsText)
{
    temp_dir dir;
    const std::string wav = write_stereo(dir, "s.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The expected samples are read back from the file: it stores 32-bit floats, so the doubles
    // given to write_stereo were rounded on the way.
    const std::vector<std::vector<double>> c = channels_of(wav);
    // --start 0.01 s and --duration 0.02 s at 8 kHz: frames 80 to 239.
    std::string text;
    // 0.01 s * 8000 = frame 80, and 0.02 s * 8000 = 160 frames, so the loop ends before 240. The
    // mix is the mean of the channels, not their sum.
    for (int j = 80; j < 240; ++j) text += shortest((c[0][j] + c[1][j]) / 2) + "\n";
    const std::string txt = dir.write("mean.txt", text);
    for (const char* mode : {"F0 raw", "F16 raw"}) {
        SCOPED_TRACE(mode);
        const run_result audio = run_vesk(dir, {wav, "--channel", "mix", "--start", "0.01", "--duration", "0.02s", "--mode", mode});
        // The text carries no rate, so it is given here to put both tables on the same
        // frequencies.
        const run_result plain = run_vesk(dir, {txt, "--rate", "8000", "--mode", mode});
        ASSERT_EQ(audio.status, 0) << audio.err;
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_NE(audio.out.find("n = 160 samples"), std::string::npos) << audio.out;
        EXPECT_EQ(parse_table(audio.out).rows, parse_table(plain.out).rows);
    }
    // A block of a text file counts samples where no rate is known.
    const run_result block = run_vesk(dir, {txt, "--start", "10", "--duration", "50"});
    ASSERT_EQ(block.status, 0) << block.err;
    EXPECT_NE(block.out.find("n = 50 samples"), std::string::npos) << block.out;
}

TEST(CliReaders, SpreadsheetCsvAndNumpyFiles)
{
    temp_dir dir;
    const std::string plain = dir.write("plain.txt", "1700 5\n1701 11\n1702 16\n1703 23\n1704 36\n");
    const run_result expected = run_vesk(dir, {plain, "--time", "1"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    // The byte order mark must not stick to YEAR, nor the carriage return to SUNACTIVITY, or the
    // lookup by name below would fail. The \xBF escape ends at the Y only because Y is no hex
    // digit; a name starting with A to F would need a split literal.
    const std::pair<const char*, std::string> files[] = {
        {"quoted.csv", "\"YEAR\",\"SUNACTIVITY\"\n\"1700\",\"5.0\"\n\"1701\",\"11.0\"\n\"1702\",\"16.0\"\n\"1703\",\"23.0\"\n\"1704\",\"36.0\"\n"},
        {"bom.csv", "\xEF\xBB\xBFYEAR,SUNACTIVITY\r\n1700,5\r\n1701,11\r\n1702,16\r\n1703,23\r\n1704,36\r\n"},
        {"semicolons.csv", "YEAR;SUNACTIVITY\n1700;5\n1701;11\n1702;16\n1703;23\n1704;36\n"},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        const run_result r = run_vesk(dir, {dir.write(name, contents), "--time", "YEAR", "--re", "SUNACTIVITY"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(parse_table(r.out).rows, parse_table(expected.out).rows);
    }
    // An .npy array of the same values (little-endian float64).
    std::string dict = "{'descr': '<f8', 'fortran_order': False, 'shape': (5,), }";
    while ((10 + dict.size() + 1) % 64) dict += ' ';
    // The 10 bytes before the dictionary and this newline count towards the multiple of 64: 57
    // characters and 60 spaces make 10 + 117 + 1 = 128.
    dict += '\n';
    // The explicit 8 keeps the null byte of the version, where a plain literal would end. The
    // header length, 118, follows as two bytes, low byte first; the fixed high byte of zero holds
    // for lengths below 256.
    std::string npy = std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(dict.size()) + '\0' + dict;
    // The doubles are appended in the machine's own byte order, which matches '<f8' on a
    // little-endian host.
    for (double v : {5.0, 11.0, 16.0, 23.0, 36.0}) npy.append(reinterpret_cast<const char*>(&v), 8);
    // The array has no time column; a rate of 1 equals the yearly step of the reference.
    const run_result r = run_vesk(dir, {dir.write("a.npy", npy), "--rate", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parse_table(r.out).rows, parse_table(expected.out).rows);
}

TEST(CliReaders, TheDefaultColumnIsTheFirstOfValuesNotAnIndexNorTheTime)
{
    // A yearly series as pandas saves it: its index first, in an unnamed column.
    std::string pandas = ",YEAR,SUNACTIVITY\n";
    std::string values = "# a\n";
    const double activity[] = {5, 11, 16, 23, 36, 58, 29, 20, 10, 8, 3, 0, 0, 2, 11, 27};
    for (int j = 0; j < 16; ++j) {
        // The first row reads "0,1700.0,5". Index and year both grow by one per row, so either
        // could be mistaken for data.
        pandas += std::to_string(j) + "," + std::to_string(1700 + j) + ".0," + shortest(activity[j]) + "\n";
        values += shortest(activity[j]) + "\n";
    }
    temp_dir dir;
    const std::string yearly = dir.write("yearly.csv", pandas);
    const run_result expected = run_vesk(dir, {dir.write("values.txt", values), "--rate", "1"});
    ASSERT_EQ(expected.status, 0) << expected.err;
    // An empty warning means that none may appear at all.
    struct row { const char* name; std::vector<std::string> args; std::string source, warning; };
    const row rows[] = {
        {"with --time YEAR", {yearly, "--time", "YEAR"}, "column SUNACTIVITY",
         "the values are read from column 3 (SUNACTIVITY); column 1 (unnamed) counts the rows, column 2 (YEAR) is "
         "the time column; give --re to read another"},
        {"without --time: YEAR counts the rows too", {yearly, "--rate", "1"}, "column SUNACTIVITY",
         "column 2 (YEAR) counts the rows"},
        {"named, no warning", {yearly, "--time", "YEAR", "--re", "SUNACTIVITY"}, "column SUNACTIVITY", ""},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const run_result r = run_vesk(dir, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.source), std::string::npos) << r.out.substr(0, 200);
        if (c.warning.empty()) {
            EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find("yearly.csv: warning: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        }
        // The spectrum of the activity itself, not of the years.
        const table got = parse_table(r.out), want = parse_table(expected.out);
        // Equal sizes are required first, so that k stays inside both tables.
        ASSERT_EQ(got.rows.size(), want.rows.size());
        for (std::size_t k = 0; k < got.rows.size(); ++k)
            EXPECT_EQ(got.at(k, "magnitude"), want.at(k, "magnitude")) << k;
    }
}

}  // namespace
