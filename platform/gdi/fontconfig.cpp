// The process's fontconfig configuration, read once, on a thread of its own when asked early.
#include "platform/gdi/fontconfig.h"

#include <fontconfig/fontconfig.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace gdi {
namespace {

struct Reading {
    std::mutex lock;
    bool started = false;
    std::promise<FcConfig*> done;
    std::shared_future<FcConfig*> config;
    std::thread::id starter;  // the thread that started the reading
};

std::atomic<void (*)()> while_waiting{nullptr};

// Never destroyed: a program may end while its reading thread still runs.
Reading& State() {
    static auto* r = new Reading;
    return *r;
}

// The system's configuration (FONTCONFIG_FILE, else fonts.conf) and its fonts. fontconfig's own
// FcInitLoadConfigAndFonts also parses every file of its template folder (conf.avail), only to
// list them for fc-conflist, and that adds half again to the time; it is left out here. Where the
// configuration cannot be read, or names no cache folder (fontconfig then adds its own), the
// library's own loading, fallback and all, decides.
FcConfig* Load() {
    FcConfig* c = FcConfigCreate();
    if (c && FcConfigParseAndLoad(c, nullptr, FcFalse)) {
        FcStrList* caches = FcConfigGetCacheDirs(c);
        bool has_cache = caches && FcStrListNext(caches);
        if (caches) FcStrListDone(caches);
        if (has_cache && FcConfigBuildFonts(c)) return c;
    }
    if (c) FcConfigDestroy(c);
    return FcInitLoadConfigAndFonts();
}

FcConfig* Read() {
    FcConfig* c = Load();
    // Code that asks fontconfig for its default configuration gets this one, not a second reading.
    if (c) FcConfigSetCurrent(c);
    return c;
}

void* ReadingThread(void* state) {
    auto* r = static_cast<Reading*>(state);
    r->done.set_value(Read());
    return nullptr;
}

}  // namespace

void StartReadingFontConfig() {
    Reading& r = State();
    std::lock_guard hold(r.lock);
    if (r.started) return;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A new thread waits on the processor of the thread that made it until the scheduler moves
    // it, which took milliseconds here while the program's start-up kept that processor busy: it
    // starts on another one.
    cpu_set_t cpus;
    int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_ISSET(here, &cpus) && CPU_COUNT(&cpus) > 1) {
        CPU_CLR(here, &cpus);
        pthread_attr_setaffinity_np(&attr, sizeof cpus, &cpus);
    }
    r.config = r.done.get_future().share();
    pthread_t thread;
    if (pthread_create(&thread, &attr, ReadingThread, &r) == 0) {
        r.started = true;
        r.starter = std::this_thread::get_id();
    } else {  // no thread to be had: it is read when first wanted
        r.done = {};
        r.config = {};
    }
    pthread_attr_destroy(&attr);
}

FcConfig* FontConfig() {
    Reading& r = State();
    std::shared_future<FcConfig*> config;
    bool starter;
    {
        std::lock_guard hold(r.lock);
        if (!r.started) {
            r.started = true;
            r.config = r.done.get_future().share();
            r.done.set_value(Read());
        }
        config = r.config;
        starter = r.starter == std::this_thread::get_id();
    }
    if (starter && config.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // once: the work is what the thread would otherwise do just after this wait
        if (auto work = while_waiting.exchange(nullptr)) work();
    }
    return config.get();
}

void WhileWaitingForFontConfig(void (*work)()) { while_waiting.store(work); }

}  // namespace gdi
