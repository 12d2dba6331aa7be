// The layer's 16-bit handle table.
#include "kernel/handles.h"

#include <array>
#include <mutex>

namespace kernel {
namespace {

struct Slot {
    HandleKind kind = HandleKind::Free;
    void* object = nullptr;
};

struct Table {
    std::mutex mutex;
    std::array<Slot, 65536> slots{};
    // Allocation walks forward and wraps, so a freed value is not handed out again at once.
    uint32_t next = kFirstHandle;
    std::array<int, 16> live{};
};

Table& table() {
    static Table* t = new Table;  // never destroyed: handles may be released during exit
    return *t;
}

}  // namespace

uint16_t AllocHandle(HandleKind kind, void* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (uint32_t tries = 0; tries < 65536 - kFirstHandle; ++tries) {
        uint32_t h = t.next;
        t.next = (t.next + 1 >= 65536) ? kFirstHandle : t.next + 1;
        if (t.slots[h].kind == HandleKind::Free) {
            t.slots[h] = {kind, object};
            ++t.live[static_cast<int>(kind)];
            return static_cast<uint16_t>(h);
        }
    }
    return 0;
}

void* LookupHandle(HandleKind kind, uint16_t handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Slot& s = t.slots[handle];
    return (handle >= kFirstHandle && s.kind == kind) ? s.object : nullptr;
}

HandleKind KindOfHandle(uint16_t handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return handle >= kFirstHandle ? t.slots[handle].kind : HandleKind::Free;
}

void ReplaceHandleObject(uint16_t handle, void* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (handle >= kFirstHandle && t.slots[handle].kind != HandleKind::Free) t.slots[handle].object = object;
}

void FreeHandle(uint16_t handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot& s = t.slots[handle];
    if (handle < kFirstHandle || s.kind == HandleKind::Free) return;
    --t.live[static_cast<int>(s.kind)];
    s = {};
}

int LiveHandleCount(HandleKind kind) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.live[static_cast<int>(kind)];
}

}  // namespace kernel
