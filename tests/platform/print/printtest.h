// Shared fixture of the printing tests: a private profile, spool directory and output folder,
// drivers loaded from the bin directory, and a small document printer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/eventloop.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace printtest {

namespace fs = std::filesystem;

inline std::string BinDir() {
    const char* d = std::getenv("OST_BIN_DIR");
    return d ? d : ".";
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Runs a shell command and returns its standard output.
inline std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

inline std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::exists(dir)) return out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The value pdfinfo gives for a key ("Pages", "Title"), blanks trimmed.
inline std::string PdfInfo(const fs::path& pdf, const std::string& key) {
    std::istringstream in(Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        size_t at = line.find_first_not_of(' ', key.size() + 1);
        return at == std::string::npos ? std::string() : line.substr(at);
    }
    return {};
}

// The text of a delivered PDF or PostScript file, as poppler or Ghostscript read it.
inline std::string TextOf(const fs::path& doc) {
    if (doc.extension() == ".pdf") return Shell("pdftotext '" + doc.string() + "' - 2>&1");
    return Shell("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + doc.string() + "' 2>&1");
}

// More distinct characters than one byte can address, so that outline and resident faces need
// several subfonts.
inline std::vector<std::string> ManyCharacters() {
    std::vector<std::string> lines = {"Plain ASCII line (with parentheses) and \\ backslash", "Grüße aus Köln — ½ € ok"};
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
        } else {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (c & 0x3F));
        return s;
    };
    std::string line;
    for (char32_t c = 0x410; c < 0x450; ++c) line += utf8(c);  // Cyrillic
    lines.push_back(line);
    line.clear();
    for (char32_t c = 0x3B1; c < 0x3CA; ++c) line += utf8(c);  // Greek
    lines.push_back(line);
    line.clear();
    for (char32_t c = 0x100; c < 0x140; ++c) line += utf8(c);  // Latin Extended-A
    lines.push_back(line);
    line.clear();
    for (char32_t c = 0x140; c < 0x17F; ++c) line += utf8(c);
    lines.push_back(line);
    line.clear();
    for (char32_t c = 0xC0; c < 0x100; ++c)
        if (c != 0xD7 && c != 0xF7) line += utf8(c);  // Latin-1 letters
    lines.push_back(line);
    return lines;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ostprint.XXXXXX";
        root_ = mkdtemp(tmpl);
        fs::create_directories(root_ / "win");
        setenv("WINDIR", (root_ / "win").c_str(), 1);
        setenv("OST_SPOOL_DIR", (root_ / "spool").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("OST_RECORD_SCRIPT");
        unsetenv("OST_RECORD_LOG");
        SetPorts("OUT:=dir:" + (root_ / "out").string() + "\n");
        kernel::TakeEvents();
        // Nobody sits at this headless screen: the spooler's own box is answered as a user would.
        answer_ = kernel::AddIdleHook([] {
            if (HWND box = FindWindow(nullptr, "Print Spooler")) PostMessage(box, WM_COMMAND, IDOK, 0);
        });
    }
    void TearDown() override {
        if (answer_) kernel::RemoveIdleHook(answer_);
        for (HDC dc : dcs_) DeleteDC(dc);
        fs::remove_all(root_);
    }

    // A printer DC through CreateDC, deleted with the test.
    HDC Open(const char* driver, const char* device, const char* port, const DEVMODE* dm = nullptr) {
        HDC dc = CreateDC(driver, device, port, dm);
        if (dc) dcs_.push_back(dc);
        return dc;
    }
    void Close(HDC dc) {
        dcs_.erase(std::remove(dcs_.begin(), dcs_.end(), dc), dcs_.end());
        DeleteDC(dc);
    }

    // Writes WIN.INI with the given [ports] lines.
    void SetPorts(const std::string& lines, const std::string& extra = "") {
        WriteFile(root_ / "win" / "WIN.INI", "[ports]\n" + lines + extra);
    }
    fs::path out() const { return root_ / "out"; }
    fs::path spool() const { return root_ / "spool"; }
    // What jobs left in the spool folder besides the records of delivered ones (ID.done).
    std::vector<fs::path> SpoolLeft() const {
        std::vector<fs::path> left;
        for (auto& p : FilesIn(spool()))
            if (p.extension() != ".done") left.push_back(p);
        return left;
    }

    // Prints `pages` pages of `lines` lines each through the escapes; the first failing escape's
    // result, or the ENDDOC result.
    static int PrintPages(HDC dc, const std::string& doc, int pages, const std::vector<std::string>& lines,
                          bool enddoc = true) {
        int r = Escape(dc, STARTDOC, static_cast<int>(doc.size()), doc.c_str(), nullptr);
        if (r <= 0) return r;
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        for (int p = 0; p < pages; ++p) {
            int y = 0;
            for (const std::string& l : lines) {
                TextOut(dc, 0, y, l.c_str(), static_cast<int>(l.size()));
                y += tm.tmHeight;
            }
            r = Escape(dc, NEWFRAME, 0, nullptr, nullptr);
            if (r <= 0) return r;
        }
        return enddoc ? Escape(dc, ENDDOC, 0, nullptr, nullptr) : r;
    }
    static int Esc(HDC dc, int esc) { return Escape(dc, esc, 0, nullptr, nullptr); }
    static int StartDoc(HDC dc, const std::string& name) {
        return Escape(dc, STARTDOC, static_cast<int>(name.size()), name.c_str(), nullptr);
    }
    static std::string Face(HDC dc) {
        char face[LF_FACESIZE] = {};
        GetTextFace(dc, sizeof face, face);
        return face;
    }

    // Prints one page of `lines` in `face` and returns the delivered file.
    fs::path PrintInFace(const char* driver, const char* face, const std::vector<std::string>& lines) {
        fs::remove_all(out());
        HDC dc = Open(driver, "P", "OUT:");
        EXPECT_NE(dc, 0);
        HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(dc, font);
        EXPECT_EQ(Face(dc), face);
        int r = PrintPages(dc, std::string(face) + ".txt", 1, lines);
        SelectObject(dc, old);
        DeleteObject(font);
        Close(dc);
        EXPECT_EQ(r, 1);
        auto files = FilesIn(out());
        return files.size() == 1 ? files[0] : fs::path();
    }

    // Print-job events logged since the last call.
    static std::vector<json::Value> JobEvents() {
        std::vector<json::Value> out;
        for (auto& e : kernel::TakeEvents())
            if (e.get("type").as_string() == "printjob") out.push_back(e);
        return out;
    }

    fs::path root_;
    std::vector<HDC> dcs_;
    int answer_ = 0;
};

}  // namespace printtest
