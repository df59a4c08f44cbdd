// Every kind of bad input to vesk, as a table: the one line on standard
// error, the exit status (2 for usage, 1 for data), and nothing half-written
// on standard output.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "support/cli_run.hpp"

namespace {

using namespace cli_test;

// Four lines of two numeric columns and no header. Rows below depend on that exact shape: --re 5
// must be told that the file has 2 columns, --start 4 that it holds 4 samples, and --sigma 9 has
// to be too large for it. Changing this text changes what those rows expect.
const std::string good = "0 1\n1 2\n2 3\n3 4\n";

// A 16-bit WAV whose header claims 2^30 + 1 samples, as a sparse file.
std::string huge_wav(const temp_dir& dir)
{
    // Three rows of the table use this file. Those with --channel 2 and --time-unit expect their
    // own message and no other line, so vesk has to report those errors ahead of the sample limit.
    const std::string path = dir.file("huge.wav");
    // One channel of 16 bits makes a sample two bytes, which the size arithmetic below assumes.
    // The row asking for channel 2 also relies on the file having a single channel.
    SF_INFO info{};
    info.samplerate = 8000, info.channels = 1, info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    const short two[2] = {1, 2};
    // Two real samples are enough to have libsndfile lay out a genuine header, which is then
    // patched instead of being built by hand.
    sf_write_short(f, two, 2);
    // Closing completes the header and flushes the file, so it must come before the bytes are read
    // back.
    sf_close(f);
    std::string bytes = slurp(path);
    // Offset of the data chunk's four-letter id. The chunk's size field lies at data + 4 and its
    // samples begin at data + 8; the lines below count from here, so the length of the header
    // before it need not be known.
    const std::size_t data = bytes.find("data");
    // Two bytes for each of 2^30 + 1 samples: 1073741825 * 2 = 2147483650. That is above the
    // largest signed 32-bit value, 2147483647, so the arithmetic has to stay unsigned; it still
    // fits in 32 bits. The sample count is just one above the limit of 1073741824 that the error
    // message names.
    const std::uint32_t data_bytes = ((1u << 30) + 1) * 2;
    // The RIFF size leaves out the first 8 bytes of the file (the id and this field), hence the -
    // 8 after the full length data + 8 + data_bytes. With the id at offset 36, for example, it is
    // 36 + 2147483650 = 2147483686.
    const std::uint32_t riff_bytes = static_cast<std::uint32_t>(data + 8 + data_bytes - 8);
    // The size field follows the four letters at the start of the file. memcpy stores the host's
    // byte order and RIFF sizes are little-endian, so the patch presumes a little-endian machine.
    std::memcpy(&bytes[4], &riff_bytes, 4);
    std::memcpy(&bytes[data + 4], &data_bytes, 4);
    // Cuts off the two real samples and keeps the header, so the sample area consists only of the
    // hole made below.
    bytes.resize(data + 8);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream could still hold the bytes in its buffer when truncate runs.
    std::ofstream(path, std::ios::binary) << bytes;
    // Here truncate lengthens the file to what the header claims. The added part is a hole that
    // reads as zeros, so on a file system with sparse files some 2 GiB of samples take almost no
    // disk space. The length passes 2^31 - 1, so off_t must be wider than 32 bits.
    if (truncate(path.c_str(), static_cast<off_t>(data + 8 + data_bytes)) != 0) throw std::runtime_error("truncate");
    return path;
}

// One row of the table: how to build the command line, and what vesk must answer to it.
struct error_case {
    const char* name;
    // A function and not a ready list, because the paths depend on a directory that exists only
    // once the test reaches the row. Calling it also writes the input files, so it must be called
    // before vesk starts.
    std::function<std::vector<std::string>(const temp_dir&)> args;  // files made in the directory
    int status;
    // Matched as a substring, so a row can leave out what varies between runs, such as the path of
    // the temporary directory in front of data.txt.
    std::string message;  // part of the one line on standard error
};

// The fixed name is what lets rows expect texts such as "data.txt:3: column 2". A row that needs
// two text files must name the second one itself, since a second call uses the same name.
std::string file(const temp_dir& d, const std::string& text) { return d.write("data.txt", text); }

const std::vector<error_case>& error_cases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The status in each row is what counts, not the heading it stands under: several rows
    // below the data errors, such as those for --delimiter and --channel 0, expect 2.
    static const std::vector<error_case> cases = {
        // Usage errors: exit status 2.
        {"unknown option", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--bogus"}; },
         2, "The following argument was not expected: --bogus"},
        {"no input", [](const temp_dir&) { return std::vector<std::string>{}; }, 2, "files is required"},
        {"mode without a tag", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "f0"}; },
         2, "mode \"f0\": unknown word \"f0\"; expected one of the tags F0 F1 F2 F4 F8 F16 GX FC FX FE FW"},
        {"mode F10", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F10"}; },
         2, "unknown word \"F10\""},
        {"two tags", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F0 FC"}; },
         2, "more than one tag"},
        {"exponent above 30", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--exponent", "31"}; },
         2, "--exponent must be a whole number from 0 to 30, got 31"},
        {"peaks of zero", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--peaks", "0"}; },
         2, "--peaks must be a positive whole number, got 0 (see vesk --help)"},
        {"peaks not whole", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--peaks", "1.5"}; },
         2, "--peaks must be a positive whole number, got 1.5"},
        {"peaks beyond any count", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--peaks", "99999999999999999999"}; },
         2, "--peaks must be a positive whole number, got 99999999999999999999 (too large)"},
        {"exponent not a number", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--exponent", "abc"}; },
         2, "--exponent must be a whole number from 0 to 30, got abc"},
        {"jobs of zero", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "-j", "0"}; },
         2, "--jobs must be a positive whole number, got 0"},
        {"unknown element type", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--type", "float"}; },
         2, "--type must be double, long-double, complex or complex-long-double, got float"},
        {"unknown table format", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--table-format", "xml"}; },
         2, "--table-format must be tsv or csv, got xml"},
        {"gaussian width of zero", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "GX", "--gauss", "0"}; },
         2, "--gauss must be a positive, finite width, got 0"},
        {"negative gaussian width", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "GX", "--gauss", "-3"}; },
         2, "--gauss must be a positive, finite width, got -3"},
        {"gaussian width beyond a double in samples", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "GX", "--gauss", "1e300s", "--rate", "1e10"}; },
         2, "data.txt: --gauss 1e300s is inf samples at this sample interval; --gauss must be a positive, finite width"},
        {"value of another mode", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--freq", "0.1"}; },
         2, "--freq has no meaning for mode \"F0 raw\""},
        {"segmented without sigma", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "FC"}; },
         2, "mode \"FC\" needs --sigma"},
        {"width not a number", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F0", "--widths", "1,x"}; },
         2, "--widths: \"x\" is not a finite number"},
        {"table file extension", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "-o", d.file("t.txt")}; },
         2, "-o: the table file must end in .tsv or .csv"},
        {"Hz without a sample interval", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F0", "--widths", "1Hz,2Hz"}; },
         2, "--widths 1Hz needs the sample interval"},
        {"column number 0", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--re", "0"}; },
         2, "--re 0: columns are numbered from 1"},
        {"rate not a number", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--rate", "nan"}; },
         2, "--rate: \"nan\" is not a finite number"},
        {"rate of zero", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--rate", "0"}; },
         2, "--rate: \"0\" is not a positive rate with a finite sample interval"},
        {"rate without a finite interval", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--rate", "1e-320"}; },
         2, "--rate: \"1e-320\" is not a positive rate with a finite sample interval"},
        {"one side of complex input", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--im", "1", "--sides", "one"}; },
         2, "--sides one: a one-sided spectrum needs real input"},
        {"unknown detrend", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--detrend", "quadratic"}; },
         2, "--detrend: quadratic not in {none,constant,linear}"},
        {"periodogram of a derivative mode", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F1 raw", "--scaling", "density"}; },
         2, "--scaling: mode \"F1 raw\" makes no periodogram; its tag must be one of F0, F8, F16, GX"},
        {"periodogram of complex elements", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--type", "complex", "--scaling", "spectrum"}; },
         2, "--scaling: the periodogram needs a real element type"},
        {"time unit not a word", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--time-unit", "1/s"}; },
         2, "--time-unit \"1/s\": a unit is a word"},
        {"unit suffix with another time unit", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--time", "1", "--time-unit", "day", "--mode", "F0", "--widths", "0.1Hz,0.2Hz"}; },
         2, "\"0.1Hz\": with --time-unit day give mode values in bins or samples"},
        {"time unit of an audio file", [](const temp_dir& d) { return std::vector<std::string>{huge_wav(d), "--time-unit", "ms"}; },
         2, "--time-unit ms: an audio file's rate counts samples per second"},
        // Data errors: exit status 1.
        {"missing file", [](const temp_dir& d) { return std::vector<std::string>{d.file("absent.txt")}; },
         1, "absent.txt: cannot open: No such file or directory"},
        {"directory", [](const temp_dir& d) { return std::vector<std::string>{d.path.string()}; },
         1, "cannot read: Is a directory"},
        {"no numeric data", [](const temp_dir& d) { return std::vector<std::string>{file(d, "# only a comment\n\n")}; },
         1, "data.txt: no numeric data"},
        {"column that does not exist", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--re", "5"}; },
         1, "--re 5: column 5 does not exist (the file has 2 columns)"},
        {"header name that does not exist", [](const temp_dir& d) { return std::vector<std::string>{file(d, "t,v\n0,1\n"), "--re", "x"}; },
         1, "--re x: no column of that name (columns: t, v)"},
        {"field not a number", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1 2\n2 abc\n")}; },
         1, "data.txt:3: column 2: \"abc\" is not a number (--skip-bad skips such lines)"},
        {"field out of range", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1 1e999\n")}; },
         1, "data.txt:2: column 2: \"1e999\" is out of range"},
        {"short line", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1\n")}; },
         1, "data.txt:2: column 2 is missing (the line has 1 fields)"},
        {"time that does not increase", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n0 2\n"), "--time", "1"}; },
         1, "data.txt:2: the time column does not increase (from 0 to 0)"},
        {"time column wider than the largest double", [](const temp_dir& d) { return std::vector<std::string>{file(d, "-1e308 1\n0 2\n1e308 3\n"), "--time", "1"}; },
         1, "data.txt: the time column from -1e+308 to 1e+308 gives the sample interval inf: the interval and the rate it gives must be finite"},
        {"time step without a finite rate", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n5e-324 2\n1e-323 3\n"), "--time", "1"}; },
         1, "data.txt: the time column from 0 to 1e-323 gives the sample interval 5e-324"},
        {"uneven time steps", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1 2\n2 3\n3.1 4\n4.1 5\n"), "--time", "1"}; },
         1, "data.txt:4: time step 1.1 differs from the first step 1 by more than 1e-6 relative"},
        {"too many samples", [](const temp_dir& d) { return std::vector<std::string>{huge_wav(d)}; },
         1, "too many samples: 1073741825 exceed the limit of 1073741824"},
        {"audio channel", [](const temp_dir& d) { return std::vector<std::string>{huge_wav(d), "--channel", "2"}; },
         1, "channel 2 does not exist (the file has 1 channel)"},
        {"delimiter that is none", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--delimiter", "|"}; },
         2, "--delimiter: \"|\" is not a delimiter (comma, semicolon, tab, blank or auto)"},
        {"channel 0", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--channel", "0"}; },
         2, "--channel: \"0\" is not a channel"},
        {"channel of a text file", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--channel", "2"}; },
         2, "--channel chooses a channel of an audio file"},
        {"seconds without a rate", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--start", "1s"}; },
         2, "--start 1s: seconds need the sample rate"},
        {"start after the end", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--start", "4"}; },
         1, "--start 4 starts after the end: the file holds 4 samples"},
        {"NaN", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1 NaN\n2 3\n")}; },
         1, "data.txt:2: column 2: \"NaN\" is not a finite number (--skip-bad skips such lines)"},
        {"infinity in a time column", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\ninf 2\n"), "--time", "1"}; },
         1, "data.txt:2: column 1: \"inf\" is not a finite number"},
        {"control characters escaped", [](const temp_dir& d) { return std::vector<std::string>{file(d, "0 1\n1 \x1b]0;x\x07\n")}; },
         1, "column 2: \"\\x1b]0;x\\x07\" is not a number"},
        {"binary file", [](const temp_dir& d) { return std::vector<std::string>{d.write("b.bin", std::string("\x01\0\x02", 3))}; },
         1, "b.bin: not a readable audio file"},
        {"stereo channel 3", [](const temp_dir& d) {
             const std::string path = d.file("s.wav");
             SF_INFO info{};
             // Two channels, so that asking for the third is one too many. The expected text has
             // the plural "2 channels", where the mono file above gives "1 channel".
             info.samplerate = 8000, info.channels = 2, info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
             SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
             const short frames[4] = {1, 2, 3, 4};
             // The writef calls count frames, not values: the four shorts are two frames of two
             // channels, (1, 2) and (3, 4).
             sf_writef_short(f, frames, 2);
             sf_close(f);
             return std::vector<std::string>{path, "--channel", "3"}; },
         1, "channel 3 does not exist (the file has 2 channels)"},
        {"malformed Ogg Vorbis", [](const temp_dir& d) {
             const std::string path = d.file("cut.ogg");
             SF_INFO info{};
             info.samplerate = 8000, info.channels = 1, info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
             SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
             // One second at 8000 Hz. With a single channel, frames and values are the same
             // number, so 8000 serves for both below.
             std::vector<double> tone(8000);
             // A sine at half of full scale, advancing 0.05 radians a sample, which is about 64 Hz
             // at this rate.
             for (int j = 0; j < 8000; ++j) tone[j] = 0.5 * std::sin(0.05 * j);
             sf_writef_double(f, tone.data(), 8000);
             sf_close(f);
             // Shortens the finished file to its first 200 bytes. The start by which libsndfile
             // recognises Ogg survives while the rest of the stream is gone, so the expected
             // answer is a malformed file and not an unknown format.
             if (truncate(path.c_str(), 200) != 0) throw std::runtime_error("truncate");
             return std::vector<std::string>{path}; },
         1, "cut.ogg: not a readable audio file: Supported file format but file is malformed"},
        {"sigma the library refuses", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "FC raw", "--sigma", "9", "--freq", "0"}; },
         1, "the library refused the analysis: VESK4: sigma too large"},
        // The reference frequency beyond the Nyquist frequency, in the unit it was given in.
        {"frequency above the Nyquist frequency", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "FC raw", "--sigma", "3", "--freq", "1.5"}; },
         2, "--freq 1.5 is above the Nyquist frequency, 1 (half the sampling rate)"},
        {"frequency in Hz above the Nyquist frequency", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--rate", "22050", "--mode", "FC raw", "--sigma", "3", "--freq", "20000Hz"}; },
         2, "--freq 20000Hz is above the Nyquist frequency, 11025 Hz"},
        {"segmented mode without --freq", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "FX", "--sigma", "3"}; },
         2, "mode \"FX\" needs --freq (the reference frequency"},
        // A table of 2^22 rows alone takes some 900 MiB; refused before the
        // file is read (cli_estimate_test measures the figures).
        {"more memory than allowed", [](const temp_dir& d) { return std::vector<std::string>{file(d, good), "--mode", "F0", "--exponent", "22", "--widths", "1e-6,2e-6", "--max-memory", "100M"}; },
         1, "of memory, more than --max-memory 100.0 MiB (estimated before reading the file)"},
    };
    return cases;
}

