// A stand-in window manager that takes every request to map a window and never maps it.
#include "tests/platform/display/nevermap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace displaytest {

pid_t StartWindowManagerThatNeverMaps(const std::string& display) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t wm = fork();
    if (wm == 0) {
        close(ready[0]);
        Display* x = XOpenDisplay(display.c_str());
        if (!x) _exit(1);
        Window root = DefaultRootWindow(x);
        XSelectInput(x, root, SubstructureRedirectMask);
        // announced as the desktop's window manager, so that programs leave placing and focus to it
        Window self = XCreateSimpleWindow(x, root, -10, -10, 1, 1, 0, 0, 0);
        Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        Atom name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
        for (Window w : {root, self})
            XChangeProperty(x, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
        XChangeProperty(x, self, name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("nevermap"), 8);
        XSync(x, False);
        (void)!write(ready[1], "r", 1);
        for (XEvent ev;;) XNextEvent(x, &ev);  // every request taken, none done
    }
    close(ready[1]);
    char c = 0;
    bool ok = wm > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    if (!ok && wm > 0) waitpid(wm, nullptr, 0);
    return ok ? wm : -1;
}

}  // namespace displaytest
