// The process's fontconfig configuration: the system's, read once and shared by the screen's and
// the printers' fonts. Reading it (some forty XML files and the font caches) takes milliseconds,
// so a program can have it read beside its own thread from its start.
#pragma once

typedef struct _FcConfig FcConfig;

namespace gdi {

// Starts reading it on a thread of its own, unless it is read or being read already.
void StartReadingFontConfig();
// The configuration, once read: read here and now when nobody started it, else waited for. Null
// when fontconfig cannot be set up.
FcConfig* FontConfig();
// Work for the thread that started the reading, done when it comes to wait for it: a program's
// thread spends that wait idle otherwise. Set once, as a library is loaded.
void WhileWaitingForFontConfig(void (*work)());

}  // namespace gdi
