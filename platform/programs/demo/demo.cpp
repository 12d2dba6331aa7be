// The USER demo: one dialog with every control class, a message box and the system menu.
#include <windows.h>

#include "platform/programs/demo/demo.h"

// Shows one modal dialog with a range of controls and reports what the user does in its status
// field. WinMain stores the instance handle before it opens the dialog, because WM_INITDIALOG
// loads the icon with it. DEMODLGPROC prepares the menu, lists and scroll bar once, then answers
// the notifications and passes the painting of the owner-drawn button to DRAWBUTTON. The button
// that closes the dialog decides the exit code.
static HINSTANCE hInst;

static void SETSTATUS(HWND hDlg, LPCSTR text) { SetDlgItemText(hDlg, IDC_STATUS, text); }

static void FILLLISTS(HWND hDlg)
{
    static const char* const fruit[] = {"Pear", "apple", "Cherry", "Banana", "Plum", "Quince", "Fig", "Lime"};
    for (const char* f : fruit) {
        SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)f);
        SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_ADDSTRING, 0, (LPARAM)f);
    }
    static const char* const files[] = {"first.txt", "second.txt", "third.txt"};
    for (const char* f : files)
        SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_ADDSTRING, 0, (LPARAM)f);
    static const char* const ports[] = {"LPT1:", "LPT2:", "COM1:", "FILE:"};
    for (const char* p : ports)
        SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_ADDSTRING, 0, (LPARAM)p);
    // Adding strings selects nothing, so the first entry of these two boxes is chosen explicitly.
    SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_SETCURSEL, 0, 0);
}

// Paints the whole button on each request, whichever part of its state changed. The order matters:
// the fill would cover the frame, text or focus rectangle if it came later.
static void DRAWBUTTON(const DRAWITEMSTRUCT* di)
{
    RECT rc = di->rcItem;
    BOOL pressed = (di->itemState & ODS_SELECTED) != 0;
    FillRect(di->hDC, &rc, (HBRUSH)GetStockObject(pressed ? GRAY_BRUSH : LTGRAY_BRUSH));
    FrameRect(di->hDC, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    char text[64];
    GetWindowText(di->hwndItem, text, sizeof text);
    // Without this the text would paint a box in the background color over the gray face.
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, (di->itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
    DrawText(di->hDC, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (di->itemState & ODS_FOCUS) {
        // Moves the focus rectangle 3 pixels inward on each side: a 60 by 20 button gets one of 54
        // by 14. DrawFocusRect inverts pixels, so drawing it twice would erase it; the fresh fill
        // above rules that out.
        InflateRect(&rc, -3, -3);
        DrawFocusRect(di->hDC, &rc);
    }
}

BOOL DEMODLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    char buf[128];
    switch (message) {
    case WM_INITDIALOG: {
        // FALSE gives this window its own copy of the system menu to extend; TRUE would reset the
        // menu to the standard one.
        HMENU hMenu = GetSystemMenu(hDlg, FALSE);
        AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
        AppendMenu(hMenu, MF_STRING, IDM_ABOUT, "A&bout ...");
        // The icon is set on the window class, not on this one window.
        SetClassWord(hDlg, GCW_HICON, LoadIcon(hInst, "Demo"));
        SendDlgItemMessage(hDlg, IDC_NAME, EM_LIMITTEXT, 40, 0);
        CheckRadioButton(hDlg, IDC_FIRST, IDC_THIRD, IDC_FIRST);
        FILLLISTS(hDlg);
        SetScrollRange(GetDlgItem(hDlg, IDC_SCROLL), SB_CTL, 0, 10, FALSE);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (((const DRAWITEMSTRUCT*)lParam)->CtlType == ODT_BUTTON) DRAWBUTTON((const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_HSCROLL: {
        // The scroll code is in wParam, while lParam carries the bar's handle in its high word and
        // the thumb position in its low word.
        HWND bar = (HWND)HIWORD(lParam);
        int pos = GetScrollPos(bar, SB_CTL);
        switch (wParam) {
        case SB_LINEUP: pos--; break;
        case SB_LINEDOWN: pos++; break;
        case SB_PAGEUP: pos -= 3; break;
        case SB_PAGEDOWN: pos += 3; break;
        case SB_THUMBPOSITION:
        // Only the thumb codes carry a position. The cast through short keeps the sign of the
        // 16-bit value.
        case SB_THUMBTRACK: pos = (int)(short)LOWORD(lParam); break;
        // Other codes, such as SB_ENDSCROLL at the end of a scroll, leave position and status
        // unchanged.
        default: return TRUE;
        }
        SetScrollPos(bar, SB_CTL, pos, TRUE);
        // The position is read back because SetScrollPos keeps it within the range 0 to 10: a page
        // down at 9 asks for 12, and the status shows 10.
        wsprintf(buf, "Scroll position %d", GetScrollPos(bar, SB_CTL));
        SETSTATUS(hDlg, buf);
        return TRUE;
    }
    case WM_SYSCOMMAND:
        if (wParam == IDM_ABOUT) MessageBox(hDlg, "A dialog with every control of the layer.", "About the demo", MB_OK | MB_ICONINFORMATION);
        // FALSE leaves the command to the default handling, which the standard entries such as
        // Move and Close need.
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
        // The button's id becomes the result of DialogBox, which WinMain turns into the exit code.
        case IDCANCEL: EndDialog(hDlg, wParam); return TRUE;
        case IDC_MESSAGE: {
            int answer = MessageBox(hDlg, "Print the file now? The printer is ready and the queue holds three files.",
                                    "Demo", MB_OKCANCEL | MB_ICONQUESTION);
            SETSTATUS(hDlg, answer == IDOK ? "Answer: OK" : "Answer: Cancel");
            return TRUE;
        }
        case IDC_DRAWN: SETSTATUS(hDlg, "Owner-drawn button clicked"); return TRUE;
        // Inverts the mark by hand, as a check box without the automatic style requires.
        case IDC_PLAIN: CheckDlgButton(hDlg, IDC_PLAIN, !IsDlgButtonChecked(hDlg, IDC_PLAIN)); return TRUE;
        case IDC_LIST:
            if (HIWORD(lParam) == LBN_SELCHANGE || HIWORD(lParam) == LBN_DBLCLK) {
                int sel = (int)SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0);
                // LB_GETTEXT takes no buffer size, so this must have room for the longest entry;
                // FILLLISTS adds none over 6 characters. Starting empty keeps the text valid if
                // nothing is copied.
                char item[64] = "";
                SendDlgItemMessage(hDlg, IDC_LIST, LB_GETTEXT, sel, (LPARAM)item);
                wsprintf(buf, HIWORD(lParam) == LBN_DBLCLK ? "Chose %s" : "Fruit %s", (LPSTR)item);
                SETSTATUS(hDlg, buf);
            }
            return TRUE;
        case IDC_DROPLIST:
            if (HIWORD(lParam) == CBN_SELCHANGE) {
                GetDlgItemText(hDlg, IDC_DROPLIST, buf, sizeof buf);
                SETSTATUS(hDlg, buf);
            }
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    hInst = hInstance;
    // Exit code 0 means OK. Cancel gives 1, and so does a dialog that could not be created, for
    // which DialogBox returns -1.
    return DialogBox(hInstance, "DEMO", 0, DEMODLGPROC) == IDOK ? 0 : 1;
}
