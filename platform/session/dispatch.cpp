// Answers to Find, Send, Post, Show and Activate requests from other processes.
#include "platform/session/dispatch.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "platform/session/server.h"

namespace session {
namespace {

// Message numbers as USER defines them; listed here so the check does not depend on its header.
constexpr UINT kWmCreate = 0x0001, kWmSetText = 0x000C, kWmGetText = 0x000D, kWmGetMinMaxInfo = 0x0024,
               kWmDrawItem = 0x002B, kWmMeasureItem = 0x002C, kWmDeleteItem = 0x002D,
               kWmCompareItem = 0x0039, kWmWindowPosChanging = 0x0046, kWmWindowPosChanged = 0x0047,
               kWmNcCreate = 0x0081, kWmNcCalcSize = 0x0083;
constexpr size_t kGuardBytes = 8;  // zeros after a copied block, so an unterminated string ends

bool is_show_command(int64_t cmd) { return cmd >= 0 && cmd <= 10; }

// An lParam of 32 bits is a number (or a pointer of a Windows 3.x program); a wider one can only
// be a pointer of the sender, meaningless here.
bool fits_32_bits(int64_t lp) { return lp >= INT32_MIN && lp <= int64_t(UINT32_MAX); }

wire::Packet answer(int64_t value, bool delivered) {
    wire::Packet p;
    p.kind = wire::Kind::Answer;
    p.value = value;
    p.flags = delivered ? uint32_t(wire::kDelivered) : 0u;
    return p;
}

}  // namespace

bool TakesPointer(UINT msg) {
    switch (msg) {
    case kWmCreate: case kWmSetText: case kWmGetText: case kWmGetMinMaxInfo: case kWmDrawItem:
    case kWmMeasureItem: case kWmDeleteItem: case kWmCompareItem: case kWmWindowPosChanging:
    case kWmWindowPosChanged: case kWmNcCreate: case kWmNcCalcSize:
        return true;
    }
    return false;
}

bool WindowMatches(const LocalWindows::Window& w, const wire::Packet& find) {
    // class names compare without regard to case, titles exactly, as for local windows
    if ((find.flags & wire::kHasClass) && strcasecmp(w.cls.c_str(), find.cls.c_str()) != 0) return false;
    if ((find.flags & wire::kHasTitle) && w.title != find.title) return false;
    return true;
}

wire::Packet Answer(const wire::Packet& rq, LocalWindows& local, pid_t peer) {
    if (rq.kind == wire::Kind::Find) {
        if (rq.flags & wire::kClassAtom) return answer(0, false);  // atoms are local to a process
        for (const auto& w : local.TopLevel()) {
            if (!WindowMatches(w, rq)) continue;
            wire::Packet p = answer(w.hwnd, true);
            p.hwnd = w.hwnd;
            return p;
        }
        return answer(0, false);
    }

    // everything else acts on one of this process's top-level windows, and only on those
    bool known = false;
    for (const auto& w : local.TopLevel()) known = known || w.hwnd == rq.hwnd;
    if (!known || rq.hwnd == 0) return answer(0, false);

    switch (rq.kind) {
    case wire::Kind::Send: {
        if (!(rq.flags & wire::kHasBlock)) {
            if (!fits_32_bits(rq.lparam)) {
                LogRefusal("a pointer of another process as lParam", peer);
                return answer(0, false);
            }
            if (TakesPointer(rq.msg)) {
                LogRefusal("message " + std::to_string(rq.msg) + " needs a memory block", peer);
                return answer(0, false);
            }
            return answer(local.Deliver(rq.hwnd, rq.msg, rq.wparam, static_cast<LPARAM>(rq.lparam), true), true);
        }
        std::vector<uint8_t> copy(rq.block.size() + kGuardBytes, 0);
        std::memcpy(copy.data(), rq.block.data(), rq.block.size());
        LPARAM lp = reinterpret_cast<LPARAM>(copy.data() + rq.offset);
        wire::Packet p = answer(local.Deliver(rq.hwnd, rq.msg, rq.wparam, lp, true), true);
        if (std::memcmp(copy.data(), rq.block.data(), rq.block.size()) != 0) {
            p.flags |= wire::kHasBlock;
            p.block.assign(copy.begin(), copy.begin() + rq.block.size());
        }
        return p;
    }
    case wire::Kind::Post:
        if (!fits_32_bits(rq.lparam)) {
            LogRefusal("a pointer of another process as lParam", peer);
            return answer(0, false);
        }
        if (TakesPointer(rq.msg)) {
            LogRefusal("message " + std::to_string(rq.msg) + " cannot be posted between processes", peer);
            return answer(0, false);
        }
        return answer(local.Deliver(rq.hwnd, rq.msg, rq.wparam, static_cast<LPARAM>(rq.lparam), false), true);
    case wire::Kind::Show:
        if (!is_show_command(rq.value)) return answer(0, false);
        return answer(local.Show(rq.hwnd, static_cast<int>(rq.value)), true);
    case wire::Kind::Activate:
        return answer(local.Activate(rq.hwnd), true);
    default:
        return answer(0, false);
    }
}

}  // namespace session
