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
#include <limits>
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

namespace {

// Characters of UTF-8 text (continuation bytes not counted).
std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// A line of text centred above the viewport, its characters shrunk so that
// the whole line fits the page width (a glyph counted as wide as it is high,
// more than any glyph of the sans-serif font is).
void centred_line(plstream& pls, const std::string& text, double disp, double scale, double page_mm)
{
    if (text.empty()) return;
    PLFLT default_mm = 0, current_mm = 0;
    pls.gchr(default_mm, current_mm);
    const double wide = static_cast<double>(characters(text)) * default_mm * scale;
    const double fit = wide > 0.94 * page_mm ? 0.94 * page_mm / wide : 1.0;
    pls.schr(0, scale * fit);
    // The viewport spans 0.09 ... 0.97 of the page: 0.5 of the page is at 0.466.
    pls.mtex("t", disp / fit, (0.5 - 0.09) / 0.88, 0.5, plot_text(text).c_str());
    pls.schr(0, 1.0);
}

}  // namespace

void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& level)
{
    // Refuse an unwritable path before PLplot, which only warns.
    if (FILE* probe = std::fopen(request.path.c_str(), "wb"))
        std::fclose(probe);
    else
        throw std::runtime_error(request.path + ": cannot write the plot: " + std::strerror(errno));

    // On a log axis the curve is drawn over log10 of the positive frequencies.
    const bool log = request.log_frequency;
    std::vector<double> x, y;
    x.reserve(frequency.size()), y.reserve(frequency.size());
    for (std::size_t k = 0; k < frequency.size(); ++k) {
        if (log && !(frequency[k] > 0)) continue;
        x.push_back(log ? std::log10(frequency[k]) : frequency[k]);
        y.push_back(level[k]);
    }
    double low = x.empty() ? -0.5 : x.front();
    double high = x.empty() ? 0.5 : x.back();
    if (request.range) {
        if (!log || request.range->first > 0) low = log ? std::log10(request.range->first) : request.range->first;
        if (!log || request.range->second > 0) high = log ? std::log10(request.range->second) : request.range->second;
    }
    if (!(high > low)) high = low + 1;
    // The top 5 dB above the strongest value shown; the floor 20 dB below the
    // weakest, at most 200 dB under the top.
    double weakest = std::numeric_limits<double>::infinity(), strongest = -weakest;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (x[k] >= low && x[k] <= high && std::isfinite(y[k]))
            weakest = std::min(weakest, y[k]), strongest = std::max(strongest, y[k]);
    if (!std::isfinite(strongest)) weakest = strongest = 0;
    const double top = std::ceil(strongest / 10.0) * 10.0 + 5.0;
    const double floor_db = std::max(top - 205.0, std::floor(weakest / 10.0) * 10.0 - 10.0);
    const curve c = thinned(x, y, low, high, floor_db, 2 * request.width);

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
    pls->scol0(4, 200, 40, 0);     // peak markers
    pls->init();
    pls->adv(0);
    pls->vpor(0.09, 0.97, 0.12, 0.86);
    pls->wind(low, high, floor_db, top);
    pls->col0(3);
    pls->width(0.5);
    pls->box(log ? "gl" : "g", 0, 0, "g", 0, 0);
    pls->col0(1);
    pls->width(1.0);
    // Fixed-point labels ("f"): a separate power-of-ten factor at the end of
    // the axis is easily missed and may be cut off at the edge.
    pls->box(log ? "bcfnstl" : "bcfnst", 0, 0, "bcfnstv", 0, 0);
    pls->lab(plot_text(request.frequency_label).c_str(), plot_text(request.level_label).c_str(), "");
    const double page_mm = request.width / 72.0 * 25.4;
    centred_line(*pls, request.title, 3.2, 1.1, page_mm);
    centred_line(*pls, request.subtitle, 1.4, 0.8, page_mm);
    pls->col0(2);
    pls->width(1.5);
    if (!c.x.empty()) pls->line(static_cast<PLINT>(c.x.size()), c.x.data(), c.y.data());
    // Each peak: a circle on the curve and its text just above it.
    pls->col0(4);
    pls->schr(0, 0.75);
    for (const plot_marker& m : request.markers) {
        if (log && !(m.frequency > 0)) continue;
        const double mx = log ? std::log10(m.frequency) : m.frequency;
        if (!(mx >= low && mx <= high) || !std::isfinite(m.level)) continue;
        const double my = std::max(m.level, floor_db);
        pls->poin(1, &mx, &my, 4);
        const double above = std::min(my + (top - floor_db) * 0.03, top - (top - floor_db) * 0.02);
        const double just = mx < low + 0.1 * (high - low) ? 0.0 : mx > high - 0.1 * (high - low) ? 1.0 : 0.5;
        pls->ptex(mx, above, 1.0, 0.0, just, plot_text(m.label).c_str());
    }
    pls.reset();  // ends the page and writes the file
}

}  // namespace cli
}  // namespace vesk4
