// What every PLplot drawing of the process shares: the lock under which it
// is drawn (PLplot keeps global state) and the escaping of its texts.
#ifndef VESK4_CLI_PLPLOT_COMMON_HPP
#define VESK4_CLI_PLPLOT_COMMON_HPP

#include <mutex>
#include <string>

namespace vesk4 {
namespace cli {

inline std::mutex& plplot_lock()
{
    static std::mutex lock;
    return lock;
}

// PLplot reads '#' as the start of an escape sequence.
inline std::string plot_text(const std::string& text)
{
    std::string escaped;
    for (char c : text) escaped += c == '#' ? std::string("##") : std::string(1, c);
    return escaped;
}

}  // namespace cli
}  // namespace vesk4

#endif
