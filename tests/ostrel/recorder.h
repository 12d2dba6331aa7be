// The shell's values as the print engine sees them, and a recorder of messages and device calls,
// so that the engine runs in a test without dialogs or a printer.
#pragma once

#include <string>
#include <vector>

#include "ostrel/print/print.h"

struct ShownMessage {
    unsigned number;
    std::string argument;  // the first %s argument, when the text has one
};

// One call that reached the device.
struct DeviceCall {
    enum Kind { Text, TabbedText, NewFrame, EndDoc, AbortDoc, StartDoc, SetAbortProc, Select } kind;
    int x = 0, y = 0;
    std::string text;
    int tabs = 0;       // number of tab positions handed over
    int tabStop = 0;    // the first of them
    int tabOrigin = 0;
    int bkMode = 0;     // the background mode text was drawn with
};

struct Recorder {
    std::vector<ShownMessage> messages;
    std::vector<DeviceCall> calls;
    // NEWFRAME results by page end (1-based); missing ones succeed.
    std::vector<int> newFrameResults;
    // Sets bAbort after this page end (0: never), as a click during it would.
    int abortAfterPage = 0;
    // What STARTDOC returns.
    int startDocResult = 1;
    int newFrames = 0;
    // The device context's background mode, as a fresh one has it.
    int bkMode = OPAQUE;

    void Install();
    int Count(DeviceCall::Kind kind) const;
};

extern Recorder recorder;
