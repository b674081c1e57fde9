// Compound address blocks (little-endian: uint32 kind, uint32 size, bytes; repeated) and the
// list of service providers.
#include "npaddress.h"

#include <cstring>

namespace {

constexpr uint32_t kElementHeader = 8;
// Applied both when a block is built and when it is walked, so a block made here also passes
// wellFormed.
constexpr uint32_t kMaxElement = 65536;

void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the headers without touching the contents. An empty block passes, and p is not read then,
// so it may be null. A tail of 1 to 7 bytes, too short for a header, is refused.
bool wellFormed(const uint8_t* p, uint32_t size) {
    uint32_t pos = 0;
    while (pos < size) {
        if (size - pos < kElementHeader)
            return false;
        const uint32_t n = getU32(p + pos + 4);
        pos += kElementHeader;
        // Compares with the bytes left rather than adding to pos, so a huge count cannot wrap
        // round. In a block of 20 bytes the first header leaves 12: a count of 12 ends exactly at
        // the end, 13 is refused.
        if (n > kMaxElement || n > size - pos)
            return false;
        pos += n;
    }
    return true;
}

struct ProviderEntry {
    const npGuid* guid;
    const char* name;
};

const ProviderEntry kProviders[] = {
    {&npProviderIpx, "IPX Connection"},
    {&npProviderTcpIp, "Internet TCP/IP Connection"},
    {&npProviderModem, "Modem Connection"},
    {&npProviderSerial, "Serial Connection"},
};

} // namespace

// Works in two passes: the first checks every element and adds up the size, the second writes.
// Nothing is written unless all elements are valid and the room suffices. A null address is thus a
// way to ask for the size.
npResult npCreateCompoundAddress(const npAddressElement* elements, uint32_t count, void* address,
                                 uint32_t& size) {
    if (count && !elements)
        return npErrInvalidParams;
    // Held in 64 bits so that the sum cannot wrap: 65536 elements of 65536 bytes need 4295491584
    // bytes, which 32 bits would turn into 524288.
    uint64_t needed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (elements[i].size > kMaxElement || (elements[i].size && !elements[i].data))
            return npErrInvalidParams;
        needed += kElementHeader + elements[i].size;
    }
    if (needed > 0xFFFFFFFFu)
        return npErrInvalidParams;
    // Kept aside because size is both input and output, and the next line overwrites it.
    const uint32_t room = size;
    size = uint32_t(needed);
    if (!address || room < needed)
        return npErrBufferTooSmall;
    uint8_t* out = static_cast<uint8_t*>(address);
    for (uint32_t i = 0; i < count; ++i) {
        putU32(out, elements[i].kind);
        putU32(out + 4, elements[i].size);
        // An element of no bytes may have null data, which memcpy must not be given even for a
        // zero length.
        if (elements[i].size)
            std::memcpy(out + kElementHeader, elements[i].data, elements[i].size);
        out += kElementHeader + elements[i].size;
    }
    return npOk;
}

// The whole block is checked first, so the loop can read headers without further tests. The
// callback gets a pointer into the caller's block, not a copy. Stopping early still gives npOk, as
// does an empty block.
npResult npEnumAddress(const void* address, uint32_t size, npAddressCallback callback,
                       void* context) {
    const uint8_t* p = static_cast<const uint8_t*>(address);
    if (!callback || (size && !p) || !wellFormed(p, size))
        return npErrInvalidParams;
    uint32_t pos = 0;
    while (pos < size) {
        const uint32_t kind = getU32(p + pos);
        const uint32_t n = getU32(p + pos + 4);
        if (!callback(npAddressKind(kind), p + pos + kElementHeader, n, context))
            break;
        pos += kElementHeader + n;
    }
    return npOk;
}

// Needs at least 24 bytes, a header and 16 identifier bytes; that test comes before the two reads
// of the header. On false, provider is left as it was.
bool npAddressProvider(const void* address, uint32_t size, npGuid& provider) {
    const uint8_t* p = static_cast<const uint8_t*>(address);
    if (!p || !wellFormed(p, size) || size < kElementHeader + 16 ||
        getU32(p) != npAddrServiceProvider || getU32(p + 4) != 16)
        return false;
    provider = npGuidFromBytes(p + kElementHeader);
    return true;
}

bool npAddressInet(const void* address, uint32_t size, char* text, uint32_t capacity) {
    const uint8_t* p = static_cast<const uint8_t*>(address);
    if (!p || !text || capacity == 0 || !wellFormed(p, size))
        return false;
    // Set before the search so that a block without an internet element, or with a bad one, leaves
    // an empty text.
    text[0] = 0;
    uint32_t pos = 0;
    while (pos < size) {
        const uint32_t kind = getU32(p + pos);
        const uint32_t n = getU32(p + pos + 4);
        if (kind == npAddrInet) {
            const char* s = reinterpret_cast<const char*>(p + pos + kElementHeader);
            const size_t len = strnlen(s, n);
            // With a capacity of 16, 15 characters fit beside the zero and 16 do not. An element
            // of no bytes is refused too, as len and n are then both 0.
            if (len == n || len >= capacity)
                return false; // not terminated inside its element, or too long for the caller
            std::memcpy(text, s, len + 1);
            return true;
        }
        pos += kElementHeader + n;
    }
    return true;
}

npResult npEnumProviders(const npGuid& /*application*/, npProviderCallback callback,
                         void* context) {
    if (!callback)
        return npErrInvalidParams;
    // The address block lives on the stack for one turn of the loop, so a callback that wants to
    // keep it must copy the bytes.
    for (const ProviderEntry& e : kProviders) {
        uint8_t guidBytes[16];
        npGuidToBytes(*e.guid, guidBytes);
        const npAddressElement element{npAddrServiceProvider, guidBytes, 16};
        uint8_t block[kElementHeader + 16];
        uint32_t blockSize = sizeof block;
        npCreateCompoundAddress(&element, 1, block, blockSize);
        const npProviderInfo info{*e.guid, e.name, block, blockSize};
        if (!callback(info, context))
            break;
    }
    return npOk;
}
