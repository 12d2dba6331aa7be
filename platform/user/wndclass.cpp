// Window classes: RegisterClass, class lookup, class words and extra bytes.
#include <strings.h>

#include <cstring>

#include "platform/user/wnd.h"

namespace user {
namespace {

// Keeps the registered window classes in one list shared by the whole process, and reads and
// changes their fields for the class functions. RegisterClass adds a record, FindClass finds it by
// name or atom, and windows point straight at it through their cls field. Records are held by
// unique_ptr, so their addresses stay the same when the list grows or a record is moved out on
// unregistering. A change to a class word is therefore seen by every window of that class.
std::vector<std::unique_ptr<WndClass>>& Classes() {
    static auto* c = new std::vector<std::unique_ptr<WndClass>>;
    return *c;
}

// An atom passed in place of a string becomes its decimal number, so 0xC000 gives "#49152". Null
// gives an empty name, which FindClass rejects.
std::string NameOf(LPCSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return name;
}

}  // namespace

WndClass* FindClass(const char* name, HINSTANCE inst) {
    std::string n = NameOf(name);
    if (n.empty()) return nullptr;
    // Atoms are unique across instances, so inst plays no part here.
    if (IS_INTRESOURCE(name)) {
        ATOM a = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& c : Classes())
            if (c->atom == a) return c.get();
        return nullptr;
    }
    // A task's own class first, then the global ones.
    WndClass* any = nullptr;
    for (auto& c : Classes()) {
        if (strcasecmp(c->name.c_str(), n.c_str()) != 0) continue;
        if (c->inst == inst) return c.get();
        // Without a match for the instance, the last CS_GLOBALCLASS match wins, and failing that
        // the first match of any instance.
        if (!any || (c->style & CS_GLOBALCLASS)) any = c.get();
    }
    return any;
}

std::string ClassNameOf(Wnd* w) {
    std::string s = w && w->cls ? w->cls->name : "";
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    for (auto& ch : s) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace user

using namespace user;

extern "C" {

ATOM RegisterClass(const WNDCLASS FAR* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName)) return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096) return 0;
    // Names clash only within one instance and regardless of case; another instance may register
    // the same name.
    for (auto& c : Classes())
        if (strcasecmp(c->name.c_str(), wc->lpszClassName) == 0 && c->inst == wc->hInstance) return 0;
    auto c = std::make_unique<WndClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->cbClsExtra = wc->cbClsExtra;
    c->cbWndExtra = wc->cbWndExtra;
    c->inst = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    static ATOM next = 0xC000;
    c->atom = next++;
    // Copied out first, because c is empty once it has been moved into the list.
    ATOM a = c->atom;
    Classes().push_back(std::move(c));
    return a;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) {
    auto& cs = Classes();
    for (size_t i = 0; i < cs.size(); ++i) {
        // Needs the exact instance and a real name; unlike FindClass, it takes no atom and has no
        // fallback.
        if (name && !IS_INTRESOURCE(name) && strcasecmp(cs[i]->name.c_str(), name) == 0 && cs[i]->inst == inst) {
            // Windows of the class may still exist; keep the record alive for them.
            static auto* retired = new std::vector<std::unique_ptr<WndClass>>;
            // The record keeps its address, so existing windows go on working, while lookups no
            // longer find it and the name can be registered again.
            retired->push_back(std::move(cs[i]));
            cs.erase(cs.begin() + static_cast<long>(i));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, LPWNDCLASS wc) {
    EnsureInit();
    WndClass* c = FindClass(name, inst);
    if (!c || !wc) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cbClsExtra;
    wc->cbWndExtra = c->cbWndExtra;
    wc->hInstance = c->inst;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    // Points into the class record rather than to a copy. Unregistering retires the record without
    // freeing it, so the pointer stays valid.
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

WORD GetClassWord(HWND hwnd, int index) {
    Wnd* w = W(hwnd);
    if (!w || !w->cls) return 0;
    WndClass* c = w->cls;
    switch (index) {
    case GCW_HICON: return c->icon;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_STYLE: return static_cast<WORD>(c->style);
    default:
        // The index is a byte offset and both bytes must fit: with 4 extra bytes, 0 to 2 are
        // accepted and 3 gives 0.
        if (index >= 0 && index + 2 <= static_cast<int>(c->extra.size())) {
            WORD v;
            // Copied bytewise because an odd offset would be misaligned for a WORD.
            std::memcpy(&v, &c->extra[static_cast<size_t>(index)], 2);
            return v;
        }
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Wnd* w = W(hwnd);
    if (!w || !w->cls) return 0;
    WndClass* c = w->cls;
    // Read before the switch overwrites it, since the old value is the result.
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
    case GCW_HICON: c->icon = value; break;
    case GCW_HCURSOR: c->cursor = value; break;
    case GCW_HBRBACKGROUND: c->background = value; break;
    case GCW_STYLE: c->style = value; break;
    default:
        if (index >= 0 && index + 2 <= static_cast<int>(c->extra.size())) std::memcpy(&c->extra[static_cast<size_t>(index)], &value, 2);
        else return 0;
    }
    // The class icon shows on minimised windows of the class.
    if (index == GCW_HICON)
        for (HWND t : TopLevels())
            if (Wnd* o = W(t); o && o->cls == c) {
                // Only minimised windows show the icon now, but each top-level window of the class
                // passes the new one to the desktop.
                if (o->style & WS_MINIMIZE) ShowIconic(o, true);
                PushDesktopIcon(o);
            }
    return old;
}

int GetClassName(HWND hwnd, LPSTR out, int size) {
    Wnd* w = W(hwnd);
    if (!w || !out || size <= 0) return 0;
    // Leaves room for the terminator: "Button" with size 5 gives "Butt" and returns 4.
    int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), static_cast<size_t>(size - 1)));
    std::memcpy(out, w->cls->name.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

}  // extern "C"
