// Windows: creation and destruction, the window tree, texts, styles and extra bytes.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/kernel/handles.h"
#include "platform/user/remote.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

// Destroyed windows are freed only when no window procedure can still be running for them.
std::vector<std::unique_ptr<Wnd>>& Graveyard() {
    // Never deleted itself, so it can still be used while the program exits.
    static auto* g = new std::vector<std::unique_ptr<Wnd>>;
    return *g;
}

// Needs `w->parent` as it was when linked. DestroyTree unlinks children before the parent's handle
// is freed, so the parent is still found.
void Unlink(Wnd* w) {
    if (w->parent) {
        if (Wnd* p = W(w->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
        }
    } else {
        auto& t = TopLevels();
        t.erase(std::remove(t.begin(), t.end(), w->hwnd), t.end());
    }
}

// The parent gets WM_DESTROY before its children and WM_NCDESTROY after them. The handle stays
// valid through both messages and is freed at the end.
void DestroyTree(Wnd* w) {
    HWND h = w->hwnd;
    w->destroyed = true;
    SendMessage(h, WM_DESTROY, 0, 0);
    // Looked up by handle again, because the window procedure that just ran may have ended the
    // window.
    w = reinterpret_cast<Wnd*>(kernel::LookupHandle(kernel::HandleKind::Window, h));
    if (!w) return;
    // A copy, since each child removes itself from `children` while it is destroyed.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Wnd* c = reinterpret_cast<Wnd*>(kernel::LookupHandle(kernel::HandleKind::Window, k))) DestroyTree(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    w = reinterpret_cast<Wnd*>(kernel::LookupHandle(kernel::HandleKind::Window, h));
    if (!w) return;
    // Focus, caret, timers, input and menu let go of the window while its handle still resolves.
    WindowDestroyedFocus(w);
    CaretWindowGone(h);
    TimersWindowGone(h);
    InputWindowGone(h);
    FreeWindowMenu(w);
    ShowIconic(w, false);
    // The native window was created on the surface, so it goes before the surface does.
    if (w->native) display::Current().DestroyNative(w->native);
    if (w->surface) gdi::DestroySurface(w->surface);
    w->native = 0;
    w->surface = nullptr;
    Unlink(w);
    kernel::FreeHandle(h);
    // Not deleted yet: a window procedure further up the stack may still hold the pointer. The
    // graveyard owns it until CollectGraveyard runs at send depth 0.
    Graveyard().emplace_back(w);
}

}  // namespace

// A window being destroyed is still found until its handle is freed, so callers that care must
// also check `destroyed`.
Wnd* W(HWND hwnd) {
    Wnd* w = kernel::Lookup<Wnd>(kernel::HandleKind::Window, hwnd);
    return w;
}

Wnd* TopLevelOf(Wnd* w) {
    while (w && w->parent) w = W(w->parent);
    return w;
}

HWND TopLevelOf(HWND hwnd) {
    Wnd* t = TopLevelOf(W(hwnd));
    return t ? t->hwnd : 0;
}

