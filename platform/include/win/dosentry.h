/* The DOS-prompt entry of a two-part executable: defined by a program that has one. */
#ifndef WIN_DOSENTRY_H
#define WIN_DOSENTRY_H

#ifdef __cplusplus
extern "C" {
#endif
/* Runs when the executable is started from a plain shell (no WIN_SESSION); its result is the exit status. */
int DosMain(int argc, char **argv);
#ifdef __cplusplus
}
#endif

#endif
