// Frames and bitmap buttons over real GDI, with the window manager's few calls answered by the
// test: any class, style and context a case needs, contexts with an origin of their own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ostrel/look/look.h"
#include "platform/kernel/eventlog.h"

// Runs the real frame and button painters against a table of made-up windows and reads the result
// back as pixels. A test fills g_windows with class, style, geometry and context, then calls
// CTLREPAINT or DRAWBMBUTTON; the window functions defined here answer from that table, while
// drawing goes through GDI onto the bitmap of a Canvas. SetUp clears the shared tables before each
// test, and TearDown checks that the contexts handed out were given back.
HINSTANCE hLibrary;  // the shell's value; each test sets it

namespace {

struct FakeWindow {
    HWND parent = 0;
    int id = 0;
    std::string cls;
    LONG style = 0;
    int x = 0, y = 0, cw = 0, ch = 0, ww = 0, wh = 0;  // client origin on the screen, sizes
    HDC dc = 0;                                        // what GetDC hands out; 0 for none
};

// Most lookups use operator[], so asking about an unknown handle adds an entry with an empty
// class, zero sizes and no context.
std::map<HWND, FakeWindow> g_windows;
std::map<int, COLORREF> g_colours;
struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Posted> g_posted;
// Contexts handed out by GetDC less those released; it must be 0 again when a test ends.
int g_dcsOut = 0;

}  // namespace

extern "C" {
COLORREF GetSysColor(int index) { return g_colours[index]; }
void ClientToScreen(HWND hwnd, LPPOINT pt)
{
    pt->x += g_windows[hwnd].x;
    pt->y += g_windows[hwnd].y;
}
// Only records the message and reports success. Nothing is dispatched, so the tests call
// CTLREPAINT themselves.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_posted.push_back({hwnd, msg, wParam, lParam});
    return TRUE;
}
// Finds direct children only, and gives 0 if there is none. With window 43 inside 44, asking
// dialog 40 for id 1001 finds nothing.
HWND GetDlgItem(HWND dlg, int id)
{
    for (auto& [h, w] : g_windows)
        if (w.parent == dlg && w.id == id)
            return h;
    return 0;
}
int GetDlgCtrlID(HWND hwnd) { return g_windows[hwnd].id; }
// Cuts the name to size - 1 characters and adds the terminator: "ListBox" with size 4 gives "Lis"
// and returns 3. The size must be at least 1.
int GetClassName(HWND hwnd, LPSTR out, int size)
{
    std::string c = g_windows[hwnd].cls.substr(0, size_t(size - 1));
    memcpy(out, c.c_str(), c.size() + 1);
    return int(c.size());
}
LONG GetWindowLong(HWND hwnd, int index) { return index == GWL_STYLE ? g_windows[hwnd].style : 0; }
void GetClientRect(HWND hwnd, LPRECT rc) { *rc = {0, 0, g_windows[hwnd].cw, g_windows[hwnd].ch}; }
// The window starts one pixel above and left of its client area. A client origin of (120,70) with
// a 12 x 8 window gives (119,69)-(131,77), a one-pixel border round a 10 x 6 client.
void GetWindowRect(HWND hwnd, LPRECT rc)
{
    const FakeWindow& w = g_windows[hwnd];
    *rc = {w.x - 1, w.y - 1, w.x - 1 + w.ww, w.y - 1 + w.wh};
}
HDC GetDC(HWND hwnd)
{
    HDC dc = g_windows[hwnd].dc;
    g_dcsOut += dc != 0;
    return dc;
}
// Counts down even for a context of 0, which GetDC did not count, so releasing after a failed
// GetDC leaves -1 and fails in TearDown.
int ReleaseDC(HWND hwnd, HDC hdc)
{
    g_dcsOut--;
    return 1;
}
}

