// The page options dialog, headless in-process: the margin check over its fields, and what OK and
// Cancel leave in the page format.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "ostrel/print/print.h"
#include "ostrel/shell/shell.h"

namespace {

// Opens the real dialog procedure on a known page format and layout, then works through its
// controls. Edits stay in the dialog until a WM_COMMAND with IDOK stores them in the global
// pageFormat. SetUp has to fill both globals before it creates the dialog, because the fields are
// loaded from them at that point. The format found at the start is put back by TearDown.
class PageOptions : public ::testing::Test {
protected:
    HWND hDlg = 0;
    PAGEFORMAT saved{};

    void SetUp() override
    {
        setenv("WIN_DISPLAY", "headless", 1);
        saved = pageFormat;
        layout = {};
        // At 300 dots per inch this page is 8 inches wide and 10 inches high, which the margin
        // cases build on.
        layout.nHorzRes = 2400;
        layout.nVertRes = 3000;
        layout.nLogPixelsX = 300;
        layout.nLogPixelsY = 300;
        layout.nLinesPerPage = 57;
        lstrcpy(pageFormat.szHeader, "&F");
        lstrcpy(pageFormat.szFooter, "Page &p");
        lstrcpy(pageFormat.szLeft, ".75");
        lstrcpy(pageFormat.szRight, ".75");
        lstrcpy(pageFormat.szTop, "1");
        lstrcpy(pageFormat.szBottom, "1");
        lstrcpy(pageFormat.szDecimal, ".");
        pageFormat.bExpandTabs = 1;
        pageFormat.nTabSize = 8;
        hDlg = CreateDialog(0, "PageFormatBox", 0, PAGEFORMATDLGPROC);
        ASSERT_NE(hDlg, 0);
    }

    void TearDown() override
    {
        // OK or Cancel may already have closed the dialog, so the handle alone does not show that
        // a window is left.
        if (hDlg && IsWindow(hDlg))
            DestroyWindow(hDlg);
        pageFormat = saved;
    }

    std::string Text(int id)
    {
        char buf[200] = {};
        GetDlgItemText(hDlg, id, buf, sizeof buf);
        return buf;
    }

    // Changes the four edit fields only. pageFormat keeps its margins.
    void SetMargins(const char* left, const char* right, const char* top, const char* bottom)
    {
        SetDlgItemText(hDlg, IDC_LEFTMARGIN, left);
        SetDlgItemText(hDlg, IDC_RIGHTMARGIN, right);
        SetDlgItemText(hDlg, IDC_TOPMARGIN, top);
        SetDlgItemText(hDlg, IDC_BOTTOMMARGIN, bottom);
    }
};

TEST_F(PageOptions, OpensWithThePageFormatAndTheLayoutsLineCount)
{
    EXPECT_EQ(Text(IDC_HEADERTEXT), "&F");
    EXPECT_EQ(Text(IDC_HEADERTEXT + 1), "Page &p");
    EXPECT_EQ(Text(IDC_LEFTMARGIN), ".75");
    EXPECT_EQ(Text(IDC_BOTTOMMARGIN), "1");
    EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDC_EXPANDTABS));
    EXPECT_EQ(Text(IDC_TABSIZE), "8");
    EXPECT_EQ(Text(IDC_LINESPERPAGE), "57");
    // The header's whole text is selected.
    LRESULT sel = SendDlgItemMessage(hDlg, IDC_HEADERTEXT, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(sel), 0);
    // The selection ends after the two characters of "&F".
    EXPECT_EQ(HIWORD(sel), 2);
    // The six texts take 149 characters, no more.
    std::string longer(160, 'x');
    SetDlgItemText(hDlg, IDC_HEADERTEXT, "");
    // The text goes in through EM_REPLACESEL, as typing would, because an edit control's limit
    // does not hold back text set with SetDlgItemText. Of the 160 characters 149 remain.
    SendDlgItemMessage(hDlg, IDC_HEADERTEXT, EM_REPLACESEL, 0, (LPARAM)longer.c_str());
    EXPECT_EQ(Text(IDC_HEADERTEXT).size(), 149u);
}

// Four margin texts, the separator in force and the expected code. 1 means the margins fit. -8025
// to -8028 name the left, right, top or bottom field as the one at fault, and 0 means that each
// margin is good but a pair leaves no room. A margin must be smaller than the page: 8 inches are
// 2400 dots, the full width, and fail alone. So do 4 and 4 as a pair, 1200 + 1200, while 3.99 and
// 4 give 1197 + 1200 = 2397 and pass.
struct MarginCase {
    const char* left;
    const char* right;
    const char* top;
    const char* bottom;
    const char* separator;
    int code;
};

