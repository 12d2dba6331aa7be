// Global and local blocks, lock counts, moving, and injected allocation failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/services.h"
#include "win/kernel.h"

namespace {

// Exercises the global and local allocators, lock counts, reallocation, pointer-to-handle lookup,
// proc instances and injected failures. Tests allocate through the Windows calls and observe the
// result through sizes, flags and returned handles. The fault settings belong to the process, not
// to a test, so the fixture clears them after each one. Blocks and proc instances are released by
// the tests themselves.
class Memory : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so an armed failure cannot hit the allocations
    // of the next test.
    void TearDown() override { kernel::ResetFaults(); }
};

TEST_F(Memory, ZeroInitFixedBlockForTheHandOff) {
    HGLOBAL h = GlobalAlloc(GMEM_NOT_BANKED | GMEM_ZEROINIT, 300);
    ASSERT_GE(h, 32);
    EXPECT_EQ(GlobalSize(h), 300u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(p[i], 0) << i;
    // A fixed block keeps a lock count of 0, so it frees even after a lock.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 0u);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
}

TEST_F(Memory, MoveableLockCountsAndFreeingALockedBlockFails) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, 0);
    void* a = GlobalLock(h);
    void* b = GlobalLock(h);
    EXPECT_EQ(a, b);
    // The low byte of the flags is the lock count: two GlobalLock calls, so 2.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 2u);
    // GlobalFree returns 0 on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h) << "a locked block must survive";
    EXPECT_TRUE(GlobalUnlock(h));    // still locked once
    EXPECT_FALSE(GlobalUnlock(h));   // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));   // no lock count below zero
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 0u);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalFree(h), h) << "double free is refused";
}

TEST_F(Memory, ReAllocKeepsContentsAndMovesOnlyUnlockedBlocks) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    // The four bytes are "abc" and its terminator, which fill the block; the lock is kept on
    // purpose for the next step.
    std::memcpy(GlobalLock(h), "abc", 4);
    // Locked: growing would move it, so it fails and the block is untouched.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 16, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(h), 4u);
    GlobalUnlock(h);
    // The handle stays the same although the memory may move, so pointers from an earlier lock
    // must be fetched again.
    ASSERT_EQ(GlobalReAlloc(h, 1 << 16, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(p, "abc");
    // Index 65535 is the last byte of the grown block; GMEM_ZEROINIT clears what was added behind
    // the first four bytes.
    EXPECT_EQ(p[(1 << 16) - 1], 0);
    GlobalUnlock(h);
    // A fixed block only grows when the caller allows it to move.
    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 4);
    // With flags 0 the block may not move, and growing from 4 to 100000 bytes is refused.
    EXPECT_EQ(GlobalReAlloc(f, 100000, 0), 0);
    EXPECT_EQ(GlobalReAlloc(f, 100000, GMEM_MOVEABLE), f);
    EXPECT_EQ(GlobalReAlloc(h, 2, 0), h) << "shrinking never moves";
    EXPECT_EQ(GlobalSize(h), 2u);
    GlobalFree(h);
    GlobalFree(f);
}

TEST_F(Memory, HandleOfAPointerIntoABlock) {
    HGLOBAL h = GlobalAlloc(GHND, 300);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    // An inner pointer is enough: p + 17 yields the block's handle, its offset 17 and the whole
    // size of 300.
    auto span = kernel::FindGlobalBlock(p + 17);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->handle, h);
    EXPECT_EQ(span->offset, 17u);
    EXPECT_EQ(span->size, 300u);
    EXPECT_EQ(GlobalHandleOf(p + 299), h);
    EXPECT_EQ(GlobalHandleOf(p + 300), 0) << "one past the end is outside";
    int on_stack = 0;
    EXPECT_EQ(GlobalHandleOf(&on_stack), 0);
    HLOCAL l = LocalAlloc(LPTR, 8);
    EXPECT_EQ(GlobalHandleOf(LocalLock(l)), 0) << "local blocks are not global ones";
    EXPECT_EQ(LOWORD(GlobalHandle(h)), h);
    GlobalUnlock(h);
    GlobalFree(h);
    // The block is gone, so p serves only as an address to look up and must not be read.
    EXPECT_EQ(GlobalHandleOf(p), 0);
    LocalFree(l);
}