namespace {

// The eight colours all differ, so a pixel's value tells which one painted it.
constexpr COLORREF kFace = RGB(1, 2, 3), kText = RGB(4, 5, 6), kCaption = RGB(7, 8, 9),
                   kFrame = RGB(10, 11, 12), kScroll = RGB(13, 14, 15), kShadow = RGB(16, 17, 18),
                   kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// A memory context over a bitmap with a margin of 3 pixels round a w x h client area, its
// origin on the client area's top-left pixel.
struct Canvas {
    HDC hdc;
    HBITMAP bmp, old;
    Canvas(int w, int h)
    {
        hdc = CreateCompatibleDC(0);
        bmp = CreateBitmap(w + 6, h + 6, 1, 32, nullptr);
        old = (HBITMAP)SelectObject(hdc, bmp);
        // Blue is none of the system colours set in SetUp, so a pixel that is still blue was not
        // painted.
        HBRUSH br = CreateSolidBrush(kBlue);
        RECT rc = {0, 0, w + 6, h + 6};
        FillRect(hdc, &rc, br);
        DeleteObject(br);
        // The origin moves only after the fill, which counts from the bitmap's corner. From here
        // (0,0) is bitmap pixel (3,3), and At(-1,-1) reads pixel (2,2) in the margin.
        SetViewportOrg(hdc, 3, 3);
    }
    ~Canvas()
    {
        // The bitmap has to leave the context before it can be deleted.
        SelectObject(hdc, old);
        DeleteObject(bmp);
        DeleteDC(hdc);
    }
    COLORREF At(int x, int y) { return GetPixel(hdc, x, y); }
};

class Look : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = LoadLibrary("PELLUM.DLL"); }
    static void TearDownTestSuite()
    {
        if (library_ >= 32)
            FreeLibrary(library_);
    }
    void SetUp() override
    {
        // LoadLibrary returns a value below 32 on failure, and so does the initial 0 of library_.
        ASSERT_GE(library_, 32) << "PELLUM.DLL did not load";
        hLibrary = library_;
        g_windows.clear();
        g_posted.clear();
        g_dcsOut = 0;
        g_colours = {{COLOR_BTNFACE, kFace},         {COLOR_BTNTEXT, kText},   {COLOR_CAPTIONTEXT, kCaption},
                     {COLOR_WINDOWFRAME, kFrame},    {COLOR_SCROLLBAR, kScroll}, {COLOR_BTNSHADOW, kShadow}};
        g_windows[kDlg] = {0, 0, "dialog", 0, 100, 60, 300, 200, 302, 224, 0};
        kernel::TakeEvents();
    }
    void TearDown() override
    {
        DELETESCHEME();
        EXPECT_EQ(g_dcsOut, 0) << "every window context is released";
    }
    static int Beeps()
    {
        int n = 0;
        for (const auto& e : kernel::TakeEvents())
            n += e.get("type").as_string() == "beep";
        return n;
    }

    static constexpr HWND kDlg = 40;
    static HINSTANCE library_;
};
HINSTANCE Look::library_ = 0;

TEST_F(Look, CtlRepaintDrawsTheChosenFrameOnTheChosenWindow)
{
    // Each case: what asks (kind, class, style) and which window shows which frame, told by
    // three pixels: the client's top-left, its top-right and the one diagonally outside the top-left.
    struct Case {
        int kind;
        const char* cls;
        LONG style;
        bool onDialog, drawn;
        // Blue in a column means that pixel stays untouched. The list box and outer sunken frames
        // lie wholly outside the client area, so there only the outside pixel changes.
        COLORREF topLeft, topRight, outside;
    } cases[] = {
        {CTLCOLOR_EDIT, "edit", 0, false, true, kShadow, kWhite, kShadow},              // sunken, two rings
        {CTLCOLOR_EDIT, "edit", 8, false, true, kShadow, kWhite, kShadow},              // style does not matter
        {CTLCOLOR_LISTBOX, "ListBox", 0, false, true, kBlue, kBlue, kShadow},           // list box frame
        {CTLCOLOR_LISTBOX, "combobox", 2, false, true, kBlue, kBlue, kShadow},          // outer sunken
        {CTLCOLOR_LISTBOX, "combobox", 1, false, false, kBlue, kBlue, kBlue},           // simple: none
        {CTLCOLOR_LISTBOX, "combobox", 3, false, true, kWhite, kShadow, kBlue},         // raised edge
        {CTLCOLOR_STATIC, "static", 7, false, true, kWhite, kShadow, kBlue},
        {CTLCOLOR_STATIC, "static", 8, false, true, kShadow, kWhite, kBlue},
        {CTLCOLOR_STATIC, "static", 0, false, false, kBlue, kBlue, kBlue},
        {CTLCOLOR_BTN, "button", 0, false, false, kBlue, kBlue, kBlue},
        {CTLCOLOR_SCROLLBAR, "scrollbar", 0, false, false, kBlue, kBlue, kBlue},
        {CTLCOLOR_DLG, "dialog", 0, true, true, kWhite, kShadow, kBlue},
        {CTLCOLOR_MSGBOX, "msgbox", 0, true, true, kWhite, kShadow, kBlue},
        {7, "edit", 0, false, false, kBlue, kBlue, kBlue},
    };
    for (const auto& c : cases) {
        Canvas dlg(30, 20), ctl(10, 6);
        g_windows[kDlg].dc = dlg.hdc;
        // The dialog shrinks to its canvas's 30 x 20, so that the frame's right and bottom edges
        // fall on the bitmap.
        g_windows[kDlg].cw = 30;
        g_windows[kDlg].ch = 20;
        const HWND hwnd = 42;
        g_windows[hwnd] = {kDlg, 2000, c.cls, c.style, 120, 70, 10, 6, 12, 8, ctl.hdc};
        int objects = GdiObjectCount();
        // The low word carries the window and the high word the kind. The message box case passes
        // the control's handle and still expects the frame on the dialog.
        CTLREPAINT(kDlg, ID_CTLREPAINT, MAKELPARAM(c.kind == CTLCOLOR_DLG ? kDlg : hwnd, c.kind));
        EXPECT_EQ(GdiObjectCount(), objects) << c.cls;
        Canvas& on = c.onDialog ? dlg : ctl;
        Canvas& off = c.onDialog ? ctl : dlg;
        int w = c.onDialog ? 30 : 10;
        EXPECT_EQ(on.At(0, 0), c.topLeft) << c.kind << " " << c.cls << " " << c.style;
        EXPECT_EQ(on.At(w - 1, 0), c.topRight) << c.kind << " " << c.cls << " " << c.style;
        EXPECT_EQ(on.At(-1, -1), c.outside) << c.kind << " " << c.cls << " " << c.style;
        EXPECT_EQ(off.At(0, 0), kBlue) << "the other window is left alone: " << c.cls;
        if (!c.drawn) {
            // Row 5 is the bottom row of the 6-pixel-high control, so this also catches a frame
            // drawn along the lower edge.
            EXPECT_EQ(on.At(5, 5), kBlue);
        }
        g_windows.erase(hwnd);
    }
}

