// The layer's 16-bit handle table, shared by every kind of handle so that values never collide.
#pragma once

#include <cstdint>

namespace kernel {

enum class HandleKind : uint8_t {
    Free = 0,
    Global,
    Local,
    Module,
    Task,
    Window,
    DC,
    GdiObject,
    Icon,
    Cursor,
    Menu,
    Resource,
    RemoteWindow,  // a proxy for a top-level window of another process (session layer)
    Other,
};

// Handles are at least 32, so that a module handle below 32 can mean an error code.
constexpr uint16_t kFirstHandle = 32;

// Returns 0 when the table is full.
uint16_t AllocHandle(HandleKind kind, void* object);
// nullptr when the value is not a live handle of that kind.
void* LookupHandle(HandleKind kind, uint16_t handle);
HandleKind KindOfHandle(uint16_t handle);
void ReplaceHandleObject(uint16_t handle, void* object);
void FreeHandle(uint16_t handle);
int LiveHandleCount(HandleKind kind);

template <typename T>
T* Lookup(HandleKind kind, uint16_t handle) {
    return static_cast<T*>(LookupHandle(kind, handle));
}

}  // namespace kernel
