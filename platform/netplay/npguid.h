// Globally unique identifiers of applications, session instances and service providers, in
// the usual layout (one 32-bit, two 16-bit and eight single bytes) and the usual text form
// "{A569BB80-575D-11D1-9C11-008048A9B101}".
#pragma once

#include <cstdint>

struct npGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend bool operator==(const npGuid& a, const npGuid& b);
    friend bool operator!=(const npGuid& a, const npGuid& b) { return !(a == b); }
};

// Characters of the text form, braces included, without the terminating zero.
inline constexpr int npGuidTextLength = 38;

bool npIsNullGuid(const npGuid& guid);
// Writes the text form (upper-case hex) and a terminating zero into text[39].
void npGuidToText(const npGuid& guid, char text[npGuidTextLength + 1]);
// Reads exactly the text form (either case of hex digits). False for anything else.
bool npGuidFromText(const char* text, npGuid& guid);
// A new random identifier (version 4) from the system's random source.
npGuid npNewGuid();

// The 16 bytes in the order of the text form (fields big-end first), and back: the form
// identifiers travel in on the wire.
void npGuidToBytes(const npGuid& guid, uint8_t bytes[16]);
npGuid npGuidFromBytes(const uint8_t bytes[16]);

// The service providers, under the identifiers the game knows them by.
extern const npGuid npProviderIpx;
extern const npGuid npProviderTcpIp;
extern const npGuid npProviderModem;
extern const npGuid npProviderSerial;
