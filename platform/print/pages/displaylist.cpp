// Recording a page's drawing calls (reading them back is inline, in the header).
#include "platform/print/pages/displaylist.h"

#include <algorithm>

namespace print {

// Packs drawing calls into one byte buffer, each as an Op byte followed by its body, in the order
// Next reads them back. State calls are compared with the last value recorded and left out when
// equal, so a reader has to carry state forward from the start of the list. Clear forgets those
// last values, which makes each page's list complete in itself.
void DisplayList::Clear() {
    size_ = 0;
    fonts_.clear();
    clip_known_ = colors_known_ = pen_known_ = brush_known_ = false;
    font_ = nullptr;
}

void DisplayList::Release() {
    Clear();
    bytes_.reset();
    capacity_ = 0;
    fonts_.shrink_to_fit();
}

// Takes the largest of double the capacity, the size needed and 4096. With capacity 4096, 4000
// bytes used and 200 more wanted, it becomes 8192. Pointers from an earlier Append are stale
// afterwards.
void DisplayList::Grow(size_t n) {
    size_t capacity = std::max<size_t>({capacity_ * 2, size_ + n, 4096});
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (size_) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

void DisplayList::NewClip(const RECT& c) {
    clip_known_ = true;
    clip_ = c;
    Put(Op::Clip);
    Put(c);
}

void DisplayList::NewColors(COLORREF text, COLORREF bk, int bk_mode) {
    colors_known_ = true;
    text_color_ = text, bk_color_ = bk, bk_mode_ = bk_mode;
    Put(Op::Colors);
    Put(ColorsBody{text, bk, bk_mode});
}

void DisplayList::Pen(const LOGPEN& p) {
    if (pen_known_ && p.lopnStyle == pen_.lopnStyle && p.lopnWidth.x == pen_.lopnWidth.x &&
        p.lopnWidth.y == pen_.lopnWidth.y && p.lopnColor == pen_.lopnColor)
        return;
    pen_known_ = true;
    pen_ = p;
    Put(Op::Pen);
    Put(p);
}

void DisplayList::Brush(const LOGBRUSH& b) {
    if (brush_known_ && b.lbStyle == brush_.lbStyle && b.lbColor == brush_.lbColor && b.lbHatch == brush_.lbHatch)
        return;
    brush_known_ = true;
    brush_ = b;
    Put(Op::Brush);
    Put(b);
}

void DisplayList::NewFont(const ScalableFont& f) {
    font_ = &f;
    // A font comes back in a list often (header, body, header again): held once.
    uint32_t index = static_cast<uint32_t>(fonts_.size());
    for (uint32_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i].get() == &f) {
            index = i;
            break;
        }
    }
    // The list shares ownership, so the font must itself be held by a shared_ptr. The buffer
    // stores only its index.
    if (index == fonts_.size()) fonts_.push_back(f.shared_from_this());
    Put(Op::Font);
    Put(index);
}

void DisplayList::Text(int x, int y, std::string_view text) {
    TextHead head{x, y, static_cast<uint32_t>(text.size())};
    // One Append covers the whole call, so growth can't move the buffer between its parts. The
    // text "Hi" takes 1 + 12 + 2 = 15 bytes.
    unsigned char* p = Append(1 + sizeof head + text.size());
    *p = static_cast<unsigned char>(Op::Text);
    std::memcpy(p + 1, &head, sizeof head);
    std::memcpy(p + 1 + sizeof head, text.data(), text.size());
}

void DisplayList::Line(int x1, int y1, int x2, int y2) {
    Put(Op::Line);
    Put(LineBody{x1, y1, x2, y2});
}

void DisplayList::Fill(const RECT& r, COLORREF color) {
    Put(Op::Fill);
    Put(FillBody{r, color});
}

void DisplayList::Rectangle(const RECT& r) {
    Put(Op::Rectangle);
    Put(r);
}

}  // namespace print
