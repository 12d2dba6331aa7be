// A time limit on SDL's wait for the X server to say that a window was mapped or unmapped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace display {

// SDL shows and hides an X window by asking for it and then waiting, without a time limit, for
// the server's notice that it happened. A window manager that does not map the window (busy,
// confused by a quick hide and show, or never mapping at all) would leave the program frozen in
// that wait. While a guard lives, a watcher sends the awaited notice itself once `grace_ms` have
// passed, so the wait ends; the window is then as the window manager left it.
class MapGuard {
public:
    MapGuard(std::string display_name, unsigned long xwindow, bool map, int grace_ms = 2000);
    ~MapGuard();
    MapGuard(const MapGuard&) = delete;
    MapGuard& operator=(const MapGuard&) = delete;

private:
    void Watch(std::string display_name, unsigned long xwindow, bool map, int grace_ms);

    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_;
};

}  // namespace display
