/*
 * Turns offsets stored in a loaded image into addresses in two passes: the first walks and checks
 * the whole relocation list and collects the places, the second adds the base to the word at each
 * place. The split lets a malformed list return null with the image unchanged.
 */
#include "audio/song/relocate.h"

#include <cstring>
#include <vector>

#include "oxlockstep.h"

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

uint8_t* relocateImage(uint8_t* image, size_t size) {
    if (!image || size < 12 || std::memcmp(image, "DASM", 4) != 0)
        return nullptr;
    const uint64_t dataAt = le32(image + 4), listAt = le32(image + 8);
    if (dataAt > size || listAt + 5 > size)
        return nullptr;
    uint8_t* base = image + dataAt;
    // The places are found first: a list that leads outside the image patches nothing.
    std::vector<uint64_t> places;
    uint64_t place = le32(image + listAt);
    uint8_t mode = image[listAt + 4];
    size_t at = size_t(listAt) + 5;
    auto next = [&](uint8_t& byte) {
        if (at >= size)
            return false;
        byte = image[at++];
        return true;
    };
    for (;;) {
        if (mode == 0) {
            if (place + 4 > size)
                return nullptr;
            places.push_back(place);
        }
        uint64_t distance = 0;
        uint8_t byte;
        if (!next(byte))
            return nullptr;
        // Each 1 adds 253, so the bytes 1, 1, 10 move the place by 516. A 0 after them still ends
        // the list.
        while (byte == 1) {
            distance += 253;
            if (!next(byte))
                return nullptr;
        }
        if (byte == 0)
            break;
        // The byte after a new mode is taken as the distance itself, so 0, 1 and 2 are plain
        // distances there.
        if (byte == 2) {
            if (!next(mode) || !next(byte))
                return nullptr;
        }
        place += distance + byte;
    }
    const uint32_t add = uint32_t(reinterpret_cast<uintptr_t>(base));
    for (uint64_t p : places) {
        const uint32_t word = le32(image + p) + add;
        for (int i = 0; i < 4; ++i)
            image[p + uint64_t(i)] = uint8_t(word >> (8 * i));
    }
    return base;
}
