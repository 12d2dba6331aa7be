// Fault injection for tests: makes chosen allocations of the layer fail, so that the "cannot
// allocate" paths of programs are reached for real.
//
// From another process, set WIN_FAIL_ALLOC before it starts: a comma-separated list of
//   N          the Nth counted allocation of any kind fails (1 is the first)
//   KIND:N     the Nth allocation of that kind fails
//   KIND       every allocation of that kind fails (also written KIND:*)
// with KIND one of global, local, procinstance. Example: WIN_FAIL_ALLOC=global:2,procinstance
// makes the second GlobalAlloc and every MakeProcInstance fail. Counting starts at process start;
// a failed allocation still counts.
#pragma once

namespace kernel {

enum class AllocKind { Global, Local, ProcInstance };

// The nth allocation of any kind from now on fails (1 is the next one); 0 cancels.
void FailAllocation(int nth);
// The nth allocation of that kind from now on fails; 0 cancels.
void FailAllocationOfKind(AllocKind kind, int nth);
// While set, every allocation of that kind fails.
void FailAllocationsOfKind(AllocKind kind, bool fail);
// Cancels everything set through the calls above or the environment.
void ResetFaults();
// Replaces the current settings with what WIN_FAIL_ALLOC says now (done by itself on first use).
void ReadFaultEnvironment();

// Called by every counted allocation: true when this one must fail.
bool AllocationFails(AllocKind kind);

}  // namespace kernel
