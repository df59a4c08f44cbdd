// The heat map: the spectrogram reduced to a grid of at most one cell per
// pixel (the largest value of each cell), drawn in dB (10 log10 of the
// values) as an image in a dark-to-bright colour map beside its colour bar.
#include "cli/plots/heat_map.hpp"

#include <plstream.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "cli/plots/colour_scale.hpp"
#include "cli/plots/plplot_common.hpp"

namespace vesk4 {
namespace cli {

namespace {

// For each of `cells` equal parts of [0, 1), the positions [first, end) of the
// ascending coordinates u (already mapped to [0, 1]) that fall in it; a part
// that holds none takes the one nearest to its middle.
std::vector<std::pair<std::size_t, std::size_t>> cell_spans(const std::vector<double>& u,
                                                            std::size_t cells)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans(cells);
    std::size_t k = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        const double upper = static_cast<double>(c + 1) / static_cast<double>(cells);
        const std::size_t first = k;
        while (k < u.size() && (u[k] < upper || c + 1 == cells)) ++k;
        if (k > first) {
            spans[c] = {first, k};
            continue;
        }
        const double middle = (static_cast<double>(c) + 0.5) / static_cast<double>(cells);
        std::size_t nearest = std::min(k, u.size() - 1);
        if (nearest > 0 && std::fabs(u[nearest - 1] - middle) <= std::fabs(u[nearest] - middle))
            --nearest;
        spans[c] = {nearest, nearest + 1};
    }
    return spans;
}

// Viewport of the image, in parts of the page: room for the labels at the
// left, the colour bar at the right and two lines of title above.
constexpr double left_edge = 0.12, right_edge = 0.84;

std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// A line centred on the page above the viewport, shrunk to fit the page's width.
void centred_line(plstream& pls, const std::string& text, double disp, double scale, double page_mm)
{
    if (text.empty()) return;
    PLFLT default_mm = 0, current_mm = 0;
    pls.gchr(default_mm, current_mm);
    const double wide = static_cast<double>(characters(text)) * default_mm * scale;
    const double fit = wide > 0.94 * page_mm ? 0.94 * page_mm / wide : 1.0;
    pls.schr(0, scale * fit);
    pls.mtex("t", disp / fit, (0.5 - left_edge) / (right_edge - left_edge), 0.5, plot_text(text).c_str());
    pls.schr(0, 1.0);
}

// A dark-blue, purple, orange, pale-yellow map with even steps of lightness.
void set_colour_map(plstream& pls)
{
    const double at[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const double r[] = {0.0, 0.34, 0.73, 0.97, 0.99};
    const double g[] = {0.0, 0.06, 0.21, 0.55, 1.0};
    const double b[] = {0.02, 0.43, 0.33, 0.04, 0.64};
    pls.scmap1n(256);
    pls.scmap1l(true, 5, at, r, g, b, nullptr);
}

// The colour bar beside the map: the same map over floor_db ... top_db.
void draw_colour_bar(plstream& pls, const std::string& value_label, double floor_db, double top_db)
{
    PLFLT bar_width = 0, bar_height = 0;
    const char* axis_options[] = {"bcvtm"};
    const char* label[] = {value_label.c_str()};
    PLINT label_options[] = {PL_COLORBAR_LABEL_RIGHT};
    PLFLT ticks[] = {0.0};
    PLINT sub_ticks[] = {0};
    const int steps = 64;
    std::vector<PLFLT> levels(steps + 1);
    for (int s = 0; s <= steps; ++s) levels[s] = floor_db + (top_db - floor_db) * s / steps;
    PLINT counts[] = {steps + 1};
    const PLFLT* values[] = {levels.data()};
    pls.colorbar(&bar_width, &bar_height, PL_COLORBAR_IMAGE, PL_POSITION_RIGHT | PL_POSITION_VIEWPORT,
                  0.03, 0.0, 0.03, 0.74, 0, 1, 1, 0.0, 0.0, 0, 0.0, 1, label_options, label, 1,
                  axis_options, ticks, sub_ticks, counts, values);
}

}  // namespace

void plot_heat_map(const heat_map_request& request, const heat_map_data& data)
{
    const std::size_t bins = data.frequencies.size(), frames = data.times.size();
    // The bins shown, in ascending frequency; on a log axis only positive ones.
    std::vector<std::size_t> order(bins);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return data.frequencies[a] < data.frequencies[b];
    });
    double low = bins ? data.frequencies[order.front()] : 0.0;
    double high = bins ? data.frequencies[order.back()] : 1.0;
    if (request.range) low = request.range->first, high = request.range->second;
    std::vector<std::size_t> shown;
    for (std::size_t k : order) {
        const double f = data.frequencies[k];
        if (f >= low && f <= high && (!request.log_frequency || f > 0)) shown.push_back(k);
    }
    if (request.log_frequency) {
        if (!(high > 0)) throw std::runtime_error(request.path + ": a log frequency axis needs frequencies above 0");
        if (!(low > 0)) low = shown.empty() ? high / 10 : data.frequencies[shown.front()];
    }
    if (!(high > low)) high = low + 1;
    auto axis_of = [&](double f) { return request.log_frequency ? std::log10(f) : f; };
    const double y_low = axis_of(low), y_high = axis_of(high);

    double t_low = frames ? data.times.front() : 0.0, t_high = frames ? data.times.back() : 1.0;
    const double hop = frames > 1 ? (t_high - t_low) / static_cast<double>(frames - 1) : 1.0;
    t_low -= hop / 2, t_high += hop / 2;

    // The grid: one cell per pixel of the plot area at most.
    const std::size_t columns = std::max<std::size_t>(1, std::min<std::size_t>(frames, request.width * 3 / 4));
    const std::size_t rows = std::max<std::size_t>(1, std::min<std::size_t>(shown.size(), request.height * 3 / 4));
    std::vector<double> u(frames), v(shown.size());
    for (std::size_t i = 0; i < frames; ++i) u[i] = (data.times[i] - t_low) / (t_high - t_low);
    for (std::size_t j = 0; j < shown.size(); ++j)
        v[j] = (axis_of(data.frequencies[shown[j]]) - y_low) / (y_high - y_low);

    std::vector<double> grid(columns * rows, 0.0);
    if (frames && !shown.empty()) {
        const auto column_spans = cell_spans(u, columns), row_spans = cell_spans(v, rows);
        for (std::size_t c = 0; c < columns; ++c)
            for (std::size_t i = column_spans[c].first; i < column_spans[c].second; ++i) {
                const double* frame = data.values + i * bins;
                for (std::size_t r = 0; r < rows; ++r) {
                    double& cell = grid[c * rows + r];
                    for (std::size_t j = row_spans[r].first; j < row_spans[r].second; ++j)
                        if (frame[shown[j]] > cell) cell = frame[shown[j]];
                }
            }
    }
    // 10 log10 of the values; the image and the bar share one range, and a
    // cell beyond it takes the colour of the end it passed.
    for (double& cell : grid) cell = cell > 0 ? 10.0 * std::log10(cell) : -INFINITY;
    const auto [floor_db, top_db] = colour_range_db(grid, request.db_range);
    std::vector<const double*> columns_of(columns);
    for (double& cell : grid) cell = std::min(top_db, std::max(floor_db, cell));
    for (std::size_t c = 0; c < columns; ++c) columns_of[c] = grid.data() + c * rows;

    std::lock_guard<std::mutex> hold(plplot_lock());
    auto pls = open_plot_page(request.format, request.stream, request.width, request.height);
    set_colour_map(*pls);
    pls->init();
    pls->adv(0);
    pls->vpor(left_edge, right_edge, 0.12, 0.86);
    pls->wind(t_low, t_high, y_low, y_high);
    // imagefr maps floor_db ... top_db onto the whole colour map, as the bar
    // does (image would map the cells' own minimum and maximum instead).
    pls->imagefr(columns_of.data(), static_cast<PLINT>(columns), static_cast<PLINT>(rows), t_low, t_high,
                 y_low, y_high, floor_db, top_db, floor_db, top_db, nullptr, nullptr);
    pls->col0(1);
    pls->width(1.0);
    pls->box("bcfnst", 0, 0, request.log_frequency ? "bcfnstvl" : "bcfnstv", 0, 0);
    pls->lab(plot_text(request.time_label).c_str(), "", "");
    const double page_mm = request.width / 72.0 * 25.4;
    centred_line(*pls, request.title, 3.2, 1.1, page_mm);
    centred_line(*pls, request.subtitle, 1.4, 0.8, page_mm);
    // Clear of tick labels of up to six digits.
    pls->mtex("l", 6.5, 0.5, 0.5, plot_text(request.frequency_label).c_str());

    draw_colour_bar(*pls, request.value_label, floor_db, top_db);
    pls.reset();
}

}  // namespace cli
}  // namespace vesk4
