// The layer's ANSI code page: UTF-8 by default, Windows-1252 with WIN_CODEPAGE=1252. Text output
// and character stepping decode through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kernel {

enum class CodePage { Utf8, Windows1252 };

// Read from WIN_CODEPAGE on first use ("1252" selects Windows-1252, anything else UTF-8).
CodePage AnsiCodePage();
void SetAnsiCodePage(CodePage cp);  // for tests

// The out-of-line halves of CharLength and DecodeChar, for a first byte of 0x80 or more.
size_t HighCharLength(std::string_view s);
char32_t DecodeHighChar(std::string_view s, size_t* len);

// Bytes of the character that starts s[0]: 1 to 4, at least 1 while s is not empty. In UTF-8 an
// invalid or truncated sequence counts as one byte. A byte below 0x80 is one character in every
// code page, so text callers step over it here without a call.
inline size_t CharLength(std::string_view s) {
    if (s.empty()) return 0;
    return static_cast<unsigned char>(s[0]) < 0x80 ? 1 : HighCharLength(s);
}

// Decodes the character at the start of s (s not empty) and sets *len to its bytes. An invalid
// UTF-8 byte decodes as its Windows-1252 character, so old single-byte text still reads.
inline char32_t DecodeChar(std::string_view s, size_t* len) {
    auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) {
        *len = 1;
        return c;
    }
    return DecodeHighChar(s, len);
}
std::u32string DecodeAnsi(std::string_view s);
// The number of characters in s, as CharLength steps over them.
size_t CountChars(std::string_view s);
// Characters the code page cannot hold become '?'.
std::string EncodeAnsi(std::u32string_view s);

// The longest prefix of s, at most max bytes, that does not cut a character in two.
size_t CutLength(std::string_view s, size_t max);

// How many bytes at the end of s begin a character that s does not finish (0 to 3): a valid
// UTF-8 lead byte and continuation bytes that fit it, but fewer than it needs. 0 in Windows-1252.
size_t IncompleteTail(std::string_view s);

// Case mapping of one character that keeps its encoded length (for in-place AnsiLower/Upper).
char32_t LowerChar(char32_t c);
char32_t UpperChar(char32_t c);

}  // namespace kernel
