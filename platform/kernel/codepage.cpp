// The ANSI code page: UTF-8 or Windows-1252 decoding, encoding and simple case mapping.
#include "platform/kernel/codepage.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kernel {
namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page has no character (kept as the C1 control).
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives 0x80 as 0x20AC, while 0x81, whose table entry is 0, falls through and comes back as 0x81.
char32_t From1252(unsigned char b) {
    if (b >= 0x80 && b < 0xA0 && kHigh1252[b - 0x80]) return kHigh1252[b - 0x80];
    return b;
}

// Returns the byte for c, or -1 when the code page has none. Below 0x80 and from 0xA0 to 0xFF the
// byte equals the code point; the first test also keeps c = 0 away from the table, where it would
// match an empty entry.
int To1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c) return 0x80 + i;
    if (c >= 0x80 && c < 0xA0) return static_cast<int>(c);
    return -1;
}

// -1 until the first use, then 1 for Windows-1252 or 0 for UTF-8.
std::atomic<int> g_codepage{-1};

// The code page without a call through the library's own exports: text loops ask per character.
bool Is1252() {
    // Relaxed order is enough because the number stands alone: no other data is published through
    // it.
    int cp = g_codepage.load(std::memory_order_relaxed);
    if (cp < 0) {
        const char* env = std::getenv("WIN_CODEPAGE");
        cp = env && std::strcmp(env, "1252") == 0 ? 1 : 0;
        g_codepage.store(cp);
    }
    return cp == 1;
}

// Length of a valid UTF-8 sequence at s, or 0.
size_t Utf8Length(std::string_view s) {
    // Reads past the end give 0, which is no continuation byte, so a truncated sequence fails the
    // same range checks as a malformed one. ASCII also yields 0 here, so callers handle it first.
    auto b = [&](size_t i) -> unsigned { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned char c = b(0);
    auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return b(i) >= lo && b(i) <= hi; };
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // The second byte has a narrower range after two leads: 0xE0 needs 0xA0 or more to rule
        // out overlong forms, and 0xED stops at 0x9F to rule out the surrogates 0xD800 to 0xDFFF.
        unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // 0xF0 needs 0x90 or more against overlong forms, and 0xF4 stops at 0x8F so that nothing
        // exceeds 0x10FFFF.
        unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

CodePage AnsiCodePage() { return Is1252() ? CodePage::Windows1252 : CodePage::Utf8; }

// Called before the first use, this also keeps the environment variable from being read.
void SetAnsiCodePage(CodePage cp) { g_codepage.store(cp == CodePage::Windows1252 ? 1 : 0); }

size_t HighCharLength(std::string_view s) {
    if (s.empty()) return 0;
    if (Is1252() || static_cast<unsigned char>(s[0]) < 0x80) return 1;
    size_t n = Utf8Length(s);
    // An invalid byte counts as one, so loops that step by this length keep moving.
    return n ? n : 1;
}

char32_t DecodeHighChar(std::string_view s, size_t* len) {
    auto c = static_cast<unsigned char>(s[0]);
    if (Is1252() || c < 0x80) {
        *len = 1;
        return From1252(c);
    }
    size_t n = Utf8Length(s);
    if (!n) {
        *len = 1;
        return From1252(c);
    }
    *len = n;
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    char32_t v = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) v = (v << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return v;
}

std::u32string DecodeAnsi(std::string_view s) {
    std::u32string out;
    // A character takes at least one byte, so the byte count is enough room; the result is trimmed
    // to k afterwards.
    out.resize(s.size());
    size_t k = 0;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out[k++] = c;
            ++i;
            continue;
        }
        size_t n;
        out[k++] = DecodeHighChar(s.substr(i), &n);
        i += n;
    }
    out.resize(k);
    return out;
}

