// Icons: from resources (a colour image and an AND mask), the system icons of message boxes
// drawn here, and DrawIcon.
#include <array>
#include <cstring>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dcstate.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/resources.h"
#include "win/kernel.h"

namespace gdi {
namespace {

// Holds an icon as two surfaces of equal size, a colour image and a mask, and hands them to the
// DC's device to be drawn. They come from two sources: DecodeIcon unpacks a resource, and
// DrawSystemIcon paints a standard icon on a memory DC and derives the mask from its background.
// LoadIcon tries the standard icons first when there is no instance, then the resources. The
// handle table keeps a raw pointer, so an icon lives until DestroyIcon deletes it, while shared
// ones stay for the whole run.
struct Icon {
    std::unique_ptr<Surface> image;  // XOR image
    std::unique_ptr<Surface> mask;   // white keeps the screen, black takes the image
    bool shared = false;             // system icons are never destroyed
};

constexpr int kSize = 32;
// Every pixel of exactly this colour turns transparent, so no system icon may use it in its
// drawing.
constexpr uint32_t kKey = 0xFF00FF;  // the background the system icons are drawn on

// Reads byte by byte, so the data needs no alignment. The top byte is widened to unsigned first,
// because shifting it as an int could reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A packed icon DIB: header with doubled height, colour table, image bits, then the 1-bit mask.
std::unique_ptr<Icon> DecodeIcon(const uint8_t* data, size_t size) {
    if (!data || size < 40) return nullptr;
    uint32_t hsize = Le32(data);
    if (hsize < 40 || hsize > size) return nullptr;
    int32_t w = static_cast<int32_t>(Le32(data + 4)), h2 = static_cast<int32_t>(Le32(data + 8));
    int bpp = data[14] | (data[15] << 8);
    uint32_t used = Le32(data + 32);
    // The stored height covers image and mask together, so it must be even. The upper limits also
    // keep the size sums below small.
    if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || h2 % 2) return nullptr;
    int h = h2 / 2;
    // Works on a copy because the height has to be changed for DecodeDib: a 32-pixel icon is
    // stored with height 64, and the copy says 32.
    std::vector<uint8_t> head(data, data + size);
    int32_t half = h;
    std::memcpy(head.data() + 8, &half, 4);
    // Up to 8 bits a pixel there is a colour table, and a count of zero or out of range means a
    // full one: 4 bits gives 16 entries, 64 bytes. Deeper images are taken to have none.
    size_t colors = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
    size_t table_end = hsize + colors * 4;
    // Rows are padded to 32 bits: 32 pixels at 4 bits take 16 bytes in the image, and 4 bytes in
    // the mask.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    size_t mstride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    // Checked before any pixel is read. A 32 by 32 icon at 4 bits needs 40 + 64 + 512 + 128 = 744
    // bytes.
    if (table_end + stride * h + mstride * h > size) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->image = DecodeDib(head.data(), table_end, data + table_end, stride * h, false);
    if (!icon->image) return nullptr;
    icon->mask = std::make_unique<Surface>();
    icon->mask->w = w;
    icon->mask->h = h;
    icon->mask->mono = true;
    icon->mask->px.resize(static_cast<size_t>(w) * h);
    const uint8_t* mbits = data + table_end + stride * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Mask rows are stored bottom up, hence h - 1 - y, with the leftmost pixel in the high
            // bit of each byte.
            int bit = (mbits[mstride * (h - 1 - y) + (x >> 3)] >> (7 - (x & 7))) & 1;
            icon->mask->px[static_cast<size_t>(y) * w + x] = bit ? 0xFFFFFF : 0;
        }
    return icon;
}

