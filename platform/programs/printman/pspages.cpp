// PostScript pages drawn by Ghostscript: its `gs` command run as a process of its own (a broken
// document can take nobody down with it, and a page no longer wanted is stopped at once), with
// -dSAFER and the document handed over as an open descriptor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/programs/printman/pages.h"
#include "platform/programs/printman/uniquefd.h"

// Draws single pages of a PostScript document by running `gs` once for each Draw.
// OpenPostScriptPages reads the start of the file and has ReadDscHeader find the page count and
// page size; without both there is no page source, since Draw works out its resolution from the
// size. Draw builds the arguments, Run starts the process and collects its two outputs through
// pipes, and ReadPpm turns the picture into BGRX. The document's descriptor is borrowed and must
// stay open as long as the page source is used.
extern char** environ;

namespace printman {
namespace {

// The header's comments that say what the document is: never more than this much is read.
constexpr size_t kHeadBytes = 64 * 1024;

// substr shortens itself to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The numbers of a comment's value, or fewer when one is not a number.
std::vector<double> Numbers(std::string_view s) {
    std::vector<double> out;
    while (true) {
        s = Trim(s);
        if (s.empty()) break;
        size_t end = s.find_first_of(" \t");
        // Copied because strtod needs a terminating NUL, which a view into the header does not
        // have.
        std::string word(s.substr(0, end));
        char* stop = nullptr;
        double v = std::strtod(word.c_str(), &stop);
        // The first word that is no number ends the list: "(atend)" gives none, "0 0 612 x" gives
        // three, and callers check the count. strtod accepts "inf" and "nan", hence isfinite.
        if (word.empty() || *stop || !std::isfinite(v)) break;
        out.push_back(v);
        if (end == std::string_view::npos) break;
        s.remove_prefix(end);
    }
    return out;
}

std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Trailing line ends are gone by now; with them left on, the last line would come out empty.
    size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

class PostScriptPages : public PageSource {
public:
    PostScriptPages(int fd, DscHeader header) : fd_(fd), header_(header) {}

    int Pages() const override { return header_.pages; }

