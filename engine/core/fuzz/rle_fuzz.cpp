// Fuzz target of the run-length codec: any input decodes into buffers of several sizes
// without overrunning them, and encoding then decoding gives the bytes back.
#include "oxrle.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    // The first byte picks the capacity; the rest is the packet stream.
    const int capacity = 1 + int(data[0]) * 37;
    std::vector<unsigned char> out(static_cast<size_t>(capacity));
    const int n = oxDecodeRLE(data + 1, int(size - 1), out.data(), capacity);
    if (n > capacity)
        abort();

    std::vector<unsigned char> packed(size * 2 + 2);
    const int p = oxEncodeRLE(data, int(size), packed.data(), int(packed.size()));
    if (p < 0)
        abort(); // twice the input plus two always suffices
    std::vector<unsigned char> back(size);
    if (oxDecodeRLE(packed.data(), p, back.data(), int(size)) != int(size) ||
        std::memcmp(back.data(), data, size) != 0)
        abort();
    return 0;
}
