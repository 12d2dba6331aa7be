// This process's place in the session: its registry entry, its socket, and the start-up path of
// a two-part executable.
#pragma once

#include <string>
#include <vector>

#include "platform/session/dispatch.h"
#include "platform/session/registry.h"
#include "win/types.h"

namespace session {

// Registers this process as an instance of `program` on `display` (a display::DisplayKey; ""
// for none) and serves its socket; requests act on `local` (nullptr: this process has no windows
// to offer). Then waits, within one request timeout in all, until the oldest earlier instance of
// the program that answers has reached its message loop, as a second instance on Windows 3.x only
// runs once the first has yielded. Returns the number of earlier live instances, without those
// that did not answer (said on standard error when none did), or -1 when there is no usable
// registry (the reason in *why).
int StartInstance(const std::string& program, const std::string& display, LocalWindows* local, std::string* why);
// The other live processes of this session, without the instances that did not answer at start.
std::vector<Entry> Peers();
// Removes this process from the registry and closes its socket (also run at exit).
void StopInstance();
// The registry this process registered in, or nullptr.
const Registry* CurrentRegistry();

using WinMainProc = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);
using DosMainProc = int (*)(int, char**);

// The command line a program sees: argv[1..] joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// The start-up code of a program of the layer: the Windows entry inside a session (WIN_SESSION
// set) or when there is no DOS entry, else the DOS entry. Returns the exit status.
int RunProgram(int argc, char** argv, WinMainProc win_main, DosMainProc dos_main);

}  // namespace session
