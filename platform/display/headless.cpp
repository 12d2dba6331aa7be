// The headless display: windows and framebuffers in memory on a virtual screen; input arrives only
// through DeliverInput.
#include <algorithm>
#include <map>

#include "platform/display/driver.h"
#include "platform/gdi/surface.h"

namespace display {
namespace {

// Keeps a table of window records keyed by id, plus a pointer position and clipboard text, and
// answers the Driver calls from these. CreateNative hands out the id that later calls look up; an
// id not in the table is ignored. Positions are passed on to the surface as its screen origin,
// while visibility and title are only stored.
class HeadlessDriver final : public Driver {
public:
    HeadlessDriver(int w, int h) : w_(w), h_(h) {}
    const char* Name() const override { return "headless"; }
    int ScreenWidth() const override { return w_; }
    int ScreenHeight() const override { return h_; }

    uint32_t CreateNative(gdi::Surface* surface, int x, int y, const std::string& title) override {
        // Ids count up from 1 and DestroyNative does not give them back, so a stale id finds no
        // record and 0 can mean no window.
        uint32_t id = next_++;
        natives_[id] = {surface, x, y, false, title};
        if (surface) gdi::SetSurfaceScreenOrigin(surface, {x, y});
        return id;
    }
    // Drops only the record; the surface is borrowed and is not freed here.
    void DestroyNative(uint32_t id) override { natives_.erase(id); }
    void MoveNative(uint32_t id, int x, int y) override {
        auto it = natives_.find(id);
        if (it == natives_.end()) return;
        it->second.x = x;
        it->second.y = y;
        if (it->second.surface) gdi::SetSurfaceScreenOrigin(it->second.surface, {x, y});
    }
    void ResizeNative(uint32_t, int, int) override {}
    void ShowNative(uint32_t id, bool visible) override {
        if (auto it = natives_.find(id); it != natives_.end()) it->second.visible = visible;
    }
    void RaiseNative(uint32_t) override {}
    void SetTitle(uint32_t id, const std::string& title) override {
        if (auto it = natives_.find(id); it != natives_.end()) it->second.title = title;
    }
    // The framebuffer is all there is to show.
    void Present(uint32_t, const RECT&) override {}

    void WarpPointer(int x, int y) override {
        // At width 1024, x 2000 becomes 1023 and x -5 becomes 0.
        pointer_ = {std::clamp(x, 0, std::max(0, w_ - 1)), std::clamp(y, 0, std::max(0, h_ - 1))};
    }
    POINT PointerPosition() const override { return pointer_; }
    void Beep() override {}  // the kernel records every beep; there is nothing to hear
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string GetClipboardText() override { return clipboard_; }

private:
    struct Native {
        gdi::Surface* surface;
        int x, y;
        bool visible;
        std::string title;
    };
    int w_, h_;
    uint32_t next_ = 1;
    std::map<uint32_t, Native> natives_;
    POINT pointer_{0, 0};
    std::string clipboard_;
};

}  // namespace

std::unique_ptr<Driver> MakeHeadlessDriver(int width, int height) {
    // A width or height of 0 or less becomes 1, so the screen has at least one pixel.
    return std::make_unique<HeadlessDriver>(std::max(1, width), std::max(1, height));
}

}  // namespace display
