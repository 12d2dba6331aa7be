// The sixteen-byte scans agree with a byte-by-byte reading at every length and every place of the
// first hit, across the vector loop, its overlapping last load and the short tail.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/bytescan.h"

namespace {

size_t SlowAscii(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

size_t SlowPrintable(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x7E) ++i;
    return i;
}

bool SlowDelimiter(const std::string& s) { return s.find_first_of("()\\") != std::string::npos; }

const auto* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(ByteScan, AgreesWithByteByByteAtEveryLengthAndPlace) {
    // The bytes at the edges of each class: below, at and above the printable range, the high
    // bit, and each delimiter.
    const unsigned char probes[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xC3, 0xFF, '(', ')', '\\', 'a'};
    for (size_t n = 0; n <= 48; ++n) {
        for (size_t at = 0; at <= n; ++at) {      // at == n: no odd byte at all
            for (unsigned char probe : probes) {
                std::string s(n, 'x');
                if (at < n) s[at] = static_cast<char>(probe);
                if (n > at + 1) s[n - 1] = static_cast<char>(probe);  // a later hit must not win
                SCOPED_TRACE("length " + std::to_string(n) + ", byte " + std::to_string(probe) + " at " + std::to_string(at));
                EXPECT_EQ(kernel::AsciiPrefix(Bytes(s), n), SlowAscii(s));
                EXPECT_EQ(kernel::PrintablePrefix(Bytes(s), n), SlowPrintable(s));
                EXPECT_EQ(kernel::HasAnyOf3(Bytes(s), n, '(', ')', '\\'), SlowDelimiter(s));
            }
        }
    }
}

}  // namespace
