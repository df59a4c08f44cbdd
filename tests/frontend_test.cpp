// The front ends' shared checks: strict mode texts, the meaning of the mode
// values, the frequency axis and the plan of a construction.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/machine_rates.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/spectra/plan.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/spectra/value_names.hpp"
#include "vesk/describe.hpp"
#include "vesk/parallel.hpp"

using namespace vesk4::frontend;

// Tag and raw flag must come out the same whichever stands first and whatever blanks surround
// them. The family is checked through the reading that check_mode stores beside them.
TEST(FrontendMode, AcceptsOneTagAndOptionalRawInAnyOrder)
{
    struct row { const char* text; const char* tag; bool raw; family kind; };
    const row rows[] = {
        {"F0 raw", "F0", true, family::plain},      {"raw F16", "F16", true, family::windowed},
        {"  F1  ", "F1", false, family::derivative}, {"GX\traw", "GX", true, family::gaussian},
        {"FE", "FE", false, family::segmented},      {"F4", "F4", false, family::derivative},
        {"\nF8\v\f raw\r\n", "F8", true, family::windowed},  // every blank of the C locale
    };
    for (const row& r : rows) {
        const mode_choice m = check_mode(r.text);
        EXPECT_EQ(m.tag, r.tag) << r.text;
        EXPECT_EQ(m.raw, r.raw) << r.text;
        EXPECT_EQ(m.reading.family, r.kind) << r.text;
    }
}

