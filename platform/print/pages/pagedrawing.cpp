// Drawing a page of the PDF and PostScript drivers from its display list.
#include "platform/print/pages/pagedrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/bytescan.h"
#include "platform/kernel/codepage.h"
#include "platform/print/pages/pagesyntax.h"

namespace print {
namespace {

// Replays a display list into page operators while keeping track of where ink has gone. State
// calls only update members; the clip, colour and font reach the page when a drawing call needs
// them. Each non-white mark is noted as a box, and white fills ask Bare whether anything lies
// beneath them, so that white on untouched paper is left out. Boxes may be larger than the real
// ink but not smaller, since a wrong "bare" would lose a visible fill.
bool WholePage(const RECT& c) { return c.left <= 0 && c.top <= 0 && c.right >= 0x7FFF && c.bottom >= 0x7FFF; }

// Synthetic styles: the slant of an oblique face made from an upright one, and the offset of the
// second impression that makes a bold one.
constexpr double kSlant = 0.2;
// An em of 72 units shifts the second impression by 2; users of this keep the shift at 1 or more.
constexpr double kBoldOffset = 1.0 / 36.0;

// Ink is remembered by horizontal strips of this height, so a question about an area looks only at
// the strips it crosses.
constexpr int kBand = 16;  // device units
bool IsWhite(COLORREF c) { return (c & 0xFFFFFF) == RGB(255, 255, 255); }

size_t BandOf(double y, size_t bands) {
    double b = std::floor(y / kBand);
    // Clamped while still a double, so a position off the page can't become a wild index: y = 40
    // gives strip 2, y = -5 strip 0. There must be at least one strip.
    return static_cast<size_t>(std::clamp(b, 0.0, static_cast<double>(bands - 1)));
}

// The character at text[at], its glyph and its advance as GetTextExtent measures it, from the
// drawing's own look-ups; `length` bytes long.
struct CharGlyph {
    uint32_t code;
    unsigned gid;
    double advance;
    size_t length;
};
[[gnu::always_inline]] inline CharGlyph GlyphAt(const ScalableFont& font, DocumentFont& doc, std::string_view text,
                                                size_t at) {
    auto b = static_cast<unsigned char>(text[at]);
    CharGlyph g{b, 0, 0, 1};
    if (b >= 0x80) g.code = static_cast<uint32_t>(kernel::DecodeChar(text.substr(at), &g.length));
    // The decoded code decides here, not the first byte, so a longer sequence that decodes below
    // 0x80 also uses the font's ASCII tables.
    if (g.code < 0x80) {
        g.gid = font.AsciiGlyph(static_cast<unsigned char>(g.code));
        g.advance = font.AsciiAdvance(static_cast<unsigned char>(g.code));
    } else {
        DocumentFont::Char ch = doc.CharOf(g.code);
        g.gid = ch.gid;
        g.advance = static_cast<double>(ch.units) * font.scale() * font.xscale();
    }
    // Callers step by this length, and zero would keep them on the same byte for ever.
    if (!g.length) g.length = 1;
    return g;
}

}  // namespace

// The result is the drawing's own buffer, good until the next Draw; the caller may swap it away,
// since OpenPage clears whatever is there.
std::string& PageDrawing::Draw(const DisplayList& list) {
    OpenPage();
    DisplayList::Call c;
    for (size_t at = 0; list.Next(&at, &c);) {
        switch (c.op) {
            case DisplayList::Op::Clip:
                call_clip_ = c.rect;
                // Only noted here: the clip is written when something is drawn, so several changes
                // in a row cost one at most.
                clip_pending_ = true;
                break;
            case DisplayList::Op::Colors: text_color_ = c.color, bk_color_ = c.bk_color, bk_mode_ = c.bk_mode; break;
            case DisplayList::Op::Pen: pen_ = c.pen; break;
            case DisplayList::Op::Brush: brush_ = c.brush; break;
            case DisplayList::Op::Font: font_ = c.font; break;
            case DisplayList::Op::Text:
                if (clip_pending_) SetClip(call_clip_);
                DrawText(c);
                break;
            case DisplayList::Op::Line:
                if (clip_pending_) SetClip(call_clip_);
                DrawLine(c.x1, c.y1, c.x2, c.y2);
                break;
            case DisplayList::Op::Fill:
                if (clip_pending_) SetClip(call_clip_);
                Fill(c.color, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
                break;
            case DisplayList::Op::Rectangle:
                if (clip_pending_) SetClip(call_clip_);
                Rectangle(c.rect);
                break;
        }
    }
    // Open text is ended before the Q that undoes a clip still in force.
    writer_.EndText(page_);
    if (clipped_) page_ += "Q\n";
    return page_;
}

void PageDrawing::OpenPage() {
    page_.clear();
    writer_.BeginPage(page_);
    clipped_ = false;
    // Recording starts each list with its clip, so `call_clip_` is replaced before the first
    // drawing call uses it.
    clip_pending_ = true;
    color_known_ = false;
    font_state_ = {};
    // One spare strip or more past the bottom: a height of 6600 gives 414. The strips are kept for
    // later pages.
    if (ink_.empty()) ink_.assign(static_cast<size_t>(paper_height_ / kBand + 2), Band{});
    // Raising the number makes every strip's boxes out of date at once; PlaceInk empties a strip
    // when it next touches it.
    ++ink_page_;
    ink_pending_.clear();
    mark_states_.clear();
    texts_pending_ = false;
    inked_ = false;
}

void PageDrawing::MarkInk(double left, double top, double right, double bottom) {
    if (ink_.empty() || !(right > left) || !(bottom > top)) return;
    TextMark& m = ink_pending_.emplace_back();
    m.box = {left, top, right, bottom};
    // -1 means the box is known, 0 or more is the index of the font state a text mark must still
    // be measured with, and -2 is a text found to have no ink.
    m.state = -1;
    Bound({left, top, right, bottom});
}

void PageDrawing::Bound(const Box& b) {
    Box& u = ink_bounds_;
    if (!inked_) {
        u = b;
        inked_ = true;
        return;
    }
    u.left = std::min(u.left, b.left), u.top = std::min(u.top, b.top);
    u.right = std::max(u.right, b.right), u.bottom = std::max(u.bottom, b.bottom);
}

void PageDrawing::FindTextInk() {
    texts_pending_ = false;
    for (TextMark& m : ink_pending_) {
        // Marks settled by an earlier question may still be waiting here and aren't measured
        // again.
        if (m.state < 0) continue;
        Box b;
        bool ink = TextInk(m, &b) && b.right > b.left && b.bottom > b.top;
        m.state = ink ? -1 : -2;
        if (!ink) continue;
        m.box = b;
        Bound(b);
    }
}

// Each strip holds two boxes at most. Ink touching the first box's rows widens it; other ink
// starts the second box or widens that. With a first box on rows 0 to 3, ink on rows 5 to 7 starts
// the second, and ink on rows 10 to 12 stretches it to 5 to 12, gap included.
void PageDrawing::PlaceInk(double left, double top, double right, double bottom) {
    auto merge = [](Box& a, const Box& r) {
        a.left = std::min(a.left, r.left), a.top = std::min(a.top, r.top);
        a.right = std::max(a.right, r.right), a.bottom = std::max(a.bottom, r.bottom);
    };
    auto beside = [](const Box& a, const Box& r) { return r.top <= a.bottom && r.bottom >= a.top; };
    // Ink from 10 to 40 is split into 10 to 16, 16 to 32 and 32 to 40. The first and last strips
    // also take what lies beyond them.
    for (size_t b = BandOf(top, ink_.size()), e = BandOf(bottom, ink_.size()); b <= e; ++b) {
        Band& k = ink_[b];
        if (k.page != ink_page_) k.used = 0, k.page = ink_page_;
        // The part of the ink within the band.
        Box r{left, b == 0 ? top : std::max(top, static_cast<double>(b) * kBand), right,
              b + 1 == ink_.size() ? bottom : std::min(bottom, static_cast<double>(b + 1) * kBand)};
        if (k.used == 0) {
            k.box[0] = r, k.used = 1;
        } else if (beside(k.box[0], r)) {
            merge(k.box[0], r);
        } else if (k.used == 1) {
            k.box[1] = r, k.used = 2;
        } else {
            merge(k.box[1], r);
        }
    }
}

bool PageDrawing::Bare(double left, double top, double right, double bottom) {
    // Without strips nothing is known of the ink, so the paper doesn't count as bare.
    if (ink_.empty()) return false;
    if (texts_pending_) FindTextInk();
    // Every band's boxes lie within the bounds of the marks; the marks wait for a closer look.
    const Box& u = ink_bounds_;
    // A cheap test against the bounds of all marks settles many questions without filling the
    // strips. Areas that merely share an edge don't overlap.
    if (!inked_ || !(u.left < right && u.right > left && u.top < bottom && u.bottom > top)) return true;
    // The marks placed in the order they came, as if each had been placed at once.
    for (const TextMark& m : ink_pending_)
        if (m.state == -1) PlaceInk(m.box.left, m.box.top, m.box.right, m.box.bottom);
    // Once placed, the marks live on in the strips and in `ink_bounds_`, which keeps growing until
    // the next page.
    ink_pending_.clear();
    for (size_t b = BandOf(top, ink_.size()), e = BandOf(bottom, ink_.size()); b <= e; ++b) {
        const Band& k = ink_[b];
        if (k.page != ink_page_) continue;
        for (int i = 0; i < k.used; ++i) {
            const Box& x = k.box[i];
            if (x.left < right && x.right > left && x.top < bottom && x.bottom > top) return false;
        }
    }
    return true;
}

void PageDrawing::SetClip(const RECT& c) {
    clip_pending_ = false;
    bool whole = WholePage(c);
    if (whole && !clipped_) return;
    if (!whole && clipped_ && c.left == clip_.left && c.top == clip_.top && c.right == clip_.right && c.bottom == clip_.bottom)
        return;
    // The q and Q operators may not stand inside a text object, so text ends before either is
    // written.
    writer_.EndText(page_);
    // Clipping can only be narrowed within a graphics state, so the old clip is undone with Q
    // first. That also brings back the earlier colour and font, which is why both are forgotten.
    if (clipped_) {
        page_ += "Q\n";
        writer_.ForgetFont();
        color_known_ = false;
        clipped_ = false;
    }
    if (whole) return;
    page_ += "q ";
    using namespace syntax;
    // Corners become origin and size: 10,20 to 110,70 is written as 10 20 100 50.
    Int(page_, c.left), page_ += ' ', Int(page_, c.top), page_ += ' ';
    Int(page_, c.right - c.left), page_ += ' ', Int(page_, c.bottom - c.top);
    page_ += " re W n\n";
    clip_ = c;
    clipped_ = true;
}

void PageDrawing::NewColor(COLORREF c) {
    color_known_ = true;
    color_ = c;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    using namespace syntax;
    // Equal parts need a single operand: 128, 128, 128 is written as one grey of about 0.502.
    if (r == g && g == b) {
        Real(page_, r / 255.0);
        page_ += " g\n";
        return;
    }
    Real(page_, r / 255.0), page_ += ' ', Real(page_, g / 255.0), page_ += ' ', Real(page_, b / 255.0);
    page_ += " rg\n";
}

// Only adds to the path, so several rectangles can be painted by one operator, as the frame in
// Rectangle is.
void PageDrawing::AppendRect(double left, double top, double width, double height) {
    using namespace syntax;
    Real(page_, left, 2), page_ += ' ', Real(page_, top, 2), page_ += ' ';
    Real(page_, width, 2), page_ += ' ', Real(page_, height, 2), page_ += " re ";
}

void PageDrawing::FillArea(double left, double top, double width, double height) {
    writer_.EndText(page_);
    AppendRect(left, top, width, height);
    page_ += "f\n";
}

void PageDrawing::NewFontState(const ScalableFont* font) {
    FontState& s = font_state_;
    s.font = font;
    s.doc = &writer_.fonts.For(*font);
    s.tm = &font->Metrics();
    // Turns font units into device units: an em of 100 over 1000 units gives 0.1, so a glyph edge
    // at 500 lies 50 units along. `kx` adds the horizontal stretch and is for widths only.
    s.k = font->em() / s.doc->upem;
    s.kx = s.k * font->xscale();
    s.glyphs_for_ascii = writer_.GlyphsForAscii(*s.doc);
}

// The box around a run's ink (device units), worked out only when a question about bare paper
// comes: the glyphs' boxes in the order they are drawn, as the run was measured when drawn.
bool PageDrawing::TextInk(const TextMark& m, Box* ink) {
    const FontState& state = mark_states_[m.state];
    const ScalableFont* font = state.font;
    DocumentFont& doc = *state.doc;
    const TEXTMETRIC& tm = *state.tm;
    std::string_view text(m.run.text, m.run.length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    int x = m.run.x, y = m.run.y;
    const double k = state.k, kx = state.kx;
    double ink_left = 0, ink_right = 0, ink_top = 0, ink_bottom = 0;
    if (m.ascii) {
        // A negative advance means not measured, in which case the last pen position below is an
        // upper bound.
        double advance = -1;
        if (state.glyphs_for_ascii) {
            advance = 0;
            for (size_t i = 0; i < n; ++i) advance += font->AsciiAdvance(bytes[i]);
        }
        // Ink reaches no further left than the first glyph's, or the leftmost any glyph has from
        // the second pen position; on the right no further than the last glyph's, or the most any
        // glyph passes its advance from the last pen position.
        const DocumentFont::AsciiInk& a = doc.ascii_ink;
        // The run must not be empty; DrawText marks only runs that have bytes.
        unsigned char first = bytes[0], last = bytes[n - 1];
        // Five characters with a widest advance of 60 put the last pen at 240 at most. The tiny
        // factor makes up for rounding in a sum of single advances.
        double last_pen = advance >= 0 ? advance - font->AsciiAdvance(last) : (n - 1) * font->MaxAsciiAdvance() * (1 + 1e-9);
        ink_left = std::min(doc.InkBox(font->AsciiGlyph(first)).xmin * kx, font->AsciiAdvance(first) + a.left * kx);
        ink_right = last_pen + std::max(doc.InkBox(font->AsciiGlyph(last)).xmax, a.overhang) * kx;
        ink_top = a.top, ink_bottom = a.bottom;
    } else {
        double advance = 0;
        // Starting the wrong way round, these stay so when no glyph has a box, as in a run of
        // blanks, and the test below then reports no ink.
        ink_left = 1e18, ink_right = -1e18;
        for (size_t i = 0; i < text.size();) {
            CharGlyph g = GlyphAt(*font, doc, text, i);
            const DocumentFont::Box& box = doc.InkBox(g.gid);
            if (box.xmax > box.xmin) {
                ink_left = std::min(ink_left, advance + box.xmin * kx);
                ink_right = std::max(ink_right, advance + box.xmax * kx);
                ink_top = std::max<double>(ink_top, box.ymax);
                ink_bottom = std::min<double>(ink_bottom, box.ymin);
            }
            advance += g.advance;
            i += g.length;
        }
    }
    if (!(ink_right > ink_left)) return false;
    // The slant is allowed for on both sides by the taller of the parts above and below the
    // baseline: with k = 0.1, a top of 800 and a bottom of -200 it is 0.2 * 0.1 * 800 = 16 units.
    double slant = font->synthetic_italic() ? kSlant * k * std::max(ink_top, -ink_bottom) : 0;
    double bold = font->synthetic_bold() ? std::max(1.0, font->em() * kBoldOffset) : 0;
    double base = y + tm.tmAscent;
    *ink = {x + ink_left - slant, base - ink_top * k, x + ink_right + slant + bold, base - ink_bottom * k};
    return true;
}

// The background goes down first, then the text, then its lines, so each covers the one before.
// The width, needed only for the background and the lines, is left unmeasured for as long as
// possible.
void PageDrawing::DrawText(const DisplayList::Call& c) {
    const ScalableFont* font = font_;
    int x = c.x1, y = c.y1;
    std::string_view text = c.text;
    const FontState& state = StateOf(font);
    DocumentFont& doc = *state.doc;
    const TEXTMETRIC& tm = *state.tm;

    // Glyphs, and the run's width as GetTextExtent measures it. A printable ASCII run is the
    // common case: its width is measured only when a fill needs it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    // Room for a glyph a byte, filled in place.
    if (glyphs_.size() < n) glyphs_.resize(n);
    TextRun::Glyph* glyph = glyphs_.data();
    size_t count = 0;
    bool ascii = kernel::PrintablePrefix(bytes, n) == n;
    double advance = -1;
    // Adds up bytes as ASCII, which holds because any other run already has its advance and
    // returns at once.
    auto measure = [&] {
        if (advance >= 0) return;
        advance = 0;
        for (size_t i = 0; i < n; ++i) advance += font->AsciiAdvance(bytes[i]);
    };
    if (ascii) {
        if (state.glyphs_for_ascii) {
            advance = 0;
            for (size_t i = 0; i < n; ++i) {
                advance += font->AsciiAdvance(bytes[i]);
                glyph[count++] = {font->AsciiGlyph(bytes[i]), bytes[i]};
            }
        }
    } else {
        advance = 0;
        for (size_t i = 0; i < text.size();) {
            CharGlyph g = GlyphAt(*font, doc, text, i);
            advance += g.advance;
            glyph[count++] = {g.gid, g.code};
            i += g.length;
        }
    }
    if (bk_mode_ == OPAQUE) {
        // White on bare paper is left out; the widest the run can be tells that without measuring it.
        bool skip = advance < 0 && IsWhite(bk_color_) && Bare(x, y, x + n * font->MaxAsciiAdvance() * (1 + 1e-9), y + tm.tmHeight);
        if (!skip) {
            measure();
            Fill(bk_color_, x, y, static_cast<int>(std::lround(advance)), tm.tmHeight);
        }
    }
    // Its ink waits with the other marks, the box unknown until asked for.
    if (!IsWhite(text_color_) && n) MarkText(x, y, text, ascii);
    // Set after the background, whose fill may have changed the colour.
    SetColor(text_color_);
    TextRun run;
    run.font = &doc;
    run.x = x;
    run.baseline = y + tm.tmAscent;
    run.em = font->em();
    run.xscale = font->xscale();
    run.slant = font->synthetic_italic() ? kSlant : 0;
    // Points into the shared glyph buffer, which the next text overwrites, so a writer can use it
    // only during the call.
    run.glyphs = glyph;
    run.count = count;
    if (ascii) run.ascii = text;
    writer_.Text(page_, run);
    // Bold is the same run put down twice. With an em of 20 the shift would be 0.56 and is raised
    // to 1.
    if (font->synthetic_bold()) {
        run.x += std::max(1.0, font->em() * kBoldOffset);
        writer_.Text(page_, run);
    }
    if (!font->underline() && !font->strikeout()) return;
    measure();
    int width = static_cast<int>(std::lround(advance));
    double t = font->line_thickness();
    // Half the thickness is taken off to centre the bar on its position. Strikeout is centred 0.3
    // of the ascent above the baseline, 27 units for an ascent of 90.
    if (font->underline()) Fill(text_color_, x, run.baseline + font->underline_position() - t / 2, width, t);
    if (font->strikeout()) Fill(text_color_, x, run.baseline - tm.tmAscent * 0.3 - t / 2, width, t);
}

void PageDrawing::Fill(COLORREF color, double left, double top, double width, double height) {
    // White that is painted leaves the ink beneath it marked, so later white there is painted
    // again: more output, but the same page.
    if (IsWhite(color)) {
        if (Bare(left, top, left + width, top + height)) return;
    } else {
        MarkInk(left, top, left + width, top + height);
    }
    SetColor(color);
    FillArea(left, top, width, height);
}

void PageDrawing::DrawLine(int x1, int y1, int x2, int y2) {
    double w = std::max(1, pen_.lopnWidth.x);
    // An odd width is centred on the middle of a unit, so a line of width 1 at y = 10 covers 10 to
    // 11 instead of straddling two rows.
    double off = std::fmod(w, 2.0) == 1.0 ? 0.5 : 0.0;
    SetColor(pen_.lopnColor);
    writer_.EndText(page_);
    if (!IsWhite(pen_.lopnColor))
        MarkInk(std::min(x1, x2) - w, std::min(y1, y2) - w, std::max(x1, x2) + w + 1, std::max(y1, y2) + w + 1);
    // A stroke with butt ends is the rectangle around the line.
    double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // Half the width at right angles to the line. From 0,10 to 100,10 with width 3 this is 0 and
    // 1.5, and with the half unit above the band runs from 9 to 12. Recording lets no line of zero
    // length through, so `len` isn't zero.
    double nx = -dy / len * w / 2, ny = dx / len * w / 2;
    double ax = x1 + off, ay = y1 + off, bx = x2 + off, by = y2 + off;
    using namespace syntax;
    auto point = [&](double px, double py, const char* op) {
        Real(page_, px, 2), page_ += ' ', Real(page_, py, 2), page_ += op;
    };
    point(ax + nx, ay + ny, " m ");
    point(bx + nx, by + ny, " l ");
    point(bx - nx, by - ny, " l ");
    point(ax - nx, ay - ny, " l h f\n");
}

void PageDrawing::Rectangle(const RECT& r) {
    double width = r.right - r.left, height = r.bottom - r.top;
    // The inside is filled before the frame, which is drawn within the same rectangle and has to
    // stay on top.
    if (brush_.lbStyle != BS_NULL) Fill(brush_.lbColor, r.left, r.top, width, height);
    if (pen_.lopnStyle == PS_NULL) return;
    double w = std::max(1, pen_.lopnWidth.x);
    // A pen this thick leaves no inside: at width 10 and pen 5 the inner rectangle would be 0
    // wide, so all of it takes the pen's colour.
    if (2 * w >= width || 2 * w >= height) {
        Fill(pen_.lopnColor, r.left, r.top, width, height);
        return;
    }
    // The hollow middle is marked as ink too, which can only cause a white fill to be painted
    // needlessly.
    if (!IsWhite(pen_.lopnColor)) MarkInk(r.left, r.top, r.right, r.bottom);
    SetColor(pen_.lopnColor);
    // The frame: the outer rectangle less the inner one.
    writer_.EndText(page_);
    AppendRect(r.left, r.top, width, height);
    AppendRect(r.left + w, r.top + w, width - 2 * w, height - 2 * w);
    // Both rectangles run the same way round, so the even-odd rule is what leaves the inner one
    // open; plain f would fill it. At 200 by 100 with a pen of 2, the opening is 196 by 96.
    page_ += "f*\n";
}

}  // namespace print