    bool Draw(int page, int box_w, int box_h, const std::atomic<bool>& stop, PagePicture* out,
              std::string* why) override {
        SIZE size = RenderSize(FitPage(header_.width, header_.height, box_w, box_h));
        if (size.cx < 1 || size.cy < 1) {
            *why = "the window is too small";
            return false;
        }
        // The page's box stretched over exactly these pixels.
        char res[64], geometry[48], first[32], last[32];
        // A point is 1/72 inch, so a page 612 points wide drawn 306 pixels wide needs 306 * 72 /
        // 612 = 36 dots an inch. The axes are worked out apart because the pixel size has been
        // rounded.
        std::snprintf(res, sizeof res, "-r%.4fx%.4f", size.cx * 72.0 / header_.width, size.cy * 72.0 / header_.height);
        std::snprintf(geometry, sizeof geometry, "-g%ldx%ld", static_cast<long>(size.cx), static_cast<long>(size.cy));
        // Ghostscript counts pages from 1, this class from 0.
        std::snprintf(first, sizeof first, "-dFirstPage=%d", page + 1);
        std::snprintf(last, sizeof last, "-dLastPage=%d", page + 1);
        // The picture goes to standard output, so -sstdout=%stderr sends what the document itself
        // prints to the other pipe, where it cannot mix with the pixels. -dFIXEDMEDIA keeps the
        // document from changing the size given by -g.
        std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT",
                                         "-sstdout=%stderr", "-sDEVICE=ppmraw", res, geometry, "-dFIXEDMEDIA",
                                         "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", first, last,
                                         "-sOutputFile=-", "/dev/fd/3"};
        std::string ppm, err;
        // Three bytes a pixel, with 4096 to spare for the PPM header: 300 by 400 pixels allow
        // 360000 + 4096 bytes.
        size_t expected = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 3;
        if (!Run(args, expected + 4096, stop, &ppm, &err, why)) return false;
        // ReadPpm fills in only the pixels and their size; the page number and shape are set
        // below.
        if (!ReadPpm(ppm, out) || out->width != size.cx || out->height != size.cy) {
            std::string said = LastLine(err);
            *why = "Ghostscript drew no page" + (said.empty() ? std::string() : " (" + said + ")");
            return false;
        }
        out->page = page;
        out->page_w = header_.width;
        out->page_h = header_.height;
        return true;
    }

private:
    // Runs gs with the document as its descriptor 3; its output in *out, what it said in *err.
    bool Run(const std::vector<std::string>& args, size_t limit, const std::atomic<bool>& stop, std::string* out,
             std::string* err, std::string* why) {
        int out_pipe[2], err_pipe[2];
        // O_CLOEXEC keeps the pipe ends themselves out of the child; the copies made by dup2 do
        // not carry the flag and stay open there.
        if (pipe2(out_pipe, O_CLOEXEC) != 0) {
            *why = std::string("no pipe to Ghostscript (") + std::strerror(errno) + ")";
            return false;
        }
        UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
        if (pipe2(err_pipe, O_CLOEXEC) != 0) {
            *why = std::string("no pipe to Ghostscript (") + std::strerror(errno) + ")";
            return false;
        }
        UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
        posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
        // The actions run in order, and 3 is filled last: a pipe end that happens to be numbered 3
        // has been copied to its place before it is overwritten.
        posix_spawn_file_actions_adddup2(&actions, fd_, 3);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        int e = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The writing ends must be given up here. While this process held one, read would never
        // report the end of the output and the loop below would not finish.
        out_write.Reset();
        err_write.Reset();
        // posix_spawnp returns the error number itself, so errno is not consulted.
        if (e != 0) {
            *why = e == ENOENT ? "Ghostscript (gs) is not installed"
                               : std::string("Ghostscript cannot be started (") + std::strerror(e) + ")";
            return false;
        }
        bool stopped = false, too_much = false;
        pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
        std::string* into[2] = {out, err};
        size_t caps[2] = {limit, 64 * 1024};
        int open_pipes = 2;
        char buf[65536];
        while (open_pipes > 0) {
            if (stop.load()) {
                stopped = true;
                break;
            }
            // Both pipes are watched together, so gs cannot get stuck on a full error pipe while
            // this side waits for pixels. The 50 ms limit lets a request to stop be noticed even
            // when gs writes nothing.
            int n = poll(fds, 2, 50);
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; n > 0 && i < 2; ++i) {
                // A closed pipe's entry is -1, which poll ignores. Any event leads to a read,
                // hang-up included, and read then gives the remaining data or the end.
                if (fds[i].fd < 0 || !fds[i].revents) continue;
                ssize_t got = read(fds[i].fd, buf, sizeof buf);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (got <= 0) {
                    fds[i].fd = -1;
                    --open_pipes;
                    continue;
                }
                // A chunk that would pass the cap is dropped whole. Error text is still read
                // beyond its cap, so that gs can go on writing.
                if (into[i]->size() + static_cast<size_t>(got) > caps[i]) {
                    if (i == 0) too_much = true;  // not one page: it is stopped
                    continue;                     // what it says beyond this is not kept
                }
                into[i]->append(buf, static_cast<size_t>(got));
            }
            if (too_much) break;
        }
        // A pipe still open means the loop was left early, by a stop, too much output or a failed
        // poll. Without the kill, the wait below could last until gs finished by itself or,
        // blocked on a full pipe, for ever.
        if (open_pipes > 0) kill(pid, SIGKILL);
        int status = 0;
        // The child is waited for on every path from here, so none is left as a zombie; a signal
        // only restarts the wait.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // These two come before the exit status, since a killed gs has not exited normally and
        // would be reported as unable to draw.
        if (stopped) {
            *why = "stopped";
            return false;
        }
        if (too_much) {
            *why = "Ghostscript wrote more than one page";
            return false;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string said = LastLine(*err);
            *why = "Ghostscript could not draw the page" + (said.empty() ? std::string() : " (" + said + ")");
            return false;
        }
        return true;
    }

    int fd_;
    DscHeader header_;
};

}  // namespace

