// The font dialog, headless in-process, over the recording driver's faces (as many as its script
// says; every face has the heights 100, 10, 50 and 42 and is of fixed pitch).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"
#include "platform/kernel/eventlog.h"
#include "platform/kernel/eventloop.h"

namespace {

// Runs the real dialog procedure on a modeless dialog, so a test can send it the messages a user's
// clicks would cause and then read its controls and the global fontChoice. SetUp saves that record
// and creates a recording printer DC, from which the dialog lists faces and heights. An idle hook
// answers message boxes, whose texts Boxes() collects afterwards.
class FontDialog : public ::testing::Test {
protected:
    HWND hDlg = 0;
    FONTCHOICE saved{};
    // The id of the idle hook, needed to remove it again.
    int answer = 0;

    void SetUp() override
    {
        // Set before any window or printer DC is created, so that nothing needs a real display and
        // the driver's log is thrown away.
        setenv("WIN_DISPLAY", "headless", 1);
        if (const char* bin = getenv("OST_BIN_DIR"))
            setenv("WIN_SYSTEM_DIR", bin, 1);
        setenv("OST_RECORD_LOG", "/dev/null", 1);
        saved = fontChoice;
        layout = {};
        layout.nLineHeight = 50;
        // Starts at 0 so that a test can see the dialog raise it while open and Cancel put it
        // back.
        printerInfo.bUseDefault = 0;
        Printer("faces=3");
        // A message box waits for an answer inside the SendMessage that caused it, so the test
        // cannot reply by itself. While the program is idle, the hook posts OK to an active window
        // other than the dialog under test.
        answer = kernel::AddIdleHook([this] {
            HWND hActive = GetActiveWindow();
            if (hActive && hActive != hDlg)
                PostMessage(hActive, WM_COMMAND, IDOK, 0);
        });
        // Drops events left from before, so that Boxes() reports only this test's message boxes.
        kernel::TakeEvents();
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture does. The dialog is
        // then closed before its printer DC is deleted, and the saved record goes back last.
        kernel::RemoveIdleHook(answer);
        Close();
        if (printerInfo.hdcPrinter)
            DeleteDC(printerInfo.hdcPrinter);
        printerInfo.hdcPrinter = 0;
        fontChoice = saved;
        unsetenv("OST_RECORD_SCRIPT");
    }

    // Replaces the printer by one that follows the script, for example "faces=250". The script is
    // put in the environment before CreateDC, so that the new DC is made with it. Call it before
    // Open(), which fills the lists from the current DC.
    void Printer(const char* script)
    {
        if (printerInfo.hdcPrinter)
            DeleteDC(printerInfo.hdcPrinter);
        setenv("OST_RECORD_SCRIPT", script, 1);
        printerInfo.hdcPrinter = CreateDC("RECORD", "Rec", "REC:", NULL);
        ASSERT_NE(printerInfo.hdcPrinter, 0);
    }

    // Answers each message box with OK as a user would; the texts shown since the last look.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        // Taking the events also empties the queue, so a second call returns only boxes shown
        // since the first.
        for (auto& e : kernel::TakeEvents())
            if (e.get("type").as_string() == "messagebox") {
                EXPECT_EQ(e.get("title").as_string(), "Select Font");
                // The mask keeps only the icon bits of the style, so the button and default-button
                // bits do not matter.
                EXPECT_EQ(e.get("style").as_int() & 0xF0, MB_ICONEXCLAMATION);
                out.push_back(e.get("text").as_string());
            }
        return out;
    }

    void Open()
    {
        // CreateDialog sends WM_INITDIALOG before it returns, so the lists are already filled and
        // the selection made when Open() ends.
        hDlg = CreateDialog(0, "SelectFont", 0, FONTDLGPROC);
        ASSERT_NE(hDlg, 0);
    }

    void Close()
    {
        // A test may have ended the dialog itself through OK or Cancel, so the window is checked
        // before it is destroyed.
        if (hDlg && IsWindow(hDlg))
            DestroyWindow(hDlg);
        hDlg = 0;
    }

    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> out;
        LRESULT n = SendDlgItemMessage(hDlg, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; i++) {
            // LB_GETTEXT is given no buffer size, so items must stay below 64 characters with
            // their terminator.
            char buf[64] = {};
            SendDlgItemMessage(hDlg, id, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
            out.push_back(buf);
        }
        return out;
    }

