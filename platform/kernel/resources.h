// Resource access for the other layers: raw resource data of any loaded module (the program,
// PELLUM.DLL, a driver) and decoded dialog templates for the dialog manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/types.h"

namespace kernel {

// Data formats: RT_BITMAP is a packed DIB (BITMAPINFOHEADER, colour table, bits, no file header);
// RT_ICON is a packed DIB whose biHeight is twice the icon's height (the colour image, then the
// 1-bit AND mask), as in .ico files; RT_STRING and RT_DIALOG are read through the calls below.
struct ResourceData {
    const uint8_t* data;
    size_t size;
};

// `type` and `name` are strings (case ignored) or MAKEINTRESOURCE ids. inst 0 or the program's
// instance means the program itself.
std::optional<ResourceData> FindResourceData(HINSTANCE inst, LPCSTR type, LPCSTR name);

struct DialogItem {
    std::string cls;   // "button", "static", "edit", "listbox", "combobox", "scrollbar", or a registered class
    std::string text;  // may be an icon's resource name for SS_ICON statics
    int id = 0;
    uint32_t style = 0;  // as written in the script (WS_CHILD | WS_VISIBLE are added by the compiler)
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    std::string caption;
    uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int font_size = 0;                 // points; 0 when the template names no font
    std::string font_face;
    std::vector<DialogItem> items;     // in template order
};

// nullopt when the module has no dialog of that name or id.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE inst, LPCSTR name);

// The program's own module (the executable), registered on first use.
HINSTANCE MainInstance();

}  // namespace kernel
