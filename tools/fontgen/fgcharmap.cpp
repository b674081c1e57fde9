// The driver's character map and the Windows-1252 code page.
#include "fgcharmap.h"

namespace {

// The order matters: where a byte occurs twice, the later pair wins.
constexpr uint8_t kPairs[][2] = {
    {199, 128}, {231, 135}, {220, 154}, {252, 129}, {201, 144}, {233, 130}, {194, 182}, {226, 131},
    {196, 142}, {228, 132}, {192, 183}, {224, 133}, {197, 143}, {229, 134}, {202, 210}, {234, 136},
    {203, 211}, {235, 137}, {200, 212}, {232, 138}, {207, 216}, {239, 139}, {206, 215}, {238, 140},
    {204, 222}, {165, 190}, {162, 189}, {181, 230}, {236, 141}, {201, 144}, {233, 130}, {198, 146},
    {230, 145}, {212, 226}, {244, 147}, {214, 153}, {246, 148}, {210, 227}, {242, 149}, {219, 234},
    {251, 150}, {217, 235}, {249, 151}, {223, 225}, {255, 152}, {216, 157}, {248, 155}, {192, 159},
    {193, 181}, {225, 160}, {154, 184}, {174, 169}, {167, 21},  {205, 214}, {237, 161}, {211, 224},
    {243, 162}, {218, 233}, {250, 163}, {209, 165}, {241, 164}, {191, 168}, {161, 173}, {171, 174},
    {172, 175}, {213, 229}, {245, 228}, {221, 237}, {253, 236}, {195, 199}, {227, 198}, {222, 232},
    {253, 231}, {146, 39},
};
// The array takes its length from the list above, so this line alone fixes the count: adding or
// dropping a pair stops the build until the number is changed too.
static_assert(sizeof(kPairs) / sizeof(kPairs[0]) == 74);

// Bytes 128 to 159 of Windows-1252; 0 where the code page defines nothing.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

fgCharMap fgBuildCharMap() {
    fgCharMap map{};
    // Bytes that no pair names keep the slot of their own number.
    for (int c = 0; c < 256; ++c)
        map[c] = uint8_t(c);
    // Plain assignment in list order gives the later pair its win: byte 253 is first sent to slot
    // 236, then to 231, and stays at 231.
    for (const auto& pair : kPairs)
        map[pair[0]] = pair[1];
    return map;
}

std::array<int, 256> fgSlotCharacters(const fgCharMap& map) {
    std::array<int, 256> chosen;
    chosen.fill(-1);
    for (int c = 0; c < 256; ++c) {
        const int slot = map[c];
        const bool moved = slot != c;
        // A slot's own byte takes it only while it is free; a moved byte takes it regardless. Slot
        // 184 gets byte 154 first and keeps it when 184 comes by, while slot 39 passes from byte
        // 39 to 146. Slot 192 stays -1, as byte 192 moves away and nothing moves in.
        if (chosen[slot] < 0 || moved)
            chosen[slot] = c;
    }
    return chosen;
}

uint32_t fgCp1252ToUnicode(uint8_t byte) {
    if (byte < 32 || byte == 127)
        return 0;
    // Elsewhere Windows-1252 agrees with the first 256 Unicode characters, so only this range
    // needs the table: byte 146 reads entry 18, U+2019.
    if (byte >= 128 && byte < 160)
        return kHighControls[byte - 128];
    return byte;
}
