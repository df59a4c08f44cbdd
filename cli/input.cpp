// vesk's reading options for the shared readers.
#include "cli/input.hpp"

namespace vesk4 {
namespace cli {

namespace readers = frontend::readers;

// Parses the reading options given as text into the options, then copies them into the request the
// readers take. An empty text leaves its field as it was. input_request() copies the values as
// they stand, so parsing has to come first.
void read_input_options(options& o, const std::string& channel, const std::string& start,
                        const std::string& duration, const std::string& delimiter)
{
    if (!channel.empty()) o.channel = readers::parse_channel("--channel", channel);
    if (!start.empty()) o.start = readers::parse_span("--start", start);
    if (!duration.empty()) o.duration = readers::parse_span("--duration", duration);
    if (!delimiter.empty()) o.separator = readers::parse_delimiter("--delimiter", delimiter);
}

readers::read_request input_request(const options& o)
{
    readers::read_request q;
    q.re = o.re;
    q.im = o.im;
    q.time = o.time;
    q.rate = o.rate;
    q.channel = o.channel;
    q.start = o.start;
    q.duration = o.duration;
    q.skip_bad = o.skip_bad;
    q.separator = o.separator;
    q.raw = o.raw;
    // The request carries only whether the elements are complex, not their precision: both complex
    // types give true.
    q.complex_elements = o.type == frontend::element::complex || o.type == frontend::element::complex_extended;
    return q;
}

}  // namespace cli
}  // namespace vesk4
