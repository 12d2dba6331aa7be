// Message boxes: their texts and buttons, the owner disabled while shown, Enter, Esc and mnemonics.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/driver.h"
#include "platform/kernel/eventlog.h"
#include "tests/platform/user/probe.h"

namespace {

// Opens message boxes and answers them from a step queued beforehand, because MessageBox does not
// return until a button is chosen. The step runs inside the box's own message loop, where it can
// look at the box and send a key. The first test collects the box's texts and its owner's state
// here and also checks the logged event; the second runs pairs of style and key against the
// returned id.
struct Seen {
    std::vector<std::string> texts;
    bool ownerEnabled = true;
};

HWND MakeOwner() {
    static bool reg = false;
    // Registering a class name twice fails, so the flag keeps it to once per process. The caller
    // destroys the window.
    if (!reg) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "boxowner";
        RegisterClass(&wc);
        reg = true;
    }
    return CreateWindow("boxowner", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
}

TEST(MessageBox, ShowsItsTextsReturnsIdOkOnEnterAndIsLogged) {
    probe::Register();
    HWND owner = MakeOwner();
    // Empties the log, so the events taken after the box are its own.
    kernel::TakeEvents();
    Seen seen;
    probe::WhenIdle([&] {
        HWND box = FindWindow("#32770", "Print File");
        ASSERT_NE(box, 0);
        // Walks the children in z order, text before button. The icon adds no entry to the
        // expected list.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) seen.texts.push_back(probe::TextOf(c));
        seen.ownerEnabled = IsWindowEnabled(owner);
        probe::Key(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(owner, "Cannot print c:\\notes\\a.txt", "Print File", MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"Cannot print c:\\notes\\a.txt", "OK"}));
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    bool logged = false;
    for (auto& e : kernel::TakeEvents())
        if (e.get("type").as_string() == "messagebox") {
            logged = true;
            EXPECT_EQ(e.get("title").as_string(), "Print File");
            EXPECT_EQ(e.get("text").as_string(), "Cannot print c:\\notes\\a.txt");
            EXPECT_EQ(e.get("style").as_int(), MB_ICONEXCLAMATION);
        }
    EXPECT_TRUE(logged);
    DestroyWindow(owner);
}

TEST(MessageBox, ButtonsAnswerEnterEscAndMnemonics) {
    probe::Register();
    struct Case {
        UINT style;
        int key;
        unsigned mods;
        int result;
    };
    // A box with just OK has no Cancel, so Esc answers IDOK. MB_DEFBUTTON2 moves the default to
    // the second button, so Enter on Yes/No gives IDNO.
    const Case cases[] = {
        {MB_OKCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_OK, VK_ESCAPE, 0, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, 0, IDNO},
        {MB_YESNO | MB_ICONQUESTION, 'Y', display::kAlt, IDYES},
        {MB_RETRYCANCEL, VK_RETURN, 0, IDRETRY},
    };
    for (const Case& c : cases) {
        probe::WhenIdle([&] { probe::Key(c.key, c.mods); });
        EXPECT_EQ(MessageBox(0, "text", "title", c.style), c.result) << "style " << c.style;
    }
}

}  // namespace
