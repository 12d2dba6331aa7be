// Modules over shared objects: LoadLibrary along the module path, use counts, exports by name.
//
// A module whose use count drops to 0 is forgotten (its handle dies, GetModuleHandle no longer
// finds it) but its shared object stays mapped: a window class or callback it registered may
// still be reached, and must not land in unmapped code.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/services.h"
#include "win/kernel.h"

namespace kernel {
namespace {

// Loads shared objects as modules known by small handles, and looks up their exports, paths and
// resource tables. LoadLibrary turns a bare file name into a real path, then reuses a live module
// or an already mapped object before it opens the file; these constants are what it returns on
// failure. The program itself is registered as a module on first need and is not released. The
// functions share one registry and hold its mutex while they use it.
constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kInvalidFormat = 11;
constexpr HINSTANCE kOutOfMemory = 8;

struct Module {
    std::string path;  // real path of the file
    std::string name;  // file name without extension
    void* dl = nullptr;
    // Identifies the loaded object, so that OwnSymbol can tell this module's symbols from those of
    // its dependencies.
    link_map* map = nullptr;
    int usage = 0;
    bool main = false;
    const ost_resource_directory* resources = nullptr;
    HINSTANCE handle = 0;
};

struct Registry {
    // Recursive because dlopen runs a module's constructors, and TableOf calls into the module,
    // while the lock is held; that code may call back in here on the same thread.
    std::recursive_mutex mutex;
    // Held by pointer so that a Module keeps its address when the vector grows: the handle table
    // and main refer to it directly.
    std::vector<std::unique_ptr<Module>> live;
    // Entries outlive their Module, so a library loaded again after its last free gets its old
    // dlopen handle back.
    std::map<std::string, void*> mapped;  // every object ever opened, by path
    std::string last_error;
    Module* main = nullptr;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

std::string StripExtension(std::string name) {
    size_t dot = name.rfind('.');
    // Only the last extension goes, so "A.B.DLL" gives "A.B", and a name whose only dot comes
    // first is kept whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

bool OwnSymbol(const Module& m, void* sym) {
    if (!sym) return false;
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(sym, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return false;
    return map == m.map;
}

// A symbol the module itself defines (not one of the libraries it links to).
void* OwnLookup(const Module& m, const char* name) {
    // dlsym also searches the libraries an object depends on, so a hit counts only if its address
    // lies in this module.
    void* sym = dlsym(m.dl, name);
    return OwnSymbol(m, sym) ? sym : nullptr;
}

const ost_resource_directory* TableOf(const Module& m) {
    auto get = reinterpret_cast<ResourceTableFunction>(OwnLookup(m, kResourceTableSymbol));
    const ost_resource_directory* t = get ? get() : nullptr;
    // A table of another version is treated as no table, since its layout may not match the
    // structures used here.
    return t && t->version == kResourceTableVersion ? t : nullptr;
}

Module* Find(HINSTANCE h) {
    Registry& r = registry();
    for (auto& m : r.live)
        if (m->handle == h) return m.get();
    return nullptr;
}

std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// The caller must hold the registry's mutex. Repeated calls return the same Module.
Module* RegisterMain() {
    Registry& r = registry();
    if (r.main) return r.main;
    auto m = std::make_unique<Module>();
    m->dl = dlopen(nullptr, RTLD_NOW);
    dlinfo(m->dl, RTLD_DI_LINKMAP, &m->map);
    m->path = RealPath("/proc/self/exe");
    m->name = StripExtension(BaseName(m->path));
    m->main = true;
    m->usage = 1;
    m->resources = TableOf(*m);
    m->handle = AllocHandle(HandleKind::Module, m.get());
    r.main = m.get();
    r.live.push_back(std::move(m));
    return r.main;
}

bool LooksLikeElf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char magic[4] = {};
    f.read(magic, 4);
    // A file shorter than four bytes leaves the stream failed and is refused. The literal is split
    // because E is a hex digit and would be read as part of the \x7f escape.
    return f && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// The file a module name stands for: the program's directory first, then the system directory.
std::optional<std::string> Locate(const std::string& file) {
    for (const std::string& dir : {ProgramDirectory(), SystemDirectory()}) {
        auto p = ResolveDosName(dir + "/" + file);
        struct stat st;
        // A directory or other special file of that name does not end the search; the next
        // directory is still tried.
        if (p && ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode)) return p;
    }
    return std::nullopt;
}

}  // namespace

const ost_resource_directory* ModuleResources(HINSTANCE inst) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Module* m = inst ? Find(inst) : RegisterMain();
    return m ? m->resources : nullptr;
}

std::string LastModuleError() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.last_error;
}

HINSTANCE MainInstance() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return RegisterMain()->handle;
}

}  // namespace kernel

