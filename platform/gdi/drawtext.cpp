// DrawText: formatted text in a rectangle (alignment, single line, word break, tabs, & prefixes,
// rectangle calculation).
#include <algorithm>
#include <cstring>

#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

// Lays out text in a rectangle and either draws it or only measures it. The & prefixes are
// stripped first, then the text is cut into lines, and each line carries the position of its own
// underlined character. Layout is done in device units, and the result goes back to logical units
// only when the caller asks for the rectangle. Measuring and drawing share the same tab stops, so
// that widths agree with what is drawn.
struct Line {
    std::string text;
    int underline = -1;  // byte index of the prefixed character, or -1
};

size_t CharLen(const std::string& s, size_t i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so C3 A9 counts as 2. The index must
    // lie inside the string.
    size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    return j - i;
}

// Removes & prefixes ("&&" is a literal &), noting where the first underlined character lands.
std::string StripPrefix(std::string_view s, bool prefix, int& underline) {
    std::string out;
    underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (prefix && s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            // The index refers to the output, not the source: "A&&B &C" becomes "A&B C" with
            // underline 4. Later single prefixes are removed without being noted, and so is an &
            // at the very end.
            if (i + 1 < s.size() && underline < 0) underline = static_cast<int>(out.size());
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" int DrawText(HDC hdc, LPCSTR s, int count, LPRECT rc, UINT fmt) {
    DC* dc = LookupDC(hdc);
    if (!dc || !s || !rc) return 0;
    const TEXTMETRIC* tm = MetricsOf(*dc);
    if (!tm) return 0;
    std::string_view src = count < 0 ? std::string_view(s) : std::string_view(s, static_cast<size_t>(count));
    int underline = -1;
    std::string text = StripPrefix(src, !(fmt & DT_NOPREFIX), underline);
    int lineh = tm->tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm->tmExternalLeading : 0);
    int tabchars = (fmt & DT_TABSTOP) ? static_cast<int>((fmt >> 8) & 0xFF) : 8;
    TabStops stops;
    // At least one character per stop keeps the spacing from being zero for a count of 0. The
    // default of 8 with an average width of 7 puts stops 56 units apart.
    stops.every = std::max(1, tabchars) * tm->tmAveCharWidth;
    bool tabs = fmt & DT_EXPANDTABS;
    auto width = [&](const std::string& t) {
        // Measured from 0 with origin 0, as lines are later drawn from x with origin x, so the
        // tabs land alike.
        return tabs ? TabbedRuns(*dc, 0, 0, t, stops, 0, false, nullptr) : TextWidthOf(*dc, t);
    };
    Rect box = LogRectToDev(dc->st, *rc);
    int boxw = box.Width();

    // Lines: paragraphs at line feeds, then words wrapped to the rectangle's width.
    std::vector<Line> lines;
    auto add = [&](size_t from, size_t to) {
        Line l;
        l.text = text.substr(from, to - from);
        // The range is half open, and the index becomes relative to the line. A character trimmed
        // away at a break gets no underline.
        if (underline >= static_cast<int>(from) && underline < static_cast<int>(to)) l.underline = underline - static_cast<int>(from);
        lines.push_back(std::move(l));
    };
    if (fmt & DT_SINGLELINE) {
        add(0, text.size());
    } else {
        size_t p = 0;
        // The <= lets empty text make one empty line, and "a\n" make two, the second empty.
        while (p <= text.size()) {
            size_t nl = text.find('\n', p);
            size_t end = nl == std::string::npos ? text.size() : nl;
            size_t pend = end > p && text[end - 1] == '\r' ? end - 1 : end;
            if (!(fmt & DT_WORDBREAK)) {
                add(p, pend);
            } else {
                size_t ls = p;
                while (true) {
                    // Take words while they fit; a word wider than the box stands alone.
                    size_t fit = ls, q = ls;
                    while (q < pend) {
                        size_t ws = q;
                        while (ws < pend && text[ws] != ' ') ++ws;
                        // The first word is taken unmeasured, so each line makes progress. With
                        // characters 10 wide and a box of 75, "aaa bbb" (70) fits, adding "ccc"
                        // makes 110, and "ccc" starts the next line.
                        if (fit > ls && width(text.substr(ls, ws - ls)) > boxw) break;
                        fit = ws;
                        q = ws;
                        while (q < pend && text[q] == ' ') ++q;
                    }
                    add(ls, fit);
                    ls = fit;
                    while (ls < pend && text[ls] == ' ') ++ls;
                    // Spaces at a break belong to neither line, and trailing ones do not start
                    // another. An empty paragraph still adds its one empty line.
                    if (ls >= pend) break;
                }
            }
            if (nl == std::string::npos) break;
            p = nl + 1;
        }
    }

    int maxw = 0;
    for (const Line& l : lines) maxw = std::max(maxw, width(l.text));
    int total = lineh * static_cast<int>(lines.size());
    if (fmt & DT_CALCRECT) {
        // Only the right and bottom edges are rewritten, in logical units; the returned height is
        // in device units.
        POINT a = DevToLog(dc->st, box.left + maxw, box.top + total);
        rc->right = a.x;
        rc->bottom = a.y;
        return total;
    }
    int y = box.top;
    if (fmt & DT_SINGLELINE) {
        // For a box from 100 to 130 and a line height of 16, centring gives 107 and bottom
        // alignment 114. Text taller than the box starts above it.
        if (fmt & DT_VCENTER) y = box.top + (box.bottom - box.top - lineh) / 2;
        else if (fmt & DT_BOTTOM) y = box.bottom - lineh;
    }
    const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : &box;
    UINT align = dc->st.align;
    // The x and y below are already the cell's top-left, so the program's alignment is set aside
    // until the lines are drawn. StateFor does not read it, so Changed() is not needed.
    dc->st.align = TA_LEFT | TA_TOP;
    for (const Line& l : lines) {
        int w = width(l.text);
        int x = box.left;
        if (fmt & DT_CENTER) x = box.left + (boxw - w) / 2;
        else if (fmt & DT_RIGHT) x = box.right - w;
        TabbedRuns(*dc, x, y, l.text, stops, x, true, clip);
        if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
            int x0 = x + width(l.text.substr(0, l.underline));
            int cw = TextWidthOf(*dc, l.text.substr(l.underline, CharLen(l.text, l.underline)));
            // The underline is one unit high, just under the baseline: y 100 with an ascent of 12
            // fills row 113.
            int uy = y + tm->tmAscent + 1;
            FillDevColor(*dc, {x0, uy, x0 + cw, uy + 1}, dc->st.text, clip);
        }
        y += lineh;
    }
    dc->st.align = align;
    // Centred or bottom-aligned single lines report where the text ends below the top.
    if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - box.top;
    return total;
}