    // Gives -1 (LB_ERR) when nothing is selected.
    int Selected(int id) { return (int)SendDlgItemMessage(hDlg, id, LB_GETCURSEL, 0, 0); }

    void PickFace(int index)
    {
        // Setting the selection from code sends no notification, so LBN_SELCHANGE follows by hand,
        // as after a click. The parameter packs the control in the low word and the notification
        // code in the high word.
        SendDlgItemMessage(hDlg, IDC_FACES, LB_SETCURSEL, (WPARAM)index, 0);
        SendMessage(hDlg, WM_COMMAND, IDC_FACES, MAKELPARAM(GetDlgItem(hDlg, IDC_FACES), LBN_SELCHANGE));
    }

    // The first checked button of a group, or 0 if none is. The ids from first to last must be
    // consecutive.
    int Checked(int first, int last)
    {
        for (int id = first; id <= last; id++)
            if (IsDlgButtonChecked(hDlg, id))
                return id;
        return 0;
    }
};

TEST_F(FontDialog, ListsTheFirst200FacesInTheOrderReported)
{
    // More faces than the list takes: the first 200 are kept and the other 50 left out.
    Printer("faces=250");
    Open();
    auto faces = Items(IDC_FACES);
    ASSERT_EQ(faces.size(), 200u);
    EXPECT_EQ(faces.front(), "Record Face 001");
    EXPECT_EQ(faces[1], "Record Face 002");
    EXPECT_EQ(faces.back(), "Record Face 200");
    EXPECT_EQ(fontChoice.lFaceCount, 200);
}

TEST_F(FontDialog, OpensOnTheFirstFaceAndHeightThatBeginWithTheCurrentOnes)
{
    Printer("faces=12");
    // Matched as a beginning and without regard to case: 001 to 009 do not begin with "01", so 010
    // at index 9 is the first hit.
    lstrcpy(fontChoice.szFace, "record face 01");
    layout.nLineHeight = 10;
    Open();
    EXPECT_EQ(Selected(IDC_FACES), 9);  // Record Face 010
    EXPECT_EQ(Items(IDC_HEIGHTS), (std::vector<std::string>{"100", "10", "50", "42"}));
    EXPECT_EQ(Selected(IDC_HEIGHTS), 0);  // 100 begins with 10 and comes first
    EXPECT_EQ(printerInfo.bUseDefault, 1);

    // Cancel leaves the flag as the dialog found it
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(printerInfo.bUseDefault, 0);
}

TEST_F(FontDialog, AFaceNotFoundLeavesTheHeightsEmpty)
{
    lstrcpy(fontChoice.szFace, "Nothing Like It");
    Open();
    EXPECT_EQ(Items(IDC_FACES).size(), 3u);
    EXPECT_EQ(Selected(IDC_FACES), -1);
    EXPECT_TRUE(Items(IDC_HEIGHTS).empty());
    EXPECT_EQ(fontChoice.lSizeCount, 0);
    // nor are sizes enumerated for an index outside the table
    LOADSIZES(hDlg, -1);
    EXPECT_EQ(fontChoice.lSizeCount, 0);
    // Three faces have the indexes 0 to 2, so 3 is the first one outside. In the call after this,
    // the low word of 0x10002 is 2, a valid face, and its four heights are loaded.
    LOADSIZES(hDlg, 3);
    EXPECT_EQ(fontChoice.lSizeCount, 0);
    LOADSIZES(hDlg, 0x10002);  // only the low word counts
    EXPECT_EQ(fontChoice.lSizeCount, 4);
}

