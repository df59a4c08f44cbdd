// A spectrum plot through PLplot's cairo devices: power in dB against
// frequency, black on white, in PNG, SVG or PDF.
#ifndef VESK4_CLI_PLOT_HPP
#define VESK4_CLI_PLOT_HPP

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk4 {
namespace cli {

struct plot_request {
    std::string path;                // for messages
    std::FILE* stream = nullptr;     // where PLplot writes the file; PLplot closes it
    std::string format;  // "png", "svg" or "pdf"
    int width = 1000, height = 600;
    std::string title, frequency_label;
    std::optional<std::pair<double, double>> range;  // frequencies shown
};

// Draws into request.stream (see write_plot for the file around it).  PLplot
// keeps global state, so plots are drawn one at a time.
void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& power_db);

}  // namespace cli
}  // namespace vesk4

#endif
