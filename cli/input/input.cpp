// vesk's reading options for the shared readers.
#include "cli/input/input.hpp"

namespace vesk4 {
namespace cli {

namespace readers = frontend::readers;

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
    q.complex_elements = frontend::is_complex(o.type);
    return q;
}

}  // namespace cli
}  // namespace vesk4
