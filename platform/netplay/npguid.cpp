// Identifiers: comparison, text form, byte form and fresh random ones.
#include "npguid.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Gives 0 to 15, or -1 for any other character, which makes readHex stop.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on any other character.
bool readHex(const char* text, int pos, int digits, uint32_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(text[pos + i]);
        if (v < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31. Eight
        // digits fill out exactly; more would push the first ones out.
        out = (out << 4) | uint32_t(v);
    }
    return true;
}

// Being constexpr, it lets the provider constants below be set before any code runs, so static
// initialisers elsewhere can use them.
constexpr npGuid makeGuid(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t a, uint8_t b, uint8_t c,
                          uint8_t d, uint8_t e, uint8_t f, uint8_t g, uint8_t h) {
    npGuid id;
    id.data1 = d1;
    id.data2 = d2;
    id.data3 = d3;
    const uint8_t tail[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i)
        id.data4[i] = tail[i];
    return id;
}

} // namespace

const npGuid npProviderIpx =
    makeGuid(0x685BC400, 0x9D2C, 0x11CF, 0xA9, 0xCD, 0x00, 0xAA, 0x00, 0x68, 0x86, 0xE3);
const npGuid npProviderTcpIp =
    makeGuid(0x36E95EE0, 0x8577, 0x11CF, 0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82);
const npGuid npProviderModem =
    makeGuid(0x44EAA760, 0xCB68, 0x11CF, 0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E);
const npGuid npProviderSerial =
    makeGuid(0x0F1D6860, 0x88D9, 0x11CF, 0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E);

bool operator==(const npGuid& a, const npGuid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

bool npIsNullGuid(const npGuid& guid) {
    return guid == npGuid{};
}

void npGuidToText(const npGuid& g, char text[npGuidTextLength + 1]) {
    std::snprintf(text, npGuidTextLength + 1, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.data1), unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1],
                  g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}

// The length is tested before the fixed positions are read, so each index below lies inside the
// string. The fields are gathered in a local, so guid is untouched when the text is refused.
bool npGuidFromText(const char* text, npGuid& guid) {
    if (!text || std::strlen(text) != size_t(npGuidTextLength) || text[0] != '{' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' || text[37] != '}')
        return false;
    npGuid g;
    uint32_t v = 0;
    if (!readHex(text, 1, 8, v))
        return false;
    g.data1 = v;
    if (!readHex(text, 10, 4, v))
        return false;
    g.data2 = uint16_t(v);
    if (!readHex(text, 15, 4, v))
        return false;
    g.data3 = uint16_t(v);
    // Where the digit pairs of data4 start; the step from 22 to 25 passes over the dash at 24.
    static const int tailPos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, tailPos[i], 2, v))
            return false;
        g.data4[i] = uint8_t(v);
    }
    guid = g;
    return true;
}

npGuid npNewGuid() {
    // One source per thread, so that concurrent calls share no generator.
    static thread_local std::random_device source;
    uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t r = source();
        std::memcpy(b + i, &r, 4);
    }
    // Byte 6 is the high byte of data3, so the third group of the text starts with 4: 0xAB becomes
    // 0x4B.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40); // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF and the fourth group starts with 8, 9, A
    // or B.
    b[8] = uint8_t((b[8] & 0x3F) | 0x80); // variant 1
    return npGuidFromBytes(b);
}

// The shifts fix the order on every machine: data1 0x12345678 gives 12 34 56 78, where a plain
// copy of the struct would put 78 first on a little-endian one.
void npGuidToBytes(const npGuid& g, uint8_t b[16]) {
    b[0] = uint8_t(g.data1 >> 24);
    b[1] = uint8_t(g.data1 >> 16);
    b[2] = uint8_t(g.data1 >> 8);
    b[3] = uint8_t(g.data1);
    b[4] = uint8_t(g.data2 >> 8);
    b[5] = uint8_t(g.data2);
    b[6] = uint8_t(g.data3 >> 8);
    b[7] = uint8_t(g.data3);
    std::memcpy(b + 8, g.data4, 8);
}

npGuid npGuidFromBytes(const uint8_t b[16]) {
    npGuid g;
    g.data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    // The shift is done in int, hence the cast back to 16 bits.
    g.data2 = uint16_t(b[4] << 8 | b[5]);
    g.data3 = uint16_t(b[6] << 8 | b[7]);
    std::memcpy(g.data4, b + 8, 8);
    return g;
}
