// The dialog manager: dialogs from templates, modal and modeless dialogs, the default dialog procedure.
#include "platform/user/dialog.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Builds dialog windows from templates, runs modal ones in a message loop of their own and
// supplies the default dialog procedure. A dialog's state is filled in before its window exists
// and waits in pendingDlg until DefDlgProc attaches it at WM_NCCREATE, so the program's procedure
// is called from that message on. Controls are then created, WM_INITDIALOG is sent and the dialog
// is shown. EndDialog records the result and sets a flag; for a modal dialog, RunModalDialog sees
// the flag, destroys the window and returns the result.
DlgInfo* pendingDlg = nullptr;

const char* kDialogClass = "#32770";

// Multiplies in 64 bits, so the product can't overflow, and drops the fraction: 3 units with a
// base of 6 give 3 * 6 / 4 = 4 pixels.
int MulDivTrunc(int a, int b, int c) { return static_cast<int>(static_cast<long long>(a) * b / c); }

void SystemBaseUnits(int* bx, int* by) {
    *bx = 8;
    *by = 16;
    HDC dc = GetDC(0);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
        *by = tm.tmHeight;
        if (tm.tmAveCharWidth > 0) *bx = tm.tmAveCharWidth;
    }
    SelectObject(dc, old);
    ReleaseDC(0, dc);
}

