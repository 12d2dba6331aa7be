// Print jobs: the progress dialog's life, the print-all loop over the queue, and every failure of
// a job's start, with real dialogs (headless) and a recorder in place of the printer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel/print/print.h"
#include "ostrel/printer/printer.h"
#include "ostrel/shell/shell.h"
#include "platform/kernel/eventlog.h"
#include "platform/kernel/faults.h"
#include "tests/ostrel/recorder.h"

namespace {

// The main dialog's part in a job: command 5 drops the current entry and refreshes the queue.
BOOL QueueDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && wParam == ID_IGNORE) {
        // CB_GETCURSEL gives a negative value when nothing is selected. Then nothing is deleted,
        // but the queue is still refreshed.
        lQueueCurrent = (int32_t)SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETCURSEL, 0, 0);
        if (lQueueCurrent >= 0)
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_DELETESTRING, (WPARAM)lQueueCurrent, 0);
        UPDATEQUEUE(hDlg);
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE leaves other messages to
    // its default handling.
    return message == WM_INITDIALOG;
}

// Gives each test a temporary directory for its files, a real PrintFile dialog holding the queue,
// and a page layout with known numbers. The recorder collects device calls and messages. Injected
// faults are reset before and after, so a failure armed by one test cannot strike in another.
class Job : public ::testing::Test {
protected:
    std::filesystem::path dir;
    HWND hDlg = 0;

    void SetUp() override
    {
        setenv("WIN_DISPLAY", "headless", 1);
        char tmpl[] = "/tmp/ostrel-job-XXXXXX";
        dir = mkdtemp(tmpl);
        recorder.Install();
        kernel::ResetFaults();
        hDlg = CreateDialog(0, "PrintFile", 0, QueueDialog);
        ASSERT_NE(hDlg, 0);
        lQueueCurrent = 0;
        layout = {};
        // The margins leave 2400 of the 3000 units. nLinesPerPage is the whole page's count, 3000
        // / 50 = 60, with the margins not taken off.
        layout.nVertRes = 3000;
        layout.nTopMargin = 300;
        layout.nBottomMargin = 300;
        layout.nLineHeight = 50;
        layout.nLinesPerPage = 60;
        layout.nCharsPerLine = 78;
        layout.nHalfInch = 150;
        printerInfo.hdcPrinter = 1;  // the recorder stands for the device
        lstrcpy(printerInfo.szDevice, "Recorder");
        // Points at the terminator of the device name, so the port reads as empty.
        printerInfo.pszPort = printerInfo.szDevice + lstrlen(printerInfo.szDevice);
        kernel::TakeEvents();
    }

    void TearDown() override
    {
        kernel::ResetFaults();
        printerInfo.hdcPrinter = 0;
        DestroyWindow(hDlg);
        std::filesystem::remove_all(dir);
    }

    std::string Write(const std::string& name, int lines)
    {
        std::string path = (dir / name).string();
        std::ofstream out(path);
        for (int i = 0; i < lines; i++)
            out << name << " " << i << "\n";
        return path;
    }

    void Queue(const std::vector<std::string>& names)
    {
        for (auto& n : names)
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_ADDSTRING, 0, (LPARAM)n.c_str());
        UPDATEQUEUE(hDlg);
        // SETPRFILE is handed szFileName, so the name of the current entry has to be copied there
        // before a job starts.
        GetDlgItemText(hDlg, IDC_QUEUE, szFileName, MAX_FILENAME + 1);
    }

    std::vector<std::string> Documents() const
    {
        // In the order the documents were started, whether or not they were finished.
        std::vector<std::string> docs;
        for (auto& c : recorder.calls)
            if (c.kind == DeviceCall::StartDoc)
                docs.push_back(c.text);
        return docs;
    }

    std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        int n = (int)SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            // CB_GETLBTEXT takes no buffer size, so entries must be shorter than 160 characters.
            char buf[160] = {};
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_GETLBTEXT, i, (LPARAM)buf);
            out.push_back(buf);
        }
        return out;
    }

    int Beeps()
    {
        int n = 0;
        for (auto& e : kernel::TakeEvents())
            n += e.get("type").as_string() == "beep";
        return n;
    }

    // After every job: no progress dialog, the main dialog usable, nothing of the job left.
    void ExpectIdle()
    {
        EXPECT_EQ(printJob.hwndAbort, 0);
        // Searching by title also finds a dialog that is still open although its handle has been
        // cleared.
        EXPECT_EQ(FindWindow(NULL, "Print File in Progress"), 0);
        EXPECT_TRUE(IsWindowEnabled(hDlg));
        EXPECT_EQ(printJob.hLineBuf, 0);
        EXPECT_EQ(printJob.lpfnAbortDlg, nullptr);
        EXPECT_EQ(printJob.lpfnAbortProc, nullptr);
    }
};

