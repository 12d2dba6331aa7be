// Message boxes: a modal dialog built from the style (icon, buttons, default button) with the text
// wrapped to a readable width; every box shown is logged for automation.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/eventlog.h"
#include "platform/user/dialog.h"

namespace user {
namespace {

// Lives on the stack of MessageBox while the dialog keeps a pointer to it, which holds because the
// modal loop ends before that function returns. `ids` lists the button ids in display order.
struct Box {
    UINT style;
    HICON icon;
    RECT iconRect;
    std::vector<int> ids;
};

constexpr int kMargin = 12, kIcon = 32;

// An unknown type falls back to a single OK, so the list is never empty and size() - 1 is valid
// wherever the default button is chosen.
std::vector<std::pair<int, const char*>> Buttons(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

LPCSTR IconName(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

BOOL BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer, and messages can arrive before that while the
    // window is being created; hence the null checks below.
    Box* box = reinterpret_cast<Box*>(GetWindowPtr(hwnd, DWL_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowPtr(hwnd, DWL_USER, lParam);
        box = reinterpret_cast<Box*>(lParam);
        // Bits 8 to 11 hold the default button's index, limited to the last button: a Yes/No box
        // with 0x200 asks for index 2 and gets 1, No.
        size_t def = std::min<size_t>((box->style >> 8) & 0x0F, box->ids.size() - 1);
        if (HWND b = GetDlgItem(hwnd, box->ids[def])) SetFocus(b);
        return FALSE;
    }
    case WM_PAINT: {
        if (!box || !box->icon) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) DrawIcon(dc, box->iconRect.left, box->iconRect.top, box->icon);
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!box) return FALSE;
        int id = wParam;
        // An id that is not one of the buttons is swallowed. Esc arrives as IDCANCEL, so a Yes/No
        // box stays open on it.
        bool ours = std::find(box->ids.begin(), box->ids.end(), id) != box->ids.end();
        // Esc closes a box with a Cancel button, and a lone OK box with OK.
        if (!ours && id == IDCANCEL && (box->style & 0x0F) == MB_OK) id = IDOK, ours = true;
        if (ours) EndDialog(hwnd, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace
}  // namespace user

using namespace user;

// Measures the text first, derives the window size from it, builds the dialog with its controls
// and then runs it modally. Returns the id of the chosen button, or 0 when the box could not be
// created or the modal loop reports a negative result. A null text is shown as empty.
extern "C" int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style) {
    EnsureInit();
    std::string body = text ? text : "", caption = title ? title : "Error";
    json::Value ev = json::Value::object();
    ev["type"] = "messagebox";
    ev["title"] = caption;
    ev["text"] = body;
    ev["style"] = static_cast<unsigned>(style);
    // Logged before the box is built, so the entry exists while the box waits and even if creation
    // fails.
    kernel::LogEvent(std::move(ev));
    if (std::string(display::Current().Name()) == "headless") std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());

    Box box{style, 0, {}, {}};
    if (LPCSTR icon = IconName(style)) box.icon = LoadIcon(0, icon);
    auto buttons = Buttons(style);
    for (auto& b : buttons) box.ids.push_back(b.first);

    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HDC dc = GetDC(0);
    // The label and buttons are given this same font later; measuring with another would make the
    // wrapped text miss its computed size.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int lineH = tm.tmHeight > 0 ? tm.tmHeight : 16;
    // Text wraps at five eighths of the screen, 400 pixels on a screen 640 wide, but not below
    // 120.
    RECT tr{0, 0, std::max(120, sw * 5 / 8), 0};
    DrawText(dc, body.c_str(), static_cast<int>(body.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    int textW = std::max<int>(tr.right - tr.left, 1), textH = std::max<int>(tr.bottom - tr.top, lineH);
    // All buttons share the width of the widest label plus 24, and at least 60.
    int bw = 60;
    for (auto& b : buttons) bw = std::max(bw, static_cast<int>(LOWORD(GetTextExtent(dc, b.second, static_cast<int>(strlen(b.second))))) + 24);
    SelectObject(dc, oldFont);
    ReleaseDC(0, dc);
    int bh = lineH + 10;

    int iconW = box.icon ? kIcon + kMargin : 0;
    // Gaps lie only between buttons: three of width 60 take 3 * 60 + 2 * 12 = 204.
    int rowW = static_cast<int>(buttons.size()) * bw + static_cast<int>(buttons.size() - 1) * kMargin;
    int cw = std::max(iconW + textW, rowW) + 2 * kMargin;
    int topH = std::max(textH, box.icon ? kIcon : 0);
    int ch = kMargin + topH + kMargin + bh + kMargin;
    // Clamped at 0, so a box larger than the screen still shows its top left corner.
    int x = std::max(0, (sw - cw) / 2), y = std::max(0, (sh - ch) / 2);

    HWND top = owner ? TopLevelOf(owner) : 0;
    if (top && !W(top)) top = 0;
    // Created without WS_VISIBLE and shown only once its controls are in place.
    HWND dlg = CreateDialogWindow(caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {x, y, x + cw, y + ch},
                                  top, 0, BoxProc, true, 0, false, 8, 16);
    if (!dlg) return 0;
    // Icon and text are each centred in the taller one's height: with topH = 52 the icon starts at
    // 12 + (52 - 32) / 2 = 22.
    box.iconRect = {kMargin, kMargin + (topH - kIcon) / 2, kMargin + kIcon, kMargin + (topH - kIcon) / 2 + kIcon};
    HWND label = CreateWindowEx(0, "static", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin + iconW,
                                kMargin + (topH - textH) / 2, textW, textH, dlg, static_cast<HMENU>(0xFFFF), 0, nullptr);
    if (label) SendMessage(label, WM_SETFONT, GetStockObject(SYSTEM_FONT), FALSE);
    int bx = (cw - rowW) / 2;
    size_t def = std::min<size_t>((style >> 8) & 0x0F, buttons.size() - 1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Only the first button has WS_GROUP, which puts the whole row in one group for the arrow
        // keys.
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindowEx(0, "button", buttons[i].second, bs, bx + static_cast<int>(i) * (bw + kMargin),
                                kMargin + topH + kMargin, bw, bh, dlg, static_cast<HMENU>(buttons[i].first), 0, nullptr);
        if (b) SendMessage(b, WM_SETFONT, GetStockObject(SYSTEM_FONT), FALSE);
    }
    // Enter asks for this id when the focus is not on a default push button.
    SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(buttons[def].first), 0);
    // Must follow the creation of the buttons, because the handler looks up the default one by id
    // to focus it.
    SendMessage(dlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&box));
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (HWND b = GetDlgItem(dlg, buttons[def].first)) SetFocus(b);
    int r = RunModalDialog(dlg);
    return r < 0 ? 0 : r;
}
