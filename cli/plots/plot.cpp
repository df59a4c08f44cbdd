// The plot: frequencies inside the range, thinned to a minimum and a maximum
// per pixel column so that a long spectrum draws quickly and looks the same.
#include "cli/plots/plot.hpp"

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

#include "cli/plots/plplot_common.hpp"

namespace vesk4 {
namespace cli {

namespace {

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

// Width of a glyph of the sans-serif font relative to PLplot's character
// height, as cairo draws it: about 0.66 for digits and lower case; 1.0 bounds
// a line of the widest capitals.
constexpr double average_glyph = 0.7, widest_glyphs = 1.0;

// A line of text centred above the viewport, its characters shrunk so that
// the whole line fits the page width.
void centred_line(plstream& pls, const std::string& text, double disp, double scale, double page_mm)
{
    if (text.empty()) return;
    PLFLT default_mm = 0, current_mm = 0;
    pls.gchr(default_mm, current_mm);
    const double wide = static_cast<double>(characters(text)) * widest_glyphs * default_mm * scale;
    const double fit = wide > 0.94 * page_mm ? 0.94 * page_mm / wide : 1.0;
    pls.schr(0, scale * fit);
    // The viewport spans 0.09 ... 0.97 of the page: 0.5 of the page is at 0.466.
    pls.mtex("t", disp / fit, (0.5 - 0.09) / 0.88, 0.5, plot_text(text).c_str());
    pls.schr(0, 1.0);
}

// Each peak of the request: a circle on the curve and its text just above
// it, or moved where it covers no circle and no text of a stronger peak, in
// the window low ... high, floor_db ... top.
void draw_markers(plstream& pls, const plot_request& request, double low, double high, double floor_db,
                  double top)
{
    const bool log = request.log_frequency;
    pls.col0(4);
    const double label_scale = 0.75;
    pls.schr(0, label_scale);
    PLFLT default_mm = 0, current_mm = 0;
    pls.gchr(default_mm, current_mm);
    const double viewport_mm = 0.88 * request.width / 72.0 * 25.4;
    const double viewport_height_mm = 0.74 * request.height / 72.0 * 25.4;
    const double x_per_mm = (high - low) / viewport_mm, y_per_mm = (top - floor_db) / viewport_height_mm;
    const double line = 1.6 * current_mm * y_per_mm;
    struct box { double left, right, bottom, top; };
    std::vector<box> taken;
    struct point { double x, y; const std::string* label; };
    std::vector<point> points;
    for (const plot_marker& m : request.markers) {
        if (log && !(m.frequency > 0)) continue;
        const double mx = log ? std::log10(m.frequency) : m.frequency;
        if (!(mx >= low && mx <= high) || !std::isfinite(m.level)) continue;
        points.push_back({mx, std::max(m.level, floor_db), &m.label});
        // The circle: about one character across.
        const double r = 0.5 * current_mm;
        taken.push_back({mx - r * x_per_mm, mx + r * x_per_mm, points.back().y - r * y_per_mm,
                         points.back().y + r * y_per_mm});
    }
    for (const point& p : points) {
        const double mx = p.x, my = p.y;
        const plot_marker m{0.0, 0.0, *p.label};
        pls.poin(1, &mx, &my, 4);
        // The text kept inside the frame.
        const double wide = average_glyph * current_mm * static_cast<double>(characters(m.label)) * x_per_mm;
        const double left = std::clamp(mx - wide / 2, low, std::max(low, high - wide));
        // The first free place of: just above the marker, a line higher each
        // time up to the frame, then a line lower each time.
        const double above = std::min(my + 0.4 * line, top - line);
        auto free_at = [&](double base) {
            for (const box& b : taken)
                if (left < b.right && left + wide > b.left && base < b.top && base + line > b.bottom)
                    return false;
            return true;
        };
        // A text that finds no free place is left out (its circle stays):
        // texts never cover one another or a stronger peak's circle.
        std::optional<double> base;
        for (int step = 0; step < 200; ++step) {
            const int ups = std::max(0, static_cast<int>((top - line - above) / line));
            const double candidate = step <= ups ? above + step * line : above - (step - ups) * line;
            if (candidate < floor_db) break;
            if (free_at(candidate)) {
                base = candidate;
                break;
            }
        }
        if (!base) continue;
        taken.push_back({left, left + wide, *base, *base + line});
        // ptex places the middle of the text height at its y.
        pls.ptex(left, *base + 0.5 * line, 1.0, 0.0, 0.0, plot_text(m.label).c_str());
    }
}

}  // namespace

// The most dB the level axis spans unless the user chooses its range.
constexpr double useful_span_db = 125.0;

void plot_spectrum(const plot_request& request, const std::vector<double>& frequency,
                   const std::vector<double>& level)
{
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
    // The top 5 dB above the strongest value shown; the floor 10 dB below
    // the weakest but the lowest 1 % (a bin emptied by detrending would
    // otherwise squash the curve), at most 200 dB under the top.
    std::vector<double> shown;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (x[k] >= low && x[k] <= high && std::isfinite(y[k])) shown.push_back(y[k]);
    double weakest = 0, strongest = 0;
    if (!shown.empty()) {
        strongest = *std::max_element(shown.begin(), shown.end());
        auto low_end = shown.begin() + static_cast<std::ptrdiff_t>(shown.size() / 100);
        std::nth_element(shown.begin(), low_end, shown.end());
        weakest = *low_end;
    }
    // A raw spectrum of exact samples reaches the arithmetic's floor, some
    // 300 dB down: 120 dB below the top shows what can be read.
    double top = std::ceil(strongest / 10.0) * 10.0 + 5.0;
    double floor_db = std::max(top - useful_span_db, std::floor(weakest / 10.0) * 10.0 - 10.0);
    // Room for the text of a peak at the top.
    if (!request.markers.empty()) top += 0.1 * (top - floor_db);
    if (request.level_range) floor_db = request.level_range->first, top = request.level_range->second;
    const curve c = thinned(x, y, low, high, floor_db, 2 * request.width);

    std::lock_guard<std::mutex> hold(plplot_lock());
    auto pls = open_plot_page(request.format, request.stream, request.width, request.height);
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
    draw_markers(*pls, request, low, high, floor_db, top);
    pls.reset();  // ends the page and writes the file
}

}  // namespace cli
}  // namespace vesk4