std::optional<DscHeader> ReadDscHeader(std::string_view head) {
    if (!StartsWith(head, "%!PS")) return std::nullopt;
    DscHeader h;
    bool have_box = false, have_hires = false;
    size_t at = 0;
    for (bool first = true; at < head.size(); first = false) {
        // Either character ends a line, so CR, LF and CR LF files all work; the last gives an
        // empty line between the two, which is skipped below.
        size_t end = head.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(at, end - at);
        at = end + 1;
        // The first line was checked above. It starts with a single %, like any other comment, and
        // carries no value.
        if (first) continue;
        if (line.empty()) continue;
        // The comments end with their end comment, or with the first line that is no comment.
        if (StartsWith(line, "%%EndComments") || !StartsWith(line, "%")) break;
        // The first usable value wins. "(atend)" leaves the count at 0, so a later %%Pages line in
        // the header can still set it.
        if (StartsWith(line, "%%Pages:") && !h.pages) {
            std::vector<double> n = Numbers(line.substr(8));
            // The count must be whole, and the upper bound keeps it within an int.
            if (!n.empty() && n[0] >= 1 && n[0] <= 1e9 && n[0] == std::floor(n[0])) h.pages = static_cast<int>(n[0]);
        } else if (StartsWith(line, "%%HiResBoundingBox:") && !have_hires) {
            std::vector<double> b = Numbers(line.substr(19));
            // The finer box replaces a plain one already read, and by setting have_box keeps a
            // later plain one from replacing it.
            if (b.size() == 4 && b[2] > 0 && b[3] > 0) h.width = b[2], h.height = b[3], have_hires = have_box = true;
        } else if (StartsWith(line, "%%BoundingBox:") && !have_box) {
            std::vector<double> b = Numbers(line.substr(14));
            // Only the upper right corner is used, as the page is measured from the origin: "10 20
            // 400 500" gives 400 by 500, not 390 by 480.
            if (b.size() == 4 && b[2] > 0 && b[3] > 0) h.width = b[2], h.height = b[3], have_box = true;
        }
    }
    if (!h.pages || !have_box) return std::nullopt;
    return h;
}

bool ReadPpm(std::string_view data, PagePicture* out) {
    if (!StartsWith(data, "P6")) return false;
    size_t at = 2;
    // Width, height and the highest sample value, in that order.
    long values[3];
    for (long& v : values) {
        // blanks and comments, then a decimal number
        while (at < data.size()) {
            char c = data[at];
            if (c == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++at;
            } else {
                break;
            }
        }
        // from_chars skips no blanks, which is why the loop above does, and it stops at the end of
        // the view. A number too large for a long comes back as an error; a negative one is
        // refused by the range check.
        auto [end, ec] = std::from_chars(data.data() + at, data.data() + data.size(), v);
        if (ec != std::errc() || end == data.data() + at) return false;
        at = static_cast<size_t>(end - data.data());
    }
    long w = values[0], h = values[1];
    // A highest value of 255 means one byte a channel, which the copy below relies on.
    if (values[2] != 255 || w < 1 || h < 1 || w > 32767 || h > 32767) return false;
    if (at >= data.size()) return false;
    // Exactly one is skipped: a first sample may have the value of a blank, and skipping more
    // would shift all the colours.
    ++at;  // the one blank before the samples
    size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Bytes after the last sample are ignored; too few are refused before the copy could read past
    // the end.
    if (data.size() - at < pixels * 3) return false;
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->bgrx.resize(pixels * 4);
    const auto* src = reinterpret_cast<const uint8_t*>(data.data() + at);
    uint8_t* dst = out->bgrx.data();
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 4) {
        // PPM stores red, green, blue; the picture wants blue first and a fourth byte. A 2 by 1
        // image thus grows from 6 bytes to 8.
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 0;
    }
    return true;
}

std::unique_ptr<PageSource> OpenPostScriptPages(int fd, std::string* why) {
    std::string head(kHeadBytes, '\0');
    ssize_t n = pread(fd, head.data(), head.size(), 0);
    // A file shorter than the buffer shrinks head to what was read. A failed read leaves it empty,
    // and ReadDscHeader then refuses it.
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    auto header = ReadDscHeader(head);
    if (!header) {
        *why = "its PostScript does not say how many pages it has and how large they are";
        return nullptr;
    }
    return std::make_unique<PostScriptPages>(fd, *header);
}

}  // namespace printman
