// RECORD.DRV, for tests: records every call with its arguments (JSON lines into the file named by
// OST_RECORD_LOG, else the event log) and returns results scripted by OST_RECORD_SCRIPT, a comma-
// separated list of: createdc=fail, startdoc=fail, enddoc=fail, newframe=PAGE:CODE (that page
// end returns CODE), alloc=PAGE (that page end runs out of memory), faces=N (N font faces),
// pause=MS (every page's writing takes MS milliseconds, as a slow printer's would: the program's
// thread waits for it at the next page end).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <thread>

#include "platform/kernel/eventlog.h"
#include "platform/print/driver/printerdevice.h"
#include "platform/print/fonts/fonts.h"

namespace {

// Stands in for a printer driver and keeps a log of the calls made to it. OstDriverCreate reads
// the script, records the call and hands the script to a RecordDevice, whose overrides write a
// JSON line for each drawing, font and capability call. Jobs still run through the PrinterDevice
// base class, which calls back into the protected output methods, where the scripted page and
// document failures are applied. Text drawn within a job also goes to the output stream, so a
// delivered file can be compared with the log.
struct Script {
    bool createdc_fail = false, startdoc_fail = false, enddoc_fail = false;
    std::map<int, int> newframe;  // page -> code
    int alloc_page = 0;
    int faces = 2;
    int pause_ms = 0;
};

// Items without "=" and unknown keys are skipped. For example "faces=5,newframe=2:-1" gives five
// faces and the code -1 for page 2.
Script ReadScript() {
    Script s;
    const char* env = std::getenv("OST_RECORD_SCRIPT");
    std::string text = env ? env : "";
    size_t pos = 0;
    // With end set to the text's size, pos becomes size + 1 and the loop ends after the last item.
    // An empty script makes one pass with an empty item, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "createdc") s.createdc_fail = value == "fail";
        else if (key == "startdoc") s.startdoc_fail = value == "fail";
        else if (key == "enddoc") s.enddoc_fail = value == "fail";
        else if (key == "alloc") s.alloc_page = std::atoi(value.c_str());
        else if (key == "faces") s.faces = std::max(0, std::min(10000, std::atoi(value.c_str())));
        else if (key == "pause") s.pause_ms = std::max(0, std::min(10000, std::atoi(value.c_str())));
        else if (key == "newframe") {
            // atoi stops at the colon, so "2:-1" yields page 2 from the whole value and -1 from
            // the part behind it. Without a colon the item is ignored.
            size_t colon = value.find(':');
            if (colon != std::string::npos) s.newframe[std::atoi(value.c_str())] = std::atoi(value.c_str() + colon + 1);
        }
    }
    return s;
}

void Record(json::Value v) {
    // An empty variable counts as unset and sends the record to the event log.
    if (const char* path = std::getenv("OST_RECORD_LOG"); path && *path) {
        // The file is opened for appending and closed again for each record, so the lines written
        // so far survive a crash of the program.
        if (FILE* f = std::fopen(path, "a")) {
            std::string line = v.dump() + "\n";
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
        return;
    }
    // Only the event log needs this mark, to tell these entries from others in it.
    v["type"] = "record";
    kernel::LogEvent(std::move(v));
}

json::Value Call(const char* name) {
    json::Value v = json::Value::object();
    v["call"] = name;
    return v;
}

// Fixed metrics: a cell as high as asked (50 by default) and half as wide.
class RecordFont : public gdi::DeviceFont {
public:
    // Height 50 gives ascent 40, descent 10 and width 25. The descent is the remainder, so both
    // always add up to the height: 42 gives 33 and 9. The lower limit of 1 keeps the width of a
    // one-unit font from being 0.
    RecordFont(std::string face, int height) : face_(std::move(face)) {
        tm_.tmHeight = height;
        tm_.tmAscent = height * 4 / 5;
        tm_.tmDescent = height - tm_.tmAscent;
        tm_.tmAveCharWidth = std::max(1, height / 2);
        tm_.tmMaxCharWidth = tm_.tmAveCharWidth;
        tm_.tmWeight = FW_NORMAL;
        // No pitch bit is set, which in TEXTMETRIC means fixed pitch.
        tm_.tmPitchAndFamily = FF_MODERN;
        tm_.tmDigitizedAspectX = tm_.tmDigitizedAspectY = 300;
    }
    const TEXTMETRIC& Metrics() const override { return tm_; }
    std::string Face() const override { return face_; }
    // Counts what DecodeText returns, not the bytes of the text: four characters at width 25
    // measure 100.
    int TextWidth(std::string_view text) const override {
        return static_cast<int>(print::DecodeText(text).size()) * tm_.tmAveCharWidth;
    }

private:
    std::string face_;
    TEXTMETRIC tm_{};
};

// Numbers start at 1 and are padded with zeros, so up to 999 faces sort by name in number order.
std::string FaceName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Record Face %03d", i + 1);
    return buf;
}

