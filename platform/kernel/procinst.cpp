// Procedure instances: there are no data segments to bind here, so an instance is its procedure
// itself, tracked so that a free without a make (or a leak) can be seen.
#include <map>
#include <mutex>

#include "platform/kernel/faults.h"
#include "platform/kernel/services.h"
#include "win/kernel.h"

namespace kernel {
namespace {

struct Instances {
    std::mutex mutex;
    std::map<FARPROC, int> live;  // an instance made twice is freed twice
};

Instances& instances() {
    static Instances* i = new Instances;
    return *i;
}

}  // namespace

int LiveProcInstanceCount() {
    Instances& in = instances();
    std::lock_guard lock(in.mutex);
    int n = 0;
    for (const auto& [proc, count] : in.live) n += count;
    return n;
}

bool IsProcInstance(FARPROC proc) {
    Instances& in = instances();
    std::lock_guard lock(in.mutex);
    return in.live.count(proc) != 0;
}

}  // namespace kernel

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE inst) {
    if (!proc || kernel::AllocationFails(kernel::AllocKind::ProcInstance)) return nullptr;
    auto& in = kernel::instances();
    std::lock_guard lock(in.mutex);
    ++in.live[proc];
    return proc;
}

void FreeProcInstance(FARPROC proc) {
    auto& in = kernel::instances();
    std::lock_guard lock(in.mutex);
    auto it = in.live.find(proc);
    if (it == in.live.end()) return;
    if (--it->second == 0) in.live.erase(it);
}
