// Fuzz target of the frame reader: any byte stream, cut into reads of varying sizes, yields
// frames or a broken stream, never a read outside the buffer; every frame read writes back to
// bytes that read as the same frame.
#include "npframe.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    // The first byte picks the size of the reads the stream arrives in.
    const size_t step = 1 + data[0] % 64;
    npFrameReader reader;
    for (size_t pos = 1; pos < size; pos += step) {
        reader.append(data + pos, std::min(step, size - pos));
        npFrame f;
        npFrameStatus status;
        while ((status = reader.next(f)) == npFrameReady) {
            std::vector<uint8_t> once;
            npEncodeFrame(once, f);
            npFrame again;
            if (once.size() < 5 || !npDecodeFrame(once.data() + 4, once.size() - 4, again, nullptr))
                abort();
            std::vector<uint8_t> twice;
            npEncodeFrame(twice, again);
            if (twice != once)
                abort();
        }
        if (status == npFrameMalformed)
            return 0;
    }
    return 0;
}