class RecordDevice : public print::PrinterDevice {
public:
    RecordDevice(std::string device, std::string port, Script s)
        : PrinterDevice({"RECORD", "txt", "text/plain"}, std::move(device), std::move(port)), script_(std::move(s)) {}

    // The record is written once the result is known, so anything recorded during the base class
    // call stands before it in the log.
    int Escape(HDC hdc, int escape, int count, const char* in, void* out) override {
        json::Value v = Call("Escape");
        v["escape"] = escape;
        v["count"] = count;
        // A positive count limits the name, which then needs no terminator; with a count of 0 or
        // less the name must end in a null.
        if (escape == STARTDOC && in) v["document"] = count > 0 ? std::string(in, strnlen(in, static_cast<size_t>(count))) : std::string(in);
        int r;
        // A scripted failure does not reach the base class, so no job is opened by this call.
        if (escape == STARTDOC && script_.startdoc_fail) r = SP_ERROR;
        else r = PrinterDevice::Escape(hdc, escape, count, in, out);
        v["result"] = r;
        Record(std::move(v));
        return r;
    }
    // The values describe one page: 2400 by 3000 pixels at 300 dpi are 8 by 10 inches, or 203 by
    // 254 mm. An index not listed gives 0 and is recorded too.
    int GetCaps(int index) override {
        int r = 0;
        switch (index) {
            case TECHNOLOGY: r = DT_RASPRINTER; break;
            case HORZRES: r = 2400; break;
            case VERTRES: r = 3000; break;
            case HORZSIZE: r = 203; break;
            case VERTSIZE: r = 254; break;
            case LOGPIXELSX:
            case LOGPIXELSY: r = 300; break;
            case NUMFONTS: r = script_.faces; break;
            case BITSPIXEL:
            case PLANES: r = 1; break;
            default: break;
        }
        json::Value v = Call("GetCaps");
        v["index"] = index;
        v["result"] = r;
        Record(std::move(v));
        return r;
    }
    std::shared_ptr<gdi::DeviceFont> RealizeFont(const LOGFONT& lf) override {
        // One byte longer than the field and filled with zeros, so a face name that uses the whole
        // field still ends.
        char face[LF_FACESIZE + 1] = {};
        std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
        json::Value v = Call("RealizeFont");
        v["face"] = face;
        v["height"] = lf.lfHeight;
        v["width"] = lf.lfWidth;
        v["weight"] = lf.lfWeight;
        v["italic"] = lf.lfItalic;
        v["underline"] = lf.lfUnderline;
        v["strikeout"] = lf.lfStrikeOut;
        v["charset"] = lf.lfCharSet;
        v["quality"] = lf.lfQuality;
        v["pitchfamily"] = lf.lfPitchAndFamily;
        Record(std::move(v));
        // The sign is dropped, so -40 and 40 both give a cell of 40, and 0 stands for the default
        // of 50.
        int h = lf.lfHeight ? (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) : 50;
        return std::make_shared<RecordFont>(*face ? face : "Courier", h);
    }
    std::shared_ptr<gdi::DeviceFont> DefaultFont() override {
        Record(Call("DefaultFont"));
        return std::make_shared<RecordFont>("Courier", 50);
    }
    // Returns the callback's last result, or 0 if nothing was reported, as with no callback or
    // with faces=0.
    int EnumFonts(const char* face, FONTENUMPROC proc, LPARAM data) override {
        json::Value v = Call("EnumFonts");
        v["face"] = face ? json::Value(face) : json::Value();
        Record(std::move(v));
        if (!proc) return 0;
        int r = 0;
        // The LOGFONT and the metrics last only for the one callback, so the callback must copy
        // what it wants to keep.
        auto report = [&](const std::string& name, int height) {
            LOGFONT lf{};
            lf.lfHeight = height;
            lf.lfWidth = height / 2;
            lf.lfWeight = FW_NORMAL;
            lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            // Copies one byte less than the field holds; the zeroed structure supplies the
            // terminator.
            std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
            RecordFont f(name, height);
            r = proc(&lf, &f.Metrics(), DEVICE_FONTTYPE, data);
            return r != 0;
        };
        if (!face) {
            for (int i = 0; i < script_.faces; ++i)
                if (!report(FaceName(i), 50)) break;
        } else {
            // Any face name is accepted and gets these four heights. They are not in order, so a
            // caller that needs sorted sizes has to sort them.
            for (int h : {100, 10, 50, 42})
                if (!report(face, h)) break;
        }
        return r;
    }
    void DrawText(const gdi::DrawState& st, int x, int y, std::string_view text) override {
        json::Value v = Call("DrawText");
        v["x"] = x;
        v["y"] = y;
        v["text"] = std::string(text);
        if (st.font) v["face"] = st.font->Face();
        Record(std::move(v));
        // Outside a job there is no output to write to, so the call is only recorded. Within one,
        // "Hello" at 75, 150 becomes the line "75,150 Hello".
        if (InJob()) {
            MarkDrawn();
            Stream().Write(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text) + "\n");
        }
    }
    void DrawLine(const gdi::DrawState&, int x1, int y1, int x2, int y2) override {
        json::Value v = Call("DrawLine");
        v["x1"] = x1;
        v["y1"] = y1;
        v["x2"] = x2;
        v["y2"] = y2;
        Record(std::move(v));
        // Lines and shapes mark the page as drawn but write nothing to the stream.
        if (InJob()) MarkDrawn();
    }
    void FillRect(const gdi::DrawState&, const RECT& r, COLORREF color) override {
        json::Value v = Call("FillRect");
        v["left"] = r.left;
        v["top"] = r.top;
        v["right"] = r.right;
        v["bottom"] = r.bottom;
        v["color"] = static_cast<unsigned>(color);
        Record(std::move(v));
        if (InJob()) MarkDrawn();
    }
    void Rectangle(const gdi::DrawState&, const RECT& r) override {
        json::Value v = Call("Rectangle");
        v["left"] = r.left;
        v["top"] = r.top;
        v["right"] = r.right;
        v["bottom"] = r.bottom;
        Record(std::move(v));
        if (InJob()) MarkDrawn();
    }

