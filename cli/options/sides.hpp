// The sides of a spectrum as the options ask: one side for real input
// unless --sides says otherwise.
#ifndef VESK4_CLI_SIDES_HPP
#define VESK4_CLI_SIDES_HPP

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

// Real input: a real element type and no imaginary parts.
inline bool real_input(const options& o)
{
    return o.im.empty() && (o.type == frontend::element::real || o.type == frontend::element::extended);
}
inline bool onesided(const options& o) { return o.onesided.value_or(real_input(o)); }

}  // namespace cli
}  // namespace vesk4

#endif
