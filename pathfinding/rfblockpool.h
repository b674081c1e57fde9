// rfCBlockPool: storage for the many small objects of one kind that the quad tree makes and
// deletes by the hundred thousand (nodes and links). Blocks are carved in order from large
// chunks and freed blocks are reused first, so that building a tree costs no trip through the
// general allocator per object and the objects of one tree lie close together. When the last
// block is freed (a tree dropped whole) carving starts again at the first chunk. Like the
// tree itself, a pool is not guarded: callers serialise every call. Under AddressSanitizer
// free blocks are poisoned, so that a use after free is still reported.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RF_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RF_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RF_POOL_POISON(p, n) ((void)(p), (void)(n))
#define RF_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <size_t BlockSize> class rfCBlockPool {
  public:
    static constexpr size_t kBlockSize = (BlockSize + alignof(std::max_align_t) - 1) /
                                         alignof(std::max_align_t) * alignof(std::max_align_t);
    static constexpr size_t kBlocksPerChunk = 4096;

    rfCBlockPool() = default;
    rfCBlockPool(const rfCBlockPool&) = delete;
    rfCBlockPool& operator=(const rfCBlockPool&) = delete;
    ~rfCBlockPool() {
        for (char* chunk : chunks)
            ::operator delete(chunk);
    }

    void* allocate() {
        ++live;
        if (freeList) {
            FreeBlock* block = freeList;
            RF_POOL_UNPOISON(block, kBlockSize);
            freeList = block->next;
            return block;
        }
        if (nextBlock == chunkEnd)
            startChunk();
        void* block = nextBlock;
        nextBlock += kBlockSize;
        RF_POOL_UNPOISON(block, kBlockSize);
        return block;
    }

    void release(void* p) {
        if (!p)
            return;
        FreeBlock* block = static_cast<FreeBlock*>(p);
        block->next = freeList;
        freeList = block;
        RF_POOL_POISON(block, kBlockSize);
        if (--live == 0) {
            // Nothing is in use: carve from the first chunk again, in order.
            freeList = nullptr;
            nextChunk = 0;
            nextBlock = chunkEnd = nullptr;
        }
    }

    size_t getLive() const { return live; }

  private:
    // Once in kBlocksPerChunk allocations: kept out of the allocation path.
    [[gnu::noinline]] void startChunk() {
        if (nextChunk == chunks.size())
            chunks.push_back(static_cast<char*>(::operator new(kBlockSize* kBlocksPerChunk)));
        nextBlock = chunks[nextChunk++];
        chunkEnd = nextBlock + kBlockSize * kBlocksPerChunk;
        RF_POOL_POISON(nextBlock, kBlockSize * kBlocksPerChunk);
    }

    struct FreeBlock {
        FreeBlock* next;
    };

    std::vector<char*> chunks;
    size_t nextChunk = 0;
    char* nextBlock = nullptr;
    char* chunkEnd = nullptr;
    FreeBlock* freeList = nullptr;
    size_t live = 0;
};
