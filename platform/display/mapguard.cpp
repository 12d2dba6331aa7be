// A time limit on SDL's wait for a window to be mapped or unmapped.
#include "platform/display/mapguard.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>

namespace display {

MapGuard::MapGuard(std::string display_name, unsigned long xwindow, bool map, int grace_ms) {
    try {
        watcher_ = std::thread(&MapGuard::Watch, this, std::move(display_name), xwindow, map, grace_ms);
    } catch (const std::system_error&) {
        // no thread to be had: the wait goes unguarded, as SDL has it
    }
}

MapGuard::~MapGuard() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        finished_ = true;
    }
    done_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void MapGuard::Watch(std::string display_name, unsigned long xwindow, bool map, int grace_ms) {
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (done_.wait_for(hold, std::chrono::milliseconds(grace_ms), [this] { return finished_; })) return;
    }
    // A connection of its own: SDL's is in use by the thread that waits.
    Display* x = XOpenDisplay(display_name.c_str());
    if (!x) return;
    XEvent ev{};
    if (map) {
        ev.xmap.type = MapNotify;
        ev.xmap.event = ev.xmap.window = xwindow;
    } else {
        ev.xunmap.type = UnmapNotify;
        ev.xunmap.event = ev.xunmap.window = xwindow;
    }
    XSendEvent(x, xwindow, False, StructureNotifyMask, &ev);
    XFlush(x);
    XCloseDisplay(x);
    std::fprintf(stderr, "win: the window manager did not %s a window within %d ms; going on\n", map ? "show" : "hide",
                 grace_ms);
}

}  // namespace display
