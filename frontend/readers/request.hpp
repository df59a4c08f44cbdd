// What a front end asks of a reader: which columns or channel, the sample
// rate, the block to keep, the text's delimiter; and the errors a reader
// throws.  Both front ends fill it from their own options (vesk's --re,
// --start, ...; analyze_file's re=, start=, ...), so that one set of readers
// serves both with the same rules and messages.
#ifndef VESK4_FRONTEND_READERS_REQUEST_HPP
#define VESK4_FRONTEND_READERS_REQUEST_HPP

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk4 {
namespace frontend {
namespace readers {

/// A fault of an input file: its contents or the system's refusal to read it.
struct input_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A file that cannot be opened or read; code is the system's errno.
struct open_error : input_error {
    open_error(const std::string& text, int code) : input_error(text), code(code) {}
    int code;
};

/// A request that does not fit the file or makes no sense (a column 0, a
/// start in seconds without a rate): the caller's mistake.
struct request_error : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

/// A column of a text file or an array of an .npz archive, by 1-based number or by name.
struct column_ref {
    std::string text;  ///< as given; "" when not given
    bool given() const { return !text.empty(); }
};

/// A point or length in time: seconds where the sample rate is known, else
/// samples; "2.5s" is always seconds.
struct span {
    double value = 0.0;
    bool seconds = false;  ///< written with the unit "s"
    std::string text;      ///< as given, for messages
};

/// How the fields of a text line are separated.
enum class delimiter { detect, comma, semicolon, tab, blanks };

/// Headerless PCM samples: the encoding ("s16le", "s24le", "s32le", "f32le",
/// "f64le", "u8") and the channels interleaved; the rate is the request's.
struct raw_layout {
    std::string encoding;
    int channels = 1;
};

/// The encodings raw_layout takes, for messages: "s16le, s24le, ...".
const char* raw_encodings();

struct read_request {
    std::vector<column_ref> re, im;  ///< one reference, or two (REAL,IMAG) for complex elements
    column_ref time;                 ///< the time column (text only)
    std::optional<double> rate;      ///< samples per second, given by the user
    std::optional<int> channel;      ///< audio channel, 1-based; 0 the mean of all; none the first
    std::optional<span> start, duration;
    bool skip_bad = false;           ///< skip text lines that give no finite value
    delimiter separator = delimiter::detect;
    bool complex_elements = false;   ///< samples of complex parts (two columns each)
    bool python_names = false;       ///< options named re=, skip_bad=True in messages
    std::optional<raw_layout> raw;   ///< headerless PCM instead of a file that says what it holds
};

/// The name of option `name` ("re", "skip_bad", ...) as the user typed it:
/// "--re", "--skip-bad" or "re=", "skip_bad=".
std::string option_name(const read_request& q, const std::string& name);

/// "comma" or ",", "semicolon" or ";", "tab" or "\t", "blank" / "space" or " ",
/// "auto"; else request_error naming option.
delimiter parse_delimiter(const std::string& option, const std::string& text);

/// "3" (1-based) or "mix": 0 for the mean of all channels.
int parse_channel(const std::string& option, const std::string& text);

/// "1.5", "1.5s", "1000": non-negative and finite (request_error otherwise).
span parse_span(const std::string& option, const std::string& text);

/// The samples a request keeps, once the rate is known (0: unknown).
struct window {
    long long first = 0;  ///< index of the first sample kept
    long long count = -1; ///< samples kept; -1 up to the end
};
/// Throws request_error for seconds without a rate, a fraction of a sample
/// without one, or a duration shorter than one sample.
window resolve_window(const read_request& q, double rate);

/// "--start 2s: the file ends after 3 samples (1.5 s)"-style refusal of a
/// window that starts at or after the end.
void check_window_start(const read_request& q, const window& w, long long total, double rate,
                        const std::string& name);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
