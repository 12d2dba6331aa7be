// Where a page stands in the View window, the size it is drawn at, and the picture drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/programs/printman/pages.h"

namespace printman {
namespace {

constexpr int kMargin = 8;     // around the page's frame, so the page stands off the window's edge
constexpr int kFrame = 1;      // the page's black frame
constexpr int kMaxSide = 4096;  // of one drawn page: some 64 MB at most

}  // namespace

RECT FitPage(double page_w, double page_h, int box_w, int box_h) {
    int room_w = box_w - 2 * (kMargin + kFrame), room_h = box_h - 2 * (kMargin + kFrame);
    if (room_w < 1 || room_h < 1 || !(page_w > 0) || !(page_h > 0)) return {0, 0, 0, 0};
    double scale = std::min(room_w / page_w, room_h / page_h);
    int w = std::clamp(static_cast<int>(std::lround(page_w * scale)), 1, room_w);
    int h = std::clamp(static_cast<int>(std::lround(page_h * scale)), 1, room_h);
    int x = (box_w - w) / 2, y = (box_h - h) / 2;
    return {x, y, x + w, y + h};
}

SIZE RenderSize(const RECT& fit) {
    int w = fit.right - fit.left, h = fit.bottom - fit.top;
    if (w <= kMaxSide && h <= kMaxSide) return {w, h};
    double scale = static_cast<double>(kMaxSide) / std::max(w, h);
    return {std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale))};
}

void TakePicture(int page, double page_w, double page_h, const uint8_t* pixels, int w, int h, int stride,
                 PagePicture* out) {
    out->page = page;
    out->page_w = page_w;
    out->page_h = page_h;
    out->width = w;
    out->height = h;
    out->bgrx.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(out->bgrx.data() + static_cast<size_t>(y) * w * 4, pixels + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(w) * 4);
}

}  // namespace printman
