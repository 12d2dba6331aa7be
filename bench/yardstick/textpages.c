/* The yardstick of bench/compare.sh: the pages Ostrel prints by default, written as directly as
 * possible, so that it shows how fast these pages can be made at all.
 *
 *   textpages ps|pdf INPUT OUTPUT
 *
 * The same pages as Ostrel's default layout on an A4 page of the PostScript and PDF printers:
 * 300 dots per inch, 47 lines a page, the file name centred in the header and "Page N" in the
 * footer, 75 characters wide, tabs every 8 characters, lines cut at 511 characters and at a
 * carriage return; the file read in text mode (CR LF as LF, Ctrl+Z ends it), UTF-8 decoded. Each
 * line is one text show in the printer-resident Courier (PostScript) or the standard Courier
 * (PDF, not embedded), in the Windows-1252 encoding: a character outside it prints as "?", a byte
 * that is not UTF-8 as its Windows-1252 character. PDF pages are compressed as Ostrel's are: one
 * zlib stream a page, libdeflate at level 1.
 *
 * One pass a line: found with memchr in a 1 MiB input buffer, decoded, expanded and escaped
 * straight into the output (PostScript) or the page (PDF), written with write(2) a MiB at a time.
 */
#include <errno.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
    kLinesPerPage = 47,
    kCharsPerLine = 75,
    kTabSize = 8,
    kMaxRead = 511,
    kLeft = 225,
    kHeaderY = 187,
    kFirstY = 285,
    kLineStep = 60,
    kFooterY = 3244,
    kBuffer = 1 << 20,
    /* The most one line can take as a string literal: every byte a tab, or escaped. */
    kLineRoom = 2 * kMaxRead * kTabSize + 64,
};

/* Device space: 300 dots per inch from the top left of the printable area, y downwards. */
static const char kDeviceMatrix[] = "0.24 0 0 -0.24 18 823.68";
static const char kClip[] = "0 0 2330 3357";

/* Glyph names of Windows-1252, from code 32. */
static const char* const kGlyphs[] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one",
    "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less",
    "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
    "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash",
    "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i",
    "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft",
    "bar", "braceright", "asciitilde", ".notdef", "Euro", ".notdef", "quotesinglbase", "florin",
    "quotedblbase", "ellipsis", "dagger", "daggerdbl", "circumflex", "perthousand", "Scaron",
    "guilsinglleft", "OE", ".notdef", "Zcaron", ".notdef", ".notdef", "quoteleft", "quoteright",
    "quotedblleft", "quotedblright", "bullet", "endash", "emdash", "tilde", "trademark", "scaron",
    "guilsinglright", "oe", ".notdef", "zcaron", "Ydieresis", "space", "exclamdown", "cent", "sterling",
    "currency", "yen", "brokenbar", "section", "dieresis", "copyright", "ordfeminine", "guillemotleft",
    "logicalnot", "hyphen", "registered", "macron", "degree", "plusminus", "twosuperior",
    "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla", "onesuperior",
    "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown", "Agrave",
    "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute",
    "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde",
    "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute",
    "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex",
    "atilde", "adieresis", "aring", "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis",
    "igrave", "iacute", "icircumflex", "idieresis", "eth", "ntilde", "ograve", "oacute", "ocircumflex",
    "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute",
    "thorn", "ydieresis",
};

/* Windows-1252 codes 128 to 159 by Unicode code point. */
static const unsigned short kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};


/* Bytes that a line copies as they are: printable ASCII but the string delimiters. */
static unsigned char special[256];

static void init_special(void) {
    for (int c = 0; c < 256; c++) special[c] = c < 0x20 || c > 0x7E || c == '(' || c == ')' || c == '\\';
}

/* The text of one line, cut at CR, LF or NUL, decoded to Windows-1252, tabs expanded and the
 * string delimiters escaped, at d; returns the end. */
static unsigned char* shape(unsigned char* d, const unsigned char* s, size_t n) {
    size_t col = 0, i = 0;
    while (i < n) {
        size_t run = i;
        while (i < n && !special[s[i]]) i++;
        memcpy(d, s + run, i - run);
        d += i - run;
        col += i - run;
        if (i == n) break;
        unsigned c = s[i];
        if (c == '\r' || c == '\n' || c == 0) break;
        if (c == '\t') {
            do *d++ = ' ';
            while (++col % kTabSize);
            i++;
            continue;
        }
        col++;
        if (c == '(' || c == ')' || c == '\\') {
            *d++ = '\\';
            *d++ = (unsigned char)c;
            i++;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        unsigned cp = c & (0x3F >> extra);
        int ok = extra > 0 && i + (size_t)extra < n;
        for (int k = 1; ok && k <= extra; k++) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) { /* not UTF-8 (or a control character): the byte as Windows-1252 */
            *d++ = (unsigned char)c;
            i++;
            continue;
        }
        unsigned char b = '?';
        if (cp >= 0xA0 && cp <= 0xFF) b = (unsigned char)cp;
        else
            for (int k = 0; k < 32; k++)
                if (kHigh[k] == cp) b = (unsigned char)(0x80 + k);
        *d++ = b;
        i += (size_t)extra + 1;
    }
    return d;
}

