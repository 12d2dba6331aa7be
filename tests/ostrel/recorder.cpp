// The recorder behind the print engine in the tests, and the shell's values it reads.
#include "tests/ostrel/recorder.h"

#include <cstdarg>
#include <cstring>

#include "ostrel/shell/shell.h"

// Takes the place of the shell and of the printer for the code under test. The globals here are
// the ones the shell would supply, SHOWMESSAGE stores messages instead of showing them, and the
// Record functions stand in for device calls once Install has put them into printCalls. All of
// them write to the one global recorder, which a test scripts beforehand and reads afterwards.
HINSTANCE hInstMain;
HINSTANCE hLibrary;
char szFileName[151];

Recorder recorder;

void SHOWMESSAGE(HWND, UINT, UINT wMessage, ...)
{
    char format[256] = {};
    LoadString(hInstMain, wMessage, format, sizeof format);
    ShownMessage m{wMessage, {}};
    // The argument is fetched only when the message text has a place for it. Reading one that the
    // caller did not pass would be undefined.
    if (std::strstr(format, "%s")) {
        va_list args;
        va_start(args, wMessage);
        m.argument = va_arg(args, const char*);
        va_end(args);
    }
    recorder.messages.push_back(m);
}

static BOOL RecordTextOut(HDC, int x, int y, LPCSTR s, int n)
{
    DeviceCall c{DeviceCall::Text};
    c.x = x;
    c.y = y;
    // The length comes from the caller, so the text need not end in a zero.
    c.text.assign(s, n);
    // Copied at the time of drawing, because the mode may change before the test looks at the
    // call.
    c.bkMode = recorder.bkMode;
    recorder.calls.push_back(c);
    return TRUE;
}

static LONG RecordTabbedTextOut(HDC, int x, int y, LPCSTR s, int n, int nTabs, const int* tabs, int origin)
{
    DeviceCall c{DeviceCall::TabbedText};
    c.x = x;
    c.y = y;
    c.text.assign(s, n);
    c.tabs = nTabs;
    // With no tab positions the array is not touched.
    c.tabStop = nTabs > 0 ? tabs[0] : 0;
    c.tabOrigin = origin;
    c.bkMode = recorder.bkMode;
    recorder.calls.push_back(c);
    return 0;
}

static int RecordEscape(HDC, int escape, int count, LPCSTR in, void*)
{
    switch (escape) {
    case NEWFRAME: {
        recorder.calls.push_back({DeviceCall::NewFrame});
        // Pages count from 1, so an abortAfterPage of 0 never matches. With newFrameResults {1,
        // -1}, page 2 returns -1 and page 3 succeeds again.
        int page = ++recorder.newFrames;
        if (recorder.abortAfterPage == page)
            printJob.bAbort = 1;
        if (page <= (int)recorder.newFrameResults.size())
            return recorder.newFrameResults[page - 1];
        return 1;
    }
    case ENDDOC:
        recorder.calls.push_back({DeviceCall::EndDoc});
        return 1;
    case ABORTDOC:
        recorder.calls.push_back({DeviceCall::AbortDoc});
        return 1;
    case STARTDOC: {
        DeviceCall c{DeviceCall::StartDoc};
        // For STARTDOC the input is the document name and count its length.
        c.text.assign(in, count);
        recorder.calls.push_back(c);
        return recorder.startDocResult;
    }
    case SETABORTPROC:
        recorder.calls.push_back({DeviceCall::SetAbortProc});
        return 1;
    }
    // Other escapes are answered with 0, not supported, and leave no record.
    return 0;
}

static HGDIOBJ RecordSelectObject(HDC, HGDIOBJ obj)
{
    recorder.calls.push_back({DeviceCall::Select});
    // Returns the object passed in, not the one selected before it.
    return obj;
}

// Returns the previous mode so that the caller can restore it. The change makes no entry of its
// own and shows only in the text calls that follow.
static int RecordSetBkMode(HDC, int mode)
{
    int old = recorder.bkMode;
    recorder.bkMode = mode;
    return old;
}

// Clears earlier records and scripted answers before hooking the device calls, so a test must set
// its answers after this call.
void Recorder::Install()
{
    *this = Recorder();
    printCalls.lpfnTextOut = RecordTextOut;
    printCalls.lpfnTabbedTextOut = RecordTabbedTextOut;
    printCalls.lpfnEscape = RecordEscape;
    printCalls.lpfnSelectObject = RecordSelectObject;
    printCalls.lpfnSetBkMode = RecordSetBkMode;
}

int Recorder::Count(DeviceCall::Kind kind) const
{
    int n = 0;
    for (const auto& c : calls)
        n += c.kind == kind;
    return n;
}