// Only push buttons report one of these two codes, which keeps BM_SETSTYLE away from other
// controls, for which that number may mean something else.
bool IsPushButton(HWND h) {
    LRESULT c = SendMessage(h, WM_GETDLGCODE, 0, 0);
    return (c & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

DlgInfo* Dlg(HWND hwnd) {
    Wnd* w = W(hwnd);
    return w ? w->dlg.get() : nullptr;
}

bool IsDialog(Wnd* w) { return w && w->dlg != nullptr; }

HFONT DialogFont(HWND dlg) {
    DlgInfo* d = Dlg(dlg);
    return d ? d->font : 0;
}

HFONT CreateDialogFontFor(const std::string& face, int points, int* baseX, int* baseY) {
    // Fills in the system font's units first, so the caller has usable values even when no font is
    // asked for or none can be made.
    SystemBaseUnits(baseX, baseY);
    if (points <= 0 || face.empty()) return 0;
    HDC dc = GetDC(0);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpi <= 0) dpi = 96;
    // The added 36 rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) / 72 = 11. The
    // minus sign asks for character height without internal leading.
    HFONT f = CreateFont(-((points * dpi + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face.c_str());
    if (f && dc) {
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm{};
        if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
            *baseY = tm.tmHeight;
            // The average width of the letters, as the dialog manager has always measured it.
            static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            // The 52 letters are averaged with rounding: a width of 300 gives 300 / 26 = 11, then
            // (11 + 1) / 2 = 6, where the exact average is about 5.8.
            DWORD ext = GetTextExtent(dc, letters, 52);
            int cx = LOWORD(ext);
            *baseX = cx > 0 ? (cx / 26 + 1) / 2 : std::max(1, tm.tmAveCharWidth);
        }
        SelectObject(dc, old);
    }
    if (dc) ReleaseDC(0, dc);
    return f;
}

HWND CreateDialogWindow(const std::string& caption, DWORD style, RECT client, HWND owner, HINSTANCE inst,
                        DLGPROC proc, bool modal, HFONT font, bool ownFont, int baseX, int baseY) {
    auto info = std::make_unique<DlgInfo>();
    info->proc = proc;
    info->modal = modal;
    info->owner = owner;
    info->font = font;
    info->ownFont = ownFont;
    // A font counts as owned only when the caller hands it over. It is kept apart from info->font,
    // which a later WM_SETFONT may replace.
    info->owned = ownFont ? font : 0;
    info->baseX = baseX;
    info->baseY = baseY;
    // The window starts hidden whatever the template says, so that controls can be added and
    // initialised before it's seen.
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (!(style & WS_CHILD)) style |= WS_POPUP;
    // The rectangle passed in is the client area, so the frame is added around it: with a left
    // inset of 4, a client edge at 100 puts the window at 96.
    RECT in = NcInsets(style, !(style & WS_CHILD), kDialogClass);
    // From here the state belongs to pendingDlg until WM_NCCREATE takes it and clears the pointer.
    // A pointer still set after CreateWindowEx means no window took over the state or the font, so
    // both are freed here.
    pendingDlg = info.release();
    HWND dlg = CreateWindowEx(0, kDialogClass, caption.c_str(), style, client.left - in.left, client.top - in.top,
                              client.right - client.left + in.left + in.right,
                              client.bottom - client.top + in.top + in.bottom, owner, 0, inst, nullptr);
    if (pendingDlg) {  // the window was never made
        if (pendingDlg->ownFont && pendingDlg->font) DeleteObject(pendingDlg->font);
        delete pendingDlg;
        pendingDlg = nullptr;
        return 0;
    }
    if (dlg && font) SendMessage(dlg, WM_SETFONT, font, FALSE);
    // The handle is looked up again because the dialog's procedure has already run and may have
    // destroyed the window.
    return W(dlg) ? dlg : 0;
}

HWND CreateDialogFromTemplate(HINSTANCE inst, const kernel::DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM init, bool modal) {
    EnsureInit();
    int bx, by;
    HFONT font = CreateDialogFontFor(t.font_face, t.font_size, &bx, &by);
    int cx = MulDivTrunc(t.cx, bx, 4), cy = MulDivTrunc(t.cy, by, 8);
    int x = MulDivTrunc(t.x, bx, 4), y = MulDivTrunc(t.y, by, 8);
    // Template positions are relative to the owner's client area unless DS_ABSALIGN makes them
    // screen positions.
    if (owner && !(t.style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        x += o.x;
        y += o.y;
    }
    HWND dlg = CreateDialogWindow(t.caption, t.style, {x, y, x + cx, y + cy}, owner, inst, proc, modal, font,
                                  font != 0, bx, by);
    if (!dlg) return 0;

    for (const auto& item : t.items) {
        DWORD s = item.style | WS_CHILD;
        HWND c = CreateWindowEx(0, item.cls.c_str(), item.text.c_str(), s, MulDivTrunc(item.x, bx, 4),
                                MulDivTrunc(item.y, by, 8), MulDivTrunc(item.cx, bx, 4), MulDivTrunc(item.cy, by, 8),
                                dlg, static_cast<HMENU>(item.id), inst, nullptr);
        // A control's creation runs window procedures that may destroy the dialog, so it's checked
        // before being used again.
        if (!W(dlg)) return 0;
        if (!c) continue;  // an unknown class leaves its control out; the dialog still works
        if (font) SendMessage(c, WM_SETFONT, font, FALSE);
        DlgInfo* d = Dlg(dlg);
        // The first default push button in the template sets the default id; later ones don't
        // replace it.
        if (d && !d->defId && strcasecmp(item.cls.c_str(), "button") == 0 && (item.style & 0x0F) == BS_DEFPUSHBUTTON)
            d->defId = item.id;
    }
    if (DlgInfo* d = Dlg(dlg); d && d->defId) d->shownDefault = GetDlgItem(dlg, d->defId);
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    // A nonzero answer leaves the focus to the dialog manager. The first tab stop is looked up
    // again, since the handler may have enabled, hidden or added controls.
    if (SendMessage(dlg, WM_INITDIALOG, first, init) && W(dlg)) {
        first = GetNextDlgTabItem(dlg, 0, FALSE);
        if (first) {
            if (IsWindowVisible(dlg)) DlgSetFocus(dlg, first);
            else if (DlgInfo* d = Dlg(dlg)) d->focusSave = first;
        }
    }
    if (!W(dlg)) return 0;
    // Visibility comes from the template because the style bit was removed at creation. A dialog
    // already ended during WM_INITDIALOG isn't shown.
    if ((t.style & WS_VISIBLE) && !(Dlg(dlg) && Dlg(dlg)->ended)) ShowWindow(dlg, SW_SHOWNORMAL);
    return W(dlg) ? dlg : 0;
}

int RunModalDialog(HWND dlg) {
    DlgInfo* d = Dlg(dlg);
    if (!d) return -1;
    HWND owner = d->owner;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    bool shown = false;
    MSG msg;
    // The state is looked up on each turn, since any dispatched message may have destroyed the
    // dialog. If it ended during initialisation, the loop body never runs.
    while ((d = Dlg(dlg)) && !d->ended) {
        // The dialog appears once it has processed what its initialisation queued.
        if (!shown && !IsWindowVisible(dlg) && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) ShowWindow(dlg, SW_SHOWNORMAL);
        // Once the dialog has been visible this stays true, so a program that hides it later
        // doesn't see it pop up again.
        shown = shown || IsWindowVisible(dlg);
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit message is put back so that the message loop outside this one ends as well.
            PostQuitMessage(msg.wParam);
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    d = Dlg(dlg);
    int result = d ? d->result : -1;
    // EndDialog has normally done this already. It matters when the loop was left through a quit
    // message or because the dialog was destroyed.
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    if (W(dlg)) DestroyWindow(dlg);
    // Back to the owner, without taking the desktop's focus from another program meanwhile.
    if (HWND top = TopLevelOf(owner); top && IsWindowVisible(owner) && IsWindowEnabled(top))
        ActivateTopLevel(top, WA_ACTIVE, false);
    return result;
}

void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = 30;  // DWL_MSGRESULT, DWL_DLGPROC, DWL_USER and spare, as programs expect
    wc.lpszClassName = kDialogClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace user

using namespace user;

extern "C" {

int DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    EnsureInit();
    auto t = kernel::LoadDialogTemplate(inst, name);
    if (!t) return -1;
    HWND top = owner ? TopLevelOf(owner) : 0;
    HWND dlg = CreateDialogFromTemplate(inst, *t, top, proc, init, true);
    if (!dlg) return -1;
    return RunModalDialog(dlg);
}

int DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) { return DialogBoxParam(inst, name, owner, proc, 0); }

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
    EnsureInit();
    auto t = kernel::LoadDialogTemplate(inst, name);
    if (!t) return 0;
    return CreateDialogFromTemplate(inst, *t, owner ? TopLevelOf(owner) : 0, proc, init, false);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) { return CreateDialogParam(inst, name, owner, proc, 0); }

// Can be called from within the dialog's own procedure, because it doesn't destroy the window. For
// a modeless dialog just the result and the flag are set, and the program must destroy the window
// itself.
void EndDialog(HWND dlg, int result) {
    DlgInfo* d = Dlg(dlg);
    if (!d) return;
    d->result = result;
    d->ended = true;
    if (d->modal) {
        // The owner comes back before the dialog goes, so activation returns to it.
        if (d->owner && W(d->owner)) EnableWindow(d->owner, TRUE);
        ShowWindow(dlg, SW_HIDE);
    }
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    if (msg == WM_NCCREATE && pendingDlg) {
        // Done before the program's procedure is called, so that it already receives WM_NCCREATE.
        w->dlg.reset(pendingDlg);
        pendingDlg = nullptr;
    }
    DlgInfo* d = w->dlg.get();
    if (d && d->proc) {
        BOOL r = d->proc(hwnd, msg, wParam, lParam);
        // The procedure may have destroyed the window, so both the window record and the dialog
        // state are fetched again.
        if (!(w = W(hwnd))) return r;
        d = w->dlg.get();
        if (r) {
            // For these messages the procedure's return value is the answer itself, such as a
            // brush or an index. For the others, nonzero merely means handled, and the real result
            // is read from DWL_MSGRESULT.
            switch (msg) {
            case WM_CTLCOLOR:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            case WM_INITDIALOG: return r;
            default: return GetWindowLong(hwnd, DWL_MSGRESULT);
            }
        }
    }
    if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = static_cast<HDC>(wParam);
        // Sent to the dialog itself, so its procedure can choose the background brush before the
        // default colours apply.
        HBRUSH b = static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, dc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
        if (!b) b = SysColorBrush(COLOR_WINDOW);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, b);
        return 1;
    }
    // Closing acts like pressing Cancel: IDCANCEL is posted even if no such button exists, and a
    // disabled Cancel button blocks it with a beep.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Remembered so that the same control gets the focus back when the dialog is activated
            // again.
            if (f && IsChild(hwnd, f)) d->focusSave = f;
        } else if (!HIWORD(lParam)) {
            HWND f = d->focusSave;
            if (!f || !IsChild(hwnd, f) || !IsWindowEnabled(f) || !IsWindowVisible(f)) f = GetNextDlgTabItem(hwnd, 0, FALSE);
            if (f) DlgSetFocus(hwnd, f);
            else SetFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS: {
        HWND f = d->focusSave;
        if (!f || !IsChild(hwnd, f) || !IsWindowEnabled(f)) f = GetNextDlgTabItem(hwnd, 0, FALSE);
        if (f) DlgSetFocus(hwnd, f);
        return 0;
    }
    case DM_GETDEFID: return d->defId ? MAKELRESULT(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        HWND old = d->defId ? GetDlgItem(hwnd, d->defId) : 0;
        HWND now = GetDlgItem(hwnd, wParam);
        if (old && old != now && IsPushButton(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (now && IsPushButton(now)) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        // The style messages above may have destroyed the dialog, so its state is fetched again
        // before it's written.
        if ((d = Dlg(hwnd))) {
            d->defId = wParam;
            d->shownDefault = now;
        }
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // With lParam set, wParam is the control to go to; otherwise it gives the direction,
        // nonzero meaning the previous tab stop.
        HWND target = lParam ? static_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, DlgChildOf(hwnd, GetFocus()), wParam != 0);
        if (target) DlgSetFocus(hwnd, target);
        return 0;
    }
    case WM_NCDESTROY:
        // Deletes just the font the dialog was given to own; one set later through WM_SETFONT
        // still belongs to its sender.
        if (d->owned) DeleteObject(d->owned);
        d->owned = d->font = 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFONT: d->font = wParam; return 0;
    case WM_GETFONT: return d->font;
    case WM_CTLCOLOR:
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // extern "C"
