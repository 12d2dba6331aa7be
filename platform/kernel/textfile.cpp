// The C runtime's text mode for the program's file reading: CR LF reads as LF, Ctrl+Z ends the
// file, and a failed read is told apart from the end of the file. Streamed in small blocks.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/files.h"
#include "win/kernel.h"

struct TEXTFILE {
    int fd = -1;
    bool text = true;
    bool eof = false;    // no more characters: the end of the file or a Ctrl+Z
    bool error = false;  // a read failed
    unsigned char buf[16384];
    size_t pos = 0, len = 0;
};

namespace {

// Refills the buffer; false when nothing more can be read.
bool Fill(TEXTFILE* f) {
    if (f->eof || f->error) return false;
    for (;;) {
        ssize_t n = ::read(f->fd, f->buf, sizeof f->buf);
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

}  // namespace

TEXTFILE* TextOpen(LPCSTR name, LPCSTR mode) {
    if (!name || !mode || mode[0] != 'r' || std::strchr(mode, '+') || std::strchr(mode, 'w')) return nullptr;
    auto path = kernel::ResolveDosName(name);
    if (!path) return nullptr;
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto* f = new TEXTFILE;
    f->fd = fd;
    f->text = std::strchr(mode, 'b') == nullptr;
    return f;
}

LPSTR TextGets(LPSTR buf, int size, TEXTFILE* f) {
    if (!buf || !f || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = Next(f);
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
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
