// printprobe: runs one printing step that shows a dialog, for the dialog tests to drive through
// automation, and writes what came of it as JSON into OUTFILE.
//   printprobe setup DRIVER DEVICE PORT OUTFILE       ExtDeviceMode with DM_PROMPT | DM_COPY
//   printprobe devicemode DRIVER DEVICE PORT OUTFILE  DEVICEMODE, then the DC's geometry
//   printprobe print DRIVER DEVICE PORT DOC OUTFILE   one page through STARTDOC..ENDDOC
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/json.h"

namespace {

// Runs one printing step chosen by the first command-line word and saves its results as JSON for
// another process to read. WinMain splits the command line and passes the whole word list on, so
// the handlers pick arguments by position, with the verb at index 0 and the output path last. A
// handler that cannot get its driver, entry point or DC returns 3 or 4 before writing, so the exit
// code tells whether to expect a new file.
void Write(const std::string& path, const json::Value& v) {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::string s = v.dump();
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
}

int Setup(const std::vector<std::string>& a) {
    HINSTANCE mod = LoadLibrary((a[1] + ".DRV").c_str());
    // LoadLibrary reports failure as a value below 32, not just as null.
    if (mod < 32) return 3;
    auto ext = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void*>(GetProcAddress(mod, "ExtDeviceMode")));
    if (!ext) return 4;
    // Mode 0 without an output buffer only asks for the DEVMODE size, which may exceed the public
    // structure because drivers append private data.
    int size = ext(0, mod, nullptr, a[2].c_str(), a[3].c_str(), nullptr, nullptr, 0);
    std::vector<char> block(static_cast<size_t>(size > 0 ? size : 1));
    auto* dm = reinterpret_cast<DEVMODE*>(block.data());
    json::Value v = json::Value::object();
    // The dialog's outcome goes into the JSON; the exit code is 0 even when the user cancels.
    v["result"] = ext(0, mod, dm, a[2].c_str(), a[3].c_str(), nullptr, nullptr, DM_COPY | DM_PROMPT);
    v["device"] = std::string(dm->dmDeviceName);
    v["paper"] = dm->dmPaperSize;
    v["orientation"] = dm->dmOrientation;
    v["dpi"] = dm->dmPrintQuality;
    v["copies"] = dm->dmCopies;
    // A field whose dmFields bit is clear is reported as 0 instead of whatever value it holds.
    v["nup"] = dm->dmFields & DM_NUP ? dm->dmNup : 0;
    v["frame"] = dm->dmNupFrame;
    v["duplex"] = dm->dmFields & DM_DUPLEX ? dm->dmDuplex : 0;
    Write(a[4], v);
    FreeLibrary(mod);
    return 0;
}

int DeviceMode(const std::vector<std::string>& a) {
    HINSTANCE mod = LoadLibrary((a[1] + ".DRV").c_str());
    if (mod < 32) return 3;
    auto dev = reinterpret_cast<LPFNDEVICEMODE>(reinterpret_cast<void*>(GetProcAddress(mod, "DEVICEMODE")));
    if (!dev) return 4;
    dev(0, mod, a[2].c_str(), a[3].c_str());
    FreeLibrary(mod);
    json::Value v = json::Value::object();
    // Opened after the dialog and without a DEVMODE, so the geometry comes from the driver's own
    // current settings.
    HDC dc = CreateDC(a[1].c_str(), a[2].c_str(), a[3].c_str(), nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Whole text rows that fit the page: 3200 units at a height of 48 give 66. A zero height gives
    // 0 instead of a division fault.
    v["lines"] = tm.tmHeight ? GetDeviceCaps(dc, VERTRES) / tm.tmHeight : 0;
    v["columns"] = tm.tmAveCharWidth ? GetDeviceCaps(dc, HORZRES) / tm.tmAveCharWidth : 0;
    DeleteDC(dc);
    Write(a[4], v);
    return 0;
}

int Print(const std::vector<std::string>& a) {
    HDC dc = CreateDC(a[1].c_str(), a[2].c_str(), a[3].c_str(), nullptr);
    if (!dc) return 3;
    json::Value v = json::Value::object();
    int r = Escape(dc, STARTDOC, static_cast<int>(a[4].size()), a[4].c_str(), nullptr);
    v["startdoc"] = r;
    // If STARTDOC fails, the JSON holds "startdoc" alone, without the other two keys.
    if (r > 0) {
        TextOut(dc, 0, 0, "probe", 5);
        v["newframe"] = Escape(dc, NEWFRAME, 0, nullptr, nullptr);
        v["enddoc"] = Escape(dc, ENDDOC, 0, nullptr, nullptr);
    }
    DeleteDC(dc);
    Write(a[5], v);
    return 0;
}

}  // namespace

int PASCAL WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmdline, int show) {
    std::vector<std::string> a;
    std::istringstream in(cmdline ? cmdline : "");
    // Splitting is on whitespace with no quoting, so a document name containing a blank changes
    // the word count and ends in exit code 2.
    for (std::string w; in >> w;) a.push_back(w);
    if (a.size() == 5 && a[0] == "setup") return Setup(a);
    if (a.size() == 5 && a[0] == "devicemode") return DeviceMode(a);
    if (a.size() == 6 && a[0] == "print") return Print(a);
    return 2;
}
