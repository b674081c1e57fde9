// Run-length codec.
#include "oxrle.h"

#include <cstring>

int oxEncodeRLE(const unsigned char* src, int srcLength, unsigned char* dst, int capacity) {
    if (!src || !dst || srcLength < 1 || capacity < 1)
        return -1;
    int out = 0;
    int literal = -1; // index of the open literal packet's control byte, -1 when none

    // Adds to the open literal packet by raising its control byte, or opens one with control byte
    // 0, which stands for one literal. A packet that reaches 127 holds 128 bytes and is closed.
    // "aab" encodes as 129 a 0 b.
    auto putLiteralByte = [&](unsigned char b) -> bool {
        if (literal >= 0) {
            if (out + 1 > capacity)
                return false;
            ++dst[literal];
            dst[out++] = b;
            if (dst[literal] == 127)
                literal = -1;
        } else {
            if (out + 2 > capacity)
                return false;
            literal = out;
            dst[out++] = 0;
            dst[out++] = b;
        }
        return true;
    };
    auto putRun = [&](int n, unsigned char b) -> bool {
        if (out + 2 > capacity)
            return false;
        // Takes n from 2 to 128, giving control bytes 129 to 255.
        dst[out++] = static_cast<unsigned char>(n + 127);
        dst[out++] = b;
        return true;
    };

    int i = 0;
    while (i < srcLength) {
        const unsigned char b = src[i];
        int n = 1;
        while (i + n < srcLength && src[i + n] == b)
            ++n;
        i += n;
        if (n == 1) {
            if (!putLiteralByte(b))
                return -1;
            continue;
        }
        // Closes the open packet: a literal after the run must not be added to a packet that lies
        // before it.
        literal = -1;
        // 300 equal bytes become runs of 128, 128 and 44. Of 129 bytes the one left over goes out
        // as a literal.
        while (n > 128) {
            if (!putRun(128, b))
                return -1;
            n -= 128;
        }
        if (n == 1) {
            if (!putLiteralByte(b))
                return -1;
        } else if (!putRun(n, b)) {
            return -1;
        }
    }
    return out;
}

int oxDecodeRLE(const unsigned char* src, int srcLength, unsigned char* dst, int capacity) {
    if (!src || !dst || srcLength <= 0 || capacity <= 0)
        return -1;
    int in = 0;
    int out = 0;
    while (in < srcLength) {
        const int c = src[in++];
        if (c >= 128) {
            const int n = c - 127;
            // Checks the space left before writing, and that the byte to repeat exists, so a bad
            // packet writes nothing.
            if (in >= srcLength || n > capacity - out)
                return -1;
            std::memset(dst + out, src[in++], size_t(n));
            out += n;
        } else {
            const int n = c + 1;
            // Both sides are compared by what remains, so neither the read nor the write passes
            // its buffer.
            if (n > srcLength - in || n > capacity - out)
                return -1;
            std::memcpy(dst + out, src + in, size_t(n));
            in += n;
            out += n;
        }
    }
    return out;
}
