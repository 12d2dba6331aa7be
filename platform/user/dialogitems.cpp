// Dialog item helpers: lookup by id, texts and numbers, buttons, dialog units.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/user/dialog.h"

using namespace user;

extern "C" {

// Reaches a dialog's controls by id to set or read their text, numbers and check marks, and
// converts dialog units to pixels. Most of it goes through GetDlgItem, which returns the first
// child with a matching id or 0, so calls for a missing control do nothing or return zero. Ids are
// compared as signed 16-bit values, which makes -1 and 65535 the same id.
HWND GetDlgItem(HWND dlg, int id) {
    Wnd* d = W(dlg);
    if (!d) return 0;
    for (HWND c : d->children)
        if (Wnd* w = W(c); w && static_cast<int16_t>(w->id) == static_cast<int16_t>(id)) return c;
    return 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    if (HWND c = GetDlgItem(dlg, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND dlg, int id, LPSTR out, int size) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // Leaves an empty string for a missing control, so the caller doesn't read old buffer
        // contents.
        if (out && size > 0) out[0] = 0;
        return 0;
    }
    return GetWindowText(c, out, size);
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    char buf[16];
    if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else std::snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(dlg, id, buf);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL FAR* translated, BOOL isSigned) {
    // Set first so that each early return reports failure. A result of 0 alone can't be told from
    // a field that holds 0.
    if (translated) *translated = FALSE;
    char buf[64];
    if (!GetDlgItem(dlg, id)) return 0;
    GetDlgItemText(dlg, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (isSigned && *p == '-') {
        neg = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Stops inside the loop, so a long row of digits can't overflow v.
        if (v > 65535) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Other characters after the number make the whole text invalid: "12 " gives 12, but "12a"
    // fails.
    if (*p) return 0;
    if (neg) v = -v;
    // 16-bit integers, as the dialog manager has always read them.
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    // A negative number comes back in unsigned form, and the caller casts it to int to get -5
    // again.
    return static_cast<UINT>(static_cast<int>(v));
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dlg, int id, UINT check) { SendDlgItemMessage(dlg, id, BM_SETCHECK, static_cast<WPARAM>(check), 0); }

void CheckRadioButton(HWND dlg, int first, int last, int check) {
    Wnd* d = W(dlg);
    if (!d) return;
    // Works on a copy, since handling BM_SETCHECK may change the list of children; a window gone
    // by then is skipped below.
    std::vector<HWND> kids = d->children;
    for (HWND c : kids) {
        Wnd* w = W(c);
        if (!w) continue;
        int id = static_cast<int16_t>(w->id);
        if (id >= first && id <= last) SendMessage(c, BM_SETCHECK, id == check ? 1 : 0, 0);
    }
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

DWORD GetDialogBaseUnits(void) {
    int bx, by;
    // With 0 points the function returns right after measuring the system font, so there is no
    // font to delete.
    HFONT f = CreateDialogFontFor("", 0, &bx, &by);
    (void)f;
    return static_cast<DWORD>(MAKELONG(bx, by));
}

void MapDialogRect(HWND dlg, LPRECT rc) {
    DlgInfo* d = Dlg(dlg);
    if (!d || !rc) return;
    // Uses the base units measured for this dialog's own font: with baseX 6, 50 horizontal units
    // become 50 * 6 / 4 = 75 pixels.
    auto mx = [&](int v) { return static_cast<int>(static_cast<long long>(v) * d->baseX / 4); };
    auto my = [&](int v) { return static_cast<int>(static_cast<long long>(v) * d->baseY / 8); };
    *rc = {mx(rc->left), my(rc->top), mx(rc->right), my(rc->bottom)};
}

}  // extern "C"
