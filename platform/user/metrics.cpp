// System metrics of a VGA display in the Windows 3.x proportions; the screen size from the driver.
#include "platform/user/wnd.h"

// Answers each metric from a fixed table, except for the screen and full-screen sizes, which are
// computed from the current display driver at every call. Message boxes use the screen size to
// wrap and centre themselves. The full-screen height is the screen less the 20-pixel caption, so
// 480 gives 460, and the two 20s must change together. An index that is not listed gives 0.
extern "C" int GetSystemMetrics(int index) {
    auto& d = display::Current();
    switch (index) {
    case SM_CXSCREEN: return d.ScreenWidth();
    case SM_CYSCREEN: return d.ScreenHeight();
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return d.ScreenWidth();
    case SM_CYFULLSCREEN: return d.ScreenHeight() - 20;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG:
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}
