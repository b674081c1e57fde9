// What the AI's classes share in their archives: fixed little-endian blocks of 32-bit words and
// byte flags (never pointer words), and the checks of what a loaded list holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class objpos;
class poCArchive;

namespace aiArchive {

// A block being written or read field by field: 32-bit words little-endian, flags one byte.
class block {
  public:
    // Writing: empty. Reading: the archive's next block of the size, or a failed archive.
    block() = default;
    bool read(poCArchive& archive, size_t size);
    bool write(poCArchive& archive);

    void put(int32_t value);
    void put(bool flag);
    void pad(size_t bytes);
    // False, and the archive failed, when the block is short or a flag byte is neither 0 nor 1.
    bool take(poCArchive& archive, int32_t& value);
    bool take(poCArchive& archive, bool& flag);
    bool skip(poCArchive& archive, size_t bytes);

  private:
    bool need(poCArchive& archive, size_t bytes);
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// A position as the records hold it: a word of no meaning (0 written, ignored when read), then
// x, y and z as 32-bit floats.
void putPosition(block& b, const objpos& at);
bool takePosition(poCArchive& archive, block& b, objpos& at);

// One 32-bit word as a 4-byte block.
bool word(poCArchive& archive, int32_t& value, bool loading);

} // namespace aiArchive
