// Parts of the layer kept in modules of their own, so that the packages behind them (SDL, CUPS)
// are loaded only by a process that uses them.
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/kernel/files.h"
#include "platform/kernel/services.h"

namespace kernel {

void* LayerModuleEntry(const char* file, const char* entry, const void* beside, std::string* why) {
    static std::mutex lock;
    static auto* opened = new std::map<std::string, void*>;  // path -> handle, kept for the process
    Dl_info info{};
    if (!dladdr(beside, &info) || !info.dli_fname || !*info.dli_fname) {
        if (why) *why = std::string("the layer cannot tell where its module ") + file + " is";
        return nullptr;
    }
    std::string path = DirName(info.dli_fname) + "/" + file;
    std::lock_guard hold(lock);
    void*& dl = (*opened)[path];
    if (!dl) {
        // never unloaded: the objects it makes live until the process ends
        dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!dl) {
            const char* e = dlerror();
            if (why) *why = e ? e : path + ": cannot be loaded";
            opened->erase(path);
            return nullptr;
        }
    }
    void* sym = dlsym(dl, entry);
    if (!sym && why) *why = path + " has no entry " + entry;
    return sym;
}

}  // namespace kernel