// Takes the open dialog from PageOptions and the table row from WithParamInterface.
class MarginCheck : public PageOptions, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(MarginCheck, Code)
{
    const MarginCase& c = GetParam();
    // The dialog has no field for the separator, so the check takes it from pageFormat. It is set
    // before the copy below, which would otherwise differ.
    lstrcpy(pageFormat.szDecimal, c.separator);
    SetMargins(c.left, c.right, c.top, c.bottom);
    PAGEFORMAT before = pageFormat;
    EXPECT_EQ(CHECKMARGINS(hDlg), c.code) << c.left << "|" << c.right << "|" << c.top << "|" << c.bottom;
    EXPECT_EQ(memcmp(&before, &pageFormat, sizeof before), 0) << "the check changes nothing";
}

// A 2400 by 3000 printer at 300 dots per inch.
INSTANTIATE_TEST_SUITE_P(
    Table, MarginCheck,
    ::testing::Values(MarginCase{".75", ".75", "1", "1", ".", 1},
                      MarginCase{"8", "0", "1", "1", ".", -8025},
                      MarginCase{"0", "8", "1", "1", ".", -8026},
                      MarginCase{"0", "0", "10", "1", ".", -8027},
                      MarginCase{"0", "0", "1", "10", ".", -8028},
                      MarginCase{"4", "4", "1", "1", ".", 0},
                      MarginCase{"3.99", "4", "1", "1", ".", 1},
                      MarginCase{"1", "1", "5", "5", ".", 0},
                      MarginCase{"1", "1", "1 ", "1", ".", -8027},
                      MarginCase{",75", ".75", "1", "1", ".", -8025},
                      MarginCase{",75", ".75", "1", "1", ",", -8026},   // the full stop is no separator there
                      MarginCase{",75", "3,99", "1", "1", ",", 1},
                      MarginCase{"", "", "", "", ".", 1},
                      MarginCase{"-1", "1", "1", "1", ".", -8025},
                      MarginCase{"1", "1", "x", "y", ".", -8027},      // the first field at fault
                      MarginCase{"1", "1", "1", "\xb2", ".", -8028},   // no digits beyond ASCII
                      MarginCase{"99999", "0", "0", "0", ".", -8025}));

TEST_F(PageOptions, OkStoresAllEightValues)
{
    SetDlgItemText(hDlg, IDC_HEADERTEXT, "Head &p");
    SetDlgItemText(hDlg, IDC_HEADERTEXT + 1, "");
    SetMargins("1", "2", ".5", "0");
    CheckDlgButton(hDlg, IDC_EXPANDTABS, 0);
    // A negative size is stored as it is, with its sign.
    SetDlgItemText(hDlg, IDC_TABSIZE, "-3");
    // These margins pass the check: 300 + 600 dots across and 150 + 0 down. SendMessage returns
    // only after the command is handled, so the results can be read at once.
    SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    EXPECT_STREQ(pageFormat.szHeader, "Head &p");
    EXPECT_STREQ(pageFormat.szFooter, "");
    EXPECT_STREQ(pageFormat.szLeft, "1");
    EXPECT_STREQ(pageFormat.szRight, "2");
    EXPECT_STREQ(pageFormat.szTop, ".5");
    EXPECT_STREQ(pageFormat.szBottom, "0");
    EXPECT_EQ(pageFormat.bExpandTabs, 0);
    EXPECT_EQ(pageFormat.nTabSize, -3);
}

TEST_F(PageOptions, ATabSizeThatIsNoNumberIsStoredAsZero)
{
    // Only the tab size is affected. The other values are stored as usual, and the margins from
    // SetUp let OK go through.
    SetDlgItemText(hDlg, IDC_TABSIZE, "abc");
    SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(pageFormat.nTabSize, 0);
    EXPECT_EQ(pageFormat.bExpandTabs, 1);
}

TEST_F(PageOptions, CancelStoresNothing)
{
    PAGEFORMAT before = pageFormat;
    SetDlgItemText(hDlg, IDC_HEADERTEXT, "changed");
    // Margins that OK would accept, 600 + 600 dots each way, so it is Cancel and not a failed
    // check that leaves the format alone.
    SetMargins("2", "2", "2", "2");
    CheckDlgButton(hDlg, IDC_EXPANDTABS, 0);
    SetDlgItemText(hDlg, IDC_TABSIZE, "4");
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(memcmp(&before, &pageFormat, sizeof before), 0);
}

}  // namespace
