// Small services: MessageBeep, GetTickCount, GetVersion, the current task, the layer's directories.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/eventlog.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/services.h"
#include "win/kernel.h"

namespace kernel {
namespace {

// Answers small queries about the process and its surroundings, and raises the beep. The directory
// queries build a std::string first and share one helper that copies it into the caller's buffer.
// A beep goes to the event log and then to a replaceable handler, whose pointer the mutex guards.
std::mutex g_beep_mutex;
std::function<void(UINT)>* g_beep = nullptr;

// For a 10-character path, size 11 copies it and returns 10, while size 10 writes nothing and
// returns 11.
int CopyOut(const std::string& s, LPSTR out, int size) {
    // Too small a buffer gets nothing and learns the size it needs, terminator included.
    if (!out || size <= 0 || s.size() + 1 > static_cast<size_t>(size)) return static_cast<int>(s.size() + 1);
    std::memcpy(out, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

}  // namespace

void SetBeepHandler(std::function<void(UINT)> handler) {
    std::lock_guard lock(g_beep_mutex);
    delete g_beep;
    // An empty function is stored as null, which MessageBeep takes as no handler.
    g_beep = handler ? new std::function<void(UINT)>(std::move(handler)) : nullptr;
}

std::string SystemDirectory() {
    const char* env = std::getenv("WIN_SYSTEM_DIR");
    if (env && *env) return env;
    Dl_info info;
    // A file name without a slash carries no directory, so that case falls through to the
    // program's directory.
    if (dladdr(reinterpret_cast<void*>(&SystemDirectory), &info) && info.dli_fname && std::strchr(info.dli_fname, '/'))
        return DirName(info.dli_fname);
    return ProgramDirectory();
}

std::string ProgramDirectory() {
    char buf[4096];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return DirName(buf);
}

}  // namespace kernel

using namespace kernel;

void MessageBeep(UINT type) {
    json::Value ev = json::Value::object();
    ev["type"] = "beep";
    ev["kind"] = type;
    LogEvent(std::move(ev));
    std::function<void(UINT)> handler;
    {
        std::lock_guard lock(g_beep_mutex);
        // The handler is copied under the lock and called after it is released, so it may itself
        // call SetBeepHandler without a deadlock.
        if (g_beep) handler = *g_beep;
    }
    if (handler) handler(type);
}

DWORD GetTickCount(void) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7
    // days.
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

// Windows 3.10 on DOS 5.0: low word major/minor of Windows, high word major/minor of DOS.
DWORD GetVersion(void) { return 0x05000A03; }

HTASK GetCurrentTask(void) {
    static HTASK task = AllocHandle(HandleKind::Task, nullptr);
    return task;
}

int GetWindowsDirectory(LPSTR out, int size) { return CopyOut(profile::ProfileDirectory(), out, size); }

int GetSystemDirectory(LPSTR out, int size) { return CopyOut(SystemDirectory(), out, size); }
