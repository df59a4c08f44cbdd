// A spectrum plot through PLplot's cairo devices: power in dB against
// frequency (linear or logarithmic), black on white, with a marker and a
// label at each peak, in PNG, SVG or PDF.
#ifndef VESK4_CLI_PLOT_HPP
#define VESK4_CLI_PLOT_HPP

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk4 {
namespace cli {

// A point marked on the curve, with its text.
struct plot_marker {
    double frequency = 0.0, level = 0.0;
    std::string label;
};

struct plot_request {
    std::string path;                // for messages
    std::FILE* stream = nullptr;     // where PLplot writes the file; PLplot closes it
    std::string format;  // "png", "svg" or "pdf"
    int width = 1000, height = 600;
    std::string title;                 // first line above the plot, shrunk to fit
    std::string subtitle;              // second line, smaller
    std::string frequency_label;
    std::string level_label = "power [dB re largest bin]";
    bool log_frequency = false;        // positive frequencies on a log10 axis
    std::optional<std::pair<double, double>> range;  // frequencies shown
    std::optional<std::pair<double, double>> level_range;  // dB shown; none: from the curve
    std::vector<plot_marker> markers;
};

// Draws into request.stream (see write_plot for the file around it).  PLplot
// keeps global state, so plots are drawn one at a time.  level holds dB values.
void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& level);

}  // namespace cli
}  // namespace vesk4

#endif