protected:
    int StartOutput(print::OutputStream&, const std::string&) override { return 0; }
    // Applies the script to the page being ended: first the memory failure, then the error code,
    // else it hands over the page's remaining writing as a function.
    int EndPageOutput(print::OutputStream&, PageWriting* later) override {
        // PagesDone counts the pages before this one, so adding 1 gives the page number as the
        // script counts it.
        int page = PagesDone() + 1;
        if (script_.alloc_page == page) throw std::bad_alloc();
        // Only negative codes take effect; "newframe=2:5" lets page 2 end normally. Returning here
        // leaves later unset, so no form feed is written for the page.
        if (auto it = script_.newframe.find(page); it != script_.newframe.end() && it->second < 0) return it->second;
        // The slow printer's page end runs beside, as a real page's writing does; a cancel cuts
        // the wait short.
        *later = [pause = std::chrono::milliseconds(script_.pause_ms)](print::OutputStream& out, const print::CancelFlag& cancel) {
            // The time runs from when the writing starts, not from the page end that queued it.
            // The pause is captured by value, so the function does not touch the device while it
            // runs beside the program's thread.
            auto until = std::chrono::steady_clock::now() + pause;
            // Sleeps in slices of at most 5 ms, so a cancel is noticed soon even during a long
            // pause.
            while (!cancel.cancelled() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
            out.Write(std::string("\f\n"));
            // Passes on the stream's own state, so a failed write shows up as the page's result.
            return out.SpoolCode();
        };
        return 0;
    }
    int FinishOutput(print::OutputStream&) override { return script_.enddoc_fail ? SP_ERROR : 0; }
    void DiscardOutput() override {}
    // Agrees with GetCaps: 2550 less 75 on both sides is 2400, and 3300 less 150 on both sides is
    // 3000. Change these values together.
    POINT PhysicalPageSize() const override { return POINT{2550, 3300}; }
    POINT PrintingOffset() const override { return POINT{75, 150}; }

private:
    Script script_;
};

}  // namespace

// C linkage and default visibility keep the name plain and exported, so it can be looked up in the
// loaded module. The caller gets a new device to own, or null on failure.
extern "C" __attribute__((visibility("default"))) gdi::Device* OstDriverCreate(const char* device, const char* port,
                                                                               const DEVMODE* init) {
    // Read for each device, so a changed script applies from the next creation on.
    Script s = ReadScript();
    json::Value v = Call("CreateDC");
    v["device"] = device ? device : "";
    v["port"] = port ? port : "";
    v["devmode"] = init != nullptr;
    // Recorded before the scripted failure is applied, so a refused creation is in the log as
    // well.
    Record(std::move(v));
    if (s.createdc_fail) return nullptr;
    return new RecordDevice(device ? device : "", port ? port : "", std::move(s));
}
