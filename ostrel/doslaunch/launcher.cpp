/* The launcher: builds "WIN <program> <arguments>", prints the banners and runs WIN. */
#include "ostrel/doslaunch/launcher.h"

#include <ctype.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win/dosentry.h"

// Starts WIN with this program's own path and arguments and prints a banner before and after the
// run. DosMain replaces argv[0] with the full path, MAKECOMMAND joins the words into one
// upper-case line, and RUNWITHBANNERS shows the loading banner, has RUNCOMMAND split the line
// again and wait for WIN, then prints the thanks. A failed allocation or a nonzero result from WIN
// ends in FATALERROR, which exits the process.
extern char **environ;

static const char szWin[] = "WIN";
static const char szLoading[] = "Loading MS Windows and Corvane's";
static const char szThanks[] = "Thank you for using Corvane's";
static const char szBanner[] = "\n\n%s %s\n";
static const char szNoticeLine[] = "%s \n\n";
static const char szError[] = "Error - error code %d. Terminating\n";

/* 171 characters: what is starting, and how to come back. */
const char szNotice[] =
    "\tOstrel prints plain text files on any installed printer.\r\n"
    "\tIt runs inside the windowing system, which starts now;\r\n"
    "\tquit the windowing system to come back to this prompt.";

// Gives size - 1 spaces and the NUL that calloc left in the last byte; size must be at least 1, or
// size - 1 wraps round. Setting the DOSLAUNCH_FAILALLOC variable forces the null result that
// MAKECOMMAND passes on.
char *BLANKBUFFER(size_t size)
{
    char *buffer;

    if (getenv(DOSLAUNCH_FAILALLOC))
        return NULL;
    buffer = (char *)calloc(size, 1);
    if (buffer)
        memset(buffer, ' ', size - 1);
    return buffer;
}

// Copies the word without a terminator and steps one past it, so the blank already in the buffer
// becomes the separator.
char *APPENDWORD(char *position, const char *word, size_t count)
{
    memcpy(position, word, count);
    return position + strlen(word) + 1;
}

