// One fuzz input run against the command-line tool's reader of text files:
// the first bytes choose a command line (column options by number or header
// name, --skip-bad, --rate, the element type, the delimiter), which the
// tool's own option parser reads; the rest is the contents of the file,
// parsed by the text reader the front ends share.  Shared by the libFuzzer target and the corpus replay test.
//
// Input layout (missing bytes read as zero):
//   byte 0      bit 0 --skip-bad, bits 1-2 --type (double, long-double,
//               complex, complex-long-double), bit 3 blanks become commas,
//               bit 4 --rate given
//   bytes 1-3   --re, --im, --time: an entry of column_texts (0: not given)
//   byte 4      the --rate text when bit 4 is set: an entry of rate_texts
//               (bits 5-7 of byte 0: --delimiter, an entry of delimiter_texts)
//   the rest    the file's contents (with bit 3, every run of blanks and
//               tabs is one comma)
//
// The tool's errors (usage_error for the command line, data_error for the
// file) are expected and must say what was wrong; any other exception leaves
// this function and is a finding, as are samples that break the promises
// checked below.
#ifndef VESK4_FUZZ_CLI_TEXT_DRIVER_HPP
#define VESK4_FUZZ_CLI_TEXT_DRIVER_HPP

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/input/input.hpp"
#include "cli/options/parse_options.hpp"
#include "cli/input/samples.hpp"
#include "frontend/readers/text_reader.hpp"
#include "fuzz/input_bytes.hpp"

namespace vesk4_fuzz {

struct cli_text_promise : std::logic_error {
    using std::logic_error::logic_error;
};

inline void promise(bool ok, const char* what)
{
    if (!ok) throw cli_text_promise(what);
}

// Column references as a user could type them: numbers in and out of range,
// the header names of the seeds, pairs, and malformed lists.
inline const std::vector<std::string>& column_texts()
{
    static const std::vector<std::string> texts = {
        "", "1", "2", "3", "4", "5", "0", "9", "999999999", "1000000000", "01", " 2", "2 ",
        "1,2", "2,3", "3,1", "2,", ",2", "2,3,4", "time", "t", "re", "im", "value", "x",
        "re,im", "value,3", "#", "1 2", "-1", "+1", "Time"};
    return texts;
}

inline const std::vector<std::string>& rate_texts()
{
    static const std::vector<std::string> texts = {
        "44100", "1", "0.5", "0", "-1", "1e-320", "1e308", "1e400", "inf", "nan", "abc", "",
        "5e-324", "2.5e9", "1,2", " 8"};
    return texts;
}

inline const std::vector<std::string>& delimiter_texts()
{
    static const std::vector<std::string> texts = {"", "comma", "semicolon", "tab", "blank", ";", "auto", "pipe"};
    return texts;
}

inline std::string pick(const std::vector<std::string>& texts, std::uint8_t b)
{
    return texts[b % texts.size()];
}

// Every run of blanks and tabs replaced by one comma.
inline std::string with_commas(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            out += text[i];
            continue;
        }
        out += ',';
        while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
    }
    return out;
}

template <class R>
void check_samples(const vesk4::cli::samples<R>& s, const vesk4::cli::options& o, bool complex)
{
    promise(s.count >= 1, "no sample and no data_error");
    promise(s.skipped == 0 || o.skip_bad, "lines skipped without --skip-bad");
    promise(!s.re[0].empty(), "no real parts");
    const std::vector<R>* parts[4] = {&s.re[0], &s.re[1], &s.im[0], &s.im[1]};
    for (const std::vector<R>* part : parts) {
        promise(part->empty() || part->size() == s.count, "a component without one value per sample");
        for (R value : *part) promise(std::isfinite(value), "a sample that is not finite");
    }
    promise(s.skipped_infinite <= s.skipped, "more lines skipped as not finite than skipped");
    promise(s.re[1].empty() == (o.re.size() < 2), "a second real column other than --re named");
    promise(s.im[0].empty() == o.im.empty(), "imaginary parts other than --im named");
    promise(s.im[1].empty() == (o.im.size() < 2), "a second imaginary column other than --im named");
    promise(complex || (s.re[1].empty() && s.im[1].empty()), "a second column for a real type");
    promise(s.interval == 0.0 || vesk4::cli::usable_interval(s.interval),
            "a sample interval that is not finite or has no finite rate");
    if (o.rate) promise(s.interval == 1.0 / *o.rate, "an interval other than 1 / --rate");
    if (o.time.given() && s.count >= 2)
        promise(s.interval > 0.0, "a time column of several samples without an interval");
}

inline void run_cli_text_input(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk4::cli;
    static const char* const types[] = {"double", "long-double", "complex", "complex-long-double"};
    input_bytes in(data, size);
    const std::uint8_t flags = in.byte();
    std::vector<std::string> args = {"vesk", "input.txt", "--type", types[(flags >> 1) & 3]};
    if (flags & 1) args.push_back("--skip-bad");
    const char* const column_options[] = {"--re", "--im", "--time"};
    for (const char* option : column_options) {
        const std::string text = pick(column_texts(), in.byte());
        if (!text.empty()) args.insert(args.end(), {option, text});
    }
    const std::string rate = pick(rate_texts(), in.byte());
    if (flags & 16) args.insert(args.end(), {"--rate", rate});
    const std::string separator = pick(delimiter_texts(), static_cast<std::uint8_t>(flags >> 5));
    if (!separator.empty()) args.insert(args.end(), {"--delimiter", separator});
    std::string text(reinterpret_cast<const char*>(in.rest()), in.rest_size());
    if (flags & 8) text = with_commas(text);

    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    try {
        int status = 0;
        const std::optional<options> o = parse_options(static_cast<int>(argv.size()), argv.data(), status);
        promise(o.has_value(), "no options and no usage_error");
        const bool complex = o->type == vesk4::frontend::element::complex ||
                             o->type == vesk4::frontend::element::complex_extended;
        const bool extended = o->type == vesk4::frontend::element::extended ||
                              o->type == vesk4::frontend::element::complex_extended;
        using vesk4::frontend::readers::parse_text;
        if (extended)
            check_samples(parse_text<long double>("input.txt", text, input_request(*o)), *o, complex);
        else
            check_samples(parse_text<double>("input.txt", text, input_request(*o)), *o, complex);
    } catch (const usage_error& e) {
        promise(*e.what() != '\0', "a usage_error without a message");
    } catch (const data_error& e) {
        promise(std::string(e.what()).rfind("input.txt:", 0) == 0, "a data_error that does not name the file");
    }
}

}  // namespace vesk4_fuzz

#endif