/* The output, and its bytes written so far for the PDF cross-reference. */
static int out_fd = -1;
static unsigned char out_buf[kBuffer + kLineRoom];
static size_t out_len, out_flushed;
static int out_failed;

static void flush_out(void) {
    size_t off = 0;
    while (off < out_len && !out_failed) {
        ssize_t n = write(out_fd, out_buf + off, out_len - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) out_failed = 1;
        else off += (size_t)n;
    }
    out_flushed += out_len;
    out_len = 0;
}

/* Room for n more bytes at the end of the output. */
static unsigned char* room(size_t n) {
    if (out_len + n > kBuffer) flush_out();
    return out_buf + out_len;
}

/* Every piece is smaller than the buffer: a page's compressed stream is a few kilobytes. */
static void put(const void* data, size_t n) {
    memcpy(room(n), data, n);
    out_len += n;
}

static void puts_out(const char* s) { put(s, strlen(s)); }

static void put_int(long v) {
    char tmp[24];
    int k = snprintf(tmp, sizeof tmp, "%ld", v);
    put(tmp, (size_t)k);
}

static size_t written(void) { return out_flushed + out_len; }

/* The input in text mode, read by fgets' rules: at most kMaxRead characters through a line feed. */
static int in_fd = -1;
static unsigned char in_buf[kBuffer + kMaxRead + 1];
static size_t in_pos, in_len;
static int in_end;

