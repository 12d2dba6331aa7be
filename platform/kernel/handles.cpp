// The layer's 16-bit handle table.
#include "platform/kernel/handles.h"

#include <array>
#include <atomic>
#include <mutex>
#include <type_traits>

namespace kernel {
namespace {

// Changes are made under the table's lock; lookups, by far the most frequent use, read without
// it. The object is stored before the kind is published, so a kind that matches comes with its
// object.
struct Slot {
    std::atomic<HandleKind> kind{HandleKind::Free};
    std::atomic<void*> object{nullptr};
};

struct Table {
    std::mutex mutex;
    std::array<Slot, 65536> slots{};
    // Allocation walks forward and wraps, so a freed value is not handed out again at once: the
    // next value tried is kFirstHandle + skip (all zero at start, see below).
    uint32_t skip = 0;
    std::array<int, 16> live{};
};

// All zero at start, so it lives in zero-filled static storage: its megabyte is mapped page by
// page as handles come into use, not cleared (or read from the file) at start. Nothing runs to destroy it, so handles may still be
// released during exit.
constinit Table g_table;
static_assert(std::is_trivially_destructible_v<Table>);

Table& table() { return g_table; }

}  // namespace

uint16_t AllocHandle(HandleKind kind, void* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (uint32_t tries = 0; tries < 65536 - kFirstHandle; ++tries) {
        uint32_t h = kFirstHandle + t.skip;
        t.skip = h + 1 >= 65536 ? 0 : t.skip + 1;
        Slot& s = t.slots[h];
        if (s.kind.load(std::memory_order_relaxed) == HandleKind::Free) {
            s.object.store(object, std::memory_order_relaxed);
            s.kind.store(kind, std::memory_order_release);
            ++t.live[static_cast<int>(kind)];
            return static_cast<uint16_t>(h);
        }
    }
    return 0;
}

void* LookupHandle(HandleKind kind, uint16_t handle) {
    const Slot& s = table().slots[handle];
    if (handle < kFirstHandle || s.kind.load(std::memory_order_acquire) != kind) return nullptr;
    return s.object.load(std::memory_order_acquire);
}

HandleKind KindOfHandle(uint16_t handle) {
    Table& t = table();
    return handle >= kFirstHandle ? t.slots[handle].kind.load(std::memory_order_acquire) : HandleKind::Free;
}

void ReplaceHandleObject(uint16_t handle, void* object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (handle >= kFirstHandle && t.slots[handle].kind.load(std::memory_order_relaxed) != HandleKind::Free)
        t.slots[handle].object.store(object, std::memory_order_release);
}

void FreeHandle(uint16_t handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot& s = t.slots[handle];
    HandleKind kind = s.kind.load(std::memory_order_relaxed);
    if (handle < kFirstHandle || kind == HandleKind::Free) return;
    --t.live[static_cast<int>(kind)];
    s.kind.store(HandleKind::Free, std::memory_order_release);
    s.object.store(nullptr, std::memory_order_relaxed);
}

int LiveHandleCount(HandleKind kind) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.live[static_cast<int>(kind)];
}

}  // namespace kernel