// Edits path in place, so the caller passes a copy. "/opt/ostrel.exe" becomes "ostrel.exe",
// "OSTREL.EXE", "OstREL.EXE" and at last "OstREL.", with the dot kept.
void DISPLAYNAME(char *path)
{
    char *name = path;
    char *p;
    size_t i, length;

    /* This platform separates directories with either slash. */
    for (p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    if (name != path)
        memmove(path, name, strlen(name) + 1);

    for (p = path; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');

    length = strlen(path);
    for (i = 1; i <= 2 && i < length; i++) {
        path[i] = (char)(path[i] & 0x7F);
        if (path[i] >= 'A' && path[i] <= 'Z')
            path[i] = (char)(path[i] - 'A' + 'a');
    }

    p = strchr(path, '.');
    if (p)
        p[1] = 0;
}

char *MAKECOMMAND(int argc, char **argv)
{
    // Each word counts one byte more for the blank after it, and the last of these holds the NUL:
    // WIN, /A/B and C.TXT take 4 + 5 + 6 = 15 bytes.
    size_t size = strlen(szWin) + 1;
    char *buffer, *position, *p;
    int i;

    for (i = 0; i < argc; i++)
        size += strlen(argv[i]) + 1;
    buffer = BLANKBUFFER(size);
    if (!buffer)
        return NULL;
    position = APPENDWORD(buffer, szWin, strlen(szWin));
    for (i = 0; i < argc; i++)
        position = APPENDWORD(position, argv[i], strlen(argv[i]));
    for (p = buffer; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
    return buffer;
}

void FATALERROR(int code)
{
    // Sends out any banner still buffered, so that it comes before the error message.
    fflush(stdout);
    fprintf(stderr, szError, code);
    exit(code);
}

static int ISPROGRAM(const char *path)
{
    struct stat st;

    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

/* The program WIN: along PATH first, as a command interpreter would find it, then beside this
   executable, where the build tree and an installation put it. */
static int FINDWIN(char *out, size_t size)
{
    const char *path = getenv("PATH");
    char self[PATH_MAX];
    ssize_t n;
    char *slash;

    while (path && *path) {
        const char *end = strchr(path, ':');
        size_t length = end ? (size_t)(end - path) : strlen(path);
        // An empty entry, as in "/bin::/usr/bin", stands for the current directory.
        if (length == 0)
            snprintf(out, size, "./%s", szWin);
        else
            snprintf(out, size, "%.*s/%s", (int)length, path, szWin);
        if (ISPROGRAM(out))
            return 1;
        path = end ? end + 1 : NULL;
    }
    n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 0;
    self[n] = 0;
    slash = strrchr(self, '/');
    if (!slash)
        return 0;
    slash[1] = 0;
    snprintf(out, size, "%s%s", self, szWin);
    return ISPROGRAM(out);
}

/* Runs the command's words as WIN's arguments, without a command interpreter, so that
   characters special to a shell in a file name stay text. Returns WIN's status, or -1. */
static int RUNCOMMAND(const char *command)
{
    char program[PATH_MAX + 8];
    char *words, *p, **argv;
    size_t count = 0;
    pid_t pid;
    int status = -1;

    if (!FINDWIN(program, sizeof program))
        return -1;
    words = strdup(command);
    // Words have a blank between them, so a line of 7 characters holds at most 4; 7 / 2 + 2 = 5
    // leaves a slot for the closing null.
    argv = (char **)calloc(strlen(command) / 2 + 2, sizeof *argv);
    if (!words || !argv) {
        free(words);
        free(argv);
        return -1;
    }
    for (p = strtok(words, " \t"); p; p = strtok(NULL, " \t"))
        argv[count++] = p;
    argv[count] = NULL;

    if (posix_spawn(&pid, program, NULL, NULL, argv, environ) == 0) {
        while (waitpid(pid, &status, 0) < 0)
            ;
        // A child ended by a signal has no exit status and counts as a failure, -1.
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    free(words);
    free(argv);
    return status;
}

void RUNWITHBANNERS(const char *command, const char *path, const char *loading, const char *thanks,
                    const char *notice)
{
    char *name = strdup(path);

    if (!name)
        FATALERROR(EXIT_NOMEMORY);
    DISPLAYNAME(name);
    printf(szBanner, loading, name);
    printf(szNoticeLine, notice);
    // Without the flush, the banner could stay in the buffer and appear after WIN's own output.
    fflush(stdout);
    if (RUNCOMMAND(command) != 0) {
        free(name);
        FATALERROR(EXIT_WINFAILED);
    }
    printf(szBanner, thanks, name);
    printf(szNoticeLine, notice);
    fflush(stdout);
    free(name);
}

/* The program path is the executable's full path, as the system would hand it to us. */
static char *PROGRAMPATH(const char *argv0)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);

    if (n > 0) {
        self[n] = 0;
        return strdup(self);
    }
    // Both returns give allocated memory, since DosMain frees the path.
    return strdup(argv0 ? argv0 : "");
}

int DosMain(int argc, char **argv)
{
    char *command;
    char *path;
    char *only[1];

    path = PROGRAMPATH(argc > 0 ? argv[0] : NULL);
    if (!path)
        FATALERROR(EXIT_NOMEMORY);
    if (argc < 1) {
        // An empty argument list gets a one-element array, so that argv[0] can be set and
        // MAKECOMMAND still finds the program path.
        argc = 1;
        argv = only;
    }
    argv[0] = path;
    command = MAKECOMMAND(argc, argv);
    if (!command)
        FATALERROR(EXIT_NOMEMORY);
    RUNWITHBANNERS(command, path, szLoading, szThanks, szNotice);
    free(command);
    free(path);
    return 0;
}
