// The game's tracking allocator: every object and array the game creates with the global
// operator new comes from here. Each block is framed by guard words and filled with 0xCD, and a
// running total counts the bytes of the live blocks. Its operator new and delete are linked only
// into the game program, the runner and the allocator's own tests.
//
// Block layout (the header right before the user bytes, all words little-endian uint32):
//   user - 8: total size of the block: the request rounded up to a multiple of 4, plus 12
//   user - 4: guard "mBIT" (0x5449426D)
//   user ...: the user bytes and the rounding space, filled with 0xCD
//   user + total - 12: trailer guard "mMAP" (0x50414D6D)
// The user bytes are 16-byte aligned (8 bytes of padding lie before the header).
#pragma once

#include <cstddef>
#include <cstdint>

// The header of every block, right before the user bytes.
struct memBlockHeader {
    uint32_t totalSize;
    uint32_t guard;
};

constexpr uint32_t kMemHeaderGuard = 0x5449426D;  // "mBIT"
constexpr uint32_t kMemTrailerGuard = 0x50414D6D; // "mMAP"
constexpr unsigned char kMemFill = 0xCD;

// The block's total size for a request: rounded up to 4, plus 12. False when it does not fit
// the header's 32 bits.
bool memBlockTotal(size_t request, uint32_t& total);

// A block for the request, or a fatal report when the heap has none or the size overflows. A
// request of 0 gives a unique minimal block (C++ forbids a null answer).
void* memAllocate(size_t request);
// Releases a block after checking both guards; a damaged guard raises the breakpoint trap
// before anything is freed. Null does nothing.
void memRelease(void* user);

// The running total of the live blocks' total sizes.
int32_t memGetTotal();
