// CTLSETUP.DRV and CTLOLD.DRV for the setup tests: record how their setup entry was called (a
// line into $CTLSETUP_LOG) and answer what $CTLSETUP_ANSWER says (the size query's answer, then
// the dialog's).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Exports one setup entry, ExtDeviceMode when CTLSETUP_EXTENDED is defined and DEVICEMODE
// otherwise, which shows no dialog but logs its arguments. Lines are appended, so successive calls
// stay in order, and without the variable nothing is logged.
void Log(const char* line) {
    if (const char* path = std::getenv("CTLSETUP_LOG"))
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line);
            std::fclose(f);
        }
}

// With "64,2" the size query gets 64 and the dialog 2, which is IDCANCEL. Unless both numbers can
// be read, the caller's fallback is returned.
int Answer(int which, int fallback) {
    const char* a = std::getenv("CTLSETUP_ANSWER");
    int size = fallback, result = fallback;
    if (a && std::sscanf(a, "%d,%d", &size, &result) == 2) return which == 0 ? size : result;
    return fallback;
}

}  // namespace

extern "C" {

#ifdef CTLSETUP_EXTENDED
__attribute__((visibility("default"))) int ExtDeviceMode(HWND owner, HINSTANCE module, LPDEVMODE out, LPCSTR device,
                                                         LPCSTR port, LPDEVMODE in, LPCSTR profile, WORD mode) {
    char line[512];
    std::snprintf(line, sizeof line, "ext mode=%u device=%s port=%s out=%d in=%d profile=%d", mode, device, port,
                  out != nullptr, in != nullptr, profile != nullptr);
    Log(line);
    // Mode 0 only asks for the size, so it returns before out is touched.
    if (mode == 0) return Answer(0, static_cast<int>(sizeof(DEVMODE)));
    if (out) {
        // Clearing the block first leaves the copied name terminated, as strncpy stops one byte
        // short.
        std::memset(out, 0, sizeof(DEVMODE));
        std::strncpy(out->dmDeviceName, device, CCHDEVICENAME - 1);
        out->dmSize = sizeof(DEVMODE);
    }
    return Answer(1, IDOK);
}
#else
__attribute__((visibility("default"))) void DEVICEMODE(HWND owner, HINSTANCE module, LPCSTR device, LPCSTR port) {
    char line[512];
    std::snprintf(line, sizeof line, "old device=%s port=%s", device, port);
    Log(line);
}
#endif
}
