// The demonstration program's sample file reader, on small files written to a
// temporary directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "demo/fread.hpp"

namespace {

namespace fs = std::filesystem;

class FreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk4-fread-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& text)
    {
        const std::string name = (dir / "samples.txt").string();
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }

    // Runs the reader over text and returns the real parts; checks that every
    // imaginary part came back as 0.
    std::vector<double> read(const std::string& text, int count)
    {
        const std::string name = write(text);
        std::vector<double> re(count, 99.0), im(count, 99.0);
        fread(re.data(), im.data(), name.c_str(), count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(im[i], 0.0) << "imag_parts[" << i << "]";
        return re;
    }

    fs::path dir;
};

// The expected block: the given samples (already widened floats) minus their
// mean, formed in long double and rounded to double.
std::vector<double> centred(const std::vector<double>& samples)
{
    long double sum = 0;
    for (double s : samples) sum += s;
    const long double mean = sum / static_cast<long double>(samples.size());
    std::vector<double> out;
    for (double s : samples) out.push_back(static_cast<double>(s - mean));
    return out;
}

void expect_exact(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "sample " << i;
}

TEST_F(FreadTest, SecondColumnMinusItsMeanIgnoringFurtherColumns)
{
    const std::vector<double> want = centred({1.5, 2.5, -1.0, 4.0, 0.0});
    expect_exact(read("0 1.5\n1 2.5\n2 -1\n3 4\n4 0\n", 5), want);
    // Third and further columns, tabs and extra blanks change nothing.
    expect_exact(read("0 1.5 99\n1\t2.5 -7 8\n  2   -1 x\n3 4 1e300\n4 0 0\n", 5), want);
    // The last line needs no line end.
    expect_exact(read("0 1.5\n1 2.5\n2 -1\n3 4\n4 0", 5), want);
}

TEST_F(FreadTest, SamplesCarryFloatPrecision)
{
    // 0.1 and its negation: the mean is zero and the samples come back as the
    // float nearest 0.1, widened, not as the double nearest 0.1.
    const std::vector<double> got = read("0 0.1\n1 -0.1\n", 2);
    EXPECT_EQ(got[0], static_cast<double>(0.1f));
    EXPECT_EQ(got[1], -static_cast<double>(0.1f));
    EXPECT_NE(got[0], 0.1);
    // The first column is read as a float too, but only the second is kept.
    expect_exact(read("123456789.123 3.3333333333\n0 0\n", 2),
                 centred({static_cast<double>(3.3333333333f), 0.0}));
}

TEST_F(FreadTest, ZeroCountOpensTheFileAndLeavesTheArraysAlone)
{
    const std::string name = write("0 1\n1 2\n");
    double re[2] = {7.0, 8.0}, im[2] = {9.0, 10.0};
    testing::internal::CaptureStderr();
    fread(re, im, name.c_str(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(re[0], 7.0);
    EXPECT_EQ(re[1], 8.0);
    EXPECT_EQ(im[0], 9.0);
    EXPECT_EQ(im[1], 10.0);
}

TEST_F(FreadTest, MissingFileIsReportedAndLeavesTheArraysAlone)
{
    const std::string name = (dir / "no-such-file.txt").string();
    for (int count : {3, 0}) {
        double re[3] = {1.0, 2.0, 3.0}, im[3] = {4.0, 5.0, 6.0};
        testing::internal::CaptureStderr();
        fread(re, im, name.c_str(), count);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Error opening file: ") + std::strerror(ENOENT) + "\n")
            << "count " << count;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(re[i], 1.0 + i);
            EXPECT_EQ(im[i], 4.0 + i);
        }
    }
}

TEST_F(FreadTest, NegativeCountThrowsBeforeTheFileIsOpened)
{
    const std::string missing = (dir / "no-such-file.txt").string();
    double re[1] = {1.0}, im[1] = {2.0};
    testing::internal::CaptureStderr();
    EXPECT_THROW(fread(re, im, missing.c_str(), -1), std::bad_array_new_length);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(re[0], 1.0);
    EXPECT_EQ(im[0], 2.0);
}

TEST_F(FreadTest, ReadingStopsAtTheEndOfAShortFile)
{
    // Samples past the end count as 0 before the mean is removed; the last
    // line read is not repeated.
    expect_exact(read("0 3\n1 5\n", 5), centred({3, 5, 0, 0, 0}));
    expect_exact(read("0 3", 4), centred({3, 0, 0, 0}));
    expect_exact(read("", 3), std::vector<double>(3, 0.0));
}

TEST_F(FreadTest, LinesWithoutTwoNumbersCountAsZero)
{
    const std::string text =
        "0 4\n"
        "\n"          // empty line
        "17\n"        // one number only
        "1 x\n"       // second is no number
        "abc 5\n"     // first is no number
        "2 1e50\n"    // second out of the float range
        "3 6abc\n"    // text after the second number is ignored
        "4 -2\n";
    expect_exact(read(text, 8), centred({4, 0, 0, 0, 0, 0, 6, -2}));
}

TEST_F(FreadTest, LongLinesAreReadInPieces)
{
    // One read takes at most 4999 characters; the rest of the line is read as
    // the next line, so it can supply a sample of its own.
    const std::string head = "0 4";
    const std::string piece = head + std::string(4999 - head.size(), ' ');
    expect_exact(read(piece + "5 6\n" + "0 8\n", 3), centred({4, 6, 8}));

    // 4998 characters and the line end fit one read.  With 4999 characters the
    // line end is left over and is read as an empty line.
    expect_exact(read(head + std::string(4998 - head.size(), ' ') + "\n0 8\n", 2), centred({4, 8}));
    expect_exact(read(piece + "\n0 8\n", 3), centred({4, 0, 8}));

    // A number cut by the piece boundary is read as two halves.
    const std::string cut = "0 " + std::string(4999 - 4, ' ') + "12" + "34 56\n";
    expect_exact(read(cut, 2), centred({12, 56}));
}

TEST_F(FreadTest, EveryFileIsClosed)
{
    auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const std::string name = write("0 1\n1 2\n2 3\n");
    const std::string missing = (dir / "no-such-file.txt").string();
    double re[4], im[4];
    const auto before = open_descriptors();
    testing::internal::CaptureStderr();
    for (int count : {0, 2, 4}) fread(re, im, name.c_str(), count);
    fread(re, im, missing.c_str(), 4);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
