// Text output and measurement: TextOut, ExtTextOut, TabbedTextOut, DrawText, extents, metrics,
// face names and font enumeration; printer DCs get laid-out runs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dcstate.h"
#include "platform/kernel/codepage.h"

namespace gdi {

const TEXTMETRIC* MetricsOf(DC& dc) { return dc.st.realized ? &dc.st.realized->Metrics() : nullptr; }

namespace {

int CodePoints(std::string_view s) { return static_cast<int>(kernel::CountChars(s)); }

int DevToLogW(const DCState& st, int w) {
    int one = LogToDevW(st, 1000);
    return one ? static_cast<int>(static_cast<long long>(w) * 1000 / one) : w;
}

}  // namespace

namespace {

// The device state for runs of text on a printer DC, from the DC's state for the device.
DrawState RunState(DrawState st, const RECT* clip, bool opaque_bg) {
    if (clip) st.clip = IntersectRects(st.clip, *clip);
    st.bk_mode = opaque_bg ? OPAQUE : TRANSPARENT;
    return st;
}

void DrawDeviceRun(DC& dc, const DrawState& st, int x, int y, std::string_view s) {
    int extra = LogToDevW(dc.st, dc.st.char_extra);
    if (!extra) {
        dc.device->DrawText(st, x, y, s);
        return;
    }
    // Spaced-out text goes to the device one character at a time.
    size_t i = 0;
    int pen = x;
    while (i < s.size()) {
        size_t n = kernel::CharLength(s.substr(i));
        dc.device->DrawText(st, pen, y, s.substr(i, n));
        pen += dc.st.realized->TextWidth(s.substr(i, n)) + extra;
        i += n;
    }
}

}  // namespace

// Draws one run with its cell's top-left at device (x, y); `clip` (device) limits it further.
void DrawRun(DC& dc, int x, int y, std::string_view s, const RECT* clip, bool opaque_bg) {
    const TEXTMETRIC* tm = MetricsOf(dc);
    if (!tm) return;
    if (dc.device) {
        if (dc.kind == DCKind::Printer && !s.empty()) DrawDeviceRun(dc, RunState(StateForDevice(dc), clip, opaque_bg), x, y, s);
        return;
    }
    Target t;
    if (!GetTarget(dc, t)) return;
    if (clip) IntersectRegion(t.clip, {clip->left + t.org.x, clip->top + t.org.y, clip->right + t.org.x, clip->bottom + t.org.y});
    int sx = x + t.org.x, sy = y + t.org.y;
    if (opaque_bg) {
        int w = TextWidthOf(dc, s);
        Paint bg;
        bg.null = false;
        bg.solid = PixelFor(t.s, dc.st.bk);
        FillSurfaceRect(t, {sx, sy, sx + w, sy + tm->tmHeight}, bg, 0xF0);
    }
    static_cast<const ScreenFont*>(dc.st.realized.get())
        ->Draw(t, sx, sy, s, PixelFor(t.s, dc.st.text), LogToDevW(dc.st, dc.st.char_extra));
}

namespace {

// The top-left of a run's cell for the DC's text alignment, device coordinates.
POINT AlignedOrigin(DC& dc, POINT ref, int width) {
    const TEXTMETRIC* tm = MetricsOf(dc);
    UINT a = dc.st.align;
    POINT p = ref;
    if ((a & TA_CENTER) == TA_CENTER) p.x -= width / 2;
    else if (a & TA_RIGHT) p.x -= width;
    if (tm) {
        if ((a & TA_BASELINE) == TA_BASELINE) p.y -= tm->tmAscent;
        else if (a & TA_BOTTOM) p.y -= tm->tmHeight;
    }
    return p;
}

}  // namespace

void FillDevColor(DC& dc, const RECT& r, COLORREF c, const RECT* clip) {
    RECT a = clip ? IntersectRects(r, *clip) : r;
    if (IsEmpty(a)) return;
    if (dc.device) {
        if (dc.kind == DCKind::Printer) dc.device->FillRect(StateForDevice(dc), a, c);
        return;
    }
    Target t;
    if (!GetTarget(dc, t)) return;
    Paint bg;
    bg.null = false;
    bg.solid = PixelFor(t.s, c);
    FillSurfaceRect(t, {a.left + t.org.x, a.top + t.org.y, a.right + t.org.x, a.bottom + t.org.y}, bg, 0xF0);
}

namespace {

void FillDevBk(DC& dc, const RECT& r) { FillDevColor(dc, r, dc.st.bk, nullptr); }

}  // namespace

int TabStops::Next(int pos, int origin) const {
    int rel = pos - origin;
    if (every > 0) return origin + (rel >= 0 ? rel / every + 1 : 0) * every;
    for (int s : stops)
        if (s > rel) return origin + s;
    return pos;  // past the last stop a tab does not move
}

TabStops MakeStops(DC& dc, int n, const int* tabs) {
    TabStops ts;
    const TEXTMETRIC* tm = MetricsOf(dc);
    int avg8 = 8 * (tm ? tm->tmAveCharWidth : 8);
    if (n <= 0 || !tabs) {
        ts.every = avg8;
    } else if (n == 1) {
        ts.every = tabs[0] > 0 ? LogToDevW(dc.st, tabs[0]) : avg8;
    } else {
        for (int i = 0; i < n; ++i) ts.stops.push_back(LogToDevW(dc.st, tabs[i]));
    }
    if (ts.every <= 0 && ts.stops.empty()) ts.every = 8;
    return ts;
}

int TabbedRuns(DC& dc, int x, int y, std::string_view s, const TabStops& ts, int origin, bool draw,
               const RECT* clip) {
    int pos = x;
    const TEXTMETRIC* tm = MetricsOf(dc);
    bool opaque = dc.st.bk_mode == OPAQUE;
    // On a printer every run and gap of the line is drawn with the same state, taken once.
    bool on_printer = draw && tm && dc.device && dc.kind == DCKind::Printer;
    const DrawState base = on_printer ? StateForDevice(dc) : DrawState{};
    const DrawState run_state = RunState(base, clip, opaque);
    size_t start = 0;
    while (start <= s.size()) {
        size_t tab = s.find('\t', start);
        std::string_view run = s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (on_printer && !run.empty()) {
            DrawDeviceRun(dc, run_state, pos, y, run);
        } else if (draw && !on_printer) {
            DrawRun(dc, pos, y, run, clip, opaque);
        }
        pos += TextWidthOf(dc, run);
        if (tab == std::string_view::npos) break;
        int next = ts.Next(pos, origin);
        RECT gap{pos, y, next, y + (tm ? tm->tmHeight : 0)};
        if (on_printer && opaque) {
            RECT a = clip ? IntersectRects(gap, *clip) : gap;
            if (!IsEmpty(a)) dc.device->FillRect(base, a, dc.st.bk);
        } else if (draw && opaque && tm) {
            FillDevColor(dc, gap, dc.st.bk, clip);
        }
        pos = next;
        start = tab + 1;
    }
    return pos;
}

namespace {

std::string_view Span(LPCSTR s, int count) {
    if (!s) return {};
    if (count < 0) return std::string_view(s);
    return std::string_view(s, static_cast<size_t>(count));
}

}  // namespace

int TextWidthOf(DC& dc, std::string_view text) {
    if (!dc.st.realized) return 0;
    int width = dc.st.realized->TextWidth(text);
    int extra = dc.st.char_extra ? LogToDevW(dc.st, dc.st.char_extra) : 0;
    return extra ? width + extra * CodePoints(text) : width;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rc, LPCSTR s, UINT count, const int* dx) {
    DC* dc = LookupDC(hdc);
    if (!dc || (!s && count > 0)) return FALSE;
    std::string_view text = Span(s, static_cast<int>(count));
    RECT devrc{0, 0, 0, 0};
    if (rc) {
        POINT a = LogToDev(dc->st, rc->left, rc->top), c = LogToDev(dc->st, rc->right, rc->bottom);
        devrc = NormalizeRect(a.x, a.y, c.x, c.y);
        if (options & ETO_OPAQUE) FillDevBk(*dc, devrc);
    }
    bool update = dc->st.align & TA_UPDATECP;
    POINT ref = update ? LogToDev(dc->st, dc->st.cur.x, dc->st.cur.y) : LogToDev(dc->st, x, y);
    const RECT* clip = (rc && (options & ETO_CLIPPED)) ? &devrc : nullptr;
    int width;
    if (dx) {
        // Given advances: one character at a time.
        width = 0;
        auto cps = DecodeText(text);
        for (size_t i = 0; i < cps.size(); ++i) width += LogToDevW(dc->st, dx[i]);
        POINT p = AlignedOrigin(*dc, ref, width);
        size_t i = 0, k = 0;
        int pen = p.x;
        while (i < text.size()) {
            size_t j = i + kernel::CharLength(text.substr(i));
            DrawRun(*dc, pen, p.y, text.substr(i, j - i), clip, dc->st.bk_mode == OPAQUE);
            pen += LogToDevW(dc->st, dx[k < cps.size() ? k : cps.size() - 1]);
            ++k;
            i = j;
        }
    } else {
        width = TextWidthOf(*dc, text);
        POINT p = AlignedOrigin(*dc, ref, width);
        DrawRun(*dc, p.x, p.y, text, clip, dc->st.bk_mode == OPAQUE && !(options & ETO_OPAQUE && rc));
    }
    if (update) {
        UINT a = dc->st.align;
        int lw = DevToLogW(dc->st, width);
        if ((a & TA_CENTER) == TA_CENTER) {
        } else if (a & TA_RIGHT) {
            dc->st.cur.x -= lw;
        } else {
            dc->st.cur.x += lw;
        }
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int count) {
    if (count < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, s, static_cast<UINT>(count), nullptr);
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int count, int nTabs, const int* tabs, int tabOrigin) {
    DC* dc = LookupDC(hdc);
    if (!dc || !s || count < 0) return 0;
    const TEXTMETRIC* tm = MetricsOf(*dc);
    POINT p = LogToDev(dc->st, x, y);
    POINT o = LogToDev(dc->st, tabOrigin, y);
    if (tm) {
        if ((dc->st.align & TA_BASELINE) == TA_BASELINE) p.y -= tm->tmAscent;
        else if (dc->st.align & TA_BOTTOM) p.y -= tm->tmHeight;
    }
    int end = TabbedRuns(*dc, p.x, p.y, Span(s, count), MakeStops(*dc, nTabs, tabs), o.x, true, nullptr);
    int h = tm ? tm->tmHeight : 0;
    return MAKELONG(DevToLogW(dc->st, end - p.x), h);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int count, int nTabs, const int* tabs) {
    DC* dc = LookupDC(hdc);
    if (!dc || !s || count < 0) return 0;
    const TEXTMETRIC* tm = MetricsOf(*dc);
    int end = TabbedRuns(*dc, 0, 0, Span(s, count), MakeStops(*dc, nTabs, tabs), 0, false, nullptr);
    return static_cast<DWORD>(MAKELONG(DevToLogW(dc->st, end), tm ? tm->tmHeight : 0));
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int count, LPSIZE size) {
    DC* dc = LookupDC(hdc);
    if (!dc || !size || (!s && count > 0) || count < 0) return FALSE;
    const TEXTMETRIC* tm = MetricsOf(*dc);
    size->cx = DevToLogW(dc->st, TextWidthOf(*dc, Span(s, count)));
    size->cy = tm ? tm->tmHeight : 0;
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR s, int count) {
    SIZE sz{0, 0};
    if (!GetTextExtentPoint(hdc, s, count, &sz)) return 0;
    return static_cast<DWORD>(MAKELONG(sz.cx, sz.cy));
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DC* dc = LookupDC(hdc);
    if (!dc || !tm || !dc->st.realized) return FALSE;
    *tm = dc->st.realized->Metrics();
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !dc->st.realized || !out || size <= 0) return 0;
    std::string f = dc->st.realized->Face();
    int n = std::min(static_cast<int>(f.size()), size - 1);
    std::memcpy(out, f.data(), n);
    out[n] = 0;
    return n;
}

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
    DC* dc = LookupDC(hdc);
    if (!dc || !proc) return 0;
    if (face && !*face) face = nullptr;
    if (dc->device) return dc->device->EnumFonts(face, proc, data);
    return EnumScreenFonts(face, proc, data);
}

}  // extern "C"
