// String services: lstr*, AnsiNext/AnsiPrev, AnsiLower/AnsiUpper in the ANSI code page.
#include <cstring>
#include <string_view>

#include "platform/kernel/codepage.h"
#include "win/kernel.h"

using namespace kernel;

namespace {

// Maps a NUL-terminated string in place, character by character, where the mapped character
// encodes to the same number of bytes.
void MapInPlace(char* s, char32_t (*map)(char32_t)) {
    size_t len = std::strlen(s);
    size_t at = 0;
    while (at < len) {
        size_t n;
        char32_t c = DecodeChar(std::string_view(s + at, len - at), &n);
        char32_t m = map(c);
        if (m != c) {
            std::string enc = EncodeAnsi(std::u32string_view(&m, 1));
            if (enc.size() == n && !(n == 1 && AnsiCodePage() == CodePage::Utf8 && c >= 0x80))
                std::memcpy(s + at, enc.data(), n);
        }
        at += n;
    }
}

// A character passed by value in the low byte (Windows' single-character form).
uintptr_t MapOne(uintptr_t v, char32_t (*map)(char32_t)) {
    auto b = static_cast<unsigned char>(v & 0xFF);
    if (b >= 0x80 && AnsiCodePage() == CodePage::Utf8) return b;  // not a whole character
    char s[2] = {static_cast<char>(b), 0};
    MapInPlace(s, map);
    return static_cast<unsigned char>(s[0]);
}

// Ordering in the manner of a dictionary: letters compare without case first; at equal spelling
// the first difference in case decides, lower case first.
int Collate(LPCSTR a, LPCSTR b, bool ignore_case) {
    std::string_view sa(a), sb(b);
    int tie = 0;
    while (!sa.empty() && !sb.empty()) {
        size_t na, nb;
        char32_t ca = DecodeChar(sa, &na), cb = DecodeChar(sb, &nb);
        char32_t la = LowerChar(ca), lb = LowerChar(cb);
        if (la != lb) return la < lb ? -1 : 1;
        if (!tie && ca != cb) tie = ca == la ? -1 : 1;
        sa.remove_prefix(na);
        sb.remove_prefix(nb);
    }
    if (!sa.empty()) return 1;
    if (!sb.empty()) return -1;
    return ignore_case ? 0 : tie;
}

}  // namespace

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst || !src) return nullptr;
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
    if (!dst || !src) return nullptr;
    if (size <= 0) return dst;
    size_t len = strnlen(src, static_cast<size_t>(size));
    // Never leave half a character at the cut.
    size_t n = CutLength(std::string_view(src, len), static_cast<size_t>(size) - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst || !src) return nullptr;
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int lstrcmp(LPCSTR a, LPCSTR b) { return Collate(a ? a : "", b ? b : "", false); }

int lstrcmpi(LPCSTR a, LPCSTR b) { return Collate(a ? a : "", b ? b : "", true); }

LPSTR AnsiNext(LPCSTR p) {
    if (!p || !*p) return const_cast<LPSTR>(p);
    if (static_cast<unsigned char>(*p) < 0x80) return const_cast<LPSTR>(p + 1);
    // Bound the look-ahead by the terminator: a sequence never runs past it.
    return const_cast<LPSTR>(p + CharLength(std::string_view(p, strnlen(p, 4))));
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR p) {
    if (!start || !p || p <= start) return const_cast<LPSTR>(start);
    // Walk forward from the start: the only reliable way to find character boundaries.
    const char* at = start;
    for (;;) {
        const char* next = AnsiNext(at);
        if (next >= p || next == at) return const_cast<LPSTR>(at);
        at = next;
    }
}

LPSTR AnsiLower(LPSTR s) {
    if (IS_INTRESOURCE(s)) return reinterpret_cast<LPSTR>(MapOne(reinterpret_cast<uintptr_t>(s), LowerChar));
    MapInPlace(s, LowerChar);
    return s;
}

LPSTR AnsiUpper(LPSTR s) {
    if (IS_INTRESOURCE(s)) return reinterpret_cast<LPSTR>(MapOne(reinterpret_cast<uintptr_t>(s), UpperChar));
    MapInPlace(s, UpperChar);
    return s;
}
