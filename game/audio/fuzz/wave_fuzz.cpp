// Fuzz target of the WAV reader: any bytes either give playable sound lying wholly inside the
// image, in whole frames of a format the mixer takes, or are refused; nothing is read or written
// outside the image.
#include "audio/soundsystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > (1 << 20))
        return 0;
    // A block of exactly the input's size, so that the sanitizer sees any step past it.
    std::vector<uint8_t> image(input, input + size);
    sndFormat header;
    uint32_t declared = 0;
    soundSample::parseWave(image.data(), uint32_t(size), &header, nullptr, &declared);

    sndFormat format;
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    if (!soundSample::decodeWave(image.data(), uint32_t(size), format, data, bytes))
        return 0;
    if (data < image.data() || data + bytes > image.data() + size)
        abort();
    if (format.formatTag != 1 || format.samplesPerSecond == 0 || format.blockAlign == 0 ||
        bytes % format.blockAlign != 0 || (format.channels != 1 && format.channels != 2))
        abort();
    if (format.bitsPerSample == 16 && format.samplesPerSecond > uint32_t(kOutputRate) * 2 - 1)
        abort(); // reduced below twice the output rate
    uint32_t sum = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        sum += data[i];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
