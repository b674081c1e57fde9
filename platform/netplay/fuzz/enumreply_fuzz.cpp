// Fuzz target of the enumeration datagram readers: any datagram is read or refused without a
// read outside it, and a datagram that is read is exactly what writing its reading gives.
#include "npdiscovery.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    // A copy of exactly the datagram's size, so that any over-read is caught.
    std::vector<uint8_t> datagram(data, data + size);
    npEnumReply reply;
    if (npDecodeEnumReply(datagram.data(), datagram.size(), reply)) {
        std::vector<uint8_t> back;
        npEncodeEnumReply(back, reply);
        if (back != datagram || reply.gamePort == 0 || std::strlen(reply.desc.name) > 255)
            abort();
    }
    npEnumRequest request;
    if (npDecodeEnumRequest(datagram.data(), datagram.size(), request)) {
        std::vector<uint8_t> back;
        npEncodeEnumRequest(back, request);
        if (back != datagram)
            abort();
    }
    return 0;
}