TEST(FrontendMode, RefusesWhatTheLibraryWouldReadLoosely)
{
    // Each text misses the strict form in its own way: no tag, wrong case, an unknown tag, words
    // joined or parted by a comma, a second tag, or raw given twice.
    const char* texts[] = {"", "raw", "f0", "fft", "F32", "F10", "F0raw", "F0 F1",
                           "F0 raw raw", "F0,raw", "F0 RAW"};
    for (const char* text : texts) {
        // A try block is used instead of EXPECT_THROW because the message is examined too. An
        // exception of another type is not caught here and fails the test.
        try {
            check_mode(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            // The message has to quote the refused text exactly as given and list the accepted
            // tags in this order, so rewording it or adding a mode means changing this test.
            EXPECT_NE(what.find(std::string("\"") + text + "\""), std::string::npos) << what;
            EXPECT_NE(what.find("F0 F1 F2 F4 F8 F16 GX FC FX FE FW"), std::string::npos) << what;
        }
    }
}

TEST(FrontendMode, ValuesRoundTripThroughTheConstructorOrder)
{
    mode_values v;
    // The five values all differ, so a swapped or wrongly chosen field shows up in the vectors
    // below. Fields that a mode does not use are left out: F0 yields only inner and outer.
    v.inner = 1, v.outer = 2, v.gauss = 3, v.freq = 0.25, v.sigma = 50;
    EXPECT_EQ(constructor_values(check_mode("F0"), v), (std::vector<double>{1, 2}));
    EXPECT_EQ(constructor_values(check_mode("GX"), v), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(constructor_values(check_mode("FX"), v), (std::vector<double>{0.25, 50, 1, 2}));
    // The reverse direction accepts a list shorter than the mode's four values. The two given fill
    // freq and sigma, and inner stays 0.
    const mode_values back = named_values(check_mode("FX"), {0.25, 50});
    EXPECT_EQ(back.freq, 0.25);
    EXPECT_EQ(back.sigma, 50);
    EXPECT_EQ(back.inner, 0.0);
    // Five values are more than F0 can place, and they are refused instead of being cut short.
    EXPECT_THROW(named_values(check_mode("F0"), {1, 2, 3, 4, 5}), std::invalid_argument);
}

TEST(FrontendMode, ValueNamesFollowTheConstructorOrder)
{
    using names = std::vector<std::string>;
    const struct { const char* mode; names expected; } rows[] = {
        {"F0", {"inner", "outer"}},           {"F16 raw", {"inner", "outer"}},
        {"F4", {"inner", "outer"}},           {"GX", {"gauss", "inner", "outer"}},
        {"FC raw", {"freq", "sigma", "inner", "outer"}}, {"FE", {"freq", "sigma", "inner", "outer"}},
    };
    for (const auto& row : rows) {
        const mode_choice mode = check_mode(row.mode);
        const names got = value_names(mode);
        EXPECT_EQ(got, row.expected) << row.mode;
        // Set by name, the values reach the constructor in the order of the names.
        mode_values v;
        std::vector<double> order;
        for (const std::string& name : got) {
            // The numbers run 10, 11, 12 and so on, one for each name. GX thus sets gauss to 10,
            // inner to 11 and outer to 12, and constructor_values must return them in that same
            // order.
            order.push_back(static_cast<double>(order.size() + 10));
            ASSERT_TRUE(set_value(v, name, order.back())) << name;
        }
        EXPECT_EQ(constructor_values(mode, v), order) << row.mode;
    }
    mode_values v;
    // An unknown name is reported by the return value, not by an exception.
    EXPECT_FALSE(set_value(v, "width", 1.0));
    // The full list has an order of its own, with inner and outer first, although the modes that
    // take further values put those before the two widths.
    EXPECT_EQ(all_value_names(), (names{"inner", "outer", "gauss", "freq", "sigma"}));
}

TEST(FrontendAxis, CentredAxisHasZeroAtTheMiddleAndSpacingOneOverNd)
{
    // The value is (i - n/2) / (n d), with n/2 in whole numbers. Index 6 of 8 at spacing 0.5 gives
    // 2 / 4 = 0.5, and a single point gives 0. These fractions are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(centred_frequency(0, 8, 1.0), -0.5);
    EXPECT_EQ(centred_frequency(4, 8, 1.0), 0.0);
    EXPECT_EQ(centred_frequency(7, 8, 1.0), 0.375);
    EXPECT_EQ(centred_frequency(0, 1, 1.0), 0.0);
    EXPECT_EQ(centred_frequency(6, 8, 0.5), 0.5);
    EXPECT_EQ(natural_frequency(0, 8), 0.0);
    EXPECT_EQ(natural_frequency(3, 8), 0.375);
    // In natural order the second half holds the negative frequencies, and the middle index of an
    // even length already belongs to it: 4 of 8 is -0.5, not 0.5.
    EXPECT_EQ(natural_frequency(4, 8), -0.5);
    // The exponent is the smallest p with 2^p >= n. 2500 lies between 2048 and 4096 and gives 12,
    // 4096 itself still gives 12, and 4097 needs 13. Lengths 0 and 1 both give 0.
    EXPECT_EQ(default_exponent(0), 0);
    EXPECT_EQ(default_exponent(1), 0);
    EXPECT_EQ(default_exponent(2500), 12);
    EXPECT_EQ(default_exponent(4096), 12);
    EXPECT_EQ(default_exponent(4097), 13);
}

TEST(FrontendPlan, WarnsWhereTheFinishingStageWillNotSmooth)
{
    struct row { const char* mode; mode_values v; long long n; int p; bool smooths; bool warns; };
    // good has outer/inner = 1.5 and smooths, while ratio has 10 and does not. zero and segmented
    // leave both widths at 0.
    mode_values good, ratio, zero, segmented;
    good.inner = 1, good.outer = 1.5;
    ratio.inner = 1, ratio.outer = 10;
    segmented.freq = 0.1, segmented.sigma = 100;
    const row rows[] = {
        {"F0 raw", zero, 100, 8, false, false}, {"F0", good, 100, 8, true, false},
        {"F0", ratio, 100, 8, false, true},     {"F0", zero, 100, 8, false, true},
        {"FC", segmented, 2500, 12, false, true},
    };
    // A raw mode does not smooth and stays silent, since no smoothing was asked for. A mode
    // without raw that cannot smooth must warn.
    for (const row& r : rows) {
        const analysis_plan plan = plan_analysis(check_mode(r.mode), r.v, r.n, r.p);
        EXPECT_EQ(plan.about.smooths, r.smooths) << r.mode;
        EXPECT_EQ(!plan.warning.empty(), r.warns) << r.mode << ": " << plan.warning;
    }
    // The segment length of sigma 100 at exponent 12 is 2^21.
    EXPECT_EQ(plan_analysis(check_mode("FC raw"), segmented, 2500, 12).length,
              std::size_t(1) << 21);
    // "F0" of 100 samples at exponent 8: K = trunc(2.56 * 1.5 * 1.2) = 4.
    const analysis_plan plan = plan_analysis(check_mode("F0"), good, 100, 8);
    EXPECT_EQ(plan.about.half_width, 4);
    const cost c = estimate_cost(element::real, plan);
    // The count is (N - 2K)(2K + 1): with N = 2^8 = 256 and K = 4 that is 248 * 9 = 2232.
    EXPECT_EQ(c.divisions, (256.0 - 8) * 9);
}

// The plan is the library's description: widths far below a bin that still
// define a kernel do not warn, those that overflow it and those whose kernel
// covers every bin do.
TEST(FrontendPlan, WarningsFollowTheLibrarysDescription)
{
    struct row { double inner, outer; long long n; int p; bool smooths; const char* warning; };
    // Smoothing and warning are separate results: widths 100 and 200 do define a kernel, yet still
    // warn because it blanks all bins. The last row fails on outer/inner = 1.4, just below the
    // accepted range.
    const row rows[] = {
        {4e-39, 8e-39, 64, 6, true, ""},
        {1e-31, 2e-31, 64, 6, true, ""},
        {1e-300, 2e-300, 64, 6, false, "define no smoothing kernel"},
        {100, 200, 64, 6, true, "every bin is blanked and the output is zero"},
        {1, 1.4, 64, 6, false, "lies outside [1.472, 4.684]"},
    };
    for (const row& r : rows) {
        mode_values v;
        v.inner = r.inner, v.outer = r.outer;
        const analysis_plan plan = plan_analysis(check_mode("F0"), v, r.n, r.p);
        EXPECT_EQ(plan.about.smooths, r.smooths) << r.inner;
        if (*r.warning) {
            EXPECT_NE(plan.warning.find(r.warning), std::string::npos) << r.inner << ": " << plan.warning;
        } else {
            EXPECT_EQ(plan.warning, "") << r.inner;
        }
        // The library is asked directly with 64 samples at exponent 6, written out here, so every
        // row of the table has to keep these two numbers.
        const vesk4::description d = vesk4::describe<double>(64, 6, "F0", r.inner, r.outer);
        EXPECT_EQ(plan.about.half_width, d.half_width) << r.inner;
        EXPECT_EQ(plan.length, d.out_length) << r.inner;
    }
    // The front end's tag list must equal the library's, order included, so a mode added on one
    // side alone fails here.
    EXPECT_EQ(known_tags(), vesk4::mode_tags());
}

TEST(FrontendMode, GaussianWidthMustBePositiveAndFinite)
{
    mode_values v;
    // Zero, a negative number, infinity and NaN are refused only where the mode takes gauss. F0
    // accepts the same values because it does not use that field.
    for (double width : {0.0, -1.0, HUGE_VAL, std::nan("")}) {
        v.gauss = width;
        EXPECT_THROW(check_values(check_mode("GX"), v), std::invalid_argument) << width;
        EXPECT_NO_THROW(check_values(check_mode("F0"), v)) << width;
    }
    v.gauss = 1e-3;
    EXPECT_NO_THROW(check_values(check_mode("GX raw"), v));
}

TEST(FrontendEstimate, RefusesOnlyWhatExceedsTheBound)
{
    const double gib = 1024.0 * 1024 * 1024;
    memory_bound available;
    // The bound is 2^30 bytes, 1 GiB. A refusal is a text to show the user, and an empty text
    // means the construction may go ahead.
    available.bytes = std::uint64_t(1) << 30;
    const std::string refusal = memory_refusal(3 * gib, 3 * gib, available);
    EXPECT_NE(refusal.find("needs about 3.0 GiB of memory, but only 1.0 GiB are available"),
              std::string::npos) << refusal;
    EXPECT_EQ(memory_refusal(0.5 * gib, 0.5 * gib, available), "");
    memory_bound user = available;
    // A named bound changes the wording, so the user is told which option set the limit and not
    // that the machine lacks memory.
    user.name = "--max-memory";
    EXPECT_NE(memory_refusal(3 * gib, 3 * gib, user).find("more than --max-memory 1.0 GiB"),
              std::string::npos);
    // Under an address-space limit the address space counts, threads included.
    memory_bound limited;
    // The pair is the limit and what is already in use: 2 GiB less 0.5 GiB leaves 1.5 GiB.
    limited.space = address_space{std::uint64_t(2) << 30, std::uint64_t(1) << 29};
    EXPECT_EQ(memory_refusal(gib, 1.2 * gib, limited), "");
    // Only the second argument grew, from 1.2 to 1.6 GiB, so it is the one held against the 1.5
    // GiB of address space left. The first is the need for memory itself.
    const std::string space = memory_refusal(gib, 1.6 * gib, limited);
    EXPECT_NE(space.find("the address-space limit of 2.0 GiB (ulimit -v) leaves only 1.5 GiB"),
              std::string::npos) << space;
    // Above both limits: the smaller one, that binds, is named (either way round).
    memory_bound both = limited;
    both.bytes = std::uint64_t(1) << 30;
    const std::string memory = memory_refusal(3 * gib, 3 * gib, both);
    EXPECT_NE(memory.find("but only 1.0 GiB are available"), std::string::npos) << memory;
    // binding_bytes is the smaller of the two: min(1, 1.5) = 1 GiB here, and min(4, 1.5) = 1.5 GiB
    // once the memory bound is raised.
    EXPECT_EQ(binding_bytes(both), gib);
    both.bytes = std::uint64_t(4) << 30;
    const std::string binding = memory_refusal(5 * gib, 5 * gib, both);
    EXPECT_NE(binding.find("(ulimit -v) leaves only 1.5 GiB"), std::string::npos) << binding;
    EXPECT_EQ(binding_bytes(both), 1.5 * gib);
    // The real figure depends on the machine, so the test asks only that one is found.
    EXPECT_GT(available_memory(), 0u);
}

// The plan's cost of a mode with the values in the constructor's order.
cost cost_of(element type, const char* mode, const std::vector<double>& values, long long n, int p)
{
    // The element type goes into the plan as well as the estimate, so both describe the same
    // construction. Values that do not suit the mode throw from named_values.
    const mode_choice m = check_mode(mode);
    return estimate_cost(type, plan_analysis(m, named_values(m, values), n, p, type));
}

TEST(FrontendEstimate, TakesTheLibrarysDescriptionOfTheConstruction)
{
    // 100 samples at exponent 21, "F0" smoothed with widths 1, 2: K = 50331,
    // about 2.0e11 divisions, on every thread at the rate measured on them
    // (the transform's fraction of a second besides).
    const cost c = cost_of(element::real, "F0", {1.0, 2.0}, 100, 21);
    // K is trunc(2^21 / 100 * 2 * 1.2) = trunc(50331.648) = 50331. The formula is the one for bins
    // away from both ends, (N - 2K)(2K + 1).
    EXPECT_EQ(c.divisions, (2097152.0 - 2 * 50331) * (2 * 50331 + 1));
    // The rate is looked up for the current thread count, so the expected time follows the machine
    // the test runs on. The 5 percent above it leaves room for the transform.
    const double smoothing = c.divisions / rates_of(element::real, vesk4::thread_count()).divisions_per_second;
    EXPECT_GE(c.seconds, smoothing);
    EXPECT_LE(c.seconds, 1.05 * smoothing);
    const struct {
        element type;
        int n, p;
        const char* mode;
        std::vector<double> values;
    } rows[] = {
        {element::real, 100, 21, "F0", {1.0, 2.0}},
        {element::extended, 5000, 12, "F16 raw", {0, 0}},
        {element::complex_extended, 2500, 12, "FX raw", {0.1, 100.0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        const cost k = cost_of(r.type, r.mode, r.values, r.n, r.p);
        // The first two values are passed by position, as the constructor takes them: inner and
        // outer for F0, but freq and sigma for FX. The remaining two are 0 in every row.
        const vesk4::description d =
            vesk4::describe(r.type, r.n, r.p, r.mode, r.values[0], r.values[1], 0.0, 0.0);
        // The library's peak and the front end's two arrays of samples.
        const double element = static_cast<double>(element_bytes(r.type));
        EXPECT_EQ(k.bytes, static_cast<double>(d.peak_bytes) + 2 * element * r.n);
        // After it the analyzer's four arrays and the plan the library keeps.
        EXPECT_EQ(k.kept, static_cast<double>(d.kept_bytes));
        // Of the four arrays two have the work length and two the output length, hence the factor
        // 2 before the sum. The kept plan is added once.
        EXPECT_EQ(k.retained, 2 * element * static_cast<double>(d.work_length + d.out_length) +
                                  static_cast<double>(d.kept_bytes));
        EXPECT_EQ(k.nfft, d.out_length);
    }
    // The segmented modes transform every segment: 2500 samples at exponent
    // 12, sigma 100, segments of 2^21 entries.
    const cost segmented = cost_of(element::real, "FX raw", {0.1, 100.0}, 2500, 12);
    EXPECT_EQ(segmented.nfft, std::size_t(1) << 21);
    // Each segment transform is 2^21 / 2^12 = 512 times as long as the single one of F0 raw, so a
    // factor of 20 is a loose lower bound that does not hang on exact rates.
    EXPECT_GT(segmented.seconds, 20 * cost_of(element::real, "F0 raw", {0, 0}, 2500, 12).seconds);
}

TEST(FrontendAxis, PhysicalUnitsConvertToTheLibrarysUnits)
{
    // 1 kHz sampling: 250 Hz is half of the half rate; 0.1 s are 100 samples.
    EXPECT_EQ(freq_from_hertz(250.0, 1e-3), 0.5);
    EXPECT_DOUBLE_EQ(samples_from_seconds(0.1, 1e-3), 100.0);
    // 2500 samples padded to 4096: a width of 1 bin of the unpadded transform
    // is 1 / (2500 d) = 0.4 Hz.
    const double pad = 4096.0 / 2500.0;
    // The width is 0.4 * 0.001 * 4096 / pad, and with pad = 1.6384 this is 1. Dividing by pad
    // turns bins of the padded transform into bins of the unpadded one. Rounding on the way is why
    // the comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(width_from_hertz(0.4, 1e-3, 4096, pad), 1.0);
}

TEST(FrontendPrintable, EscapesControlsAndBrokenUtf8AndKeepsText)
{
    struct row { std::string in, out; };
    // The row with a NUL passes its length of 7, as the string would otherwise end at that byte.
    // Literals are split before "exe" because the letter e would be read as a further hex digit of
    // the escape.
    const row rows[] = {
        {"plain name.txt", "plain name.txt"},
        {"a\x1b[2Jb\x07", "a\\x1b[2Jb\\x07"},
        {"two\nlines\r\tx", "two\\nlines\\r\\tx"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"c1 \xc2\x9b csi", "c1 \\xc2\\x9b csi"},
        {"lone \x9b \xff \xc3", "lone \\x9b \\xff \\xc3"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        // Bidirectional controls: a name that would read "txt.exe" backwards.
        {"a\xe2\x80\xae" "exe.txt", "a\\xe2\\x80\\xae" "exe.txt"},
        {"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x80\\xaa\\xe2\\x80\\xac\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        {"\xe2\x80\x8d zwj \xe2\x81\xa5", "\xe2\x80\x8d zwj \xe2\x81\xa5"},  // not bidi controls
    };
    // Escaping works byte by byte, with two lower-case hex digits each, so a refused sequence of
    // three bytes becomes three escapes. The row is named by its expected output, in which control
    // bytes are already plain text.
    for (const row& r : rows) EXPECT_EQ(printable(r.in), r.out) << r.out;
}
