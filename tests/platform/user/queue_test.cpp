// Windows and the queue: posted messages after the current handler and in order, WM_PAINT last,
// WM_SETREDRAW, geometry, FindWindow and the remote-window hooks of the session layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/user/remote.h"
#include "tests/platform/user/probe.h"

namespace {

// These tests drive real windows through the message queue and compare what their procedure
// records with the expected sequence. Recorder appends to one vector shared by the tests, so a
// test that reads it first pumps away the messages left from window creation and then clears it.
// Other cases check geometry, clipping and the quit code by asking the API directly. The session
// layer is replaced by a fake that answers for one remote window and remembers the messages it was
// given.
std::vector<std::string> order;

LRESULT Recorder(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_USER + 10:
        // The repaint is requested before anything is posted, so seeing "paint" last proves that
        // it yields to posted messages and is not merely served in order of request.
        InvalidateRect(h, nullptr, TRUE);
        PostMessage(h, WM_USER + 1, 0, 0);
        PostMessage(h, WM_USER + 2, 0, 0);
        SendMessage(h, WM_USER + 3, 0, 0);  // a send runs at once, inside this handler
        order.push_back("handler end");
        return 0;
    case WM_USER + 1: order.push_back("post 1"); return 0;
    case WM_USER + 2: order.push_back("post 2"); return 0;
    case WM_USER + 3: order.push_back("send"); return 0;
    case WM_PAINT: {
        order.push_back("paint");
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

HWND MakeWindow(const char* title, DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE) {
    // The class is registered once and reused by later tests, as a second registration under the
    // same name would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "recorder";
        // A system colour used as a class brush is given as its index plus one, which keeps zero
        // free to mean no brush.
        wc.hbrBackground = COLOR_WINDOW + 1;
        RegisterClass(&wc);
        registered = true;
    }
    return CreateWindow("recorder", title, style, 10, 20, 200, 100, 0, 0, 0, nullptr);
}

TEST(Queue, PostedMessagesRunAfterTheHandlerInOrderAndPaintComesLast) {
    HWND h = MakeWindow("order");
    probe::Pump();
    order.clear();
    PostMessage(h, WM_USER + 10, 0, 0);
    probe::Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"send", "handler end", "post 1", "post 2", "paint"}));
    DestroyWindow(h);
}

TEST(Queue, HiddenOrNoRedrawWindowsAreNotPainted) {
    HWND h = MakeWindow("redraw");
    probe::Pump();
    order.clear();
    // Recorder passes this on to DefWindowProc, which turns drawing off; the invalidation that
    // follows must then produce no paint.
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    probe::Pump();
    EXPECT_TRUE(order.empty());
    ShowWindow(h, SW_SHOW);  // shown again, it paints whole
    probe::Pump();
    EXPECT_EQ(order, std::vector<std::string>{"paint"});
    DestroyWindow(h);
}

TEST(Queue, EveryWindowOwingAPaintGetsItThoughOthersWereTakenOrDestroyed) {
    HWND a = MakeWindow("owing a"), b = MakeWindow("owing b"), c = MakeWindow("owing c");
    probe::Pump();
    order.clear();
    InvalidateRect(a, nullptr, TRUE);
    InvalidateRect(b, nullptr, TRUE);
    InvalidateRect(c, nullptr, TRUE);
    DestroyWindow(b);  // its paint is owed no more
    MSG m;
    // Messages are taken one at a time here to look at each. The assertion stops the test if none
    // came, since m would then hold nothing to check.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    DispatchMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    DispatchMessage(&m);
    // The filter admits WM_PAINT alone and the message is left in place, so this only asks whether
    // a paint is still owed.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // Painted and taken, then owed again.
    InvalidateRect(c, nullptr, FALSE);
    probe::Pump();
    // One paint each for a and c, then c's second; b was destroyed before its turn and adds none.
    EXPECT_EQ(order, (std::vector<std::string>{"paint", "paint", "paint"}));
    DestroyWindow(a);
    DestroyWindow(c);
}

TEST(Queue, QuitEndsGetMessageWithTheCode) {
    PostQuitMessage(7);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    // GetMessage returns zero for WM_QUIT but still fills in m, so the exit code can be read after
    // the loop.
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7);
}

TEST(Windows, GeometryOfFramedWindowsAndChildren) {
    HWND top = MakeWindow("geometry", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.left, 10);
    EXPECT_EQ(wr.right - wr.left, 200);
    // One border line each side, the caption above.
    EXPECT_EQ(cr.right, 198);
    // The caption metric includes one line shared with the border, hence the minus one. With a
    // metric of 19, the height is 100 - 2 - 18 = 80.
    EXPECT_EQ(cr.bottom, 100 - 2 - (GetSystemMetrics(SM_CYCAPTION) - 1));
    HWND child = CreateWindow("recorder", "c", WS_CHILD | WS_VISIBLE, 5, 6, 20, 10, top, 44, 0, nullptr);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Window left, border and child offset: 10 + 1 + 5 = 16. Vertically the caption metric already
    // covers the top border, so no extra 1 is added below.
    EXPECT_EQ(p.x, 10 + 1 + 5);
    EXPECT_EQ(p.y, 20 + GetSystemMetrics(SM_CYCAPTION) + 6);
    EXPECT_EQ(GetDlgCtrlID(child), 44);
    // ClientToScreen has turned p into screen coordinates, which WindowFromPoint expects; the
    // child must win over the parent under it.
    EXPECT_EQ(WindowFromPoint(p), child);
    char cls[32];
    GetClassName(child, cls, sizeof cls);
    EXPECT_STREQ(cls, "recorder");
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
}

