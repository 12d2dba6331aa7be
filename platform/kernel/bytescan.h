// Scans over text bytes sixteen at a time, for the text paths that see every printed character:
// how many bytes lead a text before the first one of a kind.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernel {

// Bytes before the first one of 0x80 or more: the ASCII characters every code page shares.
inline size_t AsciiPrefix(const unsigned char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        if (mask) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
    if (i < n && n >= 16) {
        // The last sixteen bytes, overlapping those already looked at, which hold no hit.
        int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
        return mask ? n - 16 + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) : n;
    }
#endif
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// Bytes before the first one outside printable ASCII (0x20 to 0x7E).
inline size_t PrintablePrefix(const unsigned char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    // Signed compares: bytes of 0x80 and more are negative, so they fall below 0x20 too.
    const __m128i low = _mm_set1_epi8(0x20), high = _mm_set1_epi8(0x7E);
    auto outside = [&](const unsigned char* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(v, high), _mm_cmplt_epi8(v, low)));
    };
    for (; i + 16 <= n; i += 16)
        if (int mask = outside(s + i)) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    if (i < n && n >= 16) {
        int mask = outside(s + n - 16);
        return mask ? n - 16 + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) : n;
    }
#endif
    while (i < n && static_cast<unsigned>(s[i] - 0x20) < 0x5F) ++i;
    return i;
}

// Whether any byte is one of three: the delimiters of a literal string, for one.
inline bool HasAnyOf3(const unsigned char* s, size_t n, unsigned char a, unsigned char b, unsigned char c) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b)),
                  vc = _mm_set1_epi8(static_cast<char>(c));
    auto any = [&](const unsigned char* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc)));
    };
    for (; i + 16 <= n; i += 16)
        if (any(s + i)) return true;
    if (i < n && n >= 16) return any(s + n - 16) != 0;
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b || s[i] == c) return true;
    return false;
}

}  // namespace kernel