// The queue's rules on the real combo box: each step, then what the dialog shows.
TEST_F(Job, QueueRefreshAfterEachChange)
{
    enum Op { Add, Ignore, Pick };
    // The rows form one sequence on the same combo box, so each expectation depends on the rows
    // before it. item counts from 1 while the combo box counts from 0: picking index 2 shows item
    // 3. Ignore needs at least one entry, and all needs two.
    struct {
        Op op;
        const char* text;  // Add: the entry; Pick: the index as text
        const char* current;
        int item, count;
        bool ignore, all;
    } steps[] = {
        {Add, "letter.txt", "letter.txt", 1, 1, true, false},  // the first entry becomes current
        {Add, "b.txt", "letter.txt", 1, 2, true, true},        // adding keeps the current entry
        {Add, "", "letter.txt", 1, 3, true, true},             // an empty text is an entry too
        {Add, "d.txt", "letter.txt", 1, 4, true, true},
        {Ignore, nullptr, "b.txt", 1, 3, true, true},          // the one that followed
        {Pick, "2", "d.txt", 3, 3, true, true},
        {Ignore, nullptr, "", 2, 2, true, true},               // the last went: the new last
        {Ignore, nullptr, "b.txt", 1, 1, true, false},
        {Ignore, nullptr, "", 0, 0, false, false},
        {Ignore, nullptr, "", 0, 0, false, false},             // nothing left to drop
        {Add, "again.txt", "again.txt", 1, 1, true, false},
    };
    int n = 0;
    for (auto& s : steps) {
        n++;
        if (s.op == Add)
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_ADDSTRING, 0, (LPARAM)s.text);
        else if (s.op == Pick)
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_SETCURSEL, (WPARAM)atoi(s.text), 0);
        // Ignore goes through QueueDialog, which refreshes the queue itself. Adding or selecting
        // by message does not run that command, so the refresh is called directly.
        if (s.op == Ignore)
            SendMessage(hDlg, WM_COMMAND, ID_IGNORE, 0);
        else
            UPDATEQUEUE(hDlg);
        char text[160] = {};
        GetDlgItemText(hDlg, IDC_QUEUE, text, sizeof text);
        EXPECT_STREQ(text, s.current) << "step " << n;
        EXPECT_EQ((int)GetDlgItemInt(hDlg, IDC_ITEM, NULL, TRUE), s.item) << "step " << n;
        EXPECT_EQ((int)GetDlgItemInt(hDlg, IDC_COUNT, NULL, TRUE), s.count) << "step " << n;
        EXPECT_EQ(lQueueCount, s.count) << "step " << n;
        // IsWindowEnabled may return any nonzero value for true; the double negation makes it
        // comparable with a bool.
        EXPECT_EQ(!!IsWindowEnabled(GetDlgItem(hDlg, ID_IGNORE)), s.ignore) << "step " << n;
        EXPECT_EQ(!!IsWindowEnabled(GetDlgItem(hDlg, ID_ALL)), s.all) << "step " << n;
    }
}

TEST_F(Job, OkPrintsOneDocumentNamedAfterTheFile)
{
    lstrcpy(szFileName, Write("one.txt", 10).c_str());
    // The last argument is 0, so this one file is printed without walking the queue.
    EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, 0), 1);
    EXPECT_EQ(Documents(), (std::vector<std::string>{szFileName}));
    EXPECT_EQ(recorder.Count(DeviceCall::SetAbortProc), 1);
    EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 1);
    EXPECT_TRUE(recorder.messages.empty());
    ExpectIdle();
}

TEST_F(Job, AllWalksTheQueueInOrderAndBeepsWhenItRunsOut)
{
    std::string a = Write("a.txt", 3), b = Write("b.txt", 3), c = Write("c.txt", 3);
    Queue({a, b, c});
    EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, 1), 1);
    EXPECT_EQ(Documents(), (std::vector<std::string>{a, b, c}));
    EXPECT_TRUE(Entries().empty());
    // One beep for the whole run when the queue is empty, not one for each file.
    EXPECT_EQ(Beeps(), 1);
    EXPECT_TRUE(recorder.messages.empty());
    ExpectIdle();
}

TEST_F(Job, AllStopsAtAnEmptyEntry)
{
    std::string a = Write("a.txt", 3), c = Write("c.txt", 3);
    Queue({a, "", c});
    // The result is still 1, although the empty entry ends the walk with a message. Only the
    // printed file has left the queue; the empty entry and the file after it stay.
    EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, 1), 1);
    EXPECT_EQ(Documents(), (std::vector<std::string>{a}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].number, 3007u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"", c}));
    ExpectIdle();
}

