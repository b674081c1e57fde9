// The tracking allocator: blocks framed by guards and filled with 0xCD, the atomic running
// total, and the global operator new and delete that use them.
#include "shell/allocator/memblock.h"

#include "syscrash.h"
#include "sysdebug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "oxlockstep.h"

namespace {

// Padding before the header, so that the user bytes keep malloc's 16-byte alignment.
constexpr size_t kPad = 8;

std::atomic<int32_t> runningTotal{0};

[[noreturn]] void fatal(const char* what, size_t request) {
    char text[160];
    std::snprintf(text, sizeof text, "operator new: %s (%zu bytes requested)\n", what, request);
    sys::debugOutput(text);
    std::fputs(text, stderr);
    std::abort();
}

} // namespace

bool memBlockTotal(size_t request, uint32_t& total) {
    if (request > size_t(UINT32_MAX) - 15)
        return false;
    total = uint32_t(((request + 3) & ~size_t(3)) + 12);
    return true;
}

void* memAllocate(size_t request) {
    uint32_t total = 0;
    if (!memBlockTotal(request, total))
        fatal("the size does not fit a block", request);
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(kPad + total));
    if (!raw)
        fatal("the heap has no memory left", request);
    runningTotal.fetch_add(int32_t(total), std::memory_order_relaxed);
    unsigned char* block = raw + kPad;
    std::memset(block, kMemFill, total);
    const memBlockHeader header{total, kMemHeaderGuard};
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + total - 4, &kMemTrailerGuard, 4);
    return block + sizeof header;
}

void memRelease(void* user) {
    if (!user)
        return;
    unsigned char* block = static_cast<unsigned char*>(user) - sizeof(memBlockHeader);
    memBlockHeader header;
    std::memcpy(&header, block, sizeof header);
    uint32_t trailer = 0;
    if (header.guard == kMemHeaderGuard && header.totalSize >= 12)
        std::memcpy(&trailer, block + header.totalSize - 4, 4);
    if (header.guard != kMemHeaderGuard || trailer != kMemTrailerGuard)
        sys::breakpoint();
    runningTotal.fetch_sub(int32_t(header.totalSize), std::memory_order_relaxed);
    std::free(block - kPad);
}

int32_t memGetTotal() {
    return runningTotal.load(std::memory_order_relaxed);
}

// ---- the global operators -----------------------------------------------------------------

void* operator new(size_t size) {
    return memAllocate(size);
}

void* operator new[](size_t size) {
    return memAllocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return memAllocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return memAllocate(size);
}

void operator delete(void* p) noexcept {
    memRelease(p);
}

void operator delete[](void* p) noexcept {
    memRelease(p);
}

void operator delete(void* p, size_t) noexcept {
    memRelease(p);
}

void operator delete[](void* p, size_t) noexcept {
    memRelease(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    memRelease(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    memRelease(p);
}
