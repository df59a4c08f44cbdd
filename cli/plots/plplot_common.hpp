// What every PLplot drawing of the process shares: the lock under which it
// is drawn (PLplot keeps global state) and the escaping of its texts.
#ifndef VESK4_CLI_PLPLOT_COMMON_HPP
#define VESK4_CLI_PLPLOT_COMMON_HPP

#include <plstream.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace vesk4 {
namespace cli {

inline std::mutex& plplot_lock()
{
    static std::mutex lock;
    return lock;
}

// PLplot reads '#' as the start of an escape sequence.
inline std::string plot_text(const std::string& text)
{
    std::string escaped;
    for (char c : text) escaped += c == '#' ? std::string("##") : std::string(1, c);
    return escaped;
}

// A page of width x height pixels on a white ground, drawn by cairo in
// `format` (png, svg, pdf) into `file`, with colour 1 black for the frame and
// labels.  cairo's vector devices measure pages in points; pixels at 72 per
// inch give the same layout.  Draw it under plplot_lock().
inline std::unique_ptr<plstream> open_plot_page(const std::string& format, std::FILE* file,
                                                int width, int height)
{
    const std::string device = format + "cairo";
    auto pls = std::make_unique<plstream>();
    pls->sdev(device.c_str());
    pls->sfile(file);
    pls->spage(72.0, 72.0, width, height, 0, 0);
    pls->scolbg(255, 255, 255);
    pls->scol0(1, 0, 0, 0);
    return pls;
}

}  // namespace cli
}  // namespace vesk4

#endif
