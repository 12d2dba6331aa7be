// The queue's choice of the current entry and the placement arithmetic of dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel/shell/shell.h"

namespace {

// The queue as the combo box keeps it, driven as the main dialog drives it: entries are added at
// the end, the current one is deleted, and every change is followed by a refresh.
struct Queue {
    std::vector<std::string> entries;
    int selected = -1;
    int32_t current = 0;  // lQueueCurrent

    void Refresh()
    {
        current = QUEUECURRENT((int32_t)entries.size(), selected, current);
        selected = entries.empty() ? -1 : current;
    }
    void Add(const std::string& s)
    {
        entries.push_back(s);
        Refresh();
    }
    void Ignore()
    {
        current = selected;
        if (selected >= 0) {
            entries.erase(entries.begin() + selected);
            selected = -1;
        }
        Refresh();
    }
    std::string Current() const { return selected >= 0 ? entries[selected] : ""; }
};

TEST(QueueCurrent, Table)
{
    struct {
        int32_t count, selected, previous, expected;
    } cases[] = {
        {0, -1, 0, 0},  {0, -1, 5, 0},   // empty
        {1, -1, 0, 0},                   // the first entry added becomes current
        {3, 2, 0, 2},                    // a current entry stays current
        {4, -1, 1, 1},                   // deleted the second: the one that followed it
        {2, -1, 2, 1},                   // deleted the last: the new last
        {2, -1, 0, 0},                   // deleted the first
        {3, -1, -1, 0},                  // Ignore with nothing current
    };
    for (auto& c : cases)
        EXPECT_EQ(QUEUECURRENT(c.count, c.selected, c.previous), c.expected)
            << c.count << " " << c.selected << " " << c.previous;
}

TEST(QueueCurrent, PrintAllTakesTheQueueInOrder)
{
    Queue q;
    for (const char* s : {"A", "B", "C", "D", "E"})
        q.Add(s);
    EXPECT_EQ(q.Current(), "A");
    std::vector<std::string> printed;
    while (!q.entries.empty()) {
        printed.push_back(q.Current());
        q.Ignore();
    }
    EXPECT_EQ(printed, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(q.current, 0);
}

TEST(QueueCurrent, HandOffsKeepTheCurrentEntryAndDeletingTheLastMovesBack)
{
    Queue q;
    q.Add("letter.txt");
    q.selected = 0;
    q.Add("");  // an empty hand-off is an entry too
    q.Add("b.txt");
    EXPECT_EQ(q.Current(), "letter.txt");
    q.selected = 2;  // the user picks the last entry
    q.Refresh();
    q.Ignore();
    EXPECT_EQ(q.current, 1);
    EXPECT_EQ(q.Current(), "");
    q.Ignore();
    q.Ignore();
    EXPECT_TRUE(q.entries.empty());
    EXPECT_EQ(q.current, 0);
}

TEST(CenterPoint, PlacementArithmetic)
{
    struct {
        int cxScreen, cyScreen;
        RECT dlg;
        bool hasParent;
        RECT parent;
        int x, y;
    } cases[] = {
        {640, 480, {0, 0, 300, 200}, false, {}, 170, 140},
        {640, 480, {10, 10, 311, 211}, false, {}, 169, 139},
        {640, 480, {0, 0, 700, 500}, false, {}, 0, 0},       // larger than the screen
        {640, 480, {0, 0, 100, 50}, true, {100, 100, 300, 200}, 150, 125},
        {640, 480, {0, 0, 100, 50}, true, {560, 100, 760, 200}, 540, 125},  // pushed left
        {640, 480, {0, 0, 200, 100}, true, {-150, 400, -50, 460}, 0, 380},  // stopped at 0, pushed up
        {640, 480, {0, 0, 101, 51}, true, {0, 0, 200, 100}, 49, 24},        // truncating halves
    };
    for (auto& c : cases) {
        POINT pt = CENTERPOINT(c.cxScreen, c.cyScreen, &c.dlg, c.hasParent ? &c.parent : nullptr);
        EXPECT_EQ(pt.x, c.x);
        EXPECT_EQ(pt.y, c.y);
    }
}

}  // namespace
