// What a process does with requests from others: finding, sending with a memory block, refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/session/dispatch.h"
#include "platform/session/remote.h"

using namespace session;

namespace {

// In these tests the first message may carry a plain number in lParam; the second needs a text
// pointer there, so it is refused when no block comes with it.
constexpr UINT kWmCommand = 0x0111, kWmSetText = 0x000C;

// Records what reaches Deliver, so a test can tell a refused request from a delivered one. Only
// windows 40 and 41 exist here; any other handle must be turned away before Deliver.
struct FakeWindows : LocalWindows {
    std::vector<Window> windows{{40, "#32770", "Print File", true}, {41, "Frame", "Other", false}};
    std::string seen;
    LPARAM seen_lp = 0;
    bool last_send = false;
    std::vector<Window> TopLevel() override { return windows; }
    // Reads lp as text only for command 50, so the other cases can pass numbers such as 0x5555
    // without having them dereferenced. The text is saved before it is overwritten, hence seen
    // keeps what the sender wrote.
    LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool send) override {
        last_send = send;
        seen_lp = lp;
        if (msg == kWmCommand && wp == 50 && lp) {
            seen = reinterpret_cast<const char*>(lp);
            std::memcpy(reinterpret_cast<char*>(lp), "TAKEN", 5);  // the receiver writes into the copy
        }
        return 1234;
    }
    BOOL Show(HWND, int cmd) override { return cmd == 1; }
    // Answers 41 even when asked for 40, which shows that the reply carries this result and not
    // the requested handle.
    HWND Activate(HWND) override { return 41; }
};

wire::Packet request(wire::Kind kind, HWND hwnd, UINT msg = 0) {
    wire::Packet p;
    p.kind = kind;
    p.hwnd = hwnd;
    p.msg = msg;
    return p;
}

}  // namespace

// Titles must match in full and in case, classes in any case. When both are given, one window has
// to satisfy both: "#32770" is 40 and "Other" is 41, so that pair finds nothing. With neither
// given, the first window wins.
TEST(Dispatch, FindByExactTitleAndClassIgnoringCase) {
    FakeWindows w;
    struct Case {
        const char* cls;
        const char* title;
        HWND expect;
    } cases[] = {
        {nullptr, "Print File", 40}, {nullptr, "print file", 0}, {"frame", nullptr, 41},
        {"#32770", "Other", 0},      {nullptr, "Print", 0},       {nullptr, nullptr, 40},
    };
    for (const Case& c : cases) {
        wire::Packet p = request(wire::Kind::Find, 0);
        // The flag, not the string, says that a name was given.
        if (c.cls) p.flags |= wire::kHasClass, p.cls = c.cls;
        if (c.title) p.flags |= wire::kHasTitle, p.title = c.title;
        wire::Packet a = Answer(p, w);
        EXPECT_EQ(a.hwnd, c.expect) << (c.cls ? c.cls : "-") << "/" << (c.title ? c.title : "-");
        EXPECT_EQ(bool(a.flags & wire::kDelivered), c.expect != 0);
    }
}

TEST(Dispatch, SendPointsIntoACopyOfTheBlock) {
    FakeWindows w;
    wire::Packet p = request(wire::Kind::Send, 40, kWmCommand);
    p.wparam = 50;
    const char text[] = "a.txt b.txt";
    p.block.assign(8, 'Z');  // the text starts eight bytes into the block
    // sizeof counts the terminating zero, so the block is 8 + 12 = 20 bytes, and the reply must be
    // 20 bytes too.
    p.block.insert(p.block.end(), text, text + sizeof text);
    p.offset = 8;
    p.flags = wire::kHasBlock;
    wire::Packet a = Answer(p, w);
    EXPECT_TRUE(a.flags & wire::kDelivered);
    EXPECT_EQ(a.value, 1234);
    EXPECT_TRUE(w.last_send);
    EXPECT_EQ(w.seen, "a.txt b.txt");
    // what the handler wrote travels back, at the same place
    ASSERT_TRUE(a.flags & wire::kHasBlock);
    ASSERT_EQ(a.block.size(), p.block.size());
    EXPECT_EQ(std::string(a.block.begin() + 8, a.block.begin() + 13), "TAKEN");
}

