// Resource lookup in a module's table: FindResource and friends, LoadString, dialog templates.
//
// LoadResource hands back the resource handle itself and LockResource the data in the module:
// resources are read-only and live as long as their module.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/codepage.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/restable.h"
#include "win/kernel.h"

namespace kernel {
namespace {

struct Found {
    const ost_resource_entry* entry;
    HINSTANCE module;
};

// "#123" names the number 123, as a MAKEINTRESOURCE would.
bool Matches(const char* entry_name, unsigned entry_id, LPCSTR want) {
    if (IS_INTRESOURCE(want)) return !entry_name && entry_id == reinterpret_cast<uintptr_t>(want);
    if (want[0] == '#' && want[1]) {
        char* end;
        unsigned long n = std::strtoul(want + 1, &end, 10);
        return !*end && !entry_name && entry_id == n;
    }
    return entry_name && strcasecmp(entry_name, want) == 0;
}

const ost_resource_entry* FindEntry(HINSTANCE inst, LPCSTR type, LPCSTR name) {
    if (!type || !name) return nullptr;
    const ost_resource_directory* t = ModuleResources(inst == MainInstance() ? 0 : inst);
    if (!t) return nullptr;
    // The last resource found by number, kept per thread: a program asks for the same string at
    // every page, and the table is searched from its start. Tables are read-only, and the entry
    // is checked again against the table it was found in.
    struct Last {
        const ost_resource_directory* table = nullptr;
        const ost_resource_entry* entries = nullptr;
        uintptr_t type = 0, name = 0;
        const ost_resource_entry* entry = nullptr;
    };
    thread_local Last last;
    bool by_number = IS_INTRESOURCE(type) && IS_INTRESOURCE(name);
    auto type_id = reinterpret_cast<uintptr_t>(type), name_id = reinterpret_cast<uintptr_t>(name);
    if (by_number && last.table == t && last.entries == t->entries && last.type == type_id && last.name == name_id &&
        last.entry >= t->entries && last.entry < t->entries + t->count && Matches(last.entry->type_name, last.entry->type_id, type) &&
        Matches(last.entry->name, last.entry->id, name))
        return last.entry;
    for (unsigned i = 0; i < t->count; ++i) {
        const auto& e = t->entries[i];
        if (Matches(e.type_name, e.type_id, type) && Matches(e.name, e.id, name)) {
            if (by_number) last = Last{t, t->entries, type_id, name_id, &e};
            return &e;
        }
    }
    return nullptr;
}

struct Handles {
    std::mutex mutex;
    std::map<const ost_resource_entry*, HRSRC> by_entry;  // one handle per resource, reused
};

Handles& handles() {
    static Handles* h = new Handles;
    return *h;
}

const ost_resource_entry* EntryOf(HRSRC h) { return Lookup<const ost_resource_entry>(HandleKind::Resource, h); }

}  // namespace

std::optional<ResourceData> FindResourceData(HINSTANCE inst, LPCSTR type, LPCSTR name) {
    const ost_resource_entry* e = FindEntry(inst, type, name);
    if (!e) return std::nullopt;
    return ResourceData{e->data, e->size};
}

std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE inst, LPCSTR name) {
    auto d = FindResourceData(inst, RT_DIALOG, name);
    if (!d) return std::nullopt;
    return DecodeDialog(d->data, d->size);
}

}  // namespace kernel

using namespace kernel;

HRSRC FindResource(HINSTANCE h, LPCSTR name, LPCSTR type) {
    const ost_resource_entry* e = kernel::FindEntry(h, type, name);
    if (!e) return 0;
    Handles& hs = handles();
    std::lock_guard lock(hs.mutex);
    auto it = hs.by_entry.find(e);
    if (it != hs.by_entry.end() && EntryOf(it->second) == e) return it->second;
    HRSRC r = AllocHandle(HandleKind::Resource, const_cast<ost_resource_entry*>(e));
    if (r) hs.by_entry[e] = r;
    return r;
}

HGLOBAL LoadResource(HINSTANCE h, HRSRC res) { return EntryOf(res) ? res : 0; }

void FAR* LockResource(HGLOBAL h) {
    const ost_resource_entry* e = EntryOf(h);
    return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

BOOL FreeResource(HGLOBAL h) { return FALSE; }  // FALSE: freed (the data stays with its module)

DWORD SizeofResource(HINSTANCE h, HRSRC res) {
    const ost_resource_entry* e = EntryOf(res);
    return e ? static_cast<DWORD>(e->size) : 0;
}

int LoadString(HINSTANCE h, UINT id, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    auto d = id <= 0xFFFF ? FindResourceData(h, RT_STRING, MAKEINTRESOURCE(id)) : std::nullopt;
    if (!d) {
        out[0] = 0;
        return 0;
    }
    std::string_view s(reinterpret_cast<const char*>(d->data), d->size);
    size_t n = CutLength(s, static_cast<size_t>(size) - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}
