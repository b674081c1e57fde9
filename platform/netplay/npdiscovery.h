// Session enumeration datagrams (UDP). An enumerating machine sends a request naming its
// application, by broadcast or to one address; every host of that application whose session
// is open and not full answers with its session description and the TCP port to join on.
// Both directions are read strictly: anything else is ignored.
#pragma once

#include "nptypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t npDiscoveryMagic = 0x454E584A; // "JXNE"
inline constexpr size_t npMaxDatagram = 512;

struct npEnumRequest {
    uint32_t nonce = 0; // the reply carries it back
    npGuid application;
};

struct npEnumReply {
    uint32_t nonce = 0;
    uint16_t gamePort = 0;       // never 0
    uint8_t hostAddress[4] = {}; // IPv4 to join on; 0.0.0.0: the address the reply came from
    npSessionDesc desc;
};

void npEncodeEnumRequest(std::vector<uint8_t>& out, const npEnumRequest& request);
void npEncodeEnumReply(std::vector<uint8_t>& out, const npEnumReply& reply);
bool npDecodeEnumRequest(const uint8_t* data, size_t size, npEnumRequest& request);
bool npDecodeEnumReply(const uint8_t* data, size_t size, npEnumReply& reply);

// Whether a session may be listed and joined: not join-disabled, and below its player limit.
bool npSessionAvailable(const npSessionDesc& desc);
