/* The launcher in front of the program: started from a plain shell, it runs WIN with the program. */
#ifndef OSTREL_DOSLAUNCH_LAUNCHER_H
#define OSTREL_DOSLAUNCH_LAUNCHER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Set in the environment (to any value) to make the command buffer's allocation fail, so that
   the out-of-memory exit can be reached on purpose. */
#define DOSLAUNCH_FAILALLOC "OSTREL_DOSLAUNCH_FAILALLOC"

#define EXIT_WINFAILED 253
#define EXIT_NOMEMORY 254

char *BLANKBUFFER(size_t size);
char *APPENDWORD(char *position, const char *word, size_t count);
void DISPLAYNAME(char *path);
/* The whole command, upper-cased, in a buffer of BLANKBUFFER; NULL when there is no memory. */
char *MAKECOMMAND(int argc, char **argv);
void RUNWITHBANNERS(const char *command, const char *path, const char *loading, const char *thanks,
                    const char *notice);
void FATALERROR(int code);

extern const char szNotice[];

#ifdef __cplusplus
}
#endif

#endif
