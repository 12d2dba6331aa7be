// A PNG read back as RGBA pixels, for tests that look at transparency too.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ost::test {

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // R, G, B, A for each pixel, rows top-down
    // The pixel as 0xRRGGBBAA.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
};

inline bool ReadRgbaPng(const std::string& path, RgbaPicture& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    p.width = static_cast<int>(img.width);
    p.height = static_cast<int>(img.height);
    p.px.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, p.px.data(), 0, nullptr) != 0;
}

}  // namespace ost::test
