// A short tone as a WAV file, written by a test where the sound system needs one to load.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace jxtest {

// 16-bit mono PCM at 22050 Hz, `frames` frames of a rough tone.
inline void writeTinyWave(const std::string& path, uint32_t frames = 441) {
    std::string wave("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0"
                     "\x02\0\x10\0data\0\0\0\0",
                     44);
    for (uint32_t i = 0; i < frames; ++i)
        wave += std::string{char(i * 37), char(i % 5)};
    const uint32_t riff = uint32_t(wave.size() - 8), data = frames * 2;
    for (int b = 0; b < 4; ++b) {
        wave[4 + b] = char((riff >> (8 * b)) & 0xFF);
        wave[40 + b] = char((data >> (8 * b)) & 0xFF);
    }
    std::ofstream(path, std::ios::binary) << wave;
}

} // namespace jxtest
