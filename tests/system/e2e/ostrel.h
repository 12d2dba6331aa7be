// Shared fixture of the end-to-end tests: a private WIN.INI, instance registry and output folder,
// and `ostrel` started under `win` headless with automation, driven as a user would.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace e2e {

namespace fs = std::filesystem;
using ost::test::Program;

// Installed printers: a PDF printer (the default) delivering into OUT, a plain-text printer, an
// image printer without a setup entry and the recording printer.
inline std::string Profile(const std::string& out, const std::string& device = "PDF Printer,PDF,PDF:")
{
    return "[windows]\n"
           "device=" + device + "\n"
           "[devices]\n"
           "PDF Printer=PDF,PDF:\n"
           "Text Printer=TTY,TXT:\n"
           "Image Printer=PNGPRN,IMG:\n"
           "[PrinterPorts]\n"
           "PDF Printer=PDF,PDF:,15,45\n"
           "[ports]\n"
           "PDF:=dir:" + out + "\n"
           "TXT:=dir:" + out + "\n"
           "IMG:=dir:" + out + "\n"
           "REC:=dir:" + out + "\n"
           "[intl]\n"
           "sDecimal=.\n";
}

class Ostrel : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<Program> app;
    int dlg = 0;

    void SetUp() override
    {
        char tmpl[] = "/tmp/ostrel-e2e-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::create_directory(dir / "windows");
        fs::create_directory(dir / "out");
        fs::create_directory(dir / "run");
        chmod((dir / "run").c_str(), 0700);
        WriteProfile(Profile(Out()));
    }

    void TearDown() override
    {
        if (app)
            app->Kill();
        app.reset();
        fs::remove_all(dir);
    }

    std::string Out() const { return (dir / "out").string(); }

    void WriteProfile(const std::string& text) { ost::test::WriteWinIni((dir / "windows").string(), text); }

    std::string WriteText(const std::string& name, const std::string& content)
    {
        std::ofstream((dir / name).string(), std::ios::binary) << content;
        return (dir / name).string();
    }

    Program::Env Env(Program::Env more = {}) const
    {
        Program::Env env = {{"WINDIR", (dir / "windows").string()},
                            {"XDG_RUNTIME_DIR", (dir / "run").string()},
                            {"SDL_AUDIODRIVER", "dummy"}};
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    // Starts the first copy and waits for its main dialog.
    void Launch(const std::vector<std::string>& args = {}, Program::Env more = {})
    {
        std::vector<std::string> argv = {"ostrel"};
        argv.insert(argv.end(), args.begin(), args.end());
        app = Program::Start("win", argv, Env(more));
        ASSERT_TRUE(app->connected()) << app->error();
        dlg = app->WaitWindow("Print File");
        ASSERT_NE(dlg, 0);
        // generous: a start on a loaded desktop may take a while to settle
        ASSERT_TRUE(app->WaitIdle(30000));
        app->Events();
    }

    // A later start of the program: it hands its command line over and ends.
    int HandOff(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"ostrel"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto second = Program::Start("win", argv, Env(), 3000);
        int status = second->Wait(10000);
        app->WaitIdle();
        return status;
    }

    std::string Text(int id) { return app->Control(dlg, id).get("text").as_string(); }
    bool Enabled(int id) { return app->Control(dlg, id).get("enabled").as_bool(); }

    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> out;
        json::Value control = app->Control(dlg, id);
        for (auto& v : control.get("items").items())
            out.push_back(v.as_string());
        return out;
    }

    // Events of one type since the last look.
    std::vector<json::Value> EventsOf(const std::vector<json::Value>& all, const std::string& type)
    {
        std::vector<json::Value> out;
        for (auto& e : all)
            if (e.get("type").as_string() == type)
                out.push_back(e);
        return out;
    }

    std::vector<json::Value> TakeEvents()
    {
        json::Value events = app->Events();
        return events.items();
    }

    // The entry of the "windows" answer for that window.
    json::Value WindowOf(int hwnd)
    {
        json::Value windows = app->Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == hwnd)
                return w;
        return {};
    }

    // The pointer is on the centre of that control.
    void ExpectPointerOn(int hwnd, int id)
    {
        json::Value control = app->Control(hwnd, id);
        const json::Value& rc = control.get("rect");
        json::Value answer = app->Request(std::string("{\"op\":\"pointer\"}"));
        const json::Value& pointer = answer.get("pointer");
        EXPECT_EQ(pointer.get("x").as_int(), rc.get("left").as_int() + (rc.get("right").as_int() - rc.get("left").as_int()) / 2);
        EXPECT_EQ(pointer.get("y").as_int(), rc.get("top").as_int() + (rc.get("bottom").as_int() - rc.get("top").as_int()) / 2);
    }

    // The window is centred on the 1024 by 768 screen.
    void ExpectCentred(int hwnd)
    {
        json::Value w = WindowOf(hwnd);
        const json::Value& rc = w.get("rect");
        long long width = rc.get("right").as_int() - rc.get("left").as_int();
        long long height = rc.get("bottom").as_int() - rc.get("top").as_int();
        EXPECT_GT(width, 0);
        EXPECT_EQ(rc.get("left").as_int(), (1024 - width) / 2);
        EXPECT_EQ(rc.get("top").as_int(), (768 - height) / 2);
    }

    // Answers each message box with Enter as it comes, until no more come; returns their texts, and
    // every event seen on the way in `events`.
    std::vector<std::string> AnswerBoxes(std::vector<json::Value>& events)
    {
        std::vector<std::string> texts;
        for (int round = 0; round < 8; round++) {
            app->WaitIdle();
            auto now = TakeEvents();
            events.insert(events.end(), now.begin(), now.end());
            auto boxes = EventsOf(now, "messagebox");
            if (boxes.empty())
                break;
            for (auto& b : boxes) {
                texts.push_back(b.get("text").as_string());
                app->Key("enter");
            }
        }
        return texts;
    }

    std::vector<fs::path> Printed() const
    {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir / "out"))
            out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
};

inline std::string Run(const std::string& cmd)
{
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        pclose(f);
    }
    return out;
}

// What jobs left in a spool folder besides the records of delivered ones (ID.done).
inline std::vector<std::string> SpoolLeft(const fs::path& spool)
{
    std::vector<std::string> left;
    if (fs::exists(spool))
        for (auto& e : fs::directory_iterator(spool))
            if (e.path().extension() != ".done")
                left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    return left;
}

inline std::string PdfText(const fs::path& pdf) { return Run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null"); }

inline int PdfPages(const fs::path& pdf)
{
    std::string info = Run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace e2e
