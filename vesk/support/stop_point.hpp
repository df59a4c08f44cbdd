// The checks of the cancellation flag (vesk/cancel.hpp) inside the library:
// the flag the calling thread watches, handed on to the workers that run its
// parallel loops, and the point between chunks where a raised flag throws.
#ifndef VESK4_STOP_POINT_HPP
#define VESK4_STOP_POINT_HPP

#include <atomic>

namespace vesk4 {
namespace detail {

// The flag this thread watches, or null.
const std::atomic<bool>* watched_flag() noexcept;
void set_watched_flag(const std::atomic<bool>* flag) noexcept;

[[noreturn]] void throw_cancelled();

// Throws vesk4::cancelled when the flag this thread watches is raised.
inline void stop_point()
{
    const std::atomic<bool>* const flag = watched_flag();
    if (flag && flag->load(std::memory_order_relaxed)) throw_cancelled();
}

// The calling thread's flag, watched by a worker for the length of one chunk.
class watching {
public:
    explicit watching(const std::atomic<bool>* flag) noexcept : previous_(watched_flag())
    {
        set_watched_flag(flag);
    }
    ~watching() { set_watched_flag(previous_); }
    watching(const watching&) = delete;
    watching& operator=(const watching&) = delete;

private:
    const std::atomic<bool>* previous_;
};

}  // namespace detail
}  // namespace vesk4

#endif
