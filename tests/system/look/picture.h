// A PNG read back as RGB pixels, for tests that look at captures and screens.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace looktest {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The pixel as 0xRRGGBB.
    uint32_t At(int x, int y) const
    {
        size_t i = (size_t(y) * width + x) * 3;
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

inline bool ReadPng(const std::string& path, Picture& p)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(img));
    p.width = int(img.width);
    p.height = int(img.height);
    return png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr) != 0;
}

}  // namespace looktest
