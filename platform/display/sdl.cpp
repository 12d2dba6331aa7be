// The desktop display: one borderless SDL window per native window showing its framebuffer,
// desktop input translated for USER, pointer warping, clipboard and a beep through SDL audio.
// Built as a module of its own (libwinsdl.so), which only a process on the desktop loads.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/display/driver.h"
#include "platform/display/mapguard.h"
#include "platform/display/sdlkeys.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/eventloop.h"

// Under X the server itself says where the keyboard focus is.
#ifdef SDL_VIDEO_DRIVER_X11
#define OST_ASK_X 1
#endif

namespace display {
namespace {

// Only a desktop of windows counts: without one SDL silently picks its offscreen or dummy driver,
// or takes over a console screen, and none of those is anywhere a user looks for a window.
bool IsRealVideoDriver(const char* name) {
    if (!name) return false;
    for (const char* desktop : {"x11", "wayland", "cocoa", "windows"})
        if (std::strcmp(name, desktop) == 0) return true;
    return false;
}

// Standard error goes nowhere while one of these lives.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = fcntl(2, F_DUPFD_CLOEXEC, 0);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

class SdlDriver final : public Driver {
public:
    SdlDriver() {
        SDL_Rect r{0, 0, 1024, 768};
        if (SDL_GetDisplayBounds(0, &r) == 0 && r.w > 0 && r.h > 0) {
            w_ = r.w;
            h_ = r.h;
        }
        int px = 0, py = 0;
        SDL_GetGlobalMouseState(&px, &py);
        pointer_ = {px, py};
        SDL_StartTextInput();
        // The X events themselves carry the pointer's screen position at the time of the event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        poll_id_ = kernel::AddPollSource([this] { return Pump(); }, 10);
    }
    ~SdlDriver() override {
        kernel::RemovePollSource(poll_id_);
        for (auto& [id, n] : natives_) SDL_DestroyWindow(n.window);
        if (audio_) SDL_CloseAudioDevice(audio_);
        if (audio_init_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    const char* Name() const override { return "sdl"; }

    int ScreenWidth() const override { return w_; }
    int ScreenHeight() const override { return h_; }

    uint32_t CreateNative(gdi::Surface* surface, int x, int y, const std::string& title) override {
        int w = std::max(1, gdi::SurfaceWidth(surface)), h = std::max(1, gdi::SurfaceHeight(surface));
        SDL_Window* win = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!win) return 0;
        uint32_t id = next_++;
        natives_[id] = {win, surface, x, y};
        by_sdl_[SDL_GetWindowID(win)] = id;
#if OST_ASK_X
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11) {
            xdisplay_ = info.info.x11.display;
            natives_[id].xwindow = info.info.x11.window;
        }
#endif
        gdi::SetSurfaceScreenOrigin(surface, {x, y});
        return id;
    }
    void DestroyNative(uint32_t id) override {
        auto it = natives_.find(id);
        if (it == natives_.end()) return;
        by_sdl_.erase(SDL_GetWindowID(it->second.window));
        SDL_DestroyWindow(it->second.window);
        natives_.erase(it);
    }
    void MoveNative(uint32_t id, int x, int y) override {
        Native* n = Find(id);
        if (!n) return;
        n->x = x;
        n->y = y;
        SDL_SetWindowPosition(n->window, x, y);
        gdi::SetSurfaceScreenOrigin(n->surface, {x, y});
    }
    void ResizeNative(uint32_t id, int w, int h) override {
        Native* n = Find(id);
        if (!n) return;
        SDL_SetWindowSize(n->window, std::max(1, w), std::max(1, h));
        PresentAll(*n);
    }
    void ShowNative(uint32_t id, bool visible) override {
        Native* n = Find(id);
        if (!n) return;
        if (visible) {
            {
                auto guard = Guard(*n, true);
                SDL_ShowWindow(n->window);
            }
            SDL_SetWindowPosition(n->window, n->x, n->y);
            PresentAll(*n);
        } else {
            auto guard = Guard(*n, false);
            SDL_HideWindow(n->window);
        }
    }
    void RaiseNative(uint32_t id) override {
        Native* n = Find(id);
        if (!n) return;
        SDL_RaiseWindow(n->window);
        // Without a window manager nobody else hands the keyboard to the window brought forward.
        if (SDL_GetWindowFlags(n->window) & SDL_WINDOW_SHOWN) SDL_SetWindowInputFocus(n->window);
    }
    void SetTitle(uint32_t id, const std::string& title) override {
        if (Native* n = Find(id)) SDL_SetWindowTitle(n->window, title.c_str());
    }
    void Present(uint32_t id, const RECT& dirty) override {
        Native* n = Find(id);
        if (!n || dirty.right <= dirty.left || dirty.bottom <= dirty.top) return;
        Blit(*n, dirty);
    }

    void WarpPointer(int x, int y) override {
        SDL_WarpMouseGlobal(x, y);
        pointer_ = {x, y};
    }
    POINT PointerPosition() const override { return pointer_; }

