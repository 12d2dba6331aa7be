// Fuzz target: the program's parsers of user text: header and footer templates, margins in
// inches, and the device and port strings of WIN.INI. The first byte picks one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"

// The shell's values that these routines read.
HINSTANCE hInstMain;
HINSTANCE hLibrary;
char szFileName[151] = "C:\\DOCS\\README.TXT";

namespace {

void FixedClock(struct tm* t) {
    *t = {};
    t->tm_year = 92;
    t->tm_mday = 6;
    t->tm_hour = 9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t which = data[0] % 4, param = data[1];
    std::vector<char> text(data + 2, data + size);
    text.push_back('\0');
    switch (which) {
    case 0: {
        lpfnClock = FixedClock;
        layout.nCharsPerLine = static_cast<int16_t>(param % 200);
        printJob.nPage = static_cast<uint16_t>(param * 257);
        // exactly the line's width and its terminator, so that writing past it is caught
        std::vector<char> line(layout.nCharsPerLine + 1);
        int16_t n = FORMATHEADER(text.data(), line.data());
        if (n < 0 || n > layout.nCharsPerLine) __builtin_trap();
        break;
    }
    case 1:
        INCHESTODEVICE(text.data(), static_cast<int16_t>(param * 4));
        INCHESTODEVICE(text.data(), static_cast<int16_t>(-param));
        break;
    case 2: {
        LPSTR driver, port;
        if (SPLITDEVICE(text.data(), &driver, &port)) {
            if (!*text.data() || !driver || !*driver || !port || !*port) __builtin_trap();
            if (driver <= text.data() || port <= driver) __builtin_trap();
        }
        break;
    }
    case 3:
        if (LPSTR first = SPLITPORTS(text.data()))
            if (first < text.data() || first >= text.data() + text.size()) __builtin_trap();
        break;
    }
    return 0;
}
