// The resource table that ost_rc generates into a module, and the binary form of a dialog
// template inside it. Shared by the compiler (which writes it) and the kernel (which reads it).
//
// Each module defines `extern "C" const ost_resource_directory* ost_resource_table(void)`; the
// kernel looks it up by name with dlsym. An entry's type and name are either a string (type_name/name
// set) or a number (type_id/id, the string pointer null). RT_STRING holds one entry per string,
// its id the string's id and its data the text without terminator.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/resources.h"

#ifndef OST_RESOURCE_TYPES
#define OST_RESOURCE_TYPES
struct ost_resource_entry {
    const char* type_name;
    unsigned type_id;
    const char* name;
    unsigned id;
    const unsigned char* data;
    unsigned long size;
};
struct ost_resource_directory {
    unsigned version;
    unsigned count;
    const ost_resource_entry* entries;
};
#endif

namespace kernel {

constexpr unsigned kResourceTableVersion = 1;
inline constexpr const char* kResourceTableSymbol = "ost_resource_table";
using ResourceTableFunction = const ost_resource_directory* (*)();

// Dialog data, little-endian: u32 style, i16 x y cx cy, u16 font size, u16 item count, caption\0,
// face\0, then per item: u32 style, i32 id, i16 x y cx cy, class\0, text\0.
inline std::vector<uint8_t> EncodeDialog(const DialogTemplate& t) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    auto str = [&](const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    };
    u32(t.style);
    u16(t.x), u16(t.y), u16(t.cx), u16(t.cy), u16(t.font_size);
    u16(static_cast<int>(t.items.size()));
    str(t.caption), str(t.font_face);
    for (const auto& it : t.items) {
        u32(it.style);
        u32(static_cast<uint32_t>(it.id));
        u16(it.x), u16(it.y), u16(it.cx), u16(it.cy);
        str(it.cls), str(it.text);
    }
    return out;
}

// nullopt for data that is cut short or malformed: a damaged module never reads out of bounds.
inline std::optional<DialogTemplate> DecodeDialog(const uint8_t* p, size_t n) {
    size_t at = 0;
    bool ok = true;
    auto u32 = [&]() -> uint32_t {
        if (at + 4 > n) return ok = false, 0;
        uint32_t v = p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (static_cast<uint32_t>(p[at + 3]) << 24);
        at += 4;
        return v;
    };
    auto i16 = [&]() -> int {
        if (at + 2 > n) return ok = false, 0;
        int v = static_cast<int16_t>(p[at] | (p[at + 1] << 8));
        at += 2;
        return v;
    };
    auto str = [&]() -> std::string {
        const void* z = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
        if (!z) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p + at), static_cast<const uint8_t*>(z) - (p + at));
        at += s.size() + 1;
        return s;
    };
    DialogTemplate t;
    t.style = u32();
    t.x = i16(), t.y = i16(), t.cx = i16(), t.cy = i16();
    t.font_size = static_cast<uint16_t>(i16());
    int count = static_cast<uint16_t>(i16());
    t.caption = str();
    t.font_face = str();
    for (int i = 0; ok && i < count; ++i) {
        DialogItem it;
        it.style = u32();
        it.id = static_cast<int32_t>(u32());
        it.x = i16(), it.y = i16(), it.cx = i16(), it.cy = i16();
        it.cls = str();
        it.text = str();
        if (ok) t.items.push_back(std::move(it));
    }
    if (!ok) return std::nullopt;
    return t;
}

}  // namespace kernel
