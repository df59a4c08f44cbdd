// A PNG file decoded to RGB bytes, for tests that look at a plot's pixels.
#ifndef VESK4_TESTS_PNG_IMAGE_HPP
#define VESK4_TESTS_PNG_IMAGE_HPP

#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

// An empty image (width 0) when the file cannot be read as a PNG.
inline image read_png(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    image out;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
    png.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.rgb.data(), 0, nullptr)) return out;
    out.width = static_cast<int>(png.width), out.height = static_cast<int>(png.height);
    return out;
}

#endif
