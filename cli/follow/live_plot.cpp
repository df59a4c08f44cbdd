// The ring of a live heat map (live_plot.hpp).
#include "cli/follow/live_plot.hpp"

#include <algorithm>
#include <cmath>

namespace vesk4 {
namespace cli {

// Keeps the newest frames of a stream in storage of fixed size and lays them out in time order on
// demand. add() writes at next_ and wraps round, so a full ring loses its oldest frame first.
// snapshot() copies the frames into a result built on shape_ and leaves the ring unchanged.
template <class R>
live_heat_map<R>::live_heat_map(const short_time_result<R>& shape, double span)
    : shape_(shape), bins_(shape.frequencies.size())
{
    const double per_second = shape.settings.fs / static_cast<double>(shape.cut.step);
    // At fs 1000, step 250 and a span of 10 s, 4 frames a second give 40 + 1 = 41. The limit is
    // applied while the value is still a double, so a huge span cannot overflow the conversion.
    capacity_ = static_cast<std::size_t>(std::min(std::ceil(span * per_second) + 1.0, 1e6));
    capacity_ = std::max<std::size_t>(capacity_, 2);
    ring_.resize(capacity_ * bins_);
    ring_times_.resize(capacity_);
}

template <class R>
void live_heat_map<R>::add(const double* times, const R* values, std::size_t count)
{
    // Only the last capacity_ of these can stay.
    const std::size_t skip = count > capacity_ ? count - capacity_ : 0;
    for (std::size_t i = skip; i < count; ++i) {
        std::copy(values + i * bins_, values + (i + 1) * bins_, ring_.begin() + static_cast<std::ptrdiff_t>(next_ * bins_));
        ring_times_[next_] = times[i];
        next_ = (next_ + 1) % capacity_;
    }
    count_ = std::min(capacity_, count_ + count);
}

template <class R>
std::optional<short_time_result<R>> live_heat_map<R>::snapshot() const
{
    if (count_ < 2) return std::nullopt;  // a heat map needs two frames
    short_time_result<R> r = shape_;
    // With capacity_ 5, next_ 2 and count_ 4 this gives slot 3, and the loop reads 3, 4, 0, 1.
    // Adding capacity_ first keeps the unsigned subtraction from wrapping.
    const std::size_t oldest = (next_ + capacity_ - count_) % capacity_;
    r.times.resize(count_);
    r.values.resize(count_ * bins_);
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t at = (oldest + i) % capacity_;
        r.times[i] = ring_times_[at];
        std::copy(ring_.begin() + static_cast<std::ptrdiff_t>(at * bins_),
                  ring_.begin() + static_cast<std::ptrdiff_t>((at + 1) * bins_),
                  r.values.begin() + static_cast<std::ptrdiff_t>(i * bins_));
    }
    r.cut.frames = count_;
    return r;
}

template class live_heat_map<double>;
template class live_heat_map<long double>;

}  // namespace cli
}  // namespace vesk4
