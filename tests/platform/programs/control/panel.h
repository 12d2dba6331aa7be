// Fixture of the Control Panel's end-to-end tests: a private WIN.INI, registry and output folder,
// and control.exe started under `win`, headless, driven through automation.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/kernel/profile.h"
#include "platform/programs/control/ids.h"
#include "tests/support/program.h"

namespace paneltest {

namespace fs = std::filesystem;
using ost::test::Program;

// Every test gets its own temporary tree: SetUp writes the profile, Launch starts the program
// against it and leaves the main window's handle in main, and TearDown kills the program before
// deleting the tree. Open, Text and Items work on the dialogs, while Ini and Value read the file
// afresh on each call, so they show what is on disk and not what the program holds. The app
// pointer is null until Launch, which must therefore come before any helper that uses it.
class Panel : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<Program> app;
    int main = 0;

    void SetUp() override {
        char tmpl[] = "/tmp/control-e2e-XXXXXX";
        dir = mkdtemp(tmpl);
        for (const char* d : {"windows", "out", "run"}) fs::create_directory(dir / d);
        // The XDG rules want the runtime directory open to its owner alone, and the mode that
        // create_directory gives depends on the umask.
        chmod((dir / "run").c_str(), 0700);
        ost::test::WriteWinIni((dir / "windows").string(),
                               "; kept\n[windows]\ndevice=Draft,TTY,TXT:\n[devices]\nDraft=TTY,TXT:\n"
                               "[PrinterPorts]\nDraft=TTY,TXT:,15,45\n[ports]\nPDF:=dir:" + Out() +
                                   "\nTXT:=dir:" + Out() + "\n[intl]\nsDecimal=.\n");
    }
    void TearDown() override {
        if (app) app->Kill();
        app.reset();
        fs::remove_all(dir);
    }

    std::string Out() const { return (dir / "out").string(); }
    std::string Ini() const {
        std::ifstream in(dir / "windows" / "WIN.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The marker tells an absent key from one that is present but empty.
    std::string Value(const char* section, const char* key) const {
        return kernel::profile::FindValue(Ini(), section, key).value_or("<missing>");
    }

    void Launch(Program::Env more = {}) {
        Program::Env env = {{"WINDIR", (dir / "windows").string()},
                            {"XDG_RUNTIME_DIR", (dir / "run").string()},
                            {"SDL_AUDIODRIVER", "dummy"}};
        env.insert(env.end(), more.begin(), more.end());
        app = Program::Start("win", {"control.exe"}, env);
        // A failed ASSERT returns only from Launch itself, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(app->connected()) << app->error();
        main = app->WaitWindow("Control Panel");
        ASSERT_NE(main, 0);
        ASSERT_TRUE(app->WaitIdle());
        // Drops the events of the start, so the first AnswerBoxes reports only what came later.
        app->Events();
    }

    // Presses a button and waits for the dialog it opens.
    int Open(int hwnd, int id, const std::string& title) {
        app->Click(hwnd, id);
        int w = app->WaitWindow(title);
        app->WaitIdle();
        return w;
    }

    std::string Text(int hwnd, int id) { return app->Control(hwnd, id).get("text").as_string(); }
    std::vector<std::string> Items(int hwnd, int id) {
        std::vector<std::string> out;
        json::Value c = app->Control(hwnd, id);
        for (auto& v : c.get("items").items()) out.push_back(v.as_string());
        return out;
    }

    // The message boxes shown since the last look, each answered with Enter.
    std::vector<std::string> AnswerBoxes() {
        std::vector<std::string> texts;
        // Answering one box can bring up another, so it looks again until a round finds none; four
        // rounds are the limit.
        for (int round = 0; round < 4; ++round) {
            app->WaitIdle();
            json::Value events = app->Events();
            bool any = false;
            for (auto& e : events.items())
                if (e.get("type").as_string() == "messagebox") {
                    texts.push_back(e.get("text").as_string());
                    app->Key("enter");
                    any = true;
                }
            if (!any) break;
        }
        return texts;
    }

    // A handle that is no longer listed counts as not visible, so a destroyed dialog and a hidden
    // one look alike.
    bool Visible(int hwnd) {
        json::Value windows = app->Windows();
        for (auto& w : windows.items())
            if (w.get("hwnd").as_int() == hwnd) return w.get("visible").as_bool();
        return false;
    }
};

}  // namespace paneltest
