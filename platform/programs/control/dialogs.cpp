// Helpers the Control Panel's dialogs share.
#include "platform/programs/control/dialogs.h"

namespace control {

// Wraps the dialog calls and the list, combo and edit messages that the Control Panel's dialogs
// need, so that they can work with std::string and vectors. RunDialog takes its templates from
// hInstControl, which must therefore be set before the first dialog opens. The text helpers ask
// for a length first, read into a buffer with room for the terminating NUL and then cut the string
// to size.
HINSTANCE hInstControl;
const char kTitle[] = "Control Panel";

// The dialog is modal: the call returns only when the procedure ends it, with the value given to
// EndDialog.
int RunDialog(HWND owner, const char* name, DLGPROC proc, LPARAM param) {
    return DialogBoxParam(hInstControl, name, owner, proc, param);
}

// Hands the outcome back as a bool, so a caller can close its dialog on success and stay open
// after the message.
bool Report(HWND dlg, const Outcome& o) {
    if (o.ok) return true;
    MessageBox(dlg, o.message.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void Inform(HWND dlg, const std::string& text) { MessageBox(dlg, text.c_str(), kTitle, MB_OK | MB_ICONINFORMATION); }

std::string ItemText(HWND dlg, int id) {
    int n = GetWindowTextLength(GetDlgItem(dlg, id));
    std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    int got = GetDlgItemText(dlg, id, s.data(), static_cast<int>(s.size()));
    // Cut to what was really copied, which also drops the NUL.
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    return s;
}

// LB_GETCURSEL and CB_GETCURSEL give -1 when nothing is selected, so callers must check before
// using the result as an index.
int ListIndex(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCURSEL, 0, 0)); }
int ComboIndex(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0)); }

std::string ListSelection(HWND dlg, int id) {
    int i = ListIndex(dlg, id);
    if (i < 0) return "";
    int n = static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    if (n < 0) return "";
    // LB_GETTEXT takes no buffer size and writes the text with its NUL, so the buffer must be one
    // larger than the length.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string ComboSelection(HWND dlg, int id) {
    int i = ComboIndex(dlg, id);
    if (i < 0) return "";
    int n = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    if (n < 0) return "";
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// `select` counts in the order of `items`, so it fits only a list box that does not sort. A value
// out of range, such as -1, leaves nothing selected.
void FillList(HWND dlg, int id, const std::vector<std::string>& items, int select) {
    SendDlgItemMessage(dlg, id, LB_RESETCONTENT, 0, 0);
    for (auto& s : items) SendDlgItemMessage(dlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (select >= 0 && select < static_cast<int>(items.size()))
        SendDlgItemMessage(dlg, id, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so a caller must itself refresh whatever depends on the
// selection.
void FillCombo(HWND dlg, int id, const std::vector<std::string>& items, int select) {
    SendDlgItemMessage(dlg, id, CB_RESETCONTENT, 0, 0);
    for (auto& s : items) SendDlgItemMessage(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (select >= 0 && select < static_cast<int>(items.size()))
        SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

}  // namespace control