TEST_F(FontDialog, PickingAFaceSelectsItsFirstHeightAndOrsItsPitch)
{
    fontChoice.bPitch = 2;  // kept from an earlier run
    fontChoice.bPitchFamily = 0;
    Open();
    EXPECT_EQ(Checked(IDC_VARIABLE, IDC_PITCHDEFAULT), IDC_VARIABLE);
    // Proof and Italic are set by hand to values the face does not have, so that the change made
    // by picking it becomes visible.
    CheckRadioButton(hDlg, IDC_PROOF, IDC_QUALITYDEFAULT, IDC_PROOF);
    CheckDlgButton(hDlg, IDC_ITALIC, 1);
    PickFace(1);
    EXPECT_EQ(fontChoice.lFace, 1);
    EXPECT_EQ(Items(IDC_HEIGHTS).size(), 4u);
    EXPECT_EQ(Selected(IDC_HEIGHTS), 0);
    // the face's own quality and the style of its last size replace what was shown
    EXPECT_EQ(Checked(IDC_PROOF, IDC_QUALITYDEFAULT), IDC_QUALITYDEFAULT);
    EXPECT_FALSE(IsDlgButtonChecked(hDlg, IDC_ITALIC));
    // the face's fixed pitch joins the variable one: a mix shows as Default
    EXPECT_EQ(fontChoice.bPitch, 3);
    EXPECT_EQ(Checked(IDC_VARIABLE, IDC_PITCHDEFAULT), IDC_PITCHDEFAULT);
}

TEST_F(FontDialog, OkStoresTheChoiceWithThePitchNibbleOnly)
{
    struct {
        int pitchButton;
        BYTE pitchFamily;
        BYTE pitch;
    } cases[] = {
        {IDC_VARIABLE, 0x32, 2},
        {IDC_FIXED, 0x31, 1},
        {IDC_PITCHDEFAULT, 0x30, 0},
    };
    for (auto& c : cases) {
        Open();
        PickFace(2);
        SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_SETCURSEL, 2, 0);
        // Gives the family nibble a known value of 3 just before OK. Only the low nibble may
        // change: Variable makes 0x32, Fixed 0x31 and Default 0x30.
        fontChoice.bPitchFamily = 0x31;
        CheckDlgButton(hDlg, IDC_ITALIC, 1);
        CheckDlgButton(hDlg, IDC_UNDERLINE, 0);
        CheckDlgButton(hDlg, IDC_STRIKEOUT, 1);
        CheckRadioButton(hDlg, IDC_PROOF, IDC_QUALITYDEFAULT, IDC_DRAFT);
        CheckRadioButton(hDlg, IDC_VARIABLE, IDC_PITCHDEFAULT, c.pitchButton);
        SendMessage(hDlg, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(fontChoice.lFace, 2);
        EXPECT_EQ(fontChoice.lSize, 2);
        EXPECT_EQ(fontChoice.nSizeHeight[fontChoice.lSize], 50);
        EXPECT_EQ(fontChoice.bItalic, 1);
        EXPECT_EQ(fontChoice.bUnderline, 0);
        EXPECT_EQ(fontChoice.bStrikeOut, 1);
        EXPECT_EQ(fontChoice.bQuality, 1);
        EXPECT_EQ(fontChoice.bPitchFamily, c.pitchFamily) << c.pitchButton;
        EXPECT_EQ(fontChoice.bPitch, c.pitch) << c.pitchButton;
        Close();
    }
}

TEST_F(FontDialog, DoubleClickOnAHeightConfirmsWhatIsSelected)
{
    Open();
    PickFace(1);
    SendDlgItemMessage(hDlg, IDC_HEIGHTS, LB_SETCURSEL, 3, 0);
    // Cleared so that the 3 expected below can only come from the list's selection at the time of
    // the double click.
    fontChoice.lSize = 0;
    SendMessage(hDlg, WM_COMMAND, IDC_HEIGHTS, MAKELPARAM(GetDlgItem(hDlg, IDC_HEIGHTS), LBN_DBLCLK));
    EXPECT_EQ(fontChoice.lFace, 1);
    EXPECT_EQ(fontChoice.lSize, 3);
    EXPECT_EQ(fontChoice.nSizeHeight[3], 42);
}

