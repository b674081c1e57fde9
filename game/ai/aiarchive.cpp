// The AI archives' fixed blocks.
#include "ai/aiarchive.h"

#include "world/objpos.h"

#include "poArchive.h"

#include <cstring>

#include "oxlockstep.h"

namespace aiArchive {

// Packs integers, flags and positions into byte blocks whose layout does not depend on the
// machine's byte order, and unpacks them again. A writer gathers its fields with put and pad and
// then hands the block over in one piece; a reader fetches the whole block first and takes the
// fields in the order they were put. A take that cannot be met leaves the archive failed and
// returns false.
bool block::read(poCArchive& archive, size_t size) {
    bytes.assign(size, 0);
    at = 0;
    return archive.serialize(bytes.data(), 1, uint32_t(size), true);
}

bool block::write(poCArchive& archive) {
    return archive.serialize(bytes.data(), 1, uint32_t(bytes.size()), false);
}

void block::put(int32_t value) {
    const auto u = uint32_t(value);
    // Low byte first: 0x01020304 is stored as 04 03 02 01, and take shifts the bytes back the same
    // way.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(u >> shift));
}

void block::put(bool flag) {
    bytes.push_back(flag ? 1 : 0);
}

void block::pad(size_t n) {
    bytes.insert(bytes.end(), n, 0);
}

bool block::need(poCArchive& archive, size_t n) {
    if (archive.isFailed())
        return false;
    // The read position moves on only after this test has passed, so it never exceeds the size and
    // the unsigned subtraction cannot wrap.
    if (bytes.size() - at >= n)
        return true;
    archive.fail("a block of %u bytes ends early", unsigned(bytes.size()));
    return false;
}

bool block::take(poCArchive& archive, int32_t& value) {
    if (!need(archive, 4))
        return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    at += 4;
    value = int32_t(u);
    return true;
}

bool block::take(poCArchive& archive, bool& flag) {
    if (!need(archive, 1))
        return false;
    const uint8_t b = bytes[at++];
    if (b > 1) {
        archive.fail("a flag byte holds %u", unsigned(b));
        return false;
    }
    flag = b != 0;
    return true;
}

bool block::skip(poCArchive& archive, size_t n) {
    if (!need(archive, n))
        return false;
    at += n;
    return true;
}

bool word(poCArchive& archive, int32_t& value, bool loading) {
    block b;
    if (loading) {
        if (!b.read(archive, 4))
            return false;
        return b.take(archive, value);
    }
    b.put(value);
    return b.write(archive);
}

namespace {

int32_t bitsOf(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
float floatOf(int32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void putPosition(block& b, const objpos& at) {
    b.put(int32_t(0));
    b.put(bitsOf(at.x));
    b.put(bitsOf(at.y));
    b.put(bitsOf(at.z));
}

bool takePosition(poCArchive& archive, block& b, objpos& at) {
    int32_t x = 0, y = 0, z = 0;
    if (!b.skip(archive, 4) || !b.take(archive, x) || !b.take(archive, y) || !b.take(archive, z))
        return false;
    // Set only once all 16 bytes have been taken, so a short block leaves the caller's position as
    // it was.
    at = objpos(floatOf(x), floatOf(y), floatOf(z));
    return true;
}

} // namespace aiArchive
