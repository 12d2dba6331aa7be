// The recording parent window of the control tests.
#include "tests/platform/user/controls/host.h"

#include <cstdlib>
#include <cstring>

namespace ctltest {

namespace {

// USER starts on first use; the tests run on the in-memory display.
const int kHeadless = (setenv("WIN_DISPLAY", "headless", 0), 0);

// State shared by the window procedure and the Host methods. It lives at file level because the
// procedure is a plain callback with no Host pointer, so one Host at a time can use it.
std::vector<Sent> g_log;
HBRUSH g_answer = 0;
bool g_destroy = false;
int g_itemHeight = 0;
int g_destroyCode = 0;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MEASUREITEM:
        g_log.push_back(Sent{msg, wParam, lParam, {}});
        if (g_itemHeight) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(g_itemHeight);
        return TRUE;
    case WM_CTLCOLOR:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_VSCROLL:
    case WM_HSCROLL: {
        Sent s;
        s.msg = msg;
        s.wParam = wParam;
        s.lParam = lParam;
        // lParam points at the sender's structure, which need not outlive the message, so the log
        // keeps a copy.
        if (msg == WM_DRAWITEM) s.draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_log.push_back(s);
        if (msg == WM_CTLCOLOR && g_answer) return g_answer;
        bool scroll = msg == WM_VSCROLL && g_destroyCode == -1;
        // Codes can be negative: 0xFFFE in the high word has to compare equal to -2, hence the
        // cast to SHORT.
        bool command = msg == WM_COMMAND && static_cast<SHORT>(HIWORD(lParam)) == g_destroyCode;
        if (g_destroy && (scroll || command)) {
            // Disarmed before the window goes, since destroying it can send messages that re-enter
            // this procedure.
            g_destroy = false;
            // WM_COMMAND carries the control's handle in the low word of lParam, WM_VSCROLL in the
            // high word.
            DestroyWindow(static_cast<HWND>(scroll ? HIWORD(lParam) : LOWORD(lParam)));
        }
        if (msg == WM_DRAWITEM) return TRUE;
        break;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

Host::Host() {
    (void)kHeadless;
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "CtlTestHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);  // fails harmlessly from the second fixture on
    hwnd_ = CreateWindow("CtlTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 480, 360, 0, 0, 0, nullptr);
    // Cleared after the window exists, so a test starts with an empty log whatever creation sent.
    g_log.clear();
    g_answer = 0;
    g_itemHeight = 0;
}

Host::~Host() {
    if (hwnd_) DestroyWindow(hwnd_);
    g_log.clear();
    g_answer = 0;
    g_destroy = false;
}

// For a child window the menu argument of CreateWindow carries the control id.
HWND Host::Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_, static_cast<HMENU>(id), 0, nullptr);
}

const std::vector<Sent>& Host::log() const { return g_log; }
void Host::Clear() { g_log.clear(); }
void Host::AnswerItemHeight(int height) { g_itemHeight = height; }

void Host::AnswerColours(HBRUSH brush) { g_answer = brush; }
// Arms a single destruction; the first matching message uses it up.
void Host::DestroyOn(int code) {
    g_destroy = true;
    g_destroyCode = code;
}

std::vector<Sent> Host::Of(UINT msg) const {
    std::vector<Sent> out;
    for (const Sent& s : g_log)
        if (s.msg == msg) out.push_back(s);
    return out;
}

int Host::Notifications(HWND from, int code) const {
    int n = 0;
    for (const Sent& s : g_log)
        if (s.msg == WM_COMMAND && LOWORD(s.lParam) == from && static_cast<SHORT>(HIWORD(s.lParam)) == code) ++n;
    return n;
}

std::string Text(HWND hwnd) {
    char buf[512] = {};
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

// Sent directly, so no TranslateMessage runs and no WM_CHAR follows from these keys; Type supplies
// characters.
void Keys(HWND hwnd, std::initializer_list<WPARAM> vks) {
    for (WPARAM vk : vks) {
        SendMessage(hwnd, WM_KEYDOWN, vk, 1);
        SendMessage(hwnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001L));
    }
}

void Type(HWND hwnd, const std::string& s) {
    // Through unsigned char, so a byte such as 0xE9 arrives as 233 and is not sign-extended.
    for (char c : s) SendMessage(hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
}

void Click(HWND hwnd, int x, int y) {
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Looks at direct children only, and ignores case, so "edit" also finds a class registered as
// "Edit".
HWND ChildOfClass(HWND parent, const char* cls) {
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(w, name, sizeof name);
        if (lstrcmpi(name, cls) == 0) return w;
    }
    return 0;
}

}  // namespace ctltest
