// ost_iconpng's pictures: an icon resource as RGBA pixels, scaled by whole pixels, written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iconpng {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgba;  // rows top-down, each pixel 0xAABBGGRR (R first in memory)
};

// The icon as packed by the resource compiler (header, colour table, image rows, AND mask rows,
// both bottom-up): where the mask is set the pixel is clear. Throws std::runtime_error.
Picture FromIconResource(const std::vector<uint8_t>& dib);

// Each pixel made a factor x factor block.
Picture Enlarged(const Picture& p, int factor);

// false with a reason when the file cannot be written.
bool WritePng(const Picture& p, const std::string& path, std::string* why);

}  // namespace iconpng