// Every window up to the top-level one must have WS_VISIBLE; a hidden parent hides its visible
// children.
bool IsVisibleChain(Wnd* w) {
    for (; w; w = w->parent ? W(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// Newest or topmost first, as CreateWindowEx inserts at the front. The list changes when windows
// are created or destroyed, so take a copy before calling window procedures.
std::vector<HWND>& TopLevels() {
    static auto* t = new std::vector<HWND>;
    return *t;
}

void CollectGraveyard() {
    if (SendDepth() == 0) Graveyard().clear();
}

std::vector<TopLevelInfo> LocalTopLevelWindows() {
    std::vector<TopLevelInfo> out;
    std::vector<HWND> all = TopLevels();
    std::reverse(all.begin(), all.end());  // creation order, roughly: oldest at the bottom
    for (HWND h : all)
        if (Wnd* w = W(h)) out.push_back({h, w->cls->name, w->text, (w->style & WS_VISIBLE) != 0});
    return out;
}

}  // namespace user

using namespace user;

extern "C" {

// Links the window and gives it a handle before WM_NCCREATE and WM_CREATE, so its procedure can
// already use it. If either message refuses, the window is destroyed and 0 returned; it is shown
// only after both succeed.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cw, int ch,
                    HWND parent, HMENU menuOrId, HINSTANCE inst, void FAR* param) {
    EnsureInit();
    WndClass* cls = FindClass(className, inst);
    if (!cls) return 0;
    Wnd* pw = parent ? W(parent) : nullptr;
    if ((style & WS_CHILD) && !pw) return 0;
    if (parent && !pw) return 0;

    auto w = std::make_unique<Wnd>();
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until creation has succeeded; ShowWindow at the end makes the window
    // visible.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->exstyle = exStyle;
    w->inst = inst;
    w->text = title ? title : "";
    w->extra.assign(static_cast<size_t>(cls->cbWndExtra), 0);
    if (style & WS_CHILD) {
        // For a child, the menu argument carries its control id.
        w->parent = parent;
        w->id = menuOrId;
    } else {
        // An owner is always a top-level window: a child given as parent is replaced by the
        // top-level window above it.
        w->owner = pw ? TopLevelOf(parent) : 0;
        if (!(style & WS_POPUP)) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows
    }
    int sw = display::Current().ScreenWidth(), sh = display::Current().ScreenHeight();
    // The low 16 bits are compared as well, so the default marker is recognised with or without
    // sign extension. On a 640 x 480 screen the defaults are position 80, 60 and size 480 x 360;
    // the `y` or `ch` passed along is ignored.
    if (x == CW_USEDEFAULT || static_cast<int16_t>(x) == static_cast<int16_t>(CW_USEDEFAULT)) {
        x = sw / 8;
        y = sh / 8;
    }
    if (cw == CW_USEDEFAULT || static_cast<int16_t>(cw) == static_cast<int16_t>(CW_USEDEFAULT)) {
        cw = sw * 3 / 4;
        ch = sh * 3 / 4;
    }
    cw = std::clamp(cw, 0, 16384);
    ch = std::clamp(ch, 0, 16384);
    w->rect = {x, y, x + cw, y + ch};
    RecalcClient(w.get());

    HWND h = kernel::AllocHandle(kernel::HandleKind::Window, w.get());
    if (!h) return 0;
    w->hwnd = h;
    // From here the window belongs to its handle and is freed through DestroyTree and the
    // graveyard, no longer by the unique_ptr.
    Wnd* raw = w.release();
    if (raw->parent) {
        // A new child goes behind its siblings, while a new top-level window goes in front.
        pw->children.push_back(h);
    } else {
        TopLevels().insert(TopLevels().begin(), h);
        // A window of zero size still gets a surface of at least one pixel each way.
        raw->surface = gdi::CreateSurface(std::max(cw, 1), std::max(ch, 1));
        raw->native = display::Current().CreateNative(raw->surface, x, y, raw->text);
        PushDesktopIcon(raw);
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = cw;
    cs.cy = ch;
    cs.x = x;
    cs.y = y;
    // The caller's style, including WS_VISIBLE, not the adjusted one stored in the window.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // WM_NCCREATE refuses with 0, WM_CREATE with -1. The handle is checked after each, since the
    // procedure may have destroyed the window.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !W(h)) {
        DestroyWindow(h);
        return 0;
    }
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !W(h)) {
        DestroyWindow(h);
        return 0;
    }
    if (Wnd* c = W(h)) c->created = true;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return W(h) ? h : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int w, int h, HWND parent,
                  HMENU menuOrId, HINSTANCE inst, void FAR* param) {
    return CreateWindowEx(0, className, title, style, x, y, w, h, parent, menuOrId, inst, param);
}

BOOL DestroyWindow(HWND hwnd) {
    Wnd* w = W(hwnd);
    if (!w) return FALSE;
    // A call made from within the window's own destruction ends here, so the teardown runs once.
    if (w->destroyed) return TRUE;
    w->destroyed = true;
    // Owned windows go first; then the window leaves the screen (activation moves on), then dies.
    std::vector<HWND> owned;
    // Handles are collected first, because destroying an owned window changes TopLevels().
    if (!w->parent)
        for (HWND t : TopLevels())
            if (Wnd* o = W(t); o && o->owner == hwnd) owned.push_back(t);
    for (HWND o : owned) DestroyWindow(o);
    if ((w = W(hwnd)) == nullptr) return TRUE;
    if (w->style & WS_VISIBLE) {
        w->destroyed = false;  // let ShowWindow do its work
        ShowWindow(hwnd, SW_HIDE);
        if ((w = W(hwnd)) == nullptr) return TRUE;
        w->destroyed = true;
    }
    DestroyTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    if (W(hwnd)) return TRUE;
    if (hwnd && kernel::KindOfHandle(hwnd) == kernel::HandleKind::RemoteWindow && Remote()) return Remote()->Owns(hwnd);
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND parent) {
    Wnd* w = W(child);
    Wnd* p = W(parent);
    // Only a window that already has a parent can be moved; a top-level window is refused.
    if (!w || !w->parent || !p) return 0;
    HWND old = w->parent;
    // Done before relinking, while `w` still belongs to the old parent whose area it uncovers.
    InvalidateParentArea(w);
    if (Wnd* op = W(old)) {
        auto& c = op->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    w->parent = parent;
    p->children.insert(p->children.begin(), child);
    InvalidateTree(w, nullptr, true);
    return old;
}

// True for descendants at any depth, not for the window itself; owned windows do not count as
// children.
BOOL IsChild(HWND parent, HWND hwnd) {
    for (Wnd* w = W(hwnd); w && w->parent; w = W(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->parent ? 0 : w->owner;
    const std::vector<HWND>* sibs = &TopLevels();
    if (w->parent) sibs = &W(w->parent)->children;
    // Siblings are the parent's children or, without a parent, the top-level windows; next means
    // further back in that list.
    auto it = std::find(sibs->begin(), sibs->end(), hwnd);
    if (it == sibs->end() || sibs->empty()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return sibs->front();
    case GW_HWNDLAST: return sibs->back();
    case GW_HWNDNEXT: return (it + 1) == sibs->end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == sibs->begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND FindWindow(LPCSTR className, LPCSTR title) {
    EnsureInit();
    for (HWND h : TopLevels()) {
        Wnd* w = W(h);
        if (!w || w->destroyed) continue;
        // Class names are compared without regard to case, titles exactly. Local windows are tried
        // before those of other processes.
        if (className && !IS_INTRESOURCE(className) && strcasecmp(w->cls->name.c_str(), className) != 0) continue;
        if (className && IS_INTRESOURCE(className) &&
            w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)))
            continue;
        if (title && w->text != title) continue;
        return h;
    }
    if (Remote()) return Remote()->Find(className && !IS_INTRESOURCE(className) ? className : nullptr, title);
    return 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    if (W(hwnd)) SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Leaves an empty string if the window is gone or its procedure writes nothing.
    out[0] = 0;
    if (!W(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!W(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetDlgCtrlID(HWND hwnd) {
    Wnd* w = W(hwnd);
    return w && w->parent ? w->id : 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exstyle);
    default:
        // Indices from 0 are byte offsets into the extra bytes, and all four bytes must fit: with
        // 6 bytes, offset 2 is valid and 3 gives 0. memcpy allows offsets that are not aligned.
        if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size())) {
            LONG v;
            std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 4);
            return v;
        }
        return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        DWORD was = w->style;
        w->style = static_cast<DWORD>(value);
        // Only frame and scroll bar styles alter the client area and need a repaint. Other bits,
        // WS_VISIBLE among them, are just stored.
        if ((was ^ w->style) & (WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL)) {
            RecalcClient(w);
            InvalidateTree(w, nullptr, true);
            w->ncDirty = true;
        }
        break;
    }
    case GWL_EXSTYLE: w->exstyle = static_cast<DWORD>(value); break;
    default:
        if (index >= 0 && index + 4 <= static_cast<int>(w->extra.size())) std::memcpy(&w->extra[static_cast<size_t>(index)], &value, 4);
        else return 0;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_ID: return static_cast<WORD>(w->id);
    case GWW_HINSTANCE: return w->inst;
    case GWW_HWNDPARENT: return w->parent ? w->parent : w->owner;
    default:
        // Two bytes must fit here: with 4 extra bytes, offset 2 is valid and 3 is not.
        if (index >= 0 && index + 2 <= static_cast<int>(w->extra.size())) {
            WORD v;
            std::memcpy(&v, &w->extra[static_cast<size_t>(index)], 2);
            return v;
        }
        return 0;
    }
}

// The parent can be read through GetWindowWord but not set here; SetParent does that.
WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_ID: w->id = static_cast<int16_t>(value); break;
    case GWW_HINSTANCE: w->inst = value; break;
    default:
        if (index >= 0 && index + 2 <= static_cast<int>(w->extra.size())) std::memcpy(&w->extra[static_cast<size_t>(index)], &value, 2);
        else return 0;
    }
    return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
    Wnd* w = W(hwnd);
    return w ? w->proc : nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    Wnd* w = W(hwnd);
    // A null procedure is refused, because SendMessage calls the stored one without a check. The
    // old one is returned so that the new one can pass messages on to it.
    if (!w || !proc) return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

LPARAM GetWindowPtr(HWND hwnd, int index) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    auto it = w->ptrs.find(index);
    return it == w->ptrs.end() ? 0 : it->second;
}

// Values are kept in a map apart from the extra bytes, so a full-width pointer fits and the same
// index does not clash with SetWindowLong.
LPARAM SetWindowPtr(HWND hwnd, int index, LPARAM value) {
    Wnd* w = W(hwnd);
    if (!w) return 0;
    LPARAM old = GetWindowPtr(hwnd, index);
    w->ptrs[index] = value;
    return old;
}

HWND GetDesktopWindow(void) {
    EnsureInit();
    static HWND desktop = 0;
    // Made on first use and again if it has gone. It is not put in TopLevels(), so broadcasts and
    // FindWindow pass it by.
    if (!W(desktop)) {
        // The desktop is a plain window covering the screen with no native window of its own.
        static WndClass cls{"#32769", 0, DefWindowProc};
        auto* w = new Wnd;
        w->cls = &cls;
        w->proc = DefWindowProc;
        w->style = WS_VISIBLE | WS_POPUP;
        w->rect = {0, 0, display::Current().ScreenWidth(), display::Current().ScreenHeight()};
        RecalcClient(w);
        desktop = kernel::AllocHandle(kernel::HandleKind::Window, w);
        w->hwnd = desktop;
        w->created = true;
    }
    return desktop;
}

}  // extern "C"
