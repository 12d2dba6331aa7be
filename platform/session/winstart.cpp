// main() of every program of the layer: hands over to the Windows entry or the DOS entry.
#include <windows.h>

#include "platform/session/session.h"
#include "win/dosentry.h"

// Programs without a DOS-prompt part leave this undefined.
extern "C" int DosMain(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) { return session::RunProgram(argc, argv, &WinMain, DosMain); }
