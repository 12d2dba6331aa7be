// The automation protocol against the demo program: windows and controls, keyboard and mouse input
// through the driver's path, message boxes, captures, malformed requests, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/program.h"

namespace {

using ost::test::Program;

// Drives a demo program running as its own process: Program starts it, sends it requests and hands
// back JSON, and the assertions judge what the program reports about itself. The fixture starts a
// new program for each test and goes on once the dialog is there and idle; a failed ASSERT in
// SetUp keeps the test body from running. Tests that send input wait for idleness, a window or the
// exit before they read the result, as an earlier reading could miss the effect. Control 107 is
// the fruit list and 114 the text in which the dialog reports the last action.
class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        p = Program::Start("demo");
        ASSERT_TRUE(p->connected()) << p->error();
        dlg = p->WaitWindow("USER Demo");
        ASSERT_NE(dlg, 0);
        ASSERT_TRUE(p->WaitIdle());
    }
    std::string Text(int id) { return p->Control(dlg, id).get("text").as_string(); }
    std::unique_ptr<Program> p;
    int dlg = 0;
};

TEST_F(Demo, WindowsAndControlsDescribeTheDialog) {
    json::Value w = p->Windows();
    ASSERT_GE(w.size(), 1u);
    const json::Value& top = w[0];
    EXPECT_EQ(top.get("title").as_string(), "USER Demo");
    EXPECT_TRUE(top.get("active").as_bool());
    EXPECT_TRUE(top.get("enabled").as_bool());
    EXPECT_GT(top.get("rect").get("right").as_int(), top.get("rect").get("left").as_int());

    json::Value list = p->Control(dlg, 107);
    ASSERT_TRUE(list.is_object());
    EXPECT_EQ(list.get("class").as_string(), "listbox");
    EXPECT_EQ(list.get("items")[0].as_string(), "apple");  // sorted, case ignored
    // -1 means that no entry is current yet.
    EXPECT_EQ(list.get("cursel").as_int(), -1);
    EXPECT_EQ(p->Control(dlg, 110).get("cursel").as_int(), 0);
    EXPECT_EQ(p->Control(dlg, 110).get("text").as_string(), "LPT1:");
    EXPECT_TRUE(p->Control(dlg, 104).get("checked").as_bool());
    EXPECT_TRUE(p->Control(dlg, 100).get("focus").as_bool());
    EXPECT_FALSE(p->Control(dlg, 116).get("enabled").as_bool());

    struct stat st;
    ASSERT_EQ(stat((p->tempdir() + "/automation.sock").c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write the socket.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Demo, KeysMnemonicsAndTypingReachTheControls) {
    // No click is needed first, because control 100 has the focus when the dialog opens.
    ASSERT_TRUE(p->Type("hello"));
    ASSERT_TRUE(p->Key("alt+e"));  // the check box's mnemonic ticks it
    // After alt+u the arrows act on the list: from cursel -1 the first Down gives 0, apple, and
    // the second gives 1, Banana.
    ASSERT_TRUE(p->Key("alt+u down down"));
    ASSERT_TRUE(p->WaitIdle());
    EXPECT_EQ(Text(100), "hello");
    EXPECT_TRUE(p->Control(dlg, 102).get("checked").as_bool());
    EXPECT_EQ(p->Control(dlg, 107).get("cursel").as_int(), 1);
    EXPECT_EQ(Text(114), "Fruit Banana");
    ASSERT_TRUE(p->Key("shift+tab"));
    ASSERT_TRUE(p->WaitIdle());
    // Going back from the list may end on either of these two controls, and the test accepts both.
    EXPECT_TRUE(p->Control(dlg, 106).get("focus").as_bool() || p->Control(dlg, 104).get("focus").as_bool());
}

TEST_F(Demo, MouseClicksAndDoubleClicks) {
    ASSERT_TRUE(p->Click(dlg, 113));
    ASSERT_TRUE(p->WaitIdle());
    EXPECT_EQ(Text(114), "Owner-drawn button clicked");
    json::Value r = p->Control(dlg, 107).get("rect");
    // Ten pixels in and six down from the list's corner falls on its first entry; the last
    // argument makes it a double click, which the dialog takes as a choice.
    ASSERT_TRUE(p->ClickAt(static_cast<int>(r.get("left").as_int()) + 10, static_cast<int>(r.get("top").as_int()) + 6, true));
    ASSERT_TRUE(p->WaitIdle());
    EXPECT_EQ(Text(114), "Chose apple");
    json::Value pt = p->Request(R"({"op":"pointer"})");
    // Control rectangles are in screen coordinates like the pointer, so the x of the click comes
    // back unchanged.
    EXPECT_EQ(pt.get("pointer").get("x").as_int(), r.get("left").as_int() + 10);

    // A drag by the caption moves the dialog as far as the pointer went.
    json::Value before = p->Windows().items().at(0).get("rect");
    int x = static_cast<int>(before.get("left").as_int()) + 60, y = static_cast<int>(before.get("top").as_int()) + 10;
    ASSERT_TRUE(p->Drag(x, y, x + 25, y - 7));
    ASSERT_TRUE(p->WaitIdle());
    json::Value after = p->Windows().items().at(0).get("rect");
    EXPECT_EQ(after.get("left").as_int(), before.get("left").as_int() + 25);
    EXPECT_EQ(after.get("top").as_int(), before.get("top").as_int() - 7);
    // The right edge moving by the same 25 as the left shows that the window kept its width.
    EXPECT_EQ(after.get("right").as_int(), before.get("right").as_int() + 25);
}

TEST_F(Demo, MessageBoxIsVisibleAndAnsweredFromTheKeyboard) {
    // Empties the event log, so that the count of exactly one further down covers the message box
    // alone.
    p->Events();
    ASSERT_TRUE(p->Click(dlg, 112));
    int box = p->WaitWindow("Demo");
    ASSERT_NE(box, 0);
    ASSERT_TRUE(p->WaitIdle());
    bool hasText = false;
    json::Value all = p->Controls(box);
    // rfind with position 0 tests for a prefix, so text after the question does not matter.
    for (auto& c : all.items()) hasText = hasText || c.get("text").as_string().rfind("Print the file now?", 0) == 0;
    EXPECT_TRUE(hasText);
    json::Value w = p->Windows();
    // The list also holds the box itself; only the dialog, its owner, must be disabled while the
    // box is open.
    for (auto& x : w.items())
        if (x.get("hwnd").as_int() == dlg) EXPECT_FALSE(x.get("enabled").as_bool());
    ASSERT_TRUE(p->Key("esc"));
    ASSERT_TRUE(p->WaitIdle());
    EXPECT_EQ(Text(114), "Answer: Cancel");
    json::Value ev = p->Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].get("type").as_string(), "messagebox");
    EXPECT_EQ(ev[0].get("title").as_string(), "Demo");
    EXPECT_EQ(ev[0].get("style").as_int(), 0x21);
}