TEST_F(Job, AnErrorOrAnAbortKeepsTheFileAndTheRestQueued)
{
    // b has 100 lines, more than the 60 of a whole page, so it needs a second page; the other two
    // fit on one.
    std::string a = Write("a.txt", 3), b = Write("b.txt", 100), c = Write("c.txt", 3);
    Queue({a, b, c});
    // The results are used up one per page end: 1 goes to the only page of a, the error to the
    // first page of b.
    recorder.newFrameResults = {1, SP_OUTOFDISK};  // b's first page end
    EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, 1), 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{b, c}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].number, 3065u);
    EXPECT_EQ(recorder.messages[0].argument, b);
    ExpectIdle();

    // Installing the recorder again drops the calls and messages of the first run. The file name
    // is then read again, because b has become the current entry.
    recorder.Install();
    GetDlgItemText(hDlg, IDC_QUEUE, szFileName, MAX_FILENAME + 1);
    recorder.abortAfterPage = 1;
    // An abort is not an error: the result is 1 and no message appears. b stays queued all the
    // same, and c is not started.
    EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, 1), 1);
    EXPECT_EQ(Documents(), (std::vector<std::string>{b}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{b, c}));
    EXPECT_TRUE(recorder.messages.empty());
    ExpectIdle();
}

TEST_F(Job, FailuresOfTheJobsStart)
{
    lstrcpy(szFileName, Write("one.txt", 3).c_str());
    // The arrange functions capture nothing, so they convert to plain function pointers and work
    // through globals. An empty list means that the job fails without a message. In the margin
    // cases, 2900 + 100 uses up all 3000 units of the page, and 0 + 2810 leaves 190, less than
    // four lines of 50.
    struct {
        const char* what;
        void (*arrange)();
        std::vector<unsigned> messages;
    } cases[] = {
        {"procedure instance", [] { kernel::FailAllocationOfKind(kernel::AllocKind::ProcInstance, 1); }, {}},
        {"second procedure instance", [] { kernel::FailAllocationOfKind(kernel::AllocKind::ProcInstance, 2); }, {}},
        {"line buffer", [] { kernel::FailAllocationOfKind(kernel::AllocKind::Global, 1); }, {3015}},
        {"document start", [] { recorder.startDocResult = SP_ERROR; }, {3061}},
        {"no line fits", [] { layout.nLineHeight = 0; }, {}},
        // margins checked against another printer's page: said before anything starts
        {"no room between the margins", [] { layout.nTopMargin = 2900; layout.nBottomMargin = 100; }, {3070}},
        {"room for the header and footer only", [] { layout.nTopMargin = 0; layout.nBottomMargin = 2810; }, {3070}},
        {"a line taller than the page", [] { layout.nLineHeight = 3100; layout.nLinesPerPage = 0; }, {3070}},
    };
    for (auto& c : cases) {
        // Every failure is tried for a single file and for the queue, and must end the same way.
        for (int16_t bAll : {0, 1}) {
            // An earlier round may have left a fault armed, a failing device result or a changed
            // layout, so all of them are put back before the next.
            recorder.Install();
            kernel::ResetFaults();
            layout.nLineHeight = 50;
            layout.nLinesPerPage = 60;
            layout.nTopMargin = 300;
            layout.nBottomMargin = 300;
            if (bAll)
                Queue({szFileName});
            // Comes after the queue is filled, so that an injected fault is counted from the start
            // of the job and not used up by the preparation.
            c.arrange();
            EXPECT_EQ(SETPRFILE(hDlg, 0, szFileName, bAll), 0) << c.what;
            std::vector<unsigned> shown;
            for (auto& m : recorder.messages)
                shown.push_back(m.number);
            EXPECT_EQ(shown, c.messages) << c.what;
            // No document may be ended and no page sent out, even in the cases that fail after the
            // job has begun to set itself up.
            EXPECT_EQ(recorder.Count(DeviceCall::EndDoc), 0) << c.what;
            EXPECT_EQ(recorder.Count(DeviceCall::NewFrame), 0) << c.what;
            ExpectIdle();
            // A failed job keeps its entry in the queue, so it is removed here before the next
            // round adds its own.
            SendDlgItemMessage(hDlg, IDC_QUEUE, CB_RESETCONTENT, 0, 0);
            UPDATEQUEUE(hDlg);
        }
    }
    layout.nTopMargin = 300;
    layout.nBottomMargin = 300;
}

}  // namespace
