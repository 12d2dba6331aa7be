// The clipboard (text): kept on the desktop's clipboard through the display driver.
#include <cstring>

#include "platform/user/wnd.h"
#include "win/kernel.h"

namespace user {
namespace {
// Only the bookkeeping lives here; the text itself stays with the display driver. The open flag
// gates every call that reads or changes it.
struct Clip {
    bool open = false;
    HWND owner = 0;
    HGLOBAL lastRead = 0;
};
Clip& Clipboard() {
    static Clip c;
    return c;
}
}  // namespace
}  // namespace user

using namespace user;

extern "C" {

BOOL OpenClipboard(HWND hwnd) {
    // Opening does not nest: a second open fails, even for the same window, until CloseClipboard.
    if (Clipboard().open) return FALSE;
    Clipboard().open = true;
    Clipboard().owner = hwnd;
    return TRUE;
}

BOOL CloseClipboard(void) {
    if (!Clipboard().open) return FALSE;
    Clipboard().open = false;
    return TRUE;
}

BOOL EmptyClipboard(void) {
    if (!Clipboard().open) return FALSE;
    display::Current().SetClipboardText("");
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!Clipboard().open || format != CF_TEXT || !data) return 0;
    const char* p = static_cast<const char*>(GlobalLock(data));
    if (!p) return 0;
    DWORD size = GlobalSize(data);
    // The block size bounds the search for the terminator, so text without one is read only to the
    // end of its block.
    display::Current().SetClipboardText(std::string(p, strnlen(p, size)));
    GlobalUnlock(data);
    // The clipboard owns the block now.
    GlobalFree(data);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!Clipboard().open || format != CF_TEXT) return 0;
    std::string text = display::Current().GetClipboardText();
    // A handle from an earlier read is valid only until this next one.
    if (Clipboard().lastRead) GlobalFree(Clipboard().lastRead);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    // Stored before the null test, so after a failed allocation the old, freed handle is not kept.
    Clipboard().lastRead = h;
    if (!h) return 0;
    char* p = static_cast<char*>(GlobalLock(h));
    if (!p) return 0;
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
}

}  // extern "C"