TEST_F(Memory, LocalBlocksAndLimits) {
    HLOCAL h = LocalAlloc(LHND, 40);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalLock(h), nullptr) << "a local handle is not a global one";
    auto* p = static_cast<char*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[39], 0);
    EXPECT_EQ(LocalFlags(h) & 0xFF, 1u);
    EXPECT_EQ(LocalFree(h), h);
    LocalUnlock(h);
    EXPECT_EQ(LocalFree(h), 0);
    // 0x10000 is 65536 bytes, one more than a 16-bit size can express.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 0x10000), 0) << "beyond a 64 KB local heap";
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);
    HGLOBAL z = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(z, 0);
    EXPECT_EQ(GlobalLock(z), nullptr) << "an empty block reads as discarded";
    EXPECT_NE(GlobalFlags(z) & 0x4000, 0u);
    GlobalFree(z);
}

TEST_F(Memory, InjectedFailures) {
    // The count covers global and local allocations together: a is the first, b the second and
    // fails, c the third and succeeds again.
    kernel::FailAllocation(2);
    HGLOBAL a = GlobalAlloc(GHND, 8);
    HLOCAL b = LocalAlloc(LHND, 8);  // the second allocation of any kind
    HGLOBAL c = GlobalAlloc(GHND, 8);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_NE(c, 0);

    // Unlike a numbered failure this one is a switch: every local allocation fails until it is
    // turned off.
    kernel::FailAllocationsOfKind(kernel::AllocKind::Local, true);
    EXPECT_EQ(LocalAlloc(LHND, 8), 0);
    EXPECT_EQ(LocalAlloc(LHND, 8), 0);
    HGLOBAL d = GlobalAlloc(GHND, 8);
    EXPECT_NE(d, 0) << "other kinds are unaffected";
    kernel::FailAllocationsOfKind(kernel::AllocKind::Local, false);
    HLOCAL e = LocalAlloc(LHND, 8);
    EXPECT_NE(e, 0);

    FARPROC proc = reinterpret_cast<FARPROC>(&GetTickCount);
    kernel::FailAllocationOfKind(kernel::AllocKind::ProcInstance, 1);
    EXPECT_EQ(MakeProcInstance(proc, 0), nullptr);
    // A failed MakeProcInstance must leave no record of the procedure behind.
    EXPECT_FALSE(kernel::IsProcInstance(proc));
    for (HANDLE h : {a, c, d}) GlobalFree(h);
    LocalFree(e);
}

TEST_F(Memory, FailuresFromTheEnvironment) {
    // A number picks one allocation of that kind, a bare kind fails each one, and an unknown kind
    // is skipped without spoiling the entries before it.
    setenv("WIN_FAIL_ALLOC", "global:2,procinstance,bogus:3", 1);
    kernel::ReadFaultEnvironment();
    // The settings were copied by ReadFaultEnvironment, so the variable can go at once; child
    // processes started later do not inherit it.
    unsetenv("WIN_FAIL_ALLOC");
    HLOCAL l = LocalAlloc(LHND, 8);  // does not count towards global:2
    HGLOBAL a = GlobalAlloc(GHND, 8);
    HGLOBAL b = GlobalAlloc(GHND, 8);
    HGLOBAL c = GlobalAlloc(GHND, 8);
    EXPECT_NE(l, 0);
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_NE(c, 0);
    EXPECT_EQ(MakeProcInstance(reinterpret_cast<FARPROC>(&GetTickCount), 0), nullptr);
    // The second call shows that "procinstance" without a number does not wear off after one
    // failure.
    EXPECT_EQ(MakeProcInstance(reinterpret_cast<FARPROC>(&GetTickCount), 0), nullptr);
    LocalFree(l);
    GlobalFree(a);
    GlobalFree(c);
}

TEST_F(Memory, ProcInstancesAreTracked) {
    FARPROC proc = reinterpret_cast<FARPROC>(&GetVersion);
    // Counted from here, since instances made elsewhere in the process would be included.
    int before = kernel::LiveProcInstanceCount();
    FARPROC a = MakeProcInstance(proc, 0);
    FARPROC b = MakeProcInstance(proc, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(kernel::LiveProcInstanceCount(), before + 2);
    FreeProcInstance(a);
    // Both instances refer to the same procedure, so it stays registered until the second one is
    // freed.
    EXPECT_TRUE(kernel::IsProcInstance(proc)) << "made twice, freed once";
    FreeProcInstance(b);
    FreeProcInstance(b);  // a stray free is ignored
    EXPECT_FALSE(kernel::IsProcInstance(proc));
    EXPECT_EQ(kernel::LiveProcInstanceCount(), before);
    EXPECT_EQ(MakeProcInstance(nullptr, 0), nullptr);
}

}  // namespace