/* Keeps at least kMaxRead + 1 bytes ahead unless the text ends first. */
static void fill(void) {
    if (in_end || in_len - in_pos > kMaxRead) return;
    memmove(in_buf, in_buf + in_pos, in_len - in_pos);
    in_len -= in_pos;
    in_pos = 0;
    while (!in_end && in_len <= kMaxRead) {
        ssize_t n = read(in_fd, in_buf + in_len, kBuffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { /* a read error ends the text, as the end of the file does */
            in_end = 1;
            break;
        }
        unsigned char* z = memchr(in_buf + in_len, 26, (size_t)n);
        if (z) {
            n = z - (in_buf + in_len);
            in_end = 1;
        }
        in_len += (size_t)n;
    }
}

/* The next read: its bytes at *line, *n of them; 0 at the end of the text. A CR LF pair counts
 * as one character, and a CR is only ever followed by LF at the end of a read. */
static int next_line(const unsigned char** line, size_t* n) {
    fill();
    size_t avail = in_len - in_pos;
    if (avail == 0) return 0;
    const unsigned char* s = in_buf + in_pos;
    size_t lim = avail < kMaxRead + 1 ? avail : kMaxRead + 1;
    const unsigned char* lf = memchr(s, '\n', lim);
    size_t take = lf ? (size_t)(lf - s) + 1 : (avail < kMaxRead ? avail : kMaxRead);
    if (take == kMaxRead + 1 && s[kMaxRead - 1] != '\r') take = kMaxRead;
    *line = s;
    *n = take;
    in_pos += take;
    return 1;
}

/* TEXT centred in the header and footer width. */
static size_t centred(const char* text, unsigned char* out) {
    size_t n = strlen(text);
    if (n >= kCharsPerLine) {
        memcpy(out, text, n);
        return n;
    }
    size_t left = (kCharsPerLine - n) / 2;
    memset(out, ' ', kCharsPerLine);
    memcpy(out + left, text, n);
    return kCharsPerLine;
}

/* What follows a line's string: its position and show, for the lines, the header and the footer. */
enum { kHeaderSlot = kLinesPerPage, kFooterSlot, kSlots };
static char after[kSlots][48];
static size_t after_len[kSlots];

static int slot_y(int slot) {
    return slot == kHeaderSlot ? kHeaderY : slot == kFooterSlot ? kFooterY : kFirstY + slot * kLineStep;
}

/* The two languages differ in how a page starts and ends and in how a line is shown. */
struct Writer {
    void (*begin_page)(long page);
    void (*show)(const unsigned char* s, size_t n, int slot);
    void (*end_page)(void);
};

/* PostScript: one document, the font re-encoded once in the setup; a line is "(text) x y S". */
static void ps_begin_page(long page) {
    char head[160];
    int n = snprintf(head, sizeof head, "%%%%Page: %ld %ld\nsave [%s] concat %s rectclip V0 setfont\n", page, page,
                     kDeviceMatrix, kClip);
    put(head, (size_t)n);
}

static void ps_show(const unsigned char* s, size_t n, int slot) {
    unsigned char* d = room(kLineRoom);
    unsigned char* start = d;
    *d++ = '(';
    d = shape(d, s, n);
    memcpy(d, after[slot], after_len[slot]);
    out_len += (size_t)(d - start) + after_len[slot];
}

static void ps_end_page(void) { puts_out("restore showpage\n"); }

static void ps_prolog(const char* title) {
    for (int k = 0; k < kSlots; k++)
        after_len[k] = (size_t)snprintf(after[k], sizeof after[k], ") %d %d S\n", kLeft, slot_y(k));
    puts_out("%!PS-Adobe-3.0\n%%Title: ");
    puts_out(title);
    puts_out("\n%%Creator: textpages\n%%Pages: (atend)\n%%BoundingBox: 0 0 596 842\n"
             "%%DocumentNeededResources: font Courier\n%%LanguageLevel: 2\n%%EndComments\n"
             "%%BeginProlog\n/S{moveto show}bind def\n%%EndProlog\n%%BeginSetup\n"
             "<</PageSize[595.2 841.68]>>setpagedevice\n%%IncludeResource: font Courier\n"
             "/Courier findfont dup length dict begin{1 index/FID ne{def}{pop pop}ifelse}forall\n/Encoding[");
    for (int c = 0; c < 256; c++) {
        puts_out(c % 8 ? " /" : "\n/");
        puts_out(c < 32 ? ".notdef" : kGlyphs[c - 32]);
    }
    puts_out("]def currentdict end/Courier-1252 exch definefont\n"
             "[41.6667 0 0 -48 0 0]makefont/V0 exch def\n%%EndSetup\n");
}

/* PDF: each page's content collected, compressed and written as one stream; objects 1 to 3 are
 * the catalogue, the root of the page tree (written last) and the font. A line is
 * "1 0 0 -1 x y Tm (text)Tj". */
static unsigned char page_buf[(kSlots + 1) * kLineRoom];
static size_t page_len;
static unsigned char* packed;
static size_t packed_cap;
static struct libdeflate_compressor* deflater;
static size_t* offsets;
static size_t offsets_cap, objects;

static void begin_object(size_t num) {
    if (num >= offsets_cap) {
        offsets_cap = offsets_cap ? offsets_cap * 2 : 4096;
        offsets = realloc(offsets, offsets_cap * sizeof *offsets);
        if (!offsets) abort();
    }
    offsets[num] = written();
    if (num >= objects) objects = num + 1;
    put_int((long)num);
    puts_out(" 0 obj\n");
}

static void pdf_begin_page(long page) {
    (void)page;
    page_len = (size_t)snprintf((char*)page_buf, sizeof page_buf, "%s cm\nq %s re W n\nBT\n/F1 48 Tf\n86.806 Tz\n",
                                kDeviceMatrix, kClip);
}

static void pdf_show(const unsigned char* s, size_t n, int slot) {
    unsigned char* d = page_buf + page_len;
    memcpy(d, after[slot], after_len[slot]);
    d = shape(d + after_len[slot], s, n);
    memcpy(d, ")Tj\n", 4);
    page_len = (size_t)(d + 4 - page_buf);
}

/* The page tree has two levels, kPagesPerNode pages under each node below the root: a reader
 * finds any page in a few steps, where a flat list of tens of thousands takes it a long walk. The
 * objects of node g are numbered from its node's, 4 + g * (1 + 2 * kPagesPerNode): node, then the
 * stream and the page of each of its pages. */
enum { kPagesPerNode = 64, kNodeObjects = 1 + 2 * kPagesPerNode };
static long pdf_pages;

static size_t node_object(long g) { return 4 + (size_t)g * kNodeObjects; }

static void pdf_end_page(void) {
    memcpy(page_buf + page_len, "ET\nQ\n", 5);
    page_len += 5;
    size_t bound = libdeflate_zlib_compress_bound(deflater, page_len);
    if (bound > packed_cap) {
        packed_cap = bound * 2;
        packed = realloc(packed, packed_cap);
        if (!packed) abort();
    }
    size_t n = libdeflate_zlib_compress(deflater, page_buf, page_len, packed, packed_cap);
    size_t node = node_object(pdf_pages / kPagesPerNode);
    size_t stream = node + 1 + 2 * (size_t)(pdf_pages % kPagesPerNode);
    begin_object(stream);
    puts_out("<</Length ");
    put_int((long)n);
    puts_out("/Filter/FlateDecode>>stream\n");
    put(packed, n);
    puts_out("\nendstream\nendobj\n");
    begin_object(stream + 1);
    puts_out("<</Type/Page/Parent ");
    put_int((long)node);
    puts_out(" 0 R/Contents ");
    put_int((long)stream);
    puts_out(" 0 R>>\nendobj\n");
    pdf_pages++;
}

static void pdf_prolog(void) {
    for (int k = 0; k < kSlots; k++)
        after_len[k] = (size_t)snprintf(after[k], sizeof after[k], "1 0 0 -1 %d %d Tm\n(", kLeft, slot_y(k));
    deflater = libdeflate_alloc_compressor(1);
    if (!deflater) abort();
    puts_out("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    begin_object(1);
    puts_out("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
    begin_object(3);
    puts_out("<</Type/Font/Subtype/Type1/BaseFont/Courier/Encoding/WinAnsiEncoding>>\nendobj\n");
}

static void pdf_epilog(void) {
    long nodes = (pdf_pages + kPagesPerNode - 1) / kPagesPerNode;
    begin_object(2);
    puts_out("<</Type/Pages/MediaBox[0 0 595.2 841.68]/Resources<</Font<</F1 3 0 R>>>>/Count ");
    put_int(pdf_pages);
    puts_out("/Kids[");
    for (long g = 0; g < nodes; g++) {
        put_int((long)node_object(g));
        puts_out(g % 16 == 15 ? " 0 R\n" : " 0 R ");
    }
    puts_out("]>>\nendobj\n");
    for (long g = 0; g < nodes; g++) {
        long count = pdf_pages - g * kPagesPerNode < kPagesPerNode ? pdf_pages - g * kPagesPerNode : kPagesPerNode;
        begin_object(node_object(g));
        puts_out("<</Type/Pages/Parent 2 0 R/Count ");
        put_int(count);
        puts_out("/Kids[");
        for (long k = 0; k < count; k++) {
            put_int((long)(node_object(g) + 2 + 2 * (size_t)k));
            puts_out(k % 16 == 15 ? " 0 R\n" : " 0 R ");
        }
        puts_out("]>>\nendobj\n");
    }
    size_t xref = written();
    puts_out("xref\n0 ");
    put_int((long)objects);
    puts_out("\n0000000000 65535 f \n");
    for (size_t i = 1; i < objects; i++) {
        char entry[24];
        snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[i]);
        put(entry, 20);
    }
    puts_out("trailer\n<</Size ");
    put_int((long)objects);
    puts_out("/Root 1 0 R>>\nstartxref\n");
    put_int((long)xref);
    puts_out("\n%%EOF\n");
}

int main(int argc, char** argv) {
    int pdf = argc == 4 && !strcmp(argv[1], "pdf");
    if (argc != 4 || (!pdf && strcmp(argv[1], "ps"))) {
        fprintf(stderr, "usage: textpages ps|pdf INPUT OUTPUT\n");
        return 2;
    }
    in_fd = open(argv[2], O_RDONLY);
    if (in_fd < 0) {
        fprintf(stderr, "textpages: cannot open %s: %s\n", argv[2], strerror(errno));
        return 1;
    }
    out_fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0) {
        fprintf(stderr, "textpages: cannot create %s: %s\n", argv[3], strerror(errno));
        return 1;
    }
    init_special();
    const char* name = strrchr(argv[2], '/') ? strrchr(argv[2], '/') + 1 : argv[2];
    struct Writer w = pdf ? (struct Writer){pdf_begin_page, pdf_show, pdf_end_page}
                          : (struct Writer){ps_begin_page, ps_show, ps_end_page};
    if (pdf) pdf_prolog();
    else ps_prolog(name);

    static unsigned char title[kMaxRead + kCharsPerLine];
    size_t title_len = centred(strlen(name) < kMaxRead ? name : "", title);
    long page = 0;
    int on_page = 0;
    const unsigned char* line;
    size_t n;
    for (;;) {
        int more = next_line(&line, &n);
        if (!more && page > 0 && on_page == 0) break;
        if (on_page == 0) {
            w.begin_page(++page);
            w.show(title, title_len, kHeaderSlot);
        }
        if (more) {
            if (n > 0 && line[0] != '\n' && line[0] != '\r' && line[0] != 0) w.show(line, n, on_page);
            on_page++;
        }
        if (on_page == kLinesPerPage || !more) {
            char footer[32];
            unsigned char text[kCharsPerLine + 32];
            snprintf(footer, sizeof footer, "Page %ld", page);
            w.show(text, centred(footer, text), kFooterSlot);
            w.end_page();
            on_page = 0;
        }
        if (!more) break;
    }
    if (pdf) pdf_epilog();
    else {
        puts_out("%%Trailer\n%%Pages: ");
        put_int(page);
        puts_out("\n%%EOF\n");
    }
    flush_out();
    if (out_failed || close(out_fd) != 0) {
        fprintf(stderr, "textpages: cannot write %s\n", argv[3]);
        return 1;
    }
    close(in_fd);
    return 0;
}
