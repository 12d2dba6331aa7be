// Global and local memory blocks: handles, lock counts, moveable and fixed blocks.
//
// Fixed blocks keep a lock count of 0 (locking one only returns its address). A moveable block
// never moves while it is locked; GlobalReAlloc moves an unlocked one freely. Freeing a locked
// moveable block fails, so a holder of its address is never left with freed memory.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/faults.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/memory.h"
#include "win/kernel.h"

namespace kernel {
namespace {

constexpr UINT kDiscarded = 0x4000;  // GMEM_DISCARDED / LMEM_DISCARDED in GlobalFlags
// The largest blocks a 16-bit heap would hand out: about 16 MB global, 64 KB local.
constexpr DWORD kMaxGlobal = 0x00FF0000;
constexpr DWORD kMaxLocal = 0xFFF0;

struct Block {
    unsigned char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    UINT flags = 0;
    int locks = 0;
};

struct Heap {
    std::mutex mutex;
    std::map<uintptr_t, uint16_t> by_address;  // global blocks by start address
};

Heap& heap() {
    static Heap* h = new Heap;  // blocks may be freed during exit
    return *h;
}

HandleKind KindOf(bool global) { return global ? HandleKind::Global : HandleKind::Local; }

bool Moveable(const Block& b) { return (b.flags & GMEM_MOVEABLE) != 0; }

// A zero-sized block is held as one byte so that its address is unique; it reads as discarded.
unsigned char* Allocate(size_t size, bool zero) {
    size_t n = size ? size : 1;
    return static_cast<unsigned char*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

uint16_t Alloc(bool global, UINT flags, DWORD bytes) {
    if (AllocationFails(global ? AllocKind::Global : AllocKind::Local)) return 0;
    if (bytes > (global ? kMaxGlobal : kMaxLocal)) return 0;
    auto* b = new Block;
    b->data = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!b->data) {
        delete b;
        return 0;
    }
    b->size = b->capacity = bytes;
    b->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_NOT_BANKED | GMEM_SHARE | GMEM_NODISCARD |
                        GMEM_NOCOMPACT);
    uint16_t h = AllocHandle(KindOf(global), b);
    if (!h) {
        std::free(b->data);
        delete b;
        return 0;
    }
    if (global) {
        Heap& hp = heap();
        std::lock_guard lock(hp.mutex);
        hp.by_address[reinterpret_cast<uintptr_t>(b->data)] = h;
    }
    return h;
}

Block* Get(bool global, uint16_t h) { return Lookup<Block>(KindOf(global), h); }

void* Lock(bool global, uint16_t h) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    if (!b || b->size == 0) return nullptr;
    if (Moveable(*b) && b->locks < 255) ++b->locks;
    return b->data;
}

BOOL Unlock(bool global, uint16_t h) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    if (!b || b->locks == 0) return FALSE;
    return --b->locks > 0;
}

uint16_t Free(bool global, uint16_t h) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    if (!b || b->locks > 0) return h;
    if (global) hp.by_address.erase(reinterpret_cast<uintptr_t>(b->data));
    FreeHandle(h);
    std::free(b->data);
    delete b;
    return 0;
}

uint16_t ReAlloc(bool global, uint16_t h, DWORD bytes, UINT flags) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        // Only the kind of block changes; a locked block stays where it is either way.
        if (flags & GMEM_MOVEABLE) b->flags |= GMEM_MOVEABLE;
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return h;
    }
    if (bytes > (global ? kMaxGlobal : kMaxLocal)) return 0;
    if (AllocationFails(global ? AllocKind::Global : AllocKind::Local)) return 0;
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (bytes <= b->capacity) {
        if (zero && bytes > b->size) std::memset(b->data + b->size, 0, bytes - b->size);
        b->size = bytes;
        return h;
    }
    // Growing needs a new place: allowed for an unlocked moveable block, or a fixed one whose
    // caller allows the move with GMEM_MOVEABLE.
    bool may_move = Moveable(*b) ? b->locks == 0 : (flags & GMEM_MOVEABLE) != 0;
    if (!may_move) return 0;
    unsigned char* fresh = Allocate(bytes, false);
    if (!fresh) return 0;
    std::memcpy(fresh, b->data, b->size);
    if (zero) std::memset(fresh + b->size, 0, bytes - b->size);
    if (global) {
        hp.by_address.erase(reinterpret_cast<uintptr_t>(b->data));
        hp.by_address[reinterpret_cast<uintptr_t>(fresh)] = h;
    }
    std::free(b->data);
    b->data = fresh;
    b->size = b->capacity = bytes;
    return h;
}

DWORD Size(bool global, uint16_t h) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    return b ? static_cast<DWORD>(b->size) : 0;
}

UINT Flags(bool global, uint16_t h) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    Block* b = Get(global, h);
    if (!b) return 0;
    UINT f = static_cast<UINT>(b->locks) & 0xFF;
    if (b->flags & GMEM_DISCARDABLE) f |= global ? GMEM_DISCARDABLE : LMEM_DISCARDABLE;
    if (b->size == 0) f |= kDiscarded;
    return f;
}

}  // namespace

std::optional<GlobalSpan> FindGlobalBlock(const void* p) {
    Heap& hp = heap();
    std::lock_guard lock(hp.mutex);
    auto a = reinterpret_cast<uintptr_t>(p);
    auto it = hp.by_address.upper_bound(a);
    if (it == hp.by_address.begin()) return std::nullopt;
    --it;
    Block* b = Get(true, it->second);
    if (!b || a - it->first >= b->size) return std::nullopt;
    return GlobalSpan{it->second, a - it->first, b->size, b->data};
}

}  // namespace kernel

using namespace kernel;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return Alloc(true, flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) { return ReAlloc(true, h, bytes, flags); }
void FAR* GlobalLock(HGLOBAL h) { return Lock(true, h); }
BOOL GlobalUnlock(HGLOBAL h) { return Unlock(true, h); }
HGLOBAL GlobalFree(HGLOBAL h) { return Free(true, h); }
DWORD GlobalSize(HGLOBAL h) { return Size(true, h); }
UINT GlobalFlags(HGLOBAL h) { return Flags(true, h); }

DWORD GlobalHandle(UINT selector) {
    // A handle is its own selector here.
    auto h = static_cast<uint16_t>(selector);
    return LookupHandle(HandleKind::Global, h) ? MAKELONG(h, h) : 0;
}

HGLOBAL GlobalHandleOf(const void* p) {
    auto span = FindGlobalBlock(p);
    return span ? span->handle : 0;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return Alloc(false, flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags) { return ReAlloc(false, h, bytes, flags); }
void NEAR* LocalLock(HLOCAL h) { return Lock(false, h); }
BOOL LocalUnlock(HLOCAL h) { return Unlock(false, h); }
HLOCAL LocalFree(HLOCAL h) { return Free(false, h); }
UINT LocalSize(HLOCAL h) { return Size(false, h); }
UINT LocalFlags(HLOCAL h) { return Flags(false, h); }
