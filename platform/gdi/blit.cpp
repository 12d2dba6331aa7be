// Rectangles and bit-block transfers: FillRect, FrameRect, InvertRect, DrawFocusRect, PatBlt,
// BitBlt, StretchBlt, SetPixel and GetPixel, handed to the DC's device.
#include "platform/gdi/dcstate.h"

namespace gdi {
namespace {

COLORREF (*g_sys_color)(int) = nullptr;

// A brush, or a system colour index + 1 standing for a solid brush of that colour; the temporary
// brush lives as long as this.
struct BrushArg {
    HBRUSH h = 0;
    HBRUSH temp = 0;
    explicit BrushArg(HBRUSH b) : h(b) {
        if (b >= 1 && b < 32 && g_sys_color) {
            temp = CreateSolidBrush(g_sys_color(b - 1));
            h = temp;
        }
    }
    ~BrushArg() {
        if (temp) DeleteObject(temp);
    }
    BrushArg(const BrushArg&) = delete;
    BrushArg& operator=(const BrushArg&) = delete;
};

uint8_t RopCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }

// A device rectangle filled with the state's brush and a raster operation of pattern and
// destination. A device without raster operations gets the fills a colour makes: black, white or
// the brush's colour (a pattern's is that of its first pixel).
void FillDevRect(DC& dc, const DrawState& st, const Rect& r, uint8_t rop) {
    if (r.Empty() || dc.device->PatBlt(st, r, rop)) return;
    COLORREF c = RGB(0, 0, 0);
    if (rop == 0xFF) {
        c = RGB(255, 255, 255);
    } else if (rop == 0xF0) {
        if (st.brush.lbStyle == BS_NULL) return;
        c = st.pattern ? ToColorRef(st.pattern->px[0]) : st.brush.lbColor;
    } else if (rop != 0x00) {
        return;
    }
    dc.device->FillRect(st, r, c);
}

void FillDevRect(DC& dc, const Rect& r, HBRUSH brush, uint8_t rop) {
    DrawState st = StateFor(dc);
    SetBrush(st, brush);
    FillDevRect(dc, st, r, rop);
}

BOOL Transfer(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DC* dst = LookupDC(hdst);
    if (!dst) return FALSE;
    uint8_t code = RopCode(rop);
    if (!UsesSource(code)) {
        FillDevRect(*dst, LogRectToDev(dst->st, {x, y, x + w, y + h}), dst->st.brush, code);
        return TRUE;
    }
    DC* src = LookupDC(hsrc);
    if (!src) return FALSE;
    BltSource from{src->device->Raster(), LogToDev(src->st, sx, sy), LogToDev(src->st, sx + sw, sy + sh), src->st.bk};
    POINT d0 = LogToDev(dst->st, x, y), d1 = LogToDev(dst->st, x + w, y + h);
    return dst->device->Blt(StateFor(*dst), d0, d1, from, code) ? TRUE : FALSE;
}

}  // namespace

void SetSystemColorSource(COLORREF (*color_of)(int index)) { g_sys_color = color_of; }

}  // namespace gdi

using namespace gdi;

extern "C" {

int FillRect(HDC hdc, LPCRECT rc, HBRUSH br) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    BrushArg b(br);
    FillDevRect(*dc, LogRectToDev(dc->st, *rc), b.h, 0xF0);
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rc, HBRUSH br) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    Rect r = LogRectToDev(dc->st, *rc);
    if (r.Empty()) return 1;
    BrushArg b(br);
    DrawState st = StateFor(*dc);
    SetBrush(st, b.h);
    FillDevRect(*dc, st, {r.left, r.top, r.right, r.top + 1}, 0xF0);
    FillDevRect(*dc, st, {r.left, r.bottom - 1, r.right, r.bottom}, 0xF0);
    FillDevRect(*dc, st, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, 0xF0);
    FillDevRect(*dc, st, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, 0xF0);
    return 1;
}

void InvertRect(HDC hdc, LPCRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return;
    FillDevRect(*dc, LogRectToDev(dc->st, *rc), 0, 0x55);
}

void DrawFocusRect(HDC hdc, LPCRECT rc) {
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return;
    dc->device->DrawFocusRect(StateFor(*dc), LogRectToDev(dc->st, *rc));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    uint8_t code = RopCode(rop);
    if (UsesSource(code)) return FALSE;
    FillDevRect(*dc, LogRectToDev(dc->st, {x, y, x + w, y + h}), dc->st.brush, code);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return Transfer(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    DC* dc = LookupDC(hdc);
    if (!dc) return kInvalidColor;
    POINT p = LogToDev(dc->st, x, y);
    return dc->device->SetPixel(StateFor(*dc), p.x, p.y, c);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = LookupDC(hdc);
    if (!dc) return kInvalidColor;
    POINT p = LogToDev(dc->st, x, y);
    return dc->device->GetPixel(StateFor(*dc), p.x, p.y);
}

}  // extern "C"