// The handler reads up to a zero byte, but the block has none, so Answer has to provide one after
// the third byte.
TEST(Dispatch, UnterminatedBlockTextStillEnds) {
    FakeWindows w;
    wire::Packet p = request(wire::Kind::Send, 40, kWmCommand);
    p.wparam = 50;
    p.block = {'a', 'b', 'c'};
    p.flags = wire::kHasBlock;
    Answer(p, w);
    EXPECT_EQ(w.seen, "abc");
}

TEST(Dispatch, RequestsOnlyReachTopLevelWindowsAndSafeMessages) {
    FakeWindows w;
    struct Case {
        const char* name;
        wire::Packet rq;
        bool delivered;
        // Small and nonzero, so its arrival is recognisable; the refused pointer needs more than
        // 32 bits.
        LPARAM lp = 0x5555;
    } cases[] = {
        {"unknown window", request(wire::Kind::Send, 99, kWmCommand), false},
        {"a pointer of the sender", request(wire::Kind::Send, 40, kWmCommand), false, LPARAM(0x7ffd12345678)},
        {"a pointer of the sender, posted", request(wire::Kind::Post, 40, kWmCommand), false, LPARAM(0x7ffd12345678)},
        {"a negative number", request(wire::Kind::Send, 40, kWmCommand), true, -2},
        {"window 0", request(wire::Kind::Post, 0, kWmCommand), false},
        {"pointer message without a block", request(wire::Kind::Send, 40, kWmSetText), false},
        {"pointer message posted", request(wire::Kind::Post, 40, kWmSetText), false},
        {"plain send", request(wire::Kind::Send, 40, kWmCommand), true},
        {"plain post", request(wire::Kind::Post, 40, kWmCommand), true},
    };
    for (Case& c : cases) {
        // No case sends -1, so finding it afterwards proves that Deliver was not called.
        w.seen_lp = -1;
        c.rq.lparam = c.lp;
        wire::Packet a = Answer(c.rq, w);
        EXPECT_EQ(bool(a.flags & wire::kDelivered), c.delivered) << c.name;
        EXPECT_EQ(w.seen_lp, c.delivered ? c.lp : -1) << c.name;
    }
    // Holds because the plain post is the last case; keep it last.
    EXPECT_FALSE(w.last_send);  // the post was queued, not run
}

TEST(Dispatch, ShowAndActivate) {
    FakeWindows w;
    wire::Packet show = request(wire::Kind::Show, 40);
    show.value = 1;
    EXPECT_EQ(Answer(show, w).value, TRUE);
    show.value = 99;  // not a show command
    // The missing flag is what marks a refusal, as a Show result of 0 is a valid answer.
    EXPECT_FALSE(Answer(show, w).flags & wire::kDelivered);
    EXPECT_EQ(Answer(request(wire::Kind::Activate, 40), w).value, 41);
}

// The result is an index into the calls, or -1. A match counts only once every older call has
// failed or answered without one.
TEST(Dispatch, FindWindowTakesTheOldestProcessWithAMatch) {
    enum State { Pending, Failed, NoMatch, Match };
    struct Case {
        std::vector<State> calls;  // oldest first
        int expect;
    } cases[] = {
        {{Match, Pending}, 0},          // a hung younger one does not hold the answer up
        {{Pending, Match}, -1},         // an older one may still match
        {{Failed, NoMatch, Match}, 2},
        {{Match, Match}, 0},
        {{NoMatch, Failed}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<Call> calls(c.calls.size());
        // A Pending call keeps neither error nor answer; NoMatch is an answer without the
        // delivered flag.
        for (size_t i = 0; i < calls.size(); ++i) {
            if (c.calls[i] == Failed) calls[i].error = "gone";
            if (c.calls[i] == NoMatch || c.calls[i] == Match) {
                calls[i].answer = wire::Packet{};
                calls[i].answer->kind = wire::Kind::Answer;
                if (c.calls[i] == Match) calls[i].answer->flags = wire::kDelivered, calls[i].answer->hwnd = 77;
            }
        }
        EXPECT_EQ(OldestMatch(calls), c.expect) << "case with " << c.calls.size() << " calls, expect " << c.expect;
    }
}
