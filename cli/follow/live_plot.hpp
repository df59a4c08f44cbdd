// The plot of a followed stream, rewritten at the --every interval through
// the plots of the batch run (plot_short_time, written aside and renamed): a
// spectrogram's heat map of the frames of the last --plot-span seconds (a
// ring of them, the only frames kept), or an average's spectrum.
#ifndef VESK4_CLI_FOLLOW_LIVE_PLOT_HPP
#define VESK4_CLI_FOLLOW_LIVE_PLOT_HPP

#include <cstddef>
#include <optional>
#include <vector>

#include "cli/short_time/short_time_output.hpp"

namespace vesk4 {
namespace cli {

template <class R>
class live_heat_map {
public:
    /// The frames of `span` seconds at the result's rate and step (at least two).
    live_heat_map(const short_time_result<R>& shape, double span);

    /// Keeps frames [0, count) of values[frame * bins + bin] at times[frame].
    void add(const double* times, const R* values, std::size_t count);
    std::size_t frames() const { return count_; }

    /// The frames kept, oldest first, as a result to plot (times and
    /// values filled); fewer than two frames: none.
    std::optional<short_time_result<R>> snapshot() const;

private:
    short_time_result<R> shape_;  // settings, names and frequencies; the frames built by snapshot()
    std::size_t bins_ = 0, capacity_ = 0, next_ = 0, count_ = 0;
    std::vector<R> ring_;
    std::vector<double> ring_times_;
};

}  // namespace cli
}  // namespace vesk4

#endif