// Runs each row as its own vesk process and checks status, message, prefix, line count and
// standard output. The checks are EXPECT, so a failing row does not stop the later ones and one
// run shows every row that is off.
TEST(CliErrors, EachBadInputGivesOneLineAndItsExitStatus)
{
    for (const error_case& c : error_cases()) {
        // All rows share this one test, so the trace is what tells which row a failure belongs to.
        SCOPED_TRACE(c.name);
        // A new directory for each row: every data.txt has the same name, and files left by one
        // row must not be there for the next.
        temp_dir dir;
        const run_result r = run_vesk(dir, c.args(dir));
        EXPECT_EQ(r.status, c.status) << r.err;
        // On a mismatch the whole of standard error is printed, which shows the wording vesk
        // really used.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix;
        // a "vesk: " further along the line does not count.
        EXPECT_EQ(r.err.rfind("vesk: ", 0), 0u) << r.err;
        // Exactly one line break: a second message, or a usage text after the error, would fail
        // here. It also guards the row with control characters, whose field has to be shown
        // escaped within the line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << "nothing on standard output";
    }
}

TEST(CliErrors, SkipBadSkipsAndCountsTheLines)
{
    temp_dir dir;
    // Six lines, of which two are to be skipped, leaves the n = 4 expected below: a skipped line
    // is dropped, and no sample is put in its place.
    const std::string path = dir.write("data.txt", "0 1\n1 x\n2 3\n3 4 5\n4,5\n5 6\n");
    const run_result r = run_vesk(dir, {path, "--skip-bad"});
    // Skipping is not a failure: the status is 0 and the count of skipped lines goes to standard
    // error, apart from the results.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("data.txt: skipped 2 lines with fields that are not numbers"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("n = 4 samples"), std::string::npos) << r.out;
    // Three of the six lines go: nan, -inf and x. The first two are the "2 of them not finite", a
    // share of the 3 and not an addition to it, and 6 - 3 leaves n = 3.
    const run_result infinite = run_vesk(dir, {dir.write("nan.txt", "0 1\n1 nan\n2 3\n3 -inf\n4 x\n5 6\n"), "--skip-bad"});
    EXPECT_EQ(infinite.status, 0) << infinite.err;
    EXPECT_NE(infinite.err.find("nan.txt: skipped 3 lines with fields that are not numbers (2 of them not finite: NaN or infinity)"),
              std::string::npos) << infinite.err;
    EXPECT_NE(infinite.out.find("n = 3 samples"), std::string::npos) << infinite.out;
}