class FakeRemote : public user::RemoteWindows {
public:
    HWND proxy = kernel::AllocHandle(kernel::HandleKind::RemoteWindow, this);
    std::vector<UINT> sent, posted;
    HWND Find(const char* cls, const char* title) override {
        // Matches only a search by title with no class, so a lookup that names a class never
        // yields the proxy.
        return !cls && title && std::string(title) == "Print File" ? proxy : 0;
    }
    bool Owns(HWND h) override { return h == proxy; }
    LRESULT Send(HWND, UINT msg, WPARAM, LPARAM, bool* delivered) override {
        sent.push_back(msg);
        *delivered = true;
        // An unusual value, so the test can tell that SendMessage's result came from here.
        return 99;
    }
    BOOL Post(HWND, UINT msg, WPARAM, LPARAM) override {
        posted.push_back(msg);
        return TRUE;
    }
    BOOL Show(HWND, int) override { return TRUE; }
    HWND Activate(HWND) override { return 0; }
};

TEST(Windows, FindWindowPrefersLocalWindowsThenAsksTheSession) {
    FakeRemote remote;
    // The hook points at a local object, so it is reset to null before the test returns.
    user::SetRemoteWindows(&remote);
    EXPECT_EQ(FindWindow(nullptr, "Print File"), remote.proxy);
    EXPECT_TRUE(IsWindow(remote.proxy));
    EXPECT_EQ(SendMessage(remote.proxy, WM_COMMAND, 50, 0), 99);
    EXPECT_TRUE(PostMessage(remote.proxy, WM_COMMAND, 5, 0));
    EXPECT_EQ(remote.sent, std::vector<UINT>{WM_COMMAND});
    EXPECT_EQ(remote.posted, std::vector<UINT>{WM_COMMAND});
    HWND local = MakeWindow("Print File");
    // The proxy still answers to this title, so getting the local window shows that local ones are
    // searched first.
    EXPECT_EQ(FindWindow(nullptr, "Print File"), local);
    EXPECT_EQ(FindWindow("recorder", nullptr), local);
    EXPECT_EQ(FindWindow("nosuchclass", "Print File"), 0);
    auto tops = user::LocalTopLevelWindows();
    EXPECT_TRUE(std::any_of(tops.begin(), tops.end(), [&](auto& t) { return t.hwnd == local && t.title == "Print File"; }));
    // A message from another process: a send runs now, a post waits in the queue.
    probe::Pump();
    order.clear();
    EXPECT_EQ(user::DeliverIncoming(local, WM_USER + 1, 0, 0, true), 0);
    EXPECT_EQ(order, std::vector<std::string>{"post 1"});
    user::DeliverIncoming(local, WM_USER + 2, 0, 0, false);
    // Still one entry: the post has been queued but not dispatched, and appears only after the
    // pump.
    EXPECT_EQ(order.size(), 1u);
    probe::Pump();
    EXPECT_EQ(order.back(), "post 2");
    DestroyWindow(local);
    user::SetRemoteWindows(nullptr);
}

}  // namespace

namespace {

TEST(Painting, ParentDcClassesDrawPastTheirClientAreaOthersAreClipped) {
    for (UINT style : {static_cast<UINT>(CS_PARENTDC), 0u}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.style = style;
        // The style number keeps the two class names apart, so each pass registers its own class.
        std::string name = "clip" + std::to_string(style);
        wc.lpszClassName = name.c_str();
        RegisterClass(&wc);
        HWND top = CreateWindow("recorder", "clip", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, 0, 0, 0, nullptr);
        HWND child = CreateWindow(name.c_str(), "", WS_CHILD | WS_VISIBLE, 20, 20, 10, 10, top, 1, 0, nullptr);
        probe::Pump();
        HDC dc = GetDC(child);
        // With the child at 20,20 this covers 10 to 20 on the parent in both directions, and the
        // pixel read at 15,15 lies in its middle.
        RECT outside{-10, -10, 0, 0};  // above and left of the child, on the parent
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &outside, red);
        ReleaseDC(child, dc);
        HDC pdc = GetDC(top);
        COLORREF at = GetPixel(pdc, 15, 15);
        ReleaseDC(top, pdc);
        // Red must show on the parent for CS_PARENTDC and must be absent for the plain class.
        EXPECT_EQ(at == RGB(255, 0, 0), style == CS_PARENTDC) << "class style " << style;
        DeleteObject(red);
        DestroyWindow(top);
    }
}

}  // namespace