size_t CountChars(std::string_view s) {
    size_t count = 0, i = 0;
    while (i < s.size()) {
        // Eight bytes below 0x80 are eight characters.
        uint64_t w;
        // memcpy allows a load from any alignment. One high bit in the block sends the loop to
        // single steps, and the block test is tried again after each character.
        if (i + 8 <= s.size() && (std::memcpy(&w, s.data() + i, 8), (w & 0x8080808080808080ull) == 0)) {
            i += 8;
            count += 8;
            continue;
        }
        i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : HighCharLength(s.substr(i));
        ++count;
    }
    return count;
}

std::string EncodeAnsi(std::u32string_view s) {
    std::string out;
    bool utf8 = !Is1252();
    for (char32_t c : s) {
        if (!utf8) {
            int b = To1252(c);
            out.push_back(b < 0 ? '?' : static_cast<char>(b));
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Surrogates have no valid UTF-8 form, so each becomes a single '?'.
            if (c >= 0xD800 && c < 0xE000) {
                out.push_back('?');
                continue;
            }
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

size_t IncompleteTail(std::string_view s) {
    // The scan goes back three bytes at most, since an unfinished character has at most three of
    // its four.
    if (Is1252()) return 0;
    // The last lead byte within a character's length of the end, and what may follow it.
    for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
        auto c = static_cast<unsigned char>(s[s.size() - k]);
        if (c >= 0x80 && c <= 0xBF) continue;
        size_t need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // Zero covers ASCII and bytes that cannot lead; otherwise the character already has its
        // bytes. With E2 82 at the end, need is 3 and k is 2, so the scan goes on and returns 2.
        if (need <= k) return 0;
        unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (size_t i = 1; i < k; ++i) {
            auto b = static_cast<unsigned char>(s[s.size() - k + i]);
            // A tail that can never become valid is not reported as unfinished: E0 80 gives 0
            // because 0x80 is below the 0xA0 that 0xE0 requires.
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
        }
        return k;
    }
    return 0;
}

std::string AnsiToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool utf8 = !Is1252();
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (utf8) {
            // Valid sequences are copied unchanged. An invalid byte is written as a visible
            // four-character escape, so 0xE9 alone becomes \xE9, unlike DecodeHighChar, which
            // reads it as Windows-1252.
            if (size_t n = Utf8Length(s.substr(i))) {
                out.append(s.substr(i, n));
                i += n;
                continue;
            }
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
            ++i;
            continue;
        }
        // every byte of Windows-1252 has a character (0x81 and the like keep their C1 control)
        char32_t u = From1252(c);
        // Two or three bytes suffice, as From1252 gives nothing above 0xFFFF.
        if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        ++i;
    }
    return out;
}

size_t CutLength(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t at = 0;
    while (at < max) {
        size_t n = CharLength(s.substr(at));
        // For 61 C3 A9 and max 2, the second character would end at 3, so the cut falls at 1.
        if (at + n > max) break;
        at += n;
    }
    return at;
}

char32_t LowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned, so neither has a lowercase form.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    // Must precede the pair rule below, which would take this even value for an uppercase letter
    // and return 0x179.
    if (c == 0x178) return 0xFF;
    // The excluded letters have no partner beside them; 0x130 and 0x131, for instance, pair with
    // ASCII i and I, which would change the encoded length.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper / odd lower, except 0x139..0x148 and 0x179..0x17E.
        bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 becomes 0x101 and 0x139 becomes 0x13A, while a letter already lowercase is
        // returned as it is.
        if (odd_upper ? (c & 1) : !(c & 1)) return c + 1;
        return c;
    }
    return c;
}

char32_t UpperChar(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // 0x3C2 is the final sigma; subtracting 32 would give the unassigned 0x3A2, so it stays
    // unchanged.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // The mirror of LowerChar's parity test: 0x101 becomes 0x100 and 0x13A becomes 0x139.
        // 0x178 is even and outside the odd ranges, so it stays.
        if (odd_upper ? !(c & 1) : (c & 1)) return c - 1;
        return c;
    }
    if (c == 0xFF) return 0x178;
    return c;
}

}  // namespace kernel
