// wsprintf/wvsprintf with the 16-bit conventions: plain %d %u %x %c are 16-bit, %l... is 32-bit,
// the output stops at 1024 bytes including the terminator.
//
// Arguments on this 64-bit platform: a plain conversion reads an int (what a 16-bit or int value
// is promoted to) and keeps its low 16 bits; an l conversion reads a long and keeps its low 32
// bits, so both a LONG (promoted to int) and a long work on this ABI; %s reads a char pointer.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/codepage.h"
#include "win/kernel.h"

namespace {

constexpr size_t kLimit = 1024;  // bytes the output may take, terminator included

struct Spec {
    bool left = false, zero = false, alt = false, is_long = false;
    size_t width = 0;
    int precision = -1;
};

void Pad(std::string& out, size_t n, char c) { out.append(n, c); }

void Number(std::string& out, const Spec& sp, unsigned long long magnitude, bool negative, int base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[32];
    int n = 0;
    do {
        buf[n++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    std::string body;
    if (sp.precision > n) body.append(static_cast<size_t>(sp.precision - n), '0');
    while (n) body.push_back(buf[--n]);
    std::string prefix = negative ? "-" : "";
    if (sp.alt && base == 16) prefix += upper ? "0X" : "0x";
    size_t len = prefix.size() + body.size();
    size_t fill = sp.width > len ? sp.width - len : 0;
    if (sp.left) {
        out += prefix + body;
        Pad(out, fill, ' ');
    } else if (sp.zero && sp.precision < 0) {
        out += prefix;
        Pad(out, fill, '0');
        out += body;
    } else {
        Pad(out, fill, ' ');
        out += prefix + body;
    }
}

void Text(std::string& out, const Spec& sp, std::string_view s) {
    if (sp.precision >= 0) s = s.substr(0, kernel::CutLength(s, static_cast<size_t>(sp.precision)));
    size_t fill = sp.width > s.size() ? sp.width - s.size() : 0;
    if (!sp.left) Pad(out, fill, sp.zero ? '0' : ' ');
    out.append(s);
    if (sp.left) Pad(out, fill, ' ');
}

}  // namespace

int wvsprintf(LPSTR out, LPCSTR fmt, va_list args) {
    if (!out) return 0;
    if (!fmt) {
        out[0] = 0;
        return 0;
    }
    std::string r;
    const char* p = fmt;
    // Pieces are built whole and cut once at the end; widths are capped so nothing grows unbounded.
    while (*p && r.size() < kLimit) {
        if (*p != '%') {
            r.push_back(*p++);
            continue;
        }
        ++p;
        Spec sp;
        for (;; ++p) {
            if (*p == '-') sp.left = true;
            else if (*p == '0') sp.zero = true;
            else if (*p == '#') sp.alt = true;
            else break;
        }
        while (*p >= '0' && *p <= '9') {
            sp.width = sp.width * 10 + static_cast<size_t>(*p++ - '0');
            if (sp.width > kLimit) sp.width = kLimit;
        }
        if (*p == '.') {
            ++p;
            sp.precision = 0;
            while (*p >= '0' && *p <= '9') {
                sp.precision = sp.precision * 10 + (*p++ - '0');
                if (sp.precision > static_cast<int>(kLimit)) sp.precision = kLimit;
            }
        }
        if (*p == 'l' || *p == 'L') {
            sp.is_long = true;
            ++p;
        }
        char type = *p;
        if (!type) break;
        ++p;
        switch (type) {
            case 'd':
            case 'i': {
                long v = sp.is_long ? static_cast<int32_t>(va_arg(args, long)) : static_cast<int16_t>(va_arg(args, int));
                Number(r, sp, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v, v < 0, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                unsigned long v = sp.is_long ? static_cast<uint32_t>(va_arg(args, long))
                                             : static_cast<uint16_t>(va_arg(args, int));
                Number(r, sp, v, false, type == 'u' ? 10 : 16, type == 'X');
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                Text(r, sp, std::string_view(&c, 1));
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                // Read no further than could ever be shown: a precision may bound an unterminated array.
                size_t most = sp.precision >= 0 ? std::min(kLimit, static_cast<size_t>(sp.precision)) : kLimit;
                Text(r, sp, s ? std::string_view(s, strnlen(s, most)) : std::string_view("(null)"));
                break;
            }
            default:  // %% and unknown types print the character itself
                r.push_back(type);
                break;
        }
    }
    size_t n = kernel::CutLength(r, kLimit - 1);
    std::memcpy(out, r.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int wsprintf(LPSTR out, LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = wvsprintf(out, fmt, args);
    va_end(args);
    return n;
}
