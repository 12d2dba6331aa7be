// Numbers, strings and names as PDF and PostScript page descriptions write them: short, fast and
// independent of the C locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace print::syntax {

// The writers below put a number at p, which has room for kNumberRoom characters, and return
// its end; the hot paths write into a page this way without a call per piece.
constexpr size_t kNumberRoom = 32;

namespace detail {
// The digits of 00 to 99, two a number.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// Numbers beyond a page's coordinates, out of line so that the common case stays small.
[[gnu::noinline]] inline char* LongInt(char* p, long long v) { return std::to_chars(p, p + kNumberRoom, v).ptr; }
}  // namespace detail

// Page coordinates are small whole numbers, written digit pairs at a time; anything else goes
// through to_chars.
inline char* Int(char* p, long long v) {
    if (v < 0 || v >= 100000) return detail::LongInt(p, v);
    auto u = static_cast<unsigned>(v);
    auto pair = [&](char* at, unsigned two) { std::memcpy(at, detail::kPairs + 2 * two, 2); };
    if (u < 10) {
        *p = static_cast<char>('0' + u);
        return p + 1;
    }
    if (u < 100) {
        pair(p, u);
        return p + 2;
    }
    if (u < 1000) {
        *p = static_cast<char>('0' + u / 100);
        pair(p + 1, u % 100);
        return p + 3;
    }
    if (u < 10000) {
        pair(p, u / 100);
        pair(p + 2, u % 100);
        return p + 4;
    }
    *p = static_cast<char>('0' + u / 10000);
    pair(p + 1, u / 100 % 100);
    pair(p + 3, u % 100);
    return p + 5;
}

inline void Int(std::string& out, long long v) {
    char buf[kNumberRoom];
    out.append(buf, Int(buf, v));
}

// A real with at most `decimals` places (up to 9) and no trailing zeros: 12.5, 0.24, -3.
inline char* Real(char* p, double v, int decimals = 3) {
    if (std::fabs(v) <= 1e12) {
        auto whole = static_cast<long long>(v);
        if (static_cast<double>(whole) == v) return Int(p, whole);  // most coordinates are whole
    } else {
        return Int(p, 0);  // not finite, or past what a page holds
    }
    static constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    long long scale = kPowers[decimals];
    long long n = std::llround(v * static_cast<double>(scale));
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    long long whole = n / scale, frac = n % scale;
    p = Int(p, whole);
    if (!frac) return p;
    char digits[16];
    int k = decimals;
    for (int i = decimals - 1; i >= 0; --i, frac /= 10) digits[i] = static_cast<char>('0' + frac % 10);
    while (k > 0 && digits[k - 1] == '0') --k;
    *p++ = '.';
    for (int i = 0; i < k; ++i) *p++ = digits[i];
    return p;
}

inline void Real(std::string& out, double v, int decimals = 3) {
    char buf[kNumberRoom];
    out.append(buf, Real(buf, v, decimals));
}

// A literal string, parentheses included: ( ) and \ escaped, control characters and bytes above
// 0x7E as octal so that the output stays seven-bit text. With `line` set, a line is broken
// (backslash, line end: no part of the string) before it grows past that many characters; a line
// so begun never starts with % (the text "%%Page: " there would read as a page comment).
inline void Literal(std::string& out, std::string_view bytes, size_t line = 0) {
    // At most a line break and four characters a byte, written in place.
    size_t at = out.size();
    out.resize(at + 6 * bytes.size() + 2);
    char* p = out.data() + at;
    *p++ = '(';
    size_t col = 1;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (line && col >= line) {
            *p++ = '\\';
            *p++ = '\n';
            col = 0;
        }
        if (b >= 0x20 && b < 0x7F && !(col == 0 && b == '%')) {
            if (b == '(' || b == ')' || b == '\\') *p++ = '\\', ++col;
            *p++ = ch;
            ++col;
        } else {
            *p++ = '\\';
            *p++ = static_cast<char>('0' + (b >> 6));
            *p++ = static_cast<char>('0' + ((b >> 3) & 7));
            *p++ = static_cast<char>('0' + (b & 7));
            col += 4;
        }
    }
    *p++ = ')';
    out.resize(static_cast<size_t>(p - out.data()));
}

inline void Hex4(std::string& out, unsigned v) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// A name's characters (after the slash): anything outside the regular characters as #xx.
inline void Name(std::string& out, std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : name) {
        auto b = static_cast<unsigned char>(ch);
        bool plain = b > 0x20 && b < 0x7F && std::string_view("()<>[]{}/%#").find(ch) == std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            out += '#';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
}

}  // namespace print::syntax
