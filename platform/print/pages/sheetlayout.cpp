// Pages per sheet: the cells and the matrices that place pages in them.
#include "platform/print/pages/sheetlayout.h"

#include <algorithm>

#include "platform/print/pages/pagesyntax.h"

namespace print {

SheetLayout::SheetLayout(double width, double height, int per_sheet)
    : width_(width), height_(height), per_sheet_(per_sheet == 2 || per_sheet == 4 ? per_sheet : 1) {}

SheetLayout::Placement SheetLayout::Place(int slot) const {
    const double w = width_, h = height_;
    if (per_sheet_ == 1) return {1, 0, 0, 1, 0, 0, 0, 0, w, h};
    slot = std::clamp(slot, 0, per_sheet_ - 1);
    if (per_sheet_ == 4) {
        // Half the size, upright; row by row from the top left.
        double cw = w / 2, ch = h / 2;
        double cx = (slot % 2) * cw, cy = h - (slot / 2 + 1) * ch;
        return {0.5, 0, 0, 0.5, cx, cy, cx, cy, cw, ch};
    }
    // Two: the page turned a quarter counter-clockwise (its top to the sheet's left), so that
    // the sheet turned clockwise reads as one wide page of two. On a portrait sheet that puts the
    // first page in the bottom half; on a landscape one in the left.
    bool tall = h >= w;
    double cw = tall ? w : w / 2, ch = tall ? h / 2 : h;
    double cx = tall || slot == 0 ? 0 : cw, cy = !tall || slot == 0 ? 0 : ch;
    double s = std::min(cw / h, ch / w);
    double pw = s * h, ph = s * w;
    double left = cx + (cw - pw) / 2, bottom = cy + (ch - ph) / 2;
    // (x, y) -> (left + pw - s y, bottom + s x)
    return {0, s, -s, 0, left + pw, bottom, left, bottom, pw, ph};
}

namespace {

void Rect(std::string& out, double left, double bottom, double width, double height) {
    using namespace syntax;
    Real(out, left), out += ' ', Real(out, bottom), out += ' ', Real(out, width), out += ' ', Real(out, height);
    out += " re ";
}

}  // namespace

void SheetLayout::Open(std::string& out, int slot) const {
    using namespace syntax;
    Placement p = Place(slot);
    out += "q\n";
    Rect(out, p.left, p.bottom, p.width, p.height);
    out += "W n\n";
    for (double v : {p.a, p.b, p.c, p.d}) Real(out, v, 6), out += ' ';
    Real(out, p.e, 4), out += ' ', Real(out, p.f, 4), out += " cm\n";
}

void SheetLayout::Close(std::string& out, int slot, bool frame) const {
    out += "Q\n";
    if (!frame) return;
    // A ring, filled: the page's place less its inside.
    Placement p = Place(slot);
    const double t = kFrameWidth;
    out += "q 0 g\n";
    Rect(out, p.left, p.bottom, p.width, p.height);
    Rect(out, p.left + t, p.bottom + t, p.width - 2 * t, p.height - 2 * t);
    out += "f*\nQ\n";
}

}  // namespace print
