// One page of the PDF and PostScript drivers drawn from its display list into the writer's
// operators: clipping, colours, fills and text runs, and the marks of where ink went.
#pragma once

#include <string>
#include <vector>

#include "platform/print/pages/directdevice.h"
#include "platform/print/pages/displaylist.h"

namespace print {

// It runs where the page is written (the page work's thread), beside the recording of the next
// page, and owns what drawing needs: the writer's fonts and text state, the page, the ink.
class PageDrawing {
public:
    PageDrawing(DocumentWriter& writer, int paper_height) : writer_(writer), paper_height_(paper_height) {}

    // The page of `list`, opened and closed, ready for the writer's EndPage.
    std::string& Draw(const DisplayList& list);

private:
    void OpenPage();
    void SetClip(const RECT& clip);
    void SetColor(COLORREF c) {
        if (!color_known_ || (c & 0xFFFFFF) != color_) NewColor(c & 0xFFFFFF);
    }
    void NewColor(COLORREF c);
    void AppendRect(double left, double top, double width, double height);  // "x y w h re "
    void FillArea(double left, double top, double width, double height);
    // A fill in a colour; white on bare paper is left out.
    void Fill(COLORREF color, double left, double top, double width, double height);
    void DrawText(const DisplayList::Call& c);
    void DrawLine(int x1, int y1, int x2, int y2);
    void Rectangle(const RECT& r);
    // Marks where something other than white went on the page, and asks whether an area is still
    // bare paper (where a white fill changes nothing and is left out). Marks wait in a list until
    // a question comes, since most pages never ask one.
    void MarkInk(double left, double top, double right, double bottom);
    bool Bare(double left, double top, double right, double bottom);
    void PlaceInk(double left, double top, double right, double bottom);

    DocumentWriter& writer_;
    const int paper_height_;
    std::string page_;
    bool clipped_ = false;
    RECT clip_{0, 0, 0, 0};
    bool color_known_ = false;
    COLORREF color_ = 0;
    std::vector<TextRun::Glyph> glyphs_;

    // The state of the calls read so far.
    RECT call_clip_{0, 0, 0x7FFF, 0x7FFF};
    bool clip_pending_ = true;  // call_clip_ may differ from the clip the page has
    COLORREF text_color_ = RGB(0, 0, 0), bk_color_ = RGB(255, 255, 255);
    int bk_mode_ = OPAQUE;
    LOGPEN pen_{PS_SOLID, {1, 0}, RGB(0, 0, 0)};
    LOGBRUSH brush_{BS_SOLID, RGB(255, 255, 255), 0};
    const ScalableFont* font_ = nullptr;

    // What the text of the current font needs, worked out at its first run on a page (the list
    // holds its fonts for one page only, so an address may stand for another font on the next).
    struct FontState {
        const ScalableFont* font = nullptr;
        DocumentFont* doc = nullptr;
        const TEXTMETRIC* tm = nullptr;
        double k = 0, kx = 0;  // device units per font unit, and across
        bool glyphs_for_ascii = false;
    } font_state_;
    const FontState& StateOf(const ScalableFont* font) {
        if (font != font_state_.font) NewFontState(font);
        return font_state_;
    }
    void NewFontState(const ScalableFont* font);

    // Per band of the page's height, up to two boxes around the ink in it (device units): ink of
    // the lines above and below a band's edge stays apart.
    struct Box {
        double left, top, right, bottom;
    };
    struct Band {
        Box box[2];
        int used;
        unsigned page;  // the page the boxes belong to: older ones count as none
    };
    std::vector<Band> ink_;
    unsigned ink_page_ = 0;
    // A mark: a box, or a text run whose box is found when a question comes (most pages never
    // ask one, and their runs' boxes are never worked out).
    struct TextMark {
        union {
            Box box;
            struct {
                const char* text;
                uint32_t length;
                int32_t x, y;
            } run;
        };
        int32_t state;  // the run's font in mark_states_; -1 a box, -2 no ink
        bool ascii;
    };
    std::vector<TextMark> ink_pending_;
    std::vector<FontState> mark_states_;  // the fonts of the page's runs waiting for their boxes
    bool texts_pending_ = false;
    void MarkText(int x, int y, std::string_view text, bool ascii) {
        if (ink_.empty()) return;
        if (mark_states_.empty() || mark_states_.back().font != font_state_.font) mark_states_.push_back(font_state_);
        TextMark& m = ink_pending_.emplace_back();
        m.run = {text.data(), static_cast<uint32_t>(text.size()), x, y};
        m.state = static_cast<int32_t>(mark_states_.size() - 1);
        m.ascii = ascii;
        texts_pending_ = true;
    }
    void FindTextInk();
    bool TextInk(const TextMark& m, Box* ink);
    void Bound(const Box& b);
    // The box around every mark of the page: an area outside it is bare without a look at the
    // bands, which text drawn down the page mostly is.
    bool inked_ = false;
    Box ink_bounds_{};
};

}  // namespace print