// These settings are doubtful but not wrong, so vesk must warn, still write its table and end with
// status 0, unlike the rows of the error table.
TEST(CliErrors, ValuesThatSkipTheSmoothingGiveAWarning)
{
    temp_dir dir;
    const std::string path = dir.write("data.txt", good);
    // Each row holds the options that follow the input path, and the start of the warning. The
    // widths 1,5 have the ratio 5, above 4.684; the widths 1,2 have the ratio 2, inside the range,
    // so that row gets the warning about the half-width and not the one about the ratio.
    struct { std::vector<std::string> args; std::string warning; } cases[] = {
        {{"--mode", "F0"}, "widths inner = 0, outer = 0 define no smoothing kernel"},
        // Without --widths (as "--mode F16" alone): what to add.
        {{"--mode", "F16"}, "widths inner = 0, outer = 0 define no smoothing kernel: the output is neither smoothed nor scaled; add --widths INNER,OUTER to smooth (e.g. "
                            "--widths 1,2), or write the mode with raw (\"F16 raw\") for the block's power"},
        {{"--mode", "F0", "--widths", "1,5"}, "widths inner = 1, outer = 5: the ratio outer / inner lies outside [1.472, 4.684]"},
        // Four bins: a kernel of half-width 2 reaches over all of them.
        {{"--mode", "F0", "--widths", "1,2"}, "widths inner = 1, outer = 2 give a smoothing kernel of half-width 2 bins, which covers all 4 bins: every bin is blanked"},
        {{"--mode", "F0", "--widths", "1e-300,2e-300"}, "widths inner = 1e-300, outer = 2e-300 define no smoothing kernel"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {path};
        // The input path stays first and the row's options follow it, so the rows need not know
        // the path.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run_vesk(dir, args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The warning must name the input and follow directly after "warning: ". Text after the
        // quoted part is allowed, which is why rows can stop before the end of the sentence.
        EXPECT_NE(r.err.find("vesk: " + path + ": warning: " + c.warning), std::string::npos) << r.err;
        // The column heading of the table on standard output shows that the analysis went ahead
        // despite the warning.
        EXPECT_NE(r.out.find("bin\t"), std::string::npos);
    }
    // The counterpart: widths with the same ratio of 2 as 1,2 but half the size must leave
    // standard error empty, on the same four samples. Without it, a vesk that warned every time
    // would pass the loop above.
    EXPECT_EQ(run_vesk(dir, {path, "--mode", "F0", "--widths", "0.5,1"}).err, "");
    // Widths of a few 1e-39 bins still define a kernel over 64 samples.
    std::string samples;
    // One number to a line, running 0 to 6 over and over. The 64 samples are 2^6, in step with
    // --exponent 6, and --re 1 picks the only column.
    for (int j = 0; j < 64; ++j) samples += std::to_string(j % 7) + "\n";
    const std::string column = dir.write("column.txt", samples);
    // All three pairs keep the ratio 2, so only their size is put to the test. Standard error must
    // be wholly empty, whereas the far smaller 1e-300,2e-300 above must give a warning.
    for (const char* widths : {"4e-39,8e-39", "1e-35,2e-35", "1e-31,2e-31"})
        EXPECT_EQ(run_vesk(dir, {column, "--re", "1", "--exponent", "6", "--mode", "F0", "--widths",
                                 widths}).err,
                  "")
            << widths;
}

}  // namespace