    void Beep() override {
        if (!audio_tried_) {
            audio_tried_ = true;
            // The sound libraries behind SDL write their complaints about a missing device to
            // standard error; for a beep, no device only means no sound.
            QuietStderr quiet;
            audio_init_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (audio_init_) {
                SDL_AudioSpec want{}, have{};
                want.freq = 22050;
                want.format = AUDIO_S16SYS;
                want.channels = 1;
                want.samples = 512;
                audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
                if (audio_) rate_ = have.freq;
            }
        }
        if (!audio_) return;  // no sound device: the beep is only recorded
        // A short 880 Hz tone.
        std::vector<int16_t> tone(static_cast<size_t>(rate_ / 10));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 880.0 * static_cast<double>(i) / rate_));
        SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
        SDL_PauseAudioDevice(audio_, 0);
    }

    void SetIcon(uint32_t id, const uint32_t* argb, int w, int h) override {
        Native* n = Find(id);
        if (!n || !argb || w <= 0 || h <= 0) return;
        // SDL copies the pixels, so a surface over the caller's buffer is enough.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(n->window, icon);
        SDL_FreeSurface(icon);
    }

    void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    std::string GetClipboardText() override {
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        return s;
    }

private:
    struct Native {
        SDL_Window* window;
        gdi::Surface* surface;
        int x, y;
        unsigned long xwindow = 0;  // the X window behind it, under X
    };

    // SDL's show and hide wait on the X server without a time limit.
    std::unique_ptr<MapGuard> Guard(const Native& n, bool map) {
#if OST_ASK_X
        if (xdisplay_ && n.xwindow) return std::make_unique<MapGuard>(XDisplayString(xdisplay_), n.xwindow, map);
#endif
        (void)n, (void)map;
        return nullptr;
    }

    Native* Find(uint32_t id) {
        auto it = natives_.find(id);
        return it == natives_.end() ? nullptr : &it->second;
    }

    void PresentAll(Native& n) { Blit(n, {0, 0, gdi::SurfaceWidth(n.surface), gdi::SurfaceHeight(n.surface)}); }

    void Blit(Native& n, gdi::Rect r) {
        SDL_Surface* ws = SDL_GetWindowSurface(n.window);
        if (!ws) return;
        int sw = gdi::SurfaceWidth(n.surface), sh = gdi::SurfaceHeight(n.surface);
        r = r.Intersect({0, 0, std::min(sw, ws->w), std::min(sh, ws->h)});
        if (r.Empty()) return;
        const uint32_t* src = gdi::SurfacePixels(n.surface) + static_cast<size_t>(r.top) * sw + r.left;
        SDL_LockSurface(ws);
        auto* dst = static_cast<uint8_t*>(ws->pixels) + static_cast<size_t>(r.top) * ws->pitch +
                    static_cast<size_t>(r.left) * ws->format->BytesPerPixel;
        SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, src, sw * 4, ws->format->format,
                          dst, ws->pitch);
        SDL_UnlockSurface(ws);
        SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
        SDL_UpdateWindowSurfaceRects(n.window, &rect, 1);
    }

    // The native window that holds the desktop's keyboard focus now, 0 when none of this process's
    // does. Under X the server is asked: its answer is the focus now, whatever SDL's events (one
    // window's loss, then another's gain) have told so far.
    uint32_t FocusedNative() const {
#if OST_ASK_X
        if (xdisplay_) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(xdisplay_, &focus, &revert);
            for (auto& [id, n] : natives_)
                if (n.xwindow && n.xwindow == focus) return id;
            return 0;
        }
