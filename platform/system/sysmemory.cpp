#include "sysmemory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sys {

namespace {

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
// The heap grows by this much at a time, so one advice covers a level's objects; pages never
// touched cost nothing but addresses.
constexpr int kReserve = 256 << 20;

size_t advise() {
    // A sanitizer's allocator keeps a heap of its own: it refuses here, or the break below never
    // moves.
    if (mallopt(M_TOP_PAD, kReserve) != 1)
        return 0;
    // Grows the heap by the reserve now: blocks below the size the allocator maps apart, until
    // the break moves.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* blocks[16];
    int taken = 0;
    while (taken < 16 && reinterpret_cast<uintptr_t>(sbrk(0)) == before)
        blocks[taken++] = std::malloc(64 << 10);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    while (taken > 0)
        std::free(blocks[--taken]);
    const uintptr_t first = (before + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = after & ~(kLargePage - 1);
    if (after == before || end <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0)
        return 0;
    return end - first;
}

#else

size_t advise() {
    return 0;
}

#endif

} // namespace

size_t preferLargePages() {
    static const size_t advised = advise();
    return advised;
}

} // namespace sys
