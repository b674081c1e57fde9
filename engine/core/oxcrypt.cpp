// Data-file scrambler.
#include "oxcrypt.h"

namespace {

// The fixed constant and the length threshold of the key byte. Changing either makes every
// scrambled data file unreadable.
constexpr unsigned char kKeyConstant = 0xA5;
constexpr int kLengthThreshold = 64;

// Only bits 8 to 15 of the length and whether it exceeds 64 count: 100 gives 0xA5 ^ 0 ^ 1 = 0xA4.
unsigned char keyFor(int length) {
    return static_cast<unsigned char>(kKeyConstant ^ ((length >> 8) & 0xFF) ^
                                      (length > kLengthThreshold ? 1 : 0));
}

} // namespace

void oxEncrypt(unsigned char* buf, int length) {
    if (!buf || length <= 0)
        return;
    const unsigned char k = keyFor(length);
    for (int i = 0; i < length; ++i) {
        const unsigned char pos = static_cast<unsigned char>(i);
        // pos wraps to 0 after 255. With length 100, 0x41 at i = 2 becomes 0x43 ^ 0xA6 = 0xE5.
        buf[i] = static_cast<unsigned char>((buf[i] + pos) ^ static_cast<unsigned char>(k + pos));
    }
}

void oxDecrypt(unsigned char* buf, int length, int count) {
    if (!buf || length <= 0 || count < -1)
        return;
    const int n = (count == -1 || count > length) ? length : count;
    // The key needs the total length, not n, or a prefix would decode with another key.
    const unsigned char k = keyFor(length);
    for (int i = 0; i < n; ++i) {
        const unsigned char pos = static_cast<unsigned char>(i);
        // Undoes the steps in reverse order: XOR first, then subtract.
        buf[i] = static_cast<unsigned char>((buf[i] ^ static_cast<unsigned char>(k + pos)) - pos);
    }
}
