// Text output and measurement: TextOut, ExtTextOut, TabbedTextOut, extents, metrics, face names
// and font enumeration; the DC's device gets laid-out runs.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gdi/dcstate.h"
#include "platform/kernel/codepage.h"

namespace gdi {

// Turns the logical coordinates, alignment and tab stops of the text calls into runs at device
// positions, which go to the DC's device with a DrawState. Drawing and measuring share their
// helpers: TextWidthOf gives the width of a run, Runs walks a tabbed line for both TabbedTextOut
// and GetTabbedTextExtent, and TextOut goes through ExtTextOut. Inside, positions and widths are
// in device units, converted from logical ones on the way in and back by DevToLogW on the way out.
// Text is drawn only with a realized font; without one MetricsOf is null and widths are 0.
const TEXTMETRIC* MetricsOf(DC& dc) { return dc.st.realized ? &dc.st.realized->Metrics() : nullptr; }

namespace {

int CodePoints(std::string_view s) { return static_cast<int>(kernel::CountChars(s)); }

// Finds the scale by converting 1000 logical units: if they make 500 device units, a width of 30
// becomes 30 * 1000 / 500 = 60. The product is taken in long long so that it cannot overflow an
// int, and a scale of zero returns w unchanged instead of dividing by it.
int DevToLogW(const DCState& st, int w) {
    if (st.map_mode == MM_TEXT) return w;
    int one = LogToDevW(st, 1000);
    return one ? static_cast<int>(static_cast<long long>(w) * 1000 / one) : w;
}

}  // namespace

namespace {

// The device state for runs of text, from the DC's state for the device.
DrawState RunState(DrawState st, const RECT* clip, bool opaque_bg) {
    if (clip) st.clip = st.clip.Intersect(*clip);
    st.bk_mode = opaque_bg ? OPAQUE : TRANSPARENT;
    return st;
}

void DrawDeviceRun(DC& dc, const DrawState& st, int x, int y, std::string_view s) {
    if (!st.char_extra) {
        dc.device->DrawText(st, x, y, s);
        return;
    }
    if (dc.device->DrawSpacedText(st, x, y, s)) return;
    // Spaced-out text goes to a device that cannot space it one character at a time.
    DrawState one = st;
    // The loop adds the extra space to pen itself, so the device must not see it as well.
    one.char_extra = 0;
    size_t i = 0;
    int pen = x;
    while (i < s.size()) {
        size_t n = kernel::CharLength(s.substr(i));
        dc.device->DrawText(one, pen, y, s.substr(i, n));
        pen += dc.st.realized->TextWidth(s.substr(i, n)) + st.char_extra;
        i += n;
    }
}

}  // namespace

// Draws one run with its cell's top-left at device (x, y); `clip` (device) limits it further.
void DrawRun(DC& dc, int x, int y, std::string_view s, const RECT* clip, bool opaque_bg) {
    if (!MetricsOf(dc) || s.empty()) return;
    DrawDeviceRun(dc, RunState(StateFor(dc), clip, opaque_bg), x, y, s);
}

namespace {

// The top-left of a run's cell for the DC's text alignment, device coordinates.
POINT AlignedOrigin(DC& dc, POINT ref, int width) {
    const TEXTMETRIC* tm = MetricsOf(dc);
    UINT a = dc.st.align;
    POINT p = ref;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the full pattern is compared first; a
    // plain bit test would take right-aligned text for centred. TA_BASELINE (24) and TA_BOTTOM (8)
    // below are related in the same way.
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
    Rect a = clip ? Rect(r).Intersect(*clip) : Rect(r);
    if (!a.Empty()) dc.device->FillRect(StateFor(dc), a, c);
}

// A position already on a stop moves on to the next: with every = 64, origin = 10 and pos = 74,
// rel is 64 and the result is 10 + 2 * 64 = 138. A position left of the origin goes to the origin.
// Listed stops are tried in their given order and the first one beyond pos wins, so they need to
// be ascending.
int TabStops::Next(int pos, int origin) const {
    int rel = pos - origin;
    if (every > 0) return origin + (rel >= 0 ? rel / every + 1 : 0) * every;
    for (int s : stops)
        if (s > rel) return origin + s;
    return pos;  // past the last stop a tab does not move
}

TabStops MakeStops(DC& dc, int n, const int* tabs) {
    TabStops ts;
    // Eight average widths, asked of the font only where no stop is given.
    auto avg8 = [&dc] {
        const TEXTMETRIC* tm = MetricsOf(dc);
        return 8 * (tm ? tm->tmAveCharWidth : 8);
    };
    if (n <= 0 || !tabs) {
        ts.every = avg8();
    } else if (n == 1) {
        // A single stop is a repeating interval, while two or more are separate positions.
        ts.every = tabs[0] > 0 ? LogToDevW(dc.st, tabs[0]) : avg8();
    } else {
        for (int i = 0; i < n; ++i) ts.stops.push_back(LogToDevW(dc.st, tabs[i]));
    }
    // A small or negative stop can convert to an interval of zero or less; 8 keeps Next moving
    // forward.
    if (ts.every <= 0 && ts.stops.empty()) ts.every = 8;
    return ts;
}

namespace {

// TabbedRuns with the stops `given`, or else made from the n stops at `tabs` once a tab is met.
int Runs(DC& dc, int x, int y, std::string_view s, const TabStops* given, int n, const int* tabs, int origin,
         bool draw, const RECT* clip) {
    int pos = x;
    const TEXTMETRIC* tm = MetricsOf(dc);
    // Without a font the walk still yields a position, but nothing below may draw, since the gap
    // fill reads tm.
    draw = draw && tm;
    size_t tab = s.find('\t');
    if (tab == std::string_view::npos && !clip) {
        // A line without tabs, most lines: one run.
        if (draw && !s.empty()) DrawDeviceRun(dc, StateFor(dc), pos, y, s);
        return pos + TextWidthOf(dc, s);
    }
    TabStops made;
    if (!given) {
        made = MakeStops(dc, n, tabs);
        given = &made;
    }
    const TabStops& ts = *given;
    bool opaque = dc.st.bk_mode == OPAQUE;
    // Every run and gap of the line is drawn with the same state, taken once; the runs are cut
    // by `clip` as well.
    static const DrawState kNone{};
    // Measuring needs no device state, so StateFor is not called for it.
    const DrawState& base = draw ? StateFor(dc) : kNone;
    std::optional<DrawState> clipped;
    if (draw && clip) clipped = RunState(base, clip, opaque);
    const DrawState& run_state = clipped ? *clipped : base;
    size_t start = 0;
    while (start <= s.size()) {
        // The first tab was found above; later passes search from the start of their run.
        if (start > 0) tab = s.find('\t', start);
        std::string_view run = s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (draw && !run.empty()) DrawDeviceRun(dc, run_state, pos, y, run);
        pos += TextWidthOf(dc, run);
        if (tab == std::string_view::npos) break;
        int next = ts.Next(pos, origin);
        // In opaque mode the space a tab skips gets the background colour, as the runs do. It is
        // filled with the unclipped base state, so the gap is cut by clip by hand; past the last
        // stop next equals pos and the gap is empty.
        if (draw && opaque) {
            Rect gap{pos, y, next, y + tm->tmHeight};
            if (clip) gap = gap.Intersect(*clip);
            if (!gap.Empty()) dc.device->FillRect(base, gap, dc.st.bk);
        }
        pos = next;
        start = tab + 1;
    }
    return pos;
}

}  // namespace

int TabbedRuns(DC& dc, int x, int y, std::string_view s, const TabStops& ts, int origin, bool draw,
               const RECT* clip) {
    return Runs(dc, x, y, s, &ts, 0, nullptr, origin, draw, clip);
}

namespace {

std::string_view Span(LPCSTR s, int count) {
    if (!s) return {};
    // A negative count means that the text ends at its NUL.
    if (count < 0) return std::string_view(s);
    return std::string_view(s, static_cast<size_t>(count));
}

}  // namespace

// The extra is added once for each code point, the last one included: 5 characters with an extra
// of 2 device units are 10 wider. Counting bytes instead would make multibyte characters too wide.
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
    Rect devrc;
    if (rc) {
        devrc = LogRectToDev(dc->st, *rc);
        // The fill has to come before the text, which it would otherwise cover.
        if (options & ETO_OPAQUE) FillDevColor(*dc, devrc, dc->st.bk, nullptr);
    }
    bool update = dc->st.align & TA_UPDATECP;
    POINT ref = update ? LogToDev(dc->st, dc->st.cur.x, dc->st.cur.y) : LogToDev(dc->st, x, y);
    const RECT* clip = (rc && (options & ETO_CLIPPED)) ? &devrc : nullptr;
    int width;
    if (dx) {
        // Given advances: one character at a time.
        width = 0;
        auto cps = DecodeText(text);
        // Alignment needs the whole width before the first character is placed. dx holds one
        // logical advance for each code point, not for each byte.
        for (size_t i = 0; i < cps.size(); ++i) width += LogToDevW(dc->st, dx[i]);
        POINT p = AlignedOrigin(*dc, ref, width);
        size_t i = 0, k = 0;
        int pen = p.x;
        while (i < text.size()) {
            size_t j = i + kernel::CharLength(text.substr(i));
            DrawRun(*dc, pen, p.y, text.substr(i, j - i), clip, dc->st.bk_mode == OPAQUE);
            // Should this walk meet more characters than DecodeText returned, the last advance is
            // repeated and dx is not read past its end.
            pen += LogToDevW(dc->st, dx[k < cps.size() ? k : cps.size() - 1]);
            ++k;
            i = j;
        }
    } else {
        // Left-aligned text that leaves the current position alone needs no measuring.
        width = update || (dc->st.align & TA_CENTER) ? TextWidthOf(*dc, text) : 0;
        POINT p = AlignedOrigin(*dc, ref, width);
        // When the rectangle has already been filled, the run is drawn without a background of its
        // own.
        DrawRun(*dc, p.x, p.y, text, clip, dc->st.bk_mode == OPAQUE && !(options & ETO_OPAQUE && rc));
    }
    if (update) {
        UINT a = dc->st.align;
        int lw = DevToLogW(dc->st, width);
        // Centred text leaves the current position where it was; right-aligned text moves it left
        // by the width and left-aligned text moves it right.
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
    // The tab origin is passed in device units like the start, so stops are counted from tabOrigin
    // and not from where the text begins.
    int end = Runs(*dc, p.x, p.y, Span(s, count), nullptr, nTabs, tabs, o.x, true, nullptr);
    int h = tm ? tm->tmHeight : 0;
    return MAKELONG(DevToLogW(dc->st, end - p.x), h);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int count, int nTabs, const int* tabs) {
    DC* dc = LookupDC(hdc);
    if (!dc || !s || count < 0) return 0;
    const TEXTMETRIC* tm = MetricsOf(*dc);
    // Uses the same walk as TabbedTextOut but starts at 0 with the tab origin at 0, so the end
    // position is the width.
    int end = Runs(*dc, 0, 0, Span(s, count), nullptr, nTabs, tabs, 0, false, nullptr);
    return static_cast<DWORD>(MAKELONG(DevToLogW(dc->st, end), tm ? tm->tmHeight : 0));
}

// Without a realized font this still succeeds, with a size of 0 by 0.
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
    // Leaves room for the NUL: a name of 10 bytes in a buffer of 5 gives 4 bytes and the
    // terminator, and 4 is returned.
    int n = std::min(static_cast<int>(f.size()), size - 1);
    std::memcpy(out, f.data(), n);
    out[n] = 0;
    return n;
}

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
    DC* dc = LookupDC(hdc);
    if (!dc || !proc) return 0;
    // An empty name is passed on as null, so the device sees a single form of no face given.
    if (face && !*face) face = nullptr;
    return dc->device->EnumFonts(face, proc, data);
}

}  // extern "C"
