// Sound groups wrapped as a CD-ROM XA disc image for ffmpeg ("-f psxstr"): a RIFF CDXA file of
// 2352-byte form-2 audio sectors (18900 Hz, 4-bit stereo), 18 groups each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::string cdxaFile(const std::vector<uint8_t>& groups) {
    std::string body;
    const size_t count = groups.size() / 128;
    for (size_t i = 0; i < count; i += 18) {
        std::string sector(2352, '\0');
        std::memset(sector.data() + 1, 0xFF, 10);
        const size_t lba = i / 18 + 150;
        auto bcd = [](size_t v) { return char((v / 10) << 4 | (v % 10)); };
        sector[12] = bcd(lba / 4500);
        sector[13] = bcd(lba / 75 % 60);
        sector[14] = bcd(lba % 75);
        sector[15] = 2;
        const char sub[4] = {1, 0, 0x64, 0x05};
        std::memcpy(sector.data() + 16, sub, 4);
        std::memcpy(sector.data() + 20, sub, 4);
        std::memcpy(sector.data() + 24, groups.data() + i * 128,
                    std::min<size_t>(18, count - i) * 128);
        body += sector;
    }
    std::string riff = "RIFF    CDXAfmt ";
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    riff.replace(4, 4, le32(uint32_t(body.size() + 36)));
    riff += le32(16) + std::string(16, '\0') + "data" + le32(uint32_t(body.size()));
    return riff + body;
}
