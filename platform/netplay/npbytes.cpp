// Little-endian byte writing and bounds-checked reading.
#include "npbytes.h"

#include <cstring>

// Shifts put the low byte first whatever the machine's own byte order: 0x1234 becomes 34 12.
void npByteWriter::u16(uint16_t v) {
    out_.push_back(uint8_t(v));
    out_.push_back(uint8_t(v >> 8));
}

void npByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out_.push_back(uint8_t(v >> (8 * i)));
}

void npByteWriter::guid(const npGuid& g) {
    uint8_t b[16];
    npGuidToBytes(g, b);
    bytes(b, 16);
}

void npByteWriter::bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
}

// Null is written as an empty name. Longer text is cut at 255 bytes, the most that the length byte
// can count.
void npByteWriter::name(const char* text) {
    size_t n = text ? strnlen(text, 255) : 0;
    u8(uint8_t(n));
    bytes(text, n);
}

// Every read passes here before touching p_. After one failure nothing more is consumed and
// numbers read as 0, which is why a single check at the end is enough.
bool npByteReader::take(size_t n) {
    if (!ok_ || left_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t npByteReader::u8() {
    if (!take(1))
        return 0;
    const uint8_t v = p_[0];
    p_ += 1;
    left_ -= 1;
    return v;
}

uint16_t npByteReader::u16() {
    if (!take(2))
        return 0;
    const uint16_t v = uint16_t(p_[0] | p_[1] << 8);
    p_ += 2;
    left_ -= 2;
    return v;
}

uint32_t npByteReader::u32() {
    if (!take(4))
        return 0;
    const uint32_t v =
        uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
    left_ -= 4;
    return v;
}

// The buffer starts zeroed because a failed read leaves it untouched.
npGuid npByteReader::guid() {
    uint8_t b[16] = {};
    bytes(b, 16);
    return npGuidFromBytes(b);
}

void npByteReader::bytes(void* dst, size_t size) {
    if (!take(size))
        return;
    if (dst && size)
        std::memcpy(dst, p_, size);
    p_ += size;
    left_ -= size;
}

// A capacity of 256 takes the longest name, 255 bytes and the zero. An inner zero is refused
// because the text would end early and no longer write back to the same bytes. On failure dst
// becomes empty, if it has room at all.
void npByteReader::name(char* dst, size_t capacity) {
    const size_t n = u8();
    if (!take(n) || n + 1 > capacity || std::memchr(p_, 0, n)) {
        ok_ = false;
        if (capacity)
            dst[0] = 0;
        return;
    }
    std::memcpy(dst, p_, n);
    dst[n] = 0;
    p_ += n;
    left_ -= n;
}
