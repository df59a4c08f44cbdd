// PLplot keeps global state: every plot of the process is drawn under this lock.
#ifndef VESK4_CLI_PLPLOT_LOCK_HPP
#define VESK4_CLI_PLPLOT_LOCK_HPP

#include <mutex>

namespace vesk4 {
namespace cli {

inline std::mutex& plplot_lock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace cli
}  // namespace vesk4

#endif
