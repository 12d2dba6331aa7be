// The C runtime's text mode for the program's file reading: CR LF reads as LF, Ctrl+Z ends the
// file, a failed read is told apart from the end of the file, and a line cut by the room given
// never ends inside a character of the code page. Streamed in small blocks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "win/kernel.h"

struct TEXTFILE {
    int fd = -1;
    bool text = true;
    bool eof = false;    // no more characters: the end of the file or a Ctrl+Z
    bool error = false;  // a read failed
    static constexpr size_t kBlock = 16384;
    // A block, and room before it for the bytes of a character handed back (HandBack).
    unsigned char buf[kBlock + 4];
    size_t pos = 0, len = 0;
};

namespace {

// Refills the buffer; false when nothing more can be read.
bool Fill(TEXTFILE* f) {
    if (f->eof || f->error) return false;
    for (;;) {
        ssize_t n = ::read(f->fd, f->buf, TEXTFILE::kBlock);
        if (n > 0) {
            f->pos = 0;
            f->len = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            f->error = true;
        else
            f->eof = true;
        return false;
    }
}

// The next character after text-mode translation, or -1.
int Next(TEXTFILE* f) {
    if (f->pos == f->len && !Fill(f)) return -1;
    int c = f->buf[f->pos++];
    if (!f->text) return c;
    if (c == 26) {
        f->eof = true;
        f->pos = f->len;
        return -1;
    }
    if (c == '\r') {
        if (f->pos == f->len && !Fill(f)) return '\r';
        if (f->buf[f->pos] == '\n') {
            ++f->pos;
            return '\n';
        }
    }
    return c;
}

// Whether any byte of an 8-byte word is zero, and whether any is below 0x20.
constexpr uint64_t kOnes = 0x0101010101010101ull;
inline bool HasZeroByte(uint64_t w) { return ((w - kOnes) & ~w & (kOnes << 7)) != 0; }
inline bool HasControlByte(uint64_t w) { return ((w - kOnes * 0x20) & ~w & (kOnes << 7)) != 0; }

#if defined(__SSE2__)
// A bit for each of the sixteen bytes that ends a plain run: line feed, carriage return, Ctrl+Z.
inline int StopMask(__m128i v) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eof = _mm_set1_epi8(26);
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eof)));
}
#endif

// Length of the leading run of s that text mode passes through unchanged: no line feed, carriage
// return or Ctrl+Z. Sixteen or eight bytes at a time, since most of a text file is such runs; only
// words with a control character (tabs, mostly) are looked at closely.
size_t PlainRun(const unsigned char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        if (int mask = StopMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))))
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (HasControlByte(w) &&
            (HasZeroByte(w ^ (kOnes * '\n')) || HasZeroByte(w ^ (kOnes * '\r')) || HasZeroByte(w ^ (kOnes * 26))))
            break;
    }
    while (i < n && s[i] != '\n' && s[i] != '\r' && s[i] != 26) ++i;
    return i;
}

// Copies k < 16 bytes with two overlapping moves of the largest size that fits, without a call.
inline void CopyShort(char* out, const unsigned char* s, size_t k) {
    if (k >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + k - 8, 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + k - 8, &b, 8);
    } else if (k >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + k - 4, 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + k - 4, &b, 4);
    } else {
        for (size_t i = 0; i < k; ++i) out[i] = static_cast<char>(s[i]);
    }
}

// Copies the leading run of s that text mode passes through unchanged to out, and returns its
// length: one pass over a line's bytes, which are mostly such a run.
size_t CopyPlain(char* out, const unsigned char* s, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (int mask = StopMask(v)) {
            size_t k = static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            CopyShort(out + i, s + i, k);
            return i + k;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
#endif
    size_t k = PlainRun(s + i, n - i);
    std::memcpy(out + i, s + i, k);
    return i + k;
}

// Puts the last k bytes a read took back in front of what is still unread. They are the start
// of a character, so text mode passed them unchanged; they may have come from the block before.
void HandBack(TEXTFILE* f, const char* bytes, size_t k) {
    size_t rest = f->len - f->pos;
    std::memmove(f->buf + k, f->buf + f->pos, rest);
    std::memcpy(f->buf, bytes, k);
    f->pos = 0;
    f->len = rest + k;
}

// Binary mode: the run before the next line feed.
size_t LineRun(const unsigned char* s, size_t n) {
    const void* lf = std::memchr(s, '\n', n);
    return lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - s) : n;
}

}  // namespace

TEXTFILE* TextOpen(LPCSTR name, LPCSTR mode) {
    if (!name || !mode || mode[0] != 'r' || std::strchr(mode, '+') || std::strchr(mode, 'w')) return nullptr;
    auto path = kernel::ResolveDosName(name);
    if (!path) return nullptr;
    // Without waiting for a writer; then only files and folders are read, since a pipe could keep
    // the reader waiting and a device might never end.
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto* f = new TEXTFILE;
    f->fd = fd;
    f->text = std::strchr(mode, 'b') == nullptr;
    return f;
}

LPSTR TextGets(LPSTR buf, int size, TEXTFILE* f) {
    if (!buf || !f || size <= 0) return nullptr;
    size_t n = 0, room = static_cast<size_t>(size - 1);
    if (f->text && f->pos < f->len) {
        // Most lines lie whole in the block and end in a plain line feed: copied in one pass.
        const unsigned char* s = f->buf + f->pos;
        size_t avail = std::min(f->len - f->pos, room);
        n = CopyPlain(buf, s, avail);
        f->pos += n;
        if (n < avail && s[n] == '\n') {
            ++f->pos;
            buf[n] = '\n';
            buf[n + 1] = 0;
            return buf;
        }
    }
    while (n < room) {
        if (f->pos == f->len && !Fill(f)) break;
        // Bytes that need no translation are copied in one go; the byte that ends the run goes
        // through the character rules.
        const unsigned char* s = f->buf + f->pos;
        size_t avail = std::min(f->len - f->pos, room - n);
        size_t plain;
        if (f->text) {
            plain = CopyPlain(buf + n, s, avail);
        } else {
            plain = LineRun(s, avail);
            std::memcpy(buf + n, s, plain);
        }
        n += plain;
        f->pos += plain;
        if (plain == avail) continue;
        int c = Next(f);
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // A piece that filled the room stops before a character that would not fit whole; the piece
    // keeps it when it is all the piece holds.
    if (n > 0 && n == room && buf[n - 1] != '\n') {
        size_t k = kernel::IncompleteTail(std::string_view(buf, n));
        if (k > 0 && k < n) {
            n -= k;
            HandBack(f, buf + n, k);
        }
    }
    buf[n] = 0;
    return n > 0 ? buf : nullptr;
}

BOOL TextError(TEXTFILE* f) { return f && f->error; }

BOOL TextEof(TEXTFILE* f) { return f && f->eof; }

int TextClose(TEXTFILE* f) {
    if (!f) return -1;
    int r = ::close(f->fd);
    delete f;
    return r == 0 ? 0 : -1;
}