// The system icons, drawn with GDI on a key colour that becomes the transparent part.
std::unique_ptr<Icon> DrawSystemIcon(int id) {
    HBITMAP bm = CreateBitmap(kSize, kSize, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(0);
    // The old bitmap is kept so it can be put back later; DeleteObject refuses a bitmap that is
    // still selected.
    HGDIOBJ oldbm = SelectObject(dc, bm);
    HBRUSH key = CreateSolidBrush(ToColorRef(kKey));
    RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, key);
    auto brush = [&](COLORREF c) { return CreateSolidBrush(c); };
    HGDIOBJ oldpen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH fill = 0;
    const char* glyph = nullptr;
    COLORREF glyph_color = RGB(255, 255, 255);
    switch (id) {
        case 32513: {  // hand: a red disc with a white cross
            fill = brush(RGB(255, 0, 0));
            SelectObject(dc, fill);
            Ellipse(dc, 1, 1, 31, 31);
            HPEN white = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
            SelectObject(dc, white);
            MoveTo(dc, 10, 10);
            LineTo(dc, 22, 22);
            MoveTo(dc, 22, 10);
            LineTo(dc, 10, 22);
            // The white pen has to leave the DC before the next line, since DeleteObject fails on
            // a selected pen.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(white);
            break;
        }
        case 32514:  // question: a white disc with a blue question mark
            fill = brush(RGB(255, 255, 255));
            SelectObject(dc, fill);
            Ellipse(dc, 1, 1, 31, 31);
            glyph = "?";
            glyph_color = RGB(0, 0, 255);
            break;
        case 32515: {  // exclamation: a yellow triangle with a black mark
            fill = brush(RGB(255, 255, 0));
            SelectObject(dc, fill);
            POINT tri[3] = {{15, 1}, {30, 29}, {1, 29}};
            Polygon(dc, tri, 3);
            glyph = "!";
            glyph_color = RGB(0, 0, 0);
            break;
        }
        case 32516:  // asterisk (information): a blue disc with a white i
            fill = brush(RGB(0, 0, 255));
            SelectObject(dc, fill);
            Ellipse(dc, 1, 1, 31, 31);
            glyph = "i";
            break;
        default:  // application: a window with a caption
            fill = brush(RGB(255, 255, 255));
            SelectObject(dc, fill);
            Rectangle(dc, 2, 4, 30, 28);
            {
                HBRUSH cap = brush(RGB(0, 0, 128));
                RECT bar{3, 5, 29, 10};
                FillRect(dc, &bar, cap);
                DeleteObject(cap);
            }
            break;
    }
    if (glyph) {
        HFONT f = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ oldf = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, glyph_color);
        // The exclamation mark starts at row 6 and is not centred vertically, which sets it lower,
        // in the wide part of the triangle. The other marks are centred between rows 2 and 32.
        RECT r{0, id == 32515 ? 6 : 2, kSize, kSize};
        DrawText(dc, glyph, 1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | (id == 32515 ? 0 : DT_VCENTER));
        SelectObject(dc, oldf);
        DeleteObject(f);
    }
    SelectObject(dc, oldpen);
    auto icon = std::make_unique<Icon>();
    icon->shared = true;
    GdiObj* o = LookupObj(bm, ObjKind::Bitmap);
    // A copy, because the bitmap itself is deleted at the end.
    icon->image = std::make_unique<Surface>(*o->bitmap);
    icon->mask = std::make_unique<Surface>();
    icon->mask->w = icon->mask->h = kSize;
    icon->mask->mono = true;
    icon->mask->px.resize(kSize * kSize);
    for (size_t i = 0; i < icon->image->px.size(); ++i) {
        bool clear = icon->image->px[i] == kKey;
        icon->mask->px[i] = clear ? 0xFFFFFF : 0;
        // Transparent pixels become black in the image, so that combining them by XOR leaves the
        // kept screen unchanged.
        if (clear) icon->image->px[i] = 0;
    }
    SelectObject(dc, oldbm);
    // The DC goes before the brush, because fill is still selected in it.
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteObject(key);
    if (fill) DeleteObject(fill);
    return icon;
}

HICON SystemIcon(int id) {
    // Each icon is drawn on first request and its handle kept, with ids 32512 to 32516 mapped to
    // slots 0 to 4. A failed allocation leaves 0, so the next call tries again.
    static std::array<HICON, 5> icons{};
    if (id < 32512 || id > 32516) return 0;
    HICON& h = icons[id - 32512];
    if (!h) h = kernel::AllocHandle(kernel::HandleKind::Icon, DrawSystemIcon(id).release());
    return h;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
    if (!name) return 0;
    if (inst == 0 && IS_INTRESOURCE(name)) {
        if (HICON h = SystemIcon(static_cast<int>(reinterpret_cast<uintptr_t>(name)))) return h;
    }
    auto res = kernel::FindResourceData(inst, RT_ICON, name);
    if (!res) return 0;
    auto icon = DecodeIcon(res->data, res->size);
    if (!icon) return 0;
    HICON h = kernel::AllocHandle(kernel::HandleKind::Icon, icon.get());
    // The handle table owns the icon only once a handle exists; until then the unique_ptr frees it
    // on failure.
    if (h) icon.release();
    return h;
}

BOOL DestroyIcon(HICON h) {
    auto* icon = kernel::Lookup<Icon>(kernel::HandleKind::Icon, h);
    if (!icon) return FALSE;
    // Reports success but keeps the icon, because SystemIcon hands the same handle to later
    // callers.
    if (icon->shared) return TRUE;
    // The handle is withdrawn before the memory is freed, so no lookup can return a dangling
    // pointer.
    kernel::FreeHandle(h);
    delete icon;
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
    DC* dc = LookupDC(hdc);
    auto* icon = kernel::Lookup<Icon>(kernel::HandleKind::Icon, h);
    if (!dc || !icon) return FALSE;
    // Only the position goes through the mapping; the surfaces are passed on at their own size.
    POINT p = LogToDev(dc->st, x, y);
    return dc->device->DrawIcon(StateFor(*dc), p.x, p.y, *icon->image, *icon->mask) ? TRUE : FALSE;
}

}  // extern "C"
