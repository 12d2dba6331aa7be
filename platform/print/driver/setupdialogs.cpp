// The drivers' setup dialogs.
#include "platform/print/driver/setupdialogs.h"

#include "platform/print/driver/dialogs.h"
#include "win/user.h"

namespace print {
namespace {

// Shows the two modal setup dialogs and carries settings through them. Each Run function keeps a
// working copy on its stack and passes its address as the dialog parameter; the dialog procedure
// stores that address in a static pointer at WM_INITDIALOG, fills the controls from the copy and,
// on OK, reads them back into it. Page settings reach the caller only after OK, while text-only
// settings go to the profile before their dialog closes. Because the pointers are static, only one
// dialog of each kind can be open at a time.
struct PageDialog {
    PageSettings s;
    bool two_sided;  // offered
};

BOOL PageSetupProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    static PageDialog* d;
    switch (msg) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<PageDialog*>(lp);
            PageSettings* s = &d->s;
            CheckRadioButton(dlg, IDC_LETTER, IDC_A4, s->paper == DMPAPER_LETTER ? IDC_LETTER : IDC_A4);
            CheckRadioButton(dlg, IDC_PORTRAIT, IDC_LANDSCAPE, s->orientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);
            // A value the dialog has no button for falls to the last alternative: 150 dots per
            // inch shows as 300, and OK then stores 300.
            CheckRadioButton(dlg, IDC_DPI300, IDC_DPI600, s->dpi == 600 ? IDC_DPI600 : IDC_DPI300);
            SetDlgItemInt(dlg, IDC_COPIES, static_cast<UINT>(s->copies), FALSE);
            CheckRadioButton(dlg, IDC_NUP1, IDC_NUP4, s->per_sheet == 4 ? IDC_NUP4 : s->per_sheet == 2 ? IDC_NUP2 : IDC_NUP1);
            CheckDlgButton(dlg, IDC_NUPFRAME, s->frame ? 1 : 0);
            int sides = s->duplex == DMDUP_VERTICAL ? IDC_LONGEDGE : s->duplex == DMDUP_HORIZONTAL ? IDC_SHORTEDGE : IDC_SIMPLEX;
            CheckRadioButton(dlg, IDC_SIMPLEX, IDC_SHORTEDGE, sides);
            // Where the port cannot print on both sides the choice is shown, but not offered.
            if (!d->two_sided)
                for (int id : {IDC_DUPLEXGROUP, IDC_SIMPLEX, IDC_LONGEDGE, IDC_SHORTEDGE}) EnableWindow(GetDlgItem(dlg, id), FALSE);
            return TRUE;
        }
        case WM_COMMAND:
            if (wp == IDOK) {
                PageSettings* s = &d->s;
                BOOL ok = FALSE;
                // An empty or non-numeric field leaves ok FALSE. The check comes before any field
                // of the copy is changed, so a refused number keeps the dialog open with the
                // settings as they were, and the upper bound keeps the cast to short from
                // overflowing.
                UINT copies = GetDlgItemInt(dlg, IDC_COPIES, &ok, FALSE);
                if (!ok || copies < 1 || copies > 999) {
                    MessageBox(dlg, "Copies must be a number from 1 to 999.", "Printer Setup", MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dlg, IDC_COPIES));
                    return TRUE;
                }
                s->copies = static_cast<short>(copies);
                s->paper = IsDlgButtonChecked(dlg, IDC_LETTER) ? DMPAPER_LETTER : DMPAPER_A4;
                s->orientation = IsDlgButtonChecked(dlg, IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
                s->dpi = IsDlgButtonChecked(dlg, IDC_DPI600) ? 600 : 300;
                s->per_sheet = IsDlgButtonChecked(dlg, IDC_NUP4) ? 4 : IsDlgButtonChecked(dlg, IDC_NUP2) ? 2 : 1;
                s->frame = IsDlgButtonChecked(dlg, IDC_NUPFRAME) != 0;
                // Where two-sided printing is not offered, the duplex value that came in is kept
                // and the disabled buttons are not read.
                if (d->two_sided)
                    s->duplex = IsDlgButtonChecked(dlg, IDC_LONGEDGE)    ? DMDUP_VERTICAL
                                : IsDlgButtonChecked(dlg, IDC_SHORTEDGE) ? DMDUP_HORIZONTAL
                                                                         : DMDUP_SIMPLEX;
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (wp == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// The device name is borrowed from the caller, which works because the dialog is modal and ends
// before the caller's string can go.
struct TtyDialog {
    const char* device;
    TtySettings s;
};

BOOL TtySetupProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    static TtyDialog* t;
    switch (msg) {
        case WM_INITDIALOG: {
            t = reinterpret_cast<TtyDialog*>(lp);
            // Lengths other than 70 and 72 select the 66 button, so a profile value of 60 becomes
            // 66 once OK is pressed.
            int len = t->s.lines == 72 ? IDC_LEN72 : t->s.lines == 70 ? IDC_LEN70 : IDC_LEN66;
            CheckRadioButton(dlg, IDC_LEN66, IDC_LEN70, len);
            int cpi = t->s.cpi == 17 ? IDC_CPI17 : t->s.cpi == 12 ? IDC_CPI12 : IDC_CPI10;
            CheckRadioButton(dlg, IDC_CPI10, IDC_CPI17, cpi);
            return TRUE;
        }
        case WM_COMMAND:
            if (wp == IDOK) {
                t->s.lines = IsDlgButtonChecked(dlg, IDC_LEN72) ? 72 : IsDlgButtonChecked(dlg, IDC_LEN70) ? 70 : 66;
                t->s.cpi = IsDlgButtonChecked(dlg, IDC_CPI17) ? 17 : IsDlgButtonChecked(dlg, IDC_CPI12) ? 12 : 10;
                // A failed write leaves the dialog open with the choices still in its controls, so
                // the user can press OK again or cancel.
                if (!WriteTtySettings(t->device, t->s)) {
                    MessageBox(dlg, "The settings could not be saved in WIN.INI.", "Generic / Text Only",
                               MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                }
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (wp == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

// Works on a copy so that s changes only on IDOK; Cancel and a dialog that could not be created
// both return false and leave it alone.
bool RunPageSetupDialog(HWND owner, HINSTANCE module, PageSettings& s, bool two_sided) {
    PageDialog d{s, two_sided};
    int r = DialogBoxParam(module, "PAGESETUP", owner, PageSetupProc, reinterpret_cast<LPARAM>(&d));
    if (r != IDOK) return false;
    s = d.s;
    return true;
}

bool RunTtySetupDialog(HWND owner, HINSTANCE module, const char* device) {
    TtyDialog t{device, ReadTtySettings(device)};
    return DialogBoxParam(module, "TTYSETUP", owner, TtySetupProc, reinterpret_cast<LPARAM>(&t)) == IDOK;
}

}  // namespace print