TEST_F(FontDialog, OkWithoutAFaceOrAHeightSaysSoAndStaysOpen)
{
    lstrcpy(fontChoice.szFace, "Record Face 002");
    layout.nLineHeight = 77;  // no size is that high
    fontChoice.lFace = 0;
    fontChoice.lSize = 0;
    Open();
    EXPECT_EQ(Selected(IDC_FACES), 1);
    EXPECT_EQ(Selected(IDC_HEIGHTS), -1);
    // OK takes the face first and the height second. The height is missing, so it stops halfway:
    // lFace is already 1 while lSize keeps its old 0.
    SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No size selected"}));
    EXPECT_EQ(fontChoice.lFace, 1);  // taken before the height was found missing
    EXPECT_EQ(fontChoice.lSize, 0);

    // Removes the selection, then double-clicks the face list, which confirms like OK and now
    // stops at the missing face.
    SendDlgItemMessage(hDlg, IDC_FACES, LB_SETCURSEL, (WPARAM)-1, 0);
    SendMessage(hDlg, WM_COMMAND, IDC_FACES, MAKELPARAM(GetDlgItem(hDlg, IDC_FACES), LBN_DBLCLK));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No font selected"}));

    // Cancel takes back the face that the stopped OK took
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(fontChoice.lFace, 0);
    EXPECT_EQ(fontChoice.lSize, 0);
}

// Compares field by field, since a memcmp of the whole structure would also compare padding bytes,
// whose values are not defined. A field added to FONTCHOICE has to be added here too, or Cancel
// could lose it unnoticed.
bool Same(const FONTCHOICE& a, const FONTCHOICE& b)
{
// Compares the full array, including entries beyond the counts and bytes after a string's end, so
// leftovers of an enumeration are noticed as well.
#define SAMEARRAY(f) (memcmp(a.f, b.f, sizeof a.f) == 0)
    return SAMEARRAY(szFaces) && SAMEARRAY(bFaceCharSet) && SAMEARRAY(bFacePitchFamily) && SAMEARRAY(bFaceQuality) &&
           SAMEARRAY(nSizeHeight) && SAMEARRAY(nSizeWidth) && SAMEARRAY(szFace) && a.lFaceCount == b.lFaceCount &&
           a.lSizeCount == b.lSizeCount && a.lFace == b.lFace && a.lSize == b.lSize && a.nWeight == b.nWeight &&
           a.bItalic == b.bItalic && a.bUnderline == b.bUnderline && a.bStrikeOut == b.bStrikeOut &&
           a.bQuality == b.bQuality && a.bPitchFamily == b.bPitchFamily && a.bPitch == b.bPitch &&
           a.bCharSet == b.bCharSet && a.bNoFontChosen == b.bNoFontChosen;
#undef SAMEARRAY
}

TEST_F(FontDialog, CancelLeavesTheRecordAsTheDialogFoundIt)
{
    // a choice confirmed earlier, with sizes of a face that the dialog's enumerations replace
    Printer("faces=5");
    lstrcpy(fontChoice.szFace, "Record Face 004");
    fontChoice.lFace = 3;
    fontChoice.lSize = 1;
    fontChoice.lFaceCount = 4;
    lstrcpy(fontChoice.szFaces[3], "Record Face 004");
    fontChoice.lSizeCount = 2;
    // 77 is not among the driver's heights of 100, 10, 50 and 42, so finding it after Cancel
    // proves that the old table came back and was not enumerated again.
    fontChoice.nSizeHeight[1] = 77;
    fontChoice.nSizeWidth[1] = 33;
    fontChoice.bItalic = 1;
    fontChoice.bPitch = 2;
    fontChoice.bQuality = 2;
    fontChoice.bNoFontChosen = 0;
    FONTCHOICE before = fontChoice;

    Open();
    PickFace(0);
    CheckDlgButton(hDlg, IDC_UNDERLINE, 1);
    // Without a difference at this point, the comparison after Cancel would pass even if Cancel
    // restored nothing.
    ASSERT_FALSE(Same(fontChoice, before)) << "the dialog changed nothing to take back";
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Same(fontChoice, before));
    EXPECT_EQ(fontChoice.nSizeHeight[fontChoice.lSize], 77);
}

}  // namespace
