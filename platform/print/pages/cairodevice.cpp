// The cairo image device: one PNG per page.
#include "platform/print/pages/cairodevice.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <map>

namespace print {
namespace {

// Draws pages with cairo into an in-memory image and writes each finished one to the spool as a
// PNG. StartOutput opens the first blank page; EndPageOutput encodes the current one, frees it and
// opens the next, and DiscardOutput drops whatever is still open. The drawing methods share the
// context cr_ and bracket their work with Begin and End, which save and restore its state. When
// Begin returns false nothing is left saved, and End must not be called.
cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<OutputStream*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// One cairo face per FreeType face and synthesis, kept for the process like the FreeType faces.
cairo_font_face_t* CairoFace(const ScalableFont& f) {
    // Synthesis is part of the key because it is set on the cairo face itself, so plain and
    // emboldened uses of one FreeType face need separate entries. The cache keeps ownership:
    // callers do not destroy the result.
    static std::map<std::pair<FT_Face, int>, cairo_font_face_t*> cache;
    int synth = (f.synthetic_bold() ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (f.synthetic_italic() ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
    auto key = std::make_pair(f.face(), synth);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(f.face(), 0);
    if (synth) cairo_ft_font_face_set_synthesize(cf, static_cast<unsigned>(synth));
    cache[key] = cf;
    return cf;
}

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Appends one code point in one to four bytes: 0x20AC takes the three-byte branch and becomes E2
// 82 AC.
void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

CairoImageDevice::CairoImageDevice(DriverInfo info, std::string device, std::string port, PageSettings settings)
    : PageDevice(std::move(info), std::move(device), std::move(port), settings) {}

CairoImageDevice::~CairoImageDevice() { DiscardOutput(); }

// A failed stream is reported first, then the context's error, then the surface's. 0 means no
// error, also when no page is open.
int CairoImageDevice::StatusCode() {
    if (out_ && !out_->ok()) return out_->SpoolCode();
    cairo_status_t st = cr_ ? cairo_status(cr_) : CAIRO_STATUS_SUCCESS;
    if (st == CAIRO_STATUS_SUCCESS && surface_) st = cairo_surface_status(surface_);
    if (st == CAIRO_STATUS_SUCCESS) return 0;
    return st == CAIRO_STATUS_NO_MEMORY ? SP_OUTOFMEMORY : SP_ERROR;
}

int CairoImageDevice::NewImagePage() {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, paper_.x, paper_.y);
    cr_ = cairo_create(surface_);
    // A new image starts out black, so the paper is painted white first.
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    // Drawing coordinates begin inside the margin: (0, 0) lands on pixel (margin_, margin_). The
    // shift belongs to the context, so each new page has to set it again.
    cairo_translate(cr_, margin_, margin_);
    return StatusCode();
}

int CairoImageDevice::StartOutput(OutputStream& out, const std::string&) {
    out_ = &out;
    return NewImagePage();
}

int CairoImageDevice::EndPageOutput(OutputStream&, PageWriting*) {
    if (!cr_) return SP_ERROR;
    // Page n goes into spool part n; the first part was opened with the job.
    if (PagesDone() > 0 && !NewSpoolPart()) return Stream().SpoolCode() ? Stream().SpoolCode() : SP_ERROR;
    cairo_surface_flush(surface_);
    cairo_status_t st = cairo_surface_write_to_png_stream(surface_, WriteToStream, &Stream());
    // The stream's own code takes precedence, since cairo only knows that WriteToStream failed,
    // not why.
    int code = Stream().ok() ? (st == CAIRO_STATUS_SUCCESS ? 0 : st == CAIRO_STATUS_NO_MEMORY ? SP_OUTOFMEMORY : SP_ERROR)
                             : Stream().SpoolCode();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    // After an error no new page is opened: cr_ stays null, Begin refuses further drawing and the
    // next EndPageOutput returns SP_ERROR.
    if (code < 0) return code;
    return NewImagePage();
}

int CairoImageDevice::FinishOutput(OutputStream&) {
    // Drops the blank page that the last EndPageOutput opened in advance.
    DiscardOutput();
    return 0;
}

// Clearing the pointers makes a repeated call harmless, as when the destructor runs after
// FinishOutput. The stream is only forgotten here, not closed.
void CairoImageDevice::DiscardOutput() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    out_ = nullptr;
}

bool CairoImageDevice::Begin(const gdi::DrawState& st) {
    if (!cr_) return false;
    MarkDrawn();
    cairo_save(cr_);
    const RECT& c = st.clip;
    // A clip from 0 to at least 0x7FFF both ways counts as no clip, and the cairo clip is skipped.
    if (c.left > 0 || c.top > 0 || c.right < 0x7FFF || c.bottom < 0x7FFF) {
        if (c.right <= c.left || c.bottom <= c.top) {
            // Undoes the save here, because a caller that gets false returns without calling End.
            cairo_restore(cr_);
            return false;
        }
        cairo_rectangle(cr_, c.left, c.top, c.right - c.left, c.bottom - c.top);
        cairo_clip(cr_);
    }
    return true;
}

void CairoImageDevice::End() { cairo_restore(cr_); }

void CairoImageDevice::DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) {
    const ScalableFont* font = FontFor(st);
    // Begin comes last in the test, so no early return leaves a saved state behind.
    if (!font || text.empty() || !Begin(st)) return;
    const TEXTMETRIC& tm = font->Metrics();
    std::vector<ScalableFont::Glyph> layout = font->Layout(text);
    double width = font->TextWidth(text);  // rounded as GetTextExtent reports it
    if (st.bk_mode == OPAQUE) {
        SetColor(cr_, st.bk_color);
        cairo_rectangle(cr_, x, y, width, tm.tmHeight);
        cairo_fill(cr_);
    }
    // y is the top of the text cell while cairo places glyphs on the baseline: y 100 with an
    // ascent of 30 gives 130.
    double baseline = y + tm.tmAscent;
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::vector<Char> chars = DecodeText(text);
    // Relies on Layout and DecodeText giving matching entries for the same text. Each cluster ties
    // one character's UTF-8 bytes to one glyph; together they must cover all bytes and glyphs, or
    // cairo puts the context into an error state.
    for (size_t i = 0; i < layout.size(); ++i) {
        size_t before = utf8.size();
        AppendUtf8(utf8, chars[i].code);
        glyphs.push_back(cairo_glyph_t{layout[i].index, x + layout[i].x, baseline});
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
    }
    cairo_set_font_face(cr_, CairoFace(*font));
    cairo_matrix_t m;
    // The font matrix scales a one-unit em to device units: em 100 with xscale 0.5 gives glyphs 50
    // wide and 100 high.
    cairo_matrix_init_scale(&m, font->em() * font->xscale(), font->em());
    cairo_set_font_matrix(cr_, &m);
    // Unhinted outlines and metrics: glyphs go where the layout above put them.
    static cairo_font_options_t* opts = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    cairo_set_font_options(cr_, opts);
    SetColor(cr_, st.text_color);
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                           clusters.data(), static_cast<int>(clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
    double t = font->line_thickness();
    if (font->underline()) {
        // The position is the middle of the line: baseline 130, position 10 and thickness 4 fill
        // 138 to 142.
        cairo_rectangle(cr_, x, baseline + font->underline_position() - t / 2, width, t);
        cairo_fill(cr_);
    }
    if (font->strikeout()) {
        // Centred 30% of the ascent above the baseline: baseline 130, ascent 30 and thickness 2
        // fill 120 to 122.
        cairo_rectangle(cr_, x, baseline - tm.tmAscent * 0.3 - t / 2, width, t);
        cairo_fill(cr_);
    }
    End();
}

void CairoImageDevice::DrawLine(const gdi::DrawState& st, int x1, int y1, int x2, int y2) {
    if (st.pen.lopnStyle == PS_NULL || !Begin(st)) return;
    double w = std::max(1, st.pen.lopnWidth.x);
    SetColor(cr_, st.pen.lopnColor);
    cairo_set_line_width(cr_, w);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    // Whole coordinates lie on pixel edges, so odd widths move by half a pixel to stay sharp. A
    // horizontal line at y 10 fills 10 to 11 with width 1, and 9 to 11 with width 2.
    double off = std::fmod(w, 2.0) == 1.0 ? 0.5 : 0.0;
    cairo_move_to(cr_, x1 + off, y1 + off);
    cairo_line_to(cr_, x2 + off, y2 + off);
    cairo_stroke(cr_);
    End();
}

void CairoImageDevice::FillRect(const gdi::DrawState& st, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    SetColor(cr_, color);
    cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr_);
    End();
}

void CairoImageDevice::Rectangle(const gdi::DrawState& st, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top || !Begin(st)) return;
    if (st.brush.lbStyle != BS_NULL) {
        SetColor(cr_, st.brush.lbColor);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr_);
    }
    if (st.pen.lopnStyle != PS_NULL) {
        double w = std::max(1, st.pen.lopnWidth.x);
        SetColor(cr_, st.pen.lopnColor);
        cairo_set_line_width(cr_, w);
        // The path is inset by half the pen so the outline stays inside r: from 10 to 30 with
        // width 4 it runs from 12 to 28 and inks 10 to 14 and 26 to 30. Drawn after the fill, it
        // covers the fill's edge.
        cairo_rectangle(cr_, r.left + w / 2, r.top + w / 2, r.right - r.left - w, r.bottom - r.top - w);
        cairo_stroke(cr_);
    }
    End();
}

}  // namespace print
