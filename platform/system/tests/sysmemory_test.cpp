// The heap backed with large pages: the mapping a block made afterwards lies in carries the
// advice, and an allocator that is not the C library's own is left alone.
#include "sysmemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define JX_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JX_OWN_ALLOCATOR 1
#endif

namespace {

// The advice flags ("hg" for large pages) of the mapping holding the address, from the
// process's own map; empty when no mapping holds it.
[[maybe_unused]] std::string adviceAt(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long first = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &first, &end) == 2)
            inside = at >= first && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

[[maybe_unused]] bool systemHasLargePages() {
    std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(modes, text);
    return text.find("[never]") == std::string::npos && !text.empty();
}

TEST(LargePages, TheHeapGrownAfterwardsCarriesTheAdvice) {
    const size_t advised = sys::preferLargePages();
    EXPECT_EQ(sys::preferLargePages(), advised) << "a second call answers the first's figure";
#if defined(JX_OWN_ALLOCATOR)
    EXPECT_EQ(advised, 0u) << "a sanitizer's heap is left alone";
#else
    if (!systemHasLargePages()) {
        EXPECT_EQ(advised, 0u);
        return;
    }
    ASSERT_GE(advised, size_t(2) << 20);
    // Blocks made now come from the reserve the call took; the first large page of it starts up
    // to 2 MB on (a block this size is seldom left free below it, and is not mapped apart).
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 24; ++i) {
        blocks.emplace_back(new char[100 << 10]);
        blocks.back()[0] = 1;
    }
    const char* block = blocks.back().get();
    const std::string flags = adviceAt(block);
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
#endif
}

} // namespace
