// The tracking allocator: blocks framed by guards and filled with 0xCD, the running total kept
// per thread, released blocks kept for the thread's next request of their size, and the global
// operator new and delete that use them.
#include "shell/allocator/memblock.h"

#include "syscrash.h"
#include "sysdebug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define JX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(JX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

#include "oxlockstep.h"

namespace {

// Padding before the header, so that the user bytes keep malloc's 16-byte alignment.
constexpr size_t kPad = 8;

// A released block waits on a short list of its size for the thread's next request of that size
// (as glibc keeps a few freed chunks per thread): the heap's own work then drops out of the pair,
// which leaves the fill as the allocator's main cost. Sizes are counted in words of the block's
// total; blocks up to a kilobyte are kept, a few of each size. A kept block's bytes are poisoned
// for AddressSanitizer, so that a use after release is still caught.
constexpr uint32_t kKeptSizes = 257;
#if defined(JX_ADDRESS_SANITIZER)
// Under AddressSanitizer nothing is kept: its own quarantine then catches a use after release
// for longer than a short list would, and a leak report names the site that made the leaked
// object, not the first owner of a block handed out again.
constexpr uint8_t kKeptPerSize = 0;
#else
constexpr uint8_t kKeptPerSize = 8;
#endif

struct keptBlock {
    keptBlock* next;
};

// The block after the padding (the padding holds the list link).
void keep(unsigned char* raw, uint32_t total) {
#if defined(JX_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(raw + kPad, total);
#else
    (void)raw;
    (void)total;
#endif
}

void take(unsigned char* raw, uint32_t total) {
#if defined(JX_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(raw + kPad, total);
#else
    (void)raw;
    (void)total;
#endif
}

// The books of one thread. Its part of the running total is written by the thread alone, so
// that no allocation pays for a locked instruction; the total is the sum of the parts (modulo
// 2^32, as one int32 running total wraps). Trivially built and destroyed, so that reaching it
// costs no guard.
struct threadBooks {
    std::atomic<uint32_t> total{0};
    threadBooks* next = nullptr;
    bool joined = false;
    // The thread is ending: its part went to the shared one, nothing more is kept.
    bool leaving = false;
    keptBlock* kept[kKeptSizes] = {};
    uint8_t keptCount[kKeptSizes] = {};
};

// The allocator is linked into programs only, never into a library that is loaded later, so its
// thread-local books can sit in the program's own static block (no look-up call per access).
__attribute__((tls_model("initial-exec"))) thread_local threadBooks books;

// The threads with books, and the parts of the threads that ended.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}
threadBooks* registry = nullptr;
std::atomic<uint32_t> endedThreads{0};

// At the end of a thread: its part and its kept blocks go back.
struct threadEnd {
    ~threadEnd() {
        threadBooks& b = books;
        {
            std::lock_guard<std::mutex> hold(registryLock());
            for (threadBooks** at = &registry; *at; at = &(*at)->next) {
                if (*at == &b) {
                    *at = b.next;
                    break;
                }
            }
            endedThreads.fetch_add(b.total.load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
            b.total.store(0, std::memory_order_relaxed);
            b.leaving = true;
        }
        for (uint32_t size = 0; size < kKeptSizes; ++size) {
            while (keptBlock* k = b.kept[size]) {
                b.kept[size] = k->next;
                take(reinterpret_cast<unsigned char*>(k), size * 4);
                std::free(k);
            }
            // Full: nothing more is kept.
            b.keptCount[size] = kKeptPerSize;
        }
    }
};

__attribute__((noinline)) void join(threadBooks& b) {
    b.joined = true;
    // The end of the thread is watched from its first block on (function-local: made here).
    thread_local threadEnd end;
    (void)end;
    std::lock_guard<std::mutex> hold(registryLock());
    b.next = registry;
    registry = &b;
}

// The running total moves by amount on this thread's books (or the shared part once the thread
// is ending).
inline void count(threadBooks& b, uint32_t amount) {
    if (!b.joined) [[unlikely]]
        join(b);
    if (b.leaving) [[unlikely]]
        endedThreads.fetch_add(amount, std::memory_order_relaxed);
    else
        b.total.store(b.total.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

inline bool blockTotal(size_t request, uint32_t& total) {
    if (request > size_t(UINT32_MAX) - 15)
        return false;
    total = uint32_t(((request + 3) & ~size_t(3)) + 12);
    return true;
}

// The block filled with 0xCD: up to 64 bytes in 16-byte stores, a head and a tail window that
// overlap in the middle (no loop, no call: the start-up of memset costs more than these small
// blocks), memset beyond. The total is a multiple of 4, at least 12.
inline void fill(unsigned char* block, size_t total) {
    static constexpr unsigned char pattern[32] = {
        kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill,
        kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill,
        kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill,
        kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill, kMemFill};
    if (total < 16) {
        std::memcpy(block, pattern, 8);
        std::memcpy(block + total - 4, pattern, 4);
    } else if (total <= 32) {
        std::memcpy(block, pattern, 16);
        std::memcpy(block + total - 16, pattern, 16);
    } else if (total <= 64) {
        std::memcpy(block, pattern, 32);
        std::memcpy(block + total - 32, pattern, 32);
    } else {
        std::memset(block, kMemFill, total);
    }
}

[[noreturn]] void fatal(const char* what, size_t request) {
    char text[160];
    std::snprintf(text, sizeof text, "operator new: %s (%zu bytes requested)\n", what, request);
    sys::debugOutput(text);
    std::fputs(text, stderr);
    std::abort();
}

} // namespace

bool memBlockTotal(size_t request, uint32_t& total) {
    return blockTotal(request, total);
}

void* memAllocate(size_t request) {
    uint32_t total = 0;
    if (!blockTotal(request, total)) [[unlikely]]
        fatal("the size does not fit a block", request);
    threadBooks& b = books;
    const uint32_t size = total / 4;
    unsigned char* raw = nullptr;
    if (size < kKeptSizes && b.kept[size]) {
        keptBlock* k = b.kept[size];
        b.kept[size] = k->next;
        --b.keptCount[size];
        raw = reinterpret_cast<unsigned char*>(k);
        take(raw, total);
    } else {
        raw = static_cast<unsigned char*>(std::malloc(kPad + total));
        if (!raw)
            fatal("the heap has no memory left", request);
    }
    count(b, total);
    unsigned char* block = raw + kPad;
    fill(block, total);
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
    threadBooks& b = books;
    count(b, 0u - header.totalSize);
    unsigned char* raw = block - kPad;
    const uint32_t size = header.totalSize / 4;
    if (size < kKeptSizes && b.keptCount[size] < kKeptPerSize) {
        auto* k = reinterpret_cast<keptBlock*>(raw);
        k->next = b.kept[size];
        b.kept[size] = k;
        ++b.keptCount[size];
        keep(raw, header.totalSize);
        return;
    }
    std::free(raw);
}

int32_t memGetTotal() {
    std::lock_guard<std::mutex> hold(registryLock());
    uint32_t sum = endedThreads.load(std::memory_order_relaxed);
    for (const threadBooks* b = registry; b; b = b->next)
        sum += b->total.load(std::memory_order_relaxed);
    return int32_t(sum);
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
