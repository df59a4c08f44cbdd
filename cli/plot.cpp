// The plot: frequencies inside the range, thinned to a minimum and a maximum
// per pixel column so that a long spectrum draws quickly and looks the same.
#include "cli/plot.hpp"
#include "cli/plplot_lock.hpp"

#include <plstream.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace vesk4 {
namespace cli {

namespace {

// PLplot reads '#' as the start of an escape sequence.
std::string plot_text(const std::string& text)
{
    std::string escaped;
    for (char c : text) escaped += c == '#' ? std::string("##") : std::string(1, c);
    return escaped;
}

struct curve {
    std::vector<double> x, y;
};

curve thinned(const std::vector<double>& f, const std::vector<double>& p, double low, double high,
              double floor_db, int columns)
{
    curve c;
    const double span = high - low;
    long current = -1;
    double first_y = 0, min_y = 0, max_y = 0, last_y = 0, column_x = 0;
    std::size_t min_at = 0, max_at = 0;
    auto flush = [&] {
        if (current < 0) return;
        // Keep the column's extremes in the order they occurred.
        c.x.push_back(column_x), c.y.push_back(first_y);
        if (min_at < max_at) {
            c.x.push_back(column_x), c.y.push_back(min_y);
            c.x.push_back(column_x), c.y.push_back(max_y);
        } else {
            c.x.push_back(column_x), c.y.push_back(max_y);
            c.x.push_back(column_x), c.y.push_back(min_y);
        }
        c.x.push_back(column_x), c.y.push_back(last_y);
    };
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (!(f[k] >= low && f[k] <= high)) continue;
        const double y = std::isnan(p[k]) ? floor_db : std::max(p[k], floor_db);
        const long column = static_cast<long>((f[k] - low) / span * columns);
        if (column != current) {
            flush();
            current = column;
            column_x = f[k];
            first_y = min_y = max_y = y;
            min_at = max_at = k;
        }
        if (y < min_y) min_y = y, min_at = k;
        if (y > max_y) max_y = y, max_at = k;
        last_y = y;
    }
    flush();
    return c;
}

}  // namespace

void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& power_db)
{
    // Refuse an unwritable path before PLplot, which only warns.
    if (FILE* probe = std::fopen(request.path.c_str(), "wb"))
        std::fclose(probe);
    else
        throw std::runtime_error(request.path + ": cannot write the plot: " + std::strerror(errno));

    double low = frequency.empty() ? -0.5 : frequency.front();
    double high = frequency.empty() ? 0.5 : frequency.back();
    if (request.range) low = request.range->first, high = request.range->second;
    if (!(high > low)) high = low + 1;
    // The floor: 20 dB below the weakest finite bin shown, at most 200 dB down.
    double weakest = 0;
    for (std::size_t k = 0; k < frequency.size(); ++k)
        if (frequency[k] >= low && frequency[k] <= high && std::isfinite(power_db[k]))
            weakest = std::min(weakest, power_db[k]);
    const double floor_db = std::max(-200.0, std::floor(weakest / 10.0) * 10.0 - 10.0);
    const curve c = thinned(frequency, power_db, low, high, floor_db, 2 * request.width);

    std::lock_guard<std::mutex> hold(plplot_lock());
    const std::string device = request.format + "cairo";
    auto pls = std::make_unique<plstream>();
    pls->sdev(device.c_str());
    pls->sfnam(request.path.c_str());
    // cairo's vector devices measure pages in points; pixels at 72 per inch give the same layout.
    pls->spage(72.0, 72.0, request.width, request.height, 0, 0);
    pls->scolbg(255, 255, 255);
    pls->scol0(1, 0, 0, 0);        // frame and labels
    pls->scol0(2, 0, 90, 200);     // curve
    pls->scol0(3, 200, 200, 200);  // grid
    pls->init();
    pls->adv(0);
    pls->vpor(0.09, 0.97, 0.12, 0.9);
    pls->wind(low, high, floor_db, 5.0);
    pls->col0(3);
    pls->width(0.5);
    pls->box("g", 0, 0, "g", 0, 0);
    pls->col0(1);
    pls->width(1.0);
    // Fixed-point labels ("f"): a separate power-of-ten factor at the end of
    // the axis is easily missed and may be cut off at the edge.
    pls->box("bcfnst", 0, 0, "bcfnstv", 0, 0);
    pls->lab(plot_text(request.frequency_label).c_str(), "power [dB re largest bin]",
             plot_text(request.title).c_str());
    pls->col0(2);
    pls->width(1.5);
    if (!c.x.empty()) pls->line(static_cast<PLINT>(c.x.size()), c.x.data(), c.y.data());
    pls.reset();  // ends the page and writes the file
}

}  // namespace cli
}  // namespace vesk4
