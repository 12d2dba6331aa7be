// Settings of the text-only driver, kept in the profile section named after the device.
#pragma once

namespace print {

struct TtySettings {
    int lines = 66;  // lines per page at six lines per inch
    int cpi = 10;    // 10, 12 or 17 characters per inch
};

TtySettings DefaultTtySettings();
TtySettings ReadTtySettings(const char* device);
bool WriteTtySettings(const char* device, const TtySettings& s);

}  // namespace print
