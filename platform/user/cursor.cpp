// The mouse cursor: the standard shapes, SetCursor, and the pointer position.
#include <map>

#include "platform/kernel/eventlog.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

// Hands out handles for the standard cursors, remembers which cursor is set and moves or reports
// the pointer. A shape is allocated on first use and kept, so loading the same id again gives the
// same handle.
struct CursorShape {
    int id;
};

HCURSOR current = 0;

}  // namespace
}  // namespace user

using namespace user;

extern "C" {

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
    static std::map<int, HCURSOR> standard;
    if (inst || !IS_INTRESOURCE(name)) return 0;  // programs carry no cursors of their own here
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    // Checked before the map is touched, because indexing it would add an entry for an unknown id.
    if (id < 32512 || id > 32516) return 0;
    HCURSOR& h = standard[id];
    if (!h) h = kernel::AllocHandle(kernel::HandleKind::Cursor, new CursorShape{id});
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = current;
    // An unknown handle changes nothing, while 0 is accepted and stored as no cursor.
    if (cursor && !kernel::LookupHandle(kernel::HandleKind::Cursor, cursor)) return old;
    current = cursor;
    return old;
}

void SetCursorPos(int x, int y) {
    auto& d = display::Current();
    // On a screen 640 wide, x stays within 0 to 639. The inner max keeps the upper bound from
    // falling below 0, which std::clamp doesn't allow.
    x = std::clamp(x, 0, std::max(0, d.ScreenWidth() - 1));
    y = std::clamp(y, 0, std::max(0, d.ScreenHeight() - 1));
    d.WarpPointer(x, y);
    TrackPointer(x, y);
    json::Value e = json::Value::object();
    e["type"] = "cursor";
    e["x"] = x;
    e["y"] = y;
    kernel::LogEvent(std::move(e));
}

void GetCursorPos(LPPOINT pt) {
    if (pt) *pt = PointerPos();
}

}  // extern "C"
