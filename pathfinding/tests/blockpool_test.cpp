// The block pool under nodes and links: freed blocks are taken again first, an emptied pool
// carves from its first block again, and blocks of several chunks never overlap.
#include "rfblockpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

TEST(BlockPool, FreedBlocksComeBackFirstAndAnEmptiedPoolStartsOver) {
    rfCBlockPool<24> pool;
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), ptrdiff_t(pool.kBlockSize));
    EXPECT_EQ(uintptr_t(a) % alignof(std::max_align_t), 0u);
    pool.release(a);
    EXPECT_EQ(pool.allocate(), a);
    EXPECT_EQ(pool.getLive(), 2u);
    pool.release(b);
    pool.release(a);
    EXPECT_EQ(pool.getLive(), 0u);
    EXPECT_EQ(pool.allocate(), a) << "carving starts at the first block again";
    EXPECT_EQ(pool.allocate(), b);
}

TEST(BlockPool, BlocksOfSeveralChunksAreDistinct) {
    rfCBlockPool<40> pool;
    std::set<char*> seen;
    std::vector<char*> blocks;
    const size_t n = 3 * rfCBlockPool<40>::kBlocksPerChunk + 7;
    for (size_t i = 0; i < n; ++i) {
        char* p = static_cast<char*>(pool.allocate());
        // Each block is usable whole.
        for (size_t k = 0; k < 40; ++k)
            p[k] = char(i);
        blocks.push_back(p);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(blocks[i][39], char(i));
    for (char* p : blocks)
        pool.release(p);
    EXPECT_EQ(pool.getLive(), 0u);
}