using namespace kernel;

HINSTANCE LoadLibrary(LPCSTR name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Done before the search through live modules, so that naming the program's own file finds
    // this entry instead of opening the executable again.
    RegisterMain();
    if (!name || !*name || std::strpbrk(name, "/\\")) {
        r.last_error = "a module is named by its file name alone";
        return kFileNotFound;
    }
    std::string file = name;
    // "PDF" becomes "PDF.DLL", while "PDF.DRV" stays as it is.
    if (BaseName(file).find('.') == std::string::npos) file += ".DLL";  // the default extension
    auto path = Locate(file);
    if (!path) {
        r.last_error = file + ": not found on the module path";
        return kFileNotFound;
    }
    // Links to one file resolve to the same path here, so they share one Module and one use count.
    std::string real = RealPath(*path);
    for (auto& m : r.live) {
        if (m->path == real) {
            ++m->usage;
            return m->handle;
        }
    }
    void* dl;
    auto cached = r.mapped.find(real);
    if (cached != r.mapped.end()) {
        dl = cached->second;
    } else {
        if (!LooksLikeElf(real)) {
            r.last_error = real + ": not a module";
            return kInvalidFormat;
        }
        // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL
        // keeps the module's symbols from satisfying those of objects loaded later.
        dl = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) {
            const char* e = dlerror();
            r.last_error = e ? e : "cannot load";
            return kInvalidFormat;
        }
        // Recorded before a handle is allocated, so if that fails the object stays mapped and a
        // later attempt reuses it.
        r.mapped[real] = dl;
    }
    auto m = std::make_unique<Module>();
    m->dl = dl;
    dlinfo(dl, RTLD_DI_LINKMAP, &m->map);
    m->path = real;
    m->name = StripExtension(BaseName(real));
    m->usage = 1;
    m->resources = TableOf(*m);
    m->handle = AllocHandle(HandleKind::Module, m.get());
    if (!m->handle) return kOutOfMemory;
    // Read now, because m is null once it has been moved into the list.
    HINSTANCE h = m->handle;
    r.live.push_back(std::move(m));
    return h;
}

void FreeLibrary(HINSTANCE h) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Module* m = Find(h);
    // The test order matters: the program's count is never lowered. For others, a count of 2 drops
    // to 1 and returns, and a count of 1 drops to 0 and goes on to the removal.
    if (!m || m->main || --m->usage > 0) return;
    // The handle goes first, while m still exists; the erase below destroys the Module it refers
    // to.
    FreeHandle(m->handle);
    for (auto it = r.live.begin(); it != r.live.end(); ++it)
        if (it->get() == m) {
            r.live.erase(it);
            break;
        }
}

// The use count is not raised, so the result lasts only as long as some LoadLibrary call keeps the
// module live.
HMODULE GetModuleHandle(LPCSTR name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Module* main = RegisterMain();
    if (!name) return main->handle;
    // "PDF", "PDF.DRV" and "pdf.drv" all name the module PDF.
    std::string want = StripExtension(BaseName(name));
    // Extensions play no part, so "PDF.DLL" also finds a module loaded from PDF.DRV. If two share
    // a name, the one registered first wins.
    for (auto& m : r.live)
        if (SameNameIgnoringCase(m->name, want)) return m->handle;
    return 0;
}

FARPROC GetProcAddress(HMODULE h, LPCSTR name) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;  // no export ordinals here
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Module* m = h ? Find(h) : RegisterMain();
    return m ? reinterpret_cast<FARPROC>(OwnLookup(*m, name)) : nullptr;
}

int GetModuleFileName(HINSTANCE h, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Module* m = h ? Find(h) : RegisterMain();
    if (!m) {
        out[0] = 0;
        return 0;
    }
    // A long path is cut to fit: size 5 copies 4 characters and the terminator, and returns 4.
    size_t n = std::min(m->path.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, m->path.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int GetModuleUsage(HINSTANCE h) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Handle 0 is not taken as the program here, unlike in GetProcAddress and GetModuleFileName.
    Module* m = Find(h);
    return m ? m->usage : 0;
}
