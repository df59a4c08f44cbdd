// vesk run as a process on a cosine written as text, CSV and WAV: the peak
// bins and their frequencies, and the table's numbers bit for bit against the
// library called directly on the same samples, for each element type and a
// mode of each family.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "duon/duon.hpp"
#include "support/cli_run.hpp"
#include "frontend/spectra/construct.hpp"
#include "vesk/vesk.hpp"

namespace {

using namespace cli_test;
using cd = duon4::duon<double>;
using cld = duon4::duon<long double>;

constexpr int n = 1024;          // samples
constexpr double rate = 1024.0;  // Hz: the cosine's 128 Hz falls on bin 128
constexpr double pi = 3.14159265358979323846;

template <class R>
R parse(const std::string& text)
{
    R value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: \"" + text + "\"");
    return value;
}

template <class R>
std::string shortest(R value)
{
    char text[48];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Bits of a part: 8 bytes of a double, the 10 significant bytes of an x87 long double.
template <class R>
bool same_bits(R a, R b)
{
    return std::memcmp(&a, &b, std::is_same<R, double>::value ? 8 : 10) == 0;
}

// The sample file: time, then four signals a, b, c, d (a is the cosine).
struct signal_file {
    std::vector<std::vector<std::string>> fields;  // per line: t, a, b, c, d as written
    std::string text(char sep, bool header) const
    {
        std::string out = "# a cosine of 128 Hz sampled at 1024 Hz\n";
        if (header) out += std::string("time") + sep + "a" + sep + "b" + sep + "c" + sep + "d\n";
        for (const auto& line : fields) {
            for (std::size_t c = 0; c < line.size(); ++c) out += (c ? std::string(1, sep) : "") + line[c];
            out += "\n";
        }
        return out;
    }
};

const signal_file& samples_file()
{
    static const signal_file file = [] {
        signal_file f;
        for (int j = 0; j < n; ++j) {
            const double t = j / rate;
            f.fields.push_back({shortest(t), shortest(std::cos(2 * pi * 128 * t)),
                                shortest(0.5 * std::sin(2 * pi * 64 * t)),
                                shortest(0.25 * std::cos(2 * pi * 300 * t + 1)),
                                shortest(0.125 * std::sin(2 * pi * 17 * t))});
        }
        return f;
    }();
    return file;
}

template <class T> struct parts { using R = T; static constexpr bool complex = false; };
template <class P> struct parts<duon4::duon<P>> { using R = P; static constexpr bool complex = true; };

// The samples of the file as the library takes them: real types a + i b,
// complex types (a + i b) and (c + i d) for the real and imaginary parts.
template <class T>
void file_samples(std::vector<T>& x, std::vector<T>& y)
{
    using R = typename parts<T>::R;
    x.clear(), y.clear();
    for (const auto& line : samples_file().fields) {
        if constexpr (parts<T>::complex) {
            x.push_back(T(parse<R>(line[1]), parse<R>(line[2])));
            y.push_back(T(parse<R>(line[3]), parse<R>(line[4])));
        } else {
            x.push_back(parse<R>(line[1]));
            y.push_back(parse<R>(line[2]));
        }
    }
}

template <class T>
std::unique_ptr<vesk4::vesk<T>> direct(const std::vector<T>& x, const std::vector<T>& y, int p,
                                       const std::string& mode, const std::vector<double>& v)
{
    return vesk4::frontend::construct(x.data(), y.data(), static_cast<int>(x.size()), p, mode, v);
}

// Every row of the table against the analyzer's arrays, bit for bit.
template <class T>
void expect_table_is_library(const table& t, const vesk4::vesk<T>& a, bool natural, double interval)
{
    using R = typename parts<T>::R;
    const std::size_t nfft = static_cast<std::size_t>(a.nfft);
    ASSERT_EQ(t.rows.size(), nfft);
    const T* re = natural ? a.re : a.out_re;
    const T* im = natural ? a.im : a.out_im;
    int mismatches = 0;
    for (std::size_t k = 0; k < nfft && mismatches < 5; ++k) {
        ASSERT_EQ(t.at(k, "bin"), std::to_string(k));
        R got[4], want[4];
        if constexpr (parts<T>::complex) {
            got[0] = parse<R>(t.at(k, "re_real")), got[1] = parse<R>(t.at(k, "re_imag"));
            got[2] = parse<R>(t.at(k, "im_real")), got[3] = parse<R>(t.at(k, "im_imag"));
            want[0] = re[k].re, want[1] = re[k].im, want[2] = im[k].re, want[3] = im[k].im;
        } else {
            got[0] = parse<R>(t.at(k, "re")), got[1] = parse<R>(t.at(k, "im"));
            want[0] = re[k], want[1] = im[k];
        }
        for (int c = 0; c < (parts<T>::complex ? 4 : 2); ++c)
            if (!same_bits(got[c], want[c])) {
                ADD_FAILURE() << "bin " << k << " part " << c << ": table " << shortest(got[c])
                              << ", library " << shortest(want[c]);
                ++mismatches;
            }
        // The frequency axis: centred (k - N/2) / (N d), or natural.
        const double index = natural ? (k < (nfft + 1) / 2 ? double(k) : double(k) - double(nfft))
                                     : double(k) - double(nfft / 2);
        EXPECT_NEAR(parse<double>(t.at(k, interval > 0 ? "frequency_Hz" : "frequency_cycles_per_sample")),
                    index / (double(nfft) * (interval > 0 ? interval : 1.0)), 1e-9);
    }
}

struct mode_case {
    const char* name;
    std::vector<std::string> args;   // mode options of vesk
    std::string mode;
    int exponent;                    // for the direct call
    std::vector<double> values;      // the constructor's trailing values
};

// One mode of each family; the segmented one gives its frequency in Hz
// (128 Hz = 0.25 of half the sampling rate).
const std::vector<mode_case>& mode_cases()
{
    static const std::vector<mode_case> cases = {
        {"plain", {"--mode", "F0 raw"}, "F0 raw", 10, {0.0, 0.0}},
        {"windowed", {"--mode", "F16", "--widths", "1,2"}, "F16", 10, {1.0, 2.0}},
        {"gaussian", {"--mode", "GX", "--gauss", "200", "--widths", "1,2"}, "GX", 10, {200.0, 1.0, 2.0}},
        {"derivative", {"--mode", "F1 raw"}, "F1 raw", 10, {0.0, 0.0}},
        {"segmented", {"--mode", "FX raw", "--freq", "128Hz", "--sigma", "5", "--exponent", "4"},
         "FX raw", 4, {0.25, 5.0, 0.0, 0.0}},
    };
    return cases;
}

template <class T>
class CliTable : public ::testing::Test {};
using element_types = ::testing::Types<double, long double, cd, cld>;
TYPED_TEST_SUITE(CliTable, element_types);

const char* type_option(double*) { return "double"; }
const char* type_option(long double*) { return "long-double"; }
const char* type_option(cd*) { return "complex"; }
const char* type_option(cld*) { return "complex-long-double"; }

TYPED_TEST(CliTable, EqualsTheLibraryBitForBitInAModeOfEachFamily)
{
    using T = TypeParam;
    temp_dir dir;
    const std::string file = dir.write("signal.txt", samples_file().text(' ', false));
    std::vector<T> x, y;
    file_samples(x, y);
    const std::vector<std::string> columns =
        parts<T>::complex ? std::vector<std::string>{"--re", "2,3", "--im", "4,5"}
                          : std::vector<std::string>{"--re", "2", "--im", "3"};
    for (const mode_case& c : mode_cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {file, "--time", "1", "--type", type_option(static_cast<T*>(nullptr)),
                                         "--detrend", "none", "--sides", "two"};
        args.insert(args.end(), columns.begin(), columns.end());
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run_vesk(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto a = direct(x, y, c.exponent, c.mode, c.values);
        expect_table_is_library(parse_table(r.out), *a, false, 1.0 / rate);
    }
    // The transform in natural order.
    std::vector<std::string> args = {file, "--type", type_option(static_cast<T*>(nullptr)), "--natural",
                                     "--detrend", "none", "--sides", "two"};
    args.insert(args.end(), columns.begin(), columns.end());
    const run_result r = run_vesk(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_table_is_library(parse_table(r.out), *direct(x, y, 10, "F0 raw", {0.0, 0.0}), true, 0.0);
}

// The two strongest bins of a real cosine of 128 Hz over both sides: +-128 Hz,
// bins 640 and 384.
void expect_cosine_peaks(const run_result& r)
{
    ASSERT_EQ(r.status, 0) << r.err;
    const table t = parse_table(r.out);
    ASSERT_EQ(t.rows.size(), 2u);
    std::set<std::string> bins, frequencies;
    for (std::size_t k = 0; k < 2; ++k) bins.insert(t.at(k, "bin")), frequencies.insert(t.at(k, "frequency_Hz"));
    EXPECT_EQ(bins, (std::set<std::string>{"384", "640"}));
    EXPECT_EQ(frequencies, (std::set<std::string>{"-128", "128"}));
}

TEST(CliInput, TextWithTimeColumnAndCsvWithHeaderGiveTheCosinePeaks)
{
    temp_dir dir;
    const std::string text = dir.write("cosine.txt", samples_file().text(' ', false));
    const std::string csv = dir.write("cosine.csv", samples_file().text(',', true));
    const std::vector<std::string> both = {"--detrend", "none", "--sides", "two", "--peaks", "2"};
    auto with_both = [&](std::vector<std::string> args) {
        args.insert(args.end(), both.begin(), both.end());
        return args;
    };
    expect_cosine_peaks(run_vesk(dir, with_both({text, "--time", "1"})));
    expect_cosine_peaks(run_vesk(dir, with_both({csv, "--time", "time", "--re", "a"})));
    expect_cosine_peaks(run_vesk(dir, with_both({csv, "--rate", "1024"})));
    // Standard input, the same bits as the file.
    const run_result piped = run_vesk(dir, {"-", "--time", "1"}, samples_file().text(' ', false));
    const run_result named = run_vesk(dir, {text, "--time", "1"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(parse_table(piped.out).rows, parse_table(named.out).rows);
    // A CSV table written with -o, read back through the same reader.
    const std::string out = dir.file("spectrum.csv");
    ASSERT_EQ(run_vesk(dir, {csv, "--time", "time", "--re", "a", "-o", out}).status, 0);
    const table written = parse_table(slurp(out), ',');
    EXPECT_EQ(written.rows, parse_table(named.out).rows);
}

// A WAV file of the cosine written through libsndfile, 16-bit or float.
std::vector<double> write_wav(const std::string& path, int format)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<double> as_read(n);
    if (format == SF_FORMAT_PCM_16) {
        std::vector<short> q(n);
        for (int j = 0; j < n; ++j) {
            q[j] = static_cast<short>(std::lround(20000 * std::cos(2 * pi * 128 * j / rate)));
            as_read[j] = q[j] / 32768.0;  // libsndfile's scaling of 16-bit samples
        }
        sf_write_short(f, q.data(), n);
    } else {
        std::vector<float> v(n);
        for (int j = 0; j < n; ++j) v[j] = static_cast<float>(std::cos(2 * pi * 128 * j / rate)), as_read[j] = v[j];
        sf_write_float(f, v.data(), n);
    }
    sf_close(f);
    return as_read;
}

TEST(CliInput, WavFilesOf16BitAndFloatSamples)
{
    temp_dir dir;
    for (int format : {SF_FORMAT_PCM_16, SF_FORMAT_FLOAT}) {
        SCOPED_TRACE(format == SF_FORMAT_PCM_16 ? "16-bit" : "float");
        const std::string wav = dir.file(format == SF_FORMAT_PCM_16 ? "pcm16.wav" : "float.wav");
        const std::vector<double> x = write_wav(wav, format), y(n, 0.0);
        expect_cosine_peaks(run_vesk(dir, {wav, "--peaks", "2", "--detrend", "none", "--sides", "two"}));
        const run_result r = run_vesk(dir, {wav, "--detrend", "none", "--sides", "two"});
        ASSERT_EQ(r.status, 0) << r.err;
        expect_table_is_library(parse_table(r.out), *direct(x, y, 10, "F0 raw", {0.0, 0.0}), false, 1.0 / rate);
    }
}

}  // namespace
