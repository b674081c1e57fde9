// The tracking allocator, in the one test program linked with its operator new and delete: the
// block format, the running total, the guard checks (a child whose overrun ends in a crash log
// naming BREAKPOINT), aligned distinct blocks, an exact total across threads, and released blocks
// kept for reuse (filled anew, a late write caught).
#include "shell/allocator/memblock.h"
#include "shell/crash.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t wordAt(const void* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Out of line: the compiler may not drop allocations it can see through, nor take the block for
// the requested bytes alone (the tests read the header and trailer around them).
[[gnu::noinline]] void* allocate(size_t n) {
    return ::operator new(n);
}

TEST(trackingAllocator, AFiveByteBlockHasTwentyBytes) {
    const int32_t before = memGetTotal();
    unsigned char* p = static_cast<unsigned char*>(allocate(5));
    EXPECT_EQ(memGetTotal() - before, 20);
    EXPECT_EQ(wordAt(p - 8), 20u);
    EXPECT_EQ(wordAt(p - 4), 0x5449426Du);
    EXPECT_EQ(std::memcmp(p - 4, "mBIT", 4), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0xCD) << i;
    EXPECT_EQ(std::memcmp(p + 8, "mMAP", 4), 0);
    ::operator delete(p);
    EXPECT_EQ(memGetTotal(), before);
}

TEST(trackingAllocator, BlockSizesRoundUpToFourPlusTwelve) {
    struct Case {
        size_t request;
        uint32_t total;
    } cases[] = {{0, 12}, {1, 16}, {4, 16}, {5, 20}, {8, 20}, {255, 268}, {256, 268}};
    for (const Case& c : cases) {
        uint32_t total = 0;
        ASSERT_TRUE(memBlockTotal(c.request, total));
        EXPECT_EQ(total, c.total) << c.request;
    }
    uint32_t total = 0;
    EXPECT_FALSE(memBlockTotal(size_t(UINT32_MAX), total));
    EXPECT_FALSE(memBlockTotal(size_t(UINT32_MAX) - 14, total));
    EXPECT_TRUE(memBlockTotal(size_t(UINT32_MAX) - 15, total));
}

TEST(trackingAllocator, ZeroBytesGiveAUniqueMinimalBlock) {
    const int32_t before = memGetTotal();
    void* a = allocate(0);
    void* b = allocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(memGetTotal() - before, 24);
    EXPECT_EQ(std::memcmp(static_cast<char*>(a), "mMAP", 4), 0);
    ::operator delete(a);
    ::operator delete(b);
    EXPECT_EQ(memGetTotal(), before);
}

TEST(trackingAllocator, DeletingNullChangesNothing) {
    const int32_t before = memGetTotal();
    ::operator delete(nullptr);
    delete[] static_cast<int*>(nullptr);
    EXPECT_EQ(memGetTotal(), before);
}

TEST(trackingAllocator, SizesUpToTwoHundredFiftySixGiveAlignedDistinctBlocks) {
    std::vector<unsigned char*> blocks;
    for (size_t n = 0; n <= 256; ++n) {
        unsigned char* p = static_cast<unsigned char*>(allocate(n));
        EXPECT_EQ(uintptr_t(p) % 16, 0u) << n;
        std::memset(p, int(n & 0xFF), n);
        blocks.push_back(p);
    }
    // No block overlaps another: each still holds its own fill and guards.
    std::set<unsigned char*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (size_t n = 0; n <= 256; ++n) {
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(blocks[n][i], n & 0xFF) << n;
        ::operator delete(blocks[n]);
    }
}

TEST(trackingAllocator, ObjectsAndArraysGoThroughIt) {
    const int32_t before = memGetTotal();
    auto* v = new std::vector<int>(100, 7);
    EXPECT_GE(memGetTotal() - before, 400 + 12);
    delete v;
    EXPECT_EQ(memGetTotal(), before);
}

