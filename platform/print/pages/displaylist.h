// A page's drawing calls as the program made them, kept in a compact buffer until the page is
// drawn into its operators on the page work's thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/print/fonts/fonts.h"

namespace print {

class DisplayList {
public:
    enum class Op : uint8_t { Clip, Colors, Pen, Brush, Font, Text, Line, Fill, Rectangle };

    // One call read back; the fields its Op names are set.
    struct Call {
        Op op;
        RECT rect;                     // Clip, Fill, Rectangle
        COLORREF color;                // Fill; Colors: the text colour
        COLORREF bk_color;             // Colors
        int bk_mode;                   // Colors
        LOGPEN pen;                    // Pen
        LOGBRUSH brush;                // Brush
        const ScalableFont* font;      // Font
        int x1, y1, x2, y2;            // Text: x1 y1; Line
        std::string_view text;         // Text
    };

    // Empties the list, keeping its room; the fonts it held are let go.
    void Clear();
    // Empties it and gives its room back.
    void Release();

    // The state a call uses, each part recorded only when it differs from the list's last.
    void Clip(const RECT& c) {
        if (!clip_known_ || c.left != clip_.left || c.top != clip_.top || c.right != clip_.right || c.bottom != clip_.bottom)
            NewClip(c);
    }
    void Colors(COLORREF text, COLORREF bk, int bk_mode) {
        if (!colors_known_ || text != text_color_ || bk != bk_color_ || bk_mode != bk_mode_) NewColors(text, bk, bk_mode);
    }
    void Pen(const LOGPEN& p);
    void Brush(const LOGBRUSH& b);
    // The list holds the font until it is cleared: the program may delete it meanwhile.
    void Font(const ScalableFont& f) {
        if (&f != font_) NewFont(f);
    }

    // Text in the last font recorded.
    void Text(int x, int y, std::string_view text);
    void Line(int x1, int y1, int x2, int y2);
    void Fill(const RECT& r, COLORREF color);
    void Rectangle(const RECT& r);

    // Reads the call at *at and moves past it; false at the end. Inline: it runs for every call
    // a page holds.
    bool Next(size_t* at, Call* c) const {
        if (*at >= size_) return false;
        c->op = Get<Op>(at);
        switch (c->op) {
            case Op::Clip:
            case Op::Rectangle: c->rect = Get<RECT>(at); break;
            case Op::Colors: {
                auto b = Get<ColorsBody>(at);
                c->color = b.text, c->bk_color = b.bk, c->bk_mode = b.mode;
                break;
            }
            case Op::Pen: c->pen = Get<LOGPEN>(at); break;
            case Op::Brush: c->brush = Get<LOGBRUSH>(at); break;
            case Op::Font: c->font = fonts_[Get<uint32_t>(at)].get(); break;
            case Op::Text: {
                auto h = Get<TextHead>(at);
                c->x1 = h.x, c->y1 = h.y;
                c->text = std::string_view(reinterpret_cast<const char*>(bytes_.get() + *at), h.length);
                *at += h.length;
                break;
            }
            case Op::Line: {
                auto b = Get<LineBody>(at);
                c->x1 = b.x1, c->y1 = b.y1, c->x2 = b.x2, c->y2 = b.y2;
                break;
            }
            case Op::Fill: {
                auto b = Get<FillBody>(at);
                c->rect = b.rect, c->color = b.color;
                break;
            }
        }
        return true;
    }

private:
    // The bodies of the calls as the buffer holds them.
    struct TextHead {
        int32_t x, y;
        uint32_t length;
    };
    struct LineBody {
        int32_t x1, y1, x2, y2;
    };
    struct FillBody {
        RECT rect;
        COLORREF color;
    };
    struct ColorsBody {
        COLORREF text, bk;
        int32_t mode;
    };

    void NewClip(const RECT& c);
    void NewColors(COLORREF text, COLORREF bk, int bk_mode);
    void NewFont(const ScalableFont& f);

    // Room for n more bytes at the end, grown by doubling and kept from page to page.
    unsigned char* Append(size_t n) {
        if (size_ + n > capacity_) Grow(n);
        unsigned char* p = bytes_.get() + size_;
        size_ += n;
        return p;
    }
    void Grow(size_t n);
    template <class T>
    void Put(const T& v) {
        std::memcpy(Append(sizeof v), &v, sizeof v);
    }
    template <class T>
    T Get(size_t* at) const {
        T v;
        std::memcpy(&v, bytes_.get() + *at, sizeof v);
        *at += sizeof v;
        return v;
    }

    std::unique_ptr<unsigned char[]> bytes_;
    size_t size_ = 0, capacity_ = 0;
    std::vector<std::shared_ptr<const ScalableFont>> fonts_;

    // The last of each part recorded.
    bool clip_known_ = false, colors_known_ = false, pen_known_ = false, brush_known_ = false;
    RECT clip_{};
    COLORREF text_color_ = 0, bk_color_ = 0;
    int bk_mode_ = 0;
    LOGPEN pen_{};
    LOGBRUSH brush_{};
    const ScalableFont* font_ = nullptr;
};

}  // namespace print
