// Fault injection: the counters behind FailAllocation and WIN_FAIL_ALLOC.
#include "platform/kernel/faults.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>
#include <string_view>

namespace kernel {
namespace {

// Decides for each counted allocation whether it must fail, from countdowns and per-kind switches
// in one mutex-guarded Faults. AllocationFails is the question asked by allocators; the other
// calls set or clear the state. WIN_FAIL_ALLOC is read lazily by whichever call comes first,
// except that ResetFaults marks it as read so that it cannot come back later.
constexpr int kKinds = 3;

struct Faults {
    std::mutex mutex;
    long any_countdown = 0;             // 0: off; 1: the next allocation fails
    long kind_countdown[kKinds] = {};
    bool kind_always[kKinds] = {};
    bool env_read = false;
};

Faults& faults() {
    static Faults* f = new Faults;  // allocations may happen during exit
    return *f;
}

bool KindFromName(std::string_view name, int* out) {
    // The position in this list is the AllocKind value, so both must keep the same order.
    static const char* const names[kKinds] = {"global", "local", "procinstance"};
    for (int i = 0; i < kKinds; ++i) {
        // The length is compared first, because a view has no terminating NUL and strncasecmp
        // alone would accept a prefix.
        if (name.size() == std::strlen(names[i]) && strncasecmp(name.data(), names[i], name.size()) == 0) {
            *out = i;
            return true;
        }
    }
    return false;
}

// Returns 0 for anything that is not a plain number, and callers take 0 as nothing to set. Nine
// digits at most keep the sum within a 32-bit long.
long ParseCount(std::string_view s) {
    if (s.empty() || s.size() > 9) return 0;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Unknown items are ignored: a typo in a test's environment must not break the program.
void ReadEnvironment(Faults& f) {
    f.env_read = true;
    const char* env = std::getenv("WIN_FAIL_ALLOC");
    if (!env) return;
    std::string_view rest(env);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        size_t colon = item.find(':');
        int kind;
        // Without a colon the item is a kind, which then always fails, or a count for all kinds:
        // in "local,3" every local allocation fails, and so does the third of any kind.
        if (colon == std::string_view::npos) {
            if (KindFromName(item, &kind))
                f.kind_always[kind] = true;
            else if (long n = ParseCount(item))
                f.any_countdown = n;
            continue;
        }
        if (!KindFromName(item.substr(0, colon), &kind)) continue;
        std::string_view count = item.substr(colon + 1);
        if (count == "*")
            f.kind_always[kind] = true;
        else if (long n = ParseCount(count))
            f.kind_countdown[kind] = n;
    }
}

}  // namespace

void FailAllocation(int nth) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    // The environment must be read before the new value is stored; a later first read could
    // overwrite it.
    if (!f.env_read) ReadEnvironment(f);
    f.any_countdown = nth > 0 ? nth : 0;
}

void FailAllocationOfKind(AllocKind kind, int nth) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (!f.env_read) ReadEnvironment(f);
    f.kind_countdown[static_cast<int>(kind)] = nth > 0 ? nth : 0;
}

void FailAllocationsOfKind(AllocKind kind, bool fail) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (!f.env_read) ReadEnvironment(f);
    f.kind_always[static_cast<int>(kind)] = fail;
}

void ResetFaults() {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    f.env_read = true;
    f.any_countdown = 0;
    for (int i = 0; i < kKinds; ++i) {
        f.kind_countdown[i] = 0;
        f.kind_always[i] = false;
    }
}

void ReadFaultEnvironment() {
    // ResetFaults takes the mutex itself, and the mutex is not recursive, so it has to run before
    // the lock below.
    ResetFaults();
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    ReadEnvironment(f);
}

bool AllocationFails(AllocKind kind) {
    Faults& f = faults();
    std::lock_guard lock(f.mutex);
    if (!f.env_read) ReadEnvironment(f);
    int k = static_cast<int>(kind);
    bool fail = f.kind_always[k];
    // A countdown fails once, on reaching 0, and then stays off: set to 2, it goes to 1 and
    // passes, then to 0 and fails. Both countdowns move on every call, even when the allocation
    // fails for another reason.
    if (f.any_countdown > 0 && --f.any_countdown == 0) fail = true;
    if (f.kind_countdown[k] > 0 && --f.kind_countdown[k] == 0) fail = true;
    return fail;
}

}  // namespace kernel