TEST(trackingAllocator, ThreadsLeaveTheTotalExact) {
    std::vector<std::thread> workers;
    workers.reserve(8);
    const int32_t before = memGetTotal();
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([t] {
            std::vector<void*> held;
            for (int i = 0; i < 20000; ++i) {
                held.push_back(allocate(size_t((i * 7 + t) % 300)));
                if (held.size() > 50) {
                    ::operator delete(held.front());
                    held.erase(held.begin());
                }
            }
            for (void* p : held)
                ::operator delete(p);
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(memGetTotal(), before);
}

// Blocks made on one thread and released on another, threads that end holding released
// blocks for reuse: the total counts every live block wherever it was made, and nothing else.
TEST(trackingAllocator, BlocksReleasedOnOtherThreadsKeepTheTotalExact) {
    std::vector<void*> handed;
    handed.reserve(1000);
    const int32_t before = memGetTotal();
    std::thread maker([&] {
        for (int i = 0; i < 3000; ++i) {
            void* p = allocate(size_t(i % 1100));
            if (i % 3 == 0)
                handed.push_back(p);
            else
                ::operator delete(p); // kept for the maker's next block of that size
        }
    });
    maker.join();
    int32_t expected = 0;
    for (size_t i = 0; i < handed.size(); ++i)
        expected += int32_t(((i * 3 % 1100 + 3) & ~size_t(3)) + 12);
    EXPECT_EQ(memGetTotal() - before, expected) << "the ended maker's part stays counted";
    std::thread releaser([&] {
        for (void* p : handed)
            ::operator delete(p);
    });
    releaser.join();
    EXPECT_EQ(memGetTotal(), before);
}

// A block handed out again after a release is filled anew, its guards in place.
TEST(trackingAllocator, AReusedBlockIsFilledAnew) {
    for (size_t n : {size_t(0), size_t(5), size_t(40), size_t(1000), size_t(1100)}) {
        unsigned char* p = static_cast<unsigned char*>(allocate(n));
        std::memset(p, 0x11, n);
        ::operator delete(p);
        unsigned char* q = static_cast<unsigned char*>(allocate(n));
        const size_t rounded = (n + 3) & ~size_t(3);
        for (size_t i = 0; i < rounded; ++i)
            ASSERT_EQ(q[i], 0xCD) << n << " at " << i;
        EXPECT_EQ(wordAt(q - 8), uint32_t(rounded + 12));
        EXPECT_EQ(std::memcmp(q + rounded, "mMAP", 4), 0);
        ::operator delete(q);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#define JX_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// A released block kept for reuse still catches a write after its release.
TEST(trackingAllocatorDeath, AWriteToAReleasedBlockIsCaught) {
#if defined(JX_TEST_ADDRESS_SANITIZER)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile unsigned char*>(allocate(24));
            ::operator delete(const_cast<unsigned char*>(p));
            p[3] = 1;
        },
        "use-after-poison|heap-use-after-free");
#else
    GTEST_SKIP() << "only AddressSanitizer sees a write to a released block";
#endif
}

// The block through a pointer whose object size the compiler cannot know: optimised, UBSan's
// object-size check would stop a deliberate write outside the user area before the allocator's
// guard could see it.
unsigned char* unsized(void* p) {
    unsigned char* volatile through = static_cast<unsigned char*>(p);
    return through;
}

// The children: a guard damaged before the block goes back.
void overrunAndDelete() {
    installCrashGuard();
    unsigned char* p = unsized(allocate(5));
    p[8] = 0; // one byte past the rounded user area: the trailer
    ::operator delete(p);
}

void damageHeaderAndDelete() {
    installCrashGuard();
    unsigned char* p = unsized(allocate(16));
    p[-1] = 'X';
    ::operator delete(p);
}

std::string crashLogText() {
    std::string text;
    fs::create_directories(sys::userFolder());
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sys::userFolder()))
        if (e.path().filename().string().rfind("jxcrash", 0) == 0) {
            std::ifstream in(e.path());
            std::stringstream s;
            s << in.rdbuf();
            text += s.str();
            fs::remove(e.path());
        }
    return text;
}

TEST(trackingAllocator, ADamagedGuardTrapsInsteadOfFreeing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (void (*child)() : {overrunAndDelete, damageHeaderAndDelete}) {
        crashLogText();
        EXPECT_EXIT(child(), testing::ExitedWithCode(kCrashExitStatus), "");
        const std::string log = crashLogText();
        EXPECT_NE(log.find("\nBREAKPOINT\n"), std::string::npos) << log;
    }
}

TEST(trackingAllocatorDeath, AnOverflowingSizeIsReportedAndFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(allocate(size_t(1) << 40), "the size does not fit a block");
}

} // namespace