TEST_F(Look, CtlRepaintDrawsNothingForAWindowOutsideTheDialogOrWithoutContext)
{
    Canvas inner(10, 6);
    g_windows[43] = {44, 1001, "edit", 0, 120, 70, 10, 6, 12, 8, inner.hdc};  // inside a control
    g_windows[44] = {kDlg, 2000, "combobox", 2, 118, 68, 40, 12, 42, 14, 0};  // no context to draw in
    CTLREPAINT(kDlg, ID_CTLREPAINT, MAKELPARAM(43, CTLCOLOR_EDIT));
    CTLREPAINT(kDlg, ID_CTLREPAINT, MAKELPARAM(44, CTLCOLOR_LISTBOX));
    EXPECT_EQ(inner.At(0, 0), kBlue);
    // Frames reach up to two pixels outside the client area, so this pixel covers the outer ring
    // and (0,0) the inner edge.
    EXPECT_EQ(inner.At(-2, -2), kBlue);
}

// The item rectangle stays zero, so the size of the button can come only from the window in
// hwndItem.
DRAWITEMSTRUCT Item(HWND hwnd, HDC hdc, UINT id, UINT action, UINT state)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = id;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    return dis;
}

TEST_F(Look, BitmapButtonIsTheFaceStretchedOverTheButton)
{
    const HWND button = 45;
    g_windows[button] = {kDlg, 1, "button", 0x0B, 110, 70, 126, 78, 126, 78, 0};  // twice the face
    Canvas c(126, 78);
    int objects = GdiObjectCount();
    DRAWITEMSTRUCT dis = Item(button, c.hdc, 1, ODA_DRAWENTIRE, 0);
    EXPECT_EQ(DRAWBMBUTTON(&dis), 0);
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
    // The far corner shows that the stretched face reaches the button's last column and row.
    EXPECT_EQ(c.At(125, 77), RGB(0, 0, 0));
    EXPECT_EQ(c.At(2, 2), kWhite);                  // face pixel (1, 1): raised
    EXPECT_EQ(c.At(121, 73), RGB(128, 128, 128));   // face pixel (60, 36)
    EXPECT_EQ(c.At(-1, -1), kBlue);                 // nothing outside the button

    // Selected wins over focus here: the face is the pressed one, with the light and dark edges
    // swapped.
    dis = Item(button, c.hdc, 1, ODA_SELECT, ODS_SELECTED | ODS_FOCUS);
    DRAWBMBUTTON(&dis);
    EXPECT_EQ(c.At(2, 2), RGB(128, 128, 128));      // pressed face
    EXPECT_EQ(c.At(121, 73), RGB(192, 192, 192));
    EXPECT_EQ(Beeps(), 0);
}

}  // namespace