#endif
        SDL_Window* k = SDL_GetKeyboardFocus();
        for (auto& [id, n] : natives_)
            if (k && n.window == k) return id;
        return 0;
    }

    // Tells USER when the keyboard focus went from this process's windows to the rest of the
    // desktop, came back, or moved on to another window of this process.
    void NoteFocus() {
        uint32_t now = FocusedNative();
        if (now == focused_) return;
        focused_ = now;
        InputEvent ev{};
        ev.kind = now ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
        ev.native = now;
        DeliverInput(ev);
    }

    uint32_t NativeOf(Uint32 sdl_id) const {
        auto it = by_sdl_.find(sdl_id);
        return it == by_sdl_.end() ? 0 : it->second;
    }

    // A mouse event's screen point. SDL gives it relative to the window, and the window may have
    // moved since the event was made (a window following a drag moves under queued events), so
    // the root position of the X event behind it wins when there is one.
    POINT ToScreen(Uint32 sdl_id, int x, int y) {
        if (have_root_) return root_;
        uint32_t id = NativeOf(sdl_id);
        Native* n = Find(id);
        if (!n) return {x, y};
        int wx = n->x, wy = n->y;
        SDL_GetWindowPosition(n->window, &wx, &wy);
        return {wx + x, wy + y};
    }

    bool Pump() {
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            any = true;
            Translate(e);
        }
        return any;
    }

    void Translate(const SDL_Event& e) {
        InputEvent ev{};
        switch (e.type) {
            case SDL_SYSWMEVENT:
                NoteRootPosition(*e.syswm.msg);
                return;
            case SDL_MOUSEMOTION: {
                POINT p = ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
                // SDL clamps the pointer to the window's edge when it leaves (or is warped away):
                // an edge position says nothing about where the pointer really is.
                if (have_root_) {
                    pointer_ = p;
                } else if (Native* n = Find(NativeOf(e.motion.windowID))) {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(n->window, &w, &h);
                    if (e.motion.x > 0 && e.motion.y > 0 && e.motion.x < w - 1 && e.motion.y < h - 1) pointer_ = p;
                }
                ev.kind = InputEvent::Kind::MouseMove;
                ev.native = NativeOf(e.motion.windowID);
                ev.x = p.x;
                ev.y = p.y;
                ev.mods = ModsOf(SDL_GetModState());
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                POINT p = ToScreen(e.button.windowID, e.button.x, e.button.y);
                pointer_ = p;
                ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
                ev.native = NativeOf(e.button.windowID);
                ev.x = p.x;
                ev.y = p.y;
                ev.button = e.button.button == SDL_BUTTON_RIGHT ? 3 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 1;
                ev.clicks = e.button.clicks >= 2 ? 2 : 1;
                ev.mods = ModsOf(SDL_GetModState());
                // Without a window manager the keyboard focus does not follow the click.
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    if (Native* n = Find(ev.native)) SDL_SetWindowInputFocus(n->window);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                ev.native = NativeOf(e.key.windowID);
                ev.vkey = VirtualKeyOf(e.key.keysym.sym);
                ev.mods = ModsOf(e.key.keysym.mod);
                if (!ev.vkey) return;
                break;
            case SDL_TEXTINPUT:
                ev.kind = InputEvent::Kind::Text;
                ev.native = NativeOf(e.text.windowID);
                ev.text = e.text.text;
                ev.mods = ModsOf(SDL_GetModState());  // alt+letter arrives as text too
                break;
            case SDL_WINDOWEVENT: {
                ev.native = NativeOf(e.window.windowID);
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: ev.kind = InputEvent::Kind::Close; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_FOCUS_GAINED: NoteFocus(); return;
                    case SDL_WINDOWEVENT_EXPOSED:
                        if (Native* n = Find(ev.native)) PresentAll(*n);
                        ev.kind = InputEvent::Kind::Exposed;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // A new window surface starts empty.
                        if (Native* n = Find(ev.native)) PresentAll(*n);
                        return;
                    case SDL_WINDOWEVENT_MOVED:
                        if (Native* n = Find(ev.native)) {
                            n->x = e.window.data1;
                            n->y = e.window.data2;
                            gdi::SetSurfaceScreenOrigin(n->surface, {n->x, n->y});
                        }
                        return;
                    default: return;
                }
                break;
            }
            default: return;
        }
        DeliverInput(ev);
    }

    void NoteRootPosition(const SDL_SysWMmsg& m) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (m.subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = m.msg.x11.event;
        switch (x.type) {
            case MotionNotify: root_ = {x.xmotion.x_root, x.xmotion.y_root}; break;
            case ButtonPress:
            case ButtonRelease: root_ = {x.xbutton.x_root, x.xbutton.y_root}; break;
            case EnterNotify:
            case LeaveNotify: root_ = {x.xcrossing.x_root, x.xcrossing.y_root}; break;
            default: return;
        }
        have_root_ = true;
#endif
    }

    int w_ = 1024, h_ = 768;
    int poll_id_ = 0;
    bool have_root_ = false;
    POINT root_{0, 0};
    uint32_t next_ = 1;
    std::map<uint32_t, Native> natives_;
#if OST_ASK_X
    Display* xdisplay_ = nullptr;
#endif
    uint32_t focused_ = UINT32_MAX;  // the focus as last told to USER (0: none of ours); none told yet
    std::map<Uint32, uint32_t> by_sdl_;
    POINT pointer_{0, 0};
    bool audio_tried_ = false, audio_init_ = false;
    SDL_AudioDeviceID audio_ = 0;
    int rate_ = 22050;
};

}  // namespace

}  // namespace display

// The module's entry (sdlmodule.cpp loads it): the driver, or null with the reason in *why. The
// loader has seen that the environment names a desktop.
extern "C" display::Driver* ost_make_sdl_driver(std::string* why) {
    using namespace display;
    auto fail = [why](std::string reason) -> Driver* {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    auto named = [](const char* var) {
        const char* v = std::getenv(var);
        return v && *v;
    };
    // Only the desktop that the environment names: a named one that cannot be reached is an
    // error, not a reason to try the others (SDL_VIDEODRIVER, when set, still decides).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named("DISPLAY") ? "x11" : "wayland");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    if (const char* name = SDL_GetCurrentVideoDriver(); !IsRealVideoDriver(name)) {
        std::string reason = std::string("only SDL's ") + (name ? name : "unknown") + " video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(reason);
    }
    return new SdlDriver;
}