TEST_F(Demo, CaptureWritesTheWholeWindowAsPng) {
    std::string path = p->tempdir() + "/shot.png";
    ASSERT_TRUE(p->Capture(dlg, path));
    std::ifstream f(path, std::ios::binary);
    // In a PNG file 24 bytes reach past the signature and the header chunk's length and type to
    // the width at offset 16 and the height at 20.
    unsigned char head[24] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than 24 bytes leaves the stream failed and stops the test before the bytes
    // are judged.
    ASSERT_TRUE(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    // PNG numbers have their high byte first: 0, 0, 2, 128 gives 2 * 256 + 128 = 640.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    json::Value r = p->Windows()[0].get("rect");
    EXPECT_EQ(be32(16), r.get("right").as_int() - r.get("left").as_int());
    EXPECT_EQ(be32(20), r.get("bottom").as_int() - r.get("top").as_int());
}

TEST_F(Demo, BadRequestsAreAnsweredAndTheProgramGoesOn) {
    // The requests range from text that is not JSON, or is JSON but no object, through unknown
    // operations, keys and windows, to arguments that are missing or of the wrong type, and JSON
    // that breaks off.
    const char* bad[] = {"not json", "[1,2]", R"({"op":"fly"})", R"({"op":"key","keys":"alt+"})",
                         R"({"op":"key","keys":"hyper+x"})", R"({"op":"controls","hwnd":1})",
                         R"({"op":"click","hwnd":999999})", R"({"op":"wait","for":"window"})",
                         R"({"op":"drag","x":1,"y":1,"to_x":"far"})",
                         R"({"op":"capture","hwnd":)" };
    for (const char* b : bad) {
        json::Value a = p->Request(std::string(b));
        // With true as the fallback, a reply without an `ok` member fails the check instead of
        // slipping through.
        EXPECT_FALSE(a.get("ok").as_bool(true)) << b;
        EXPECT_FALSE(a.get("error").as_string().empty()) << b;
    }
    // 3 << 20 is 3145728 bytes; even a request of this size gets an answer, and the connection
    // must still serve the ones that follow.
    json::Value big = p->Request(std::string(3 << 20, 'x'));
    EXPECT_FALSE(big.get("ok").as_bool(true));
    // A wait that runs out is answered as a failure, not with silence; 50 ms keeps the test short.
    json::Value late = p->Request(R"({"op":"wait","for":"window","title":"Nobody","timeout_ms":50})");
    EXPECT_FALSE(late.get("ok").as_bool(true));
    EXPECT_TRUE(p->WaitIdle());
    // The same handle as at the start shows that the dialog lived through all of it.
    EXPECT_EQ(p->FindWindowByTitle("USER Demo"), dlg);
}

TEST_F(Demo, EnterEndsTheDialogWithItsDefaultButton) {
    ASSERT_TRUE(p->Key("enter"));
    // Nothing but Enter was sent, so the program has to end by itself before Wait can give its
    // exit status.
    EXPECT_EQ(p->Wait(), 0);
}

}  // namespace
