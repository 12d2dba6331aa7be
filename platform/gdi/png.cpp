// Surfaces written as PNG files.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/gdi/dcstate.h"

namespace gdi {

bool WriteSurfacePng(const Surface* s, const char* path) {
    if (!s || !path || s->w <= 0 || s->h <= 0) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    // The row buffer is built before setjmp, so when libpng reports an error by jumping back, no
    // destructor is skipped and the vector is still freed on return.
    std::vector<png_byte> row(static_cast<size_t>(s->w) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s->w, s->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    s->MakePixels();
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* src = s->px.data() + static_cast<size_t>(y) * s->w;
        for (int x = 0; x < s->w; ++x) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x112233
            // becomes the bytes 11, 22, 33 in hex.
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
    // write.
    return std::fclose(f) == 0;
}

}  // namespace gdi
