// A spectrogram as a heat map through PLplot's cairo devices: time across,
// frequency up, colour in dB (10 log10 of a psd or power), with a colour bar.
#ifndef VESK4_CLI_HEAT_MAP_HPP
#define VESK4_CLI_HEAT_MAP_HPP

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk4 {
namespace cli {

struct heat_map_request {
    std::string path;                // for messages
    std::FILE* stream = nullptr;     // where PLplot writes the file; PLplot closes it
    std::string format;  // "png", "svg" or "pdf"
    int width = 1000, height = 600;
    std::string title, subtitle;  // two lines above the map, each shrunk to fit
    std::string time_label, frequency_label, value_label;
    std::optional<std::pair<double, double>> range;  // frequencies shown
    bool log_frequency = false;
    std::optional<std::pair<double, double>> db_range;  // the colours' dB range; none: colour_scale.hpp's rule
};

/// The frames of a spectrogram: values[frame * frequencies.size() + bin] >= 0
/// (a psd or a power), frame times ascending and evenly spaced, frequencies in
/// any order (a two-sided spectrum in its natural order is drawn ascending).
struct heat_map_data {
    const double* values = nullptr;
    std::vector<double> times, frequencies;
};

/// Draws the heat map into request.stream (see write_plot for the file around
/// it); each pixel cell shows the largest value of the frames and bins it
/// covers, so narrow lines stay visible on long files.  Throws
/// std::runtime_error for a log axis without positive frequencies.
void plot_heat_map(const heat_map_request& request, const heat_map_data& data);

}  // namespace cli
}  // namespace vesk4

#endif
