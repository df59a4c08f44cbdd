// A spectrum plot through PLplot's cairo devices: power in dB against
// frequency, black on white, in PNG, SVG or PDF.
#ifndef VESK4_CLI_PLOT_HPP
#define VESK4_CLI_PLOT_HPP

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk4 {
namespace cli {

struct plot_request {
    std::string path;
    std::string format;  // "png", "svg" or "pdf"
    int width = 1000, height = 600;
    std::string title, frequency_label;
    std::optional<std::pair<double, double>> range;  // frequencies shown
};

// Throws std::runtime_error when the file cannot be written.  PLplot keeps
// global state, so plots are drawn one at a time.
void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& power_db);

}  // namespace cli
}  // namespace vesk4

#endif
