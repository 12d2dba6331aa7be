// What the program's thread does while it waits for fontconfig at its start: its framebuffers get
// their pixels, which the first drawing in them would otherwise make just after that wait.
#include "platform/gdi/fontconfig.h"
#include "platform/user/wnd.h"

namespace user {
namespace {

void MakeFramebuffers() {
    for (HWND t : TopLevels())
        if (Wnd* w = W(t); w && !w->destroyed && w->surface) gdi::SurfacePixels(w->surface);
}

[[maybe_unused]] const bool kRegistered = (gdi::WhileWaitingForFontConfig(&MakeFramebuffers), true);

}  // namespace
}  // namespace user
