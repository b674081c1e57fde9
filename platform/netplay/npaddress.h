// Compound addresses and service providers.
//
// A compound address is a block of elements, each a kind, a byte count and the bytes: the
// service provider's identifier first, then what that provider needs (an internet address
// text, a COM port record). Blocks are built and walked here; callers keep them as opaque
// bytes. Four providers are listed, once each: internet TCP/IP works; IPX, modem and serial
// are listed so that a caller can show them, and answer npErrUnavailable when used.
#pragma once

#include "npguid.h"
#include "npresult.h"

#include <cstdint>

enum npAddressKind : uint32_t {
    npAddrServiceProvider = 1, // an npGuid (16 bytes, the byte form of npguid.h)
    npAddrInet = 2,            // zero-terminated text: "" (search the local network),
                               // "host" or "host:port" (ask that address only)
    npAddrComPort = 3,         // an npComPortAddress (20 bytes)
    npAddrModem = 4,           // zero-terminated modem names ended by an empty name
};

struct npComPortAddress {
    uint32_t port = 1; // 1 = COM1
    uint32_t baudRate = 115200;
    uint32_t stopBits = 0;    // 0: one stop bit
    uint32_t parity = 0;      // 0: none
    uint32_t flowControl = 0; // npFlowRtsDtr, ...
};
static_assert(sizeof(npComPortAddress) == 20);

inline constexpr uint32_t npFlowRtsDtr = 4;

struct npAddressElement {
    npAddressKind kind;
    const void* data;
    uint32_t size;
};

// Builds a block from the elements. `size` gives the room at `address` and receives the size
// needed; npErrBufferTooSmall (size set) when address is null or the room is short;
// npErrInvalidParams for a bad element (null data with a size, an element over 64 KB).
npResult npCreateCompoundAddress(const npAddressElement* elements, uint32_t count, void* address,
                                 uint32_t& size);

// Walks a block, element by element, until the callback answers false. npErrInvalidParams,
// before any callback, when the block is malformed.
using npAddressCallback = bool (*)(npAddressKind kind, const void* data, uint32_t size,
                                   void* context);
npResult npEnumAddress(const void* address, uint32_t size, npAddressCallback callback,
                       void* context);

// The provider named by a block's first element. False when it has none.
bool npAddressProvider(const void* address, uint32_t size, npGuid& provider);
// The internet address text of a block (empty when it has none). False when malformed.
bool npAddressInet(const void* address, uint32_t size, char* text, uint32_t capacity);

struct npProviderInfo {
    npGuid guid;
    const char* name;
    const void* address; // a block holding the provider element alone
    uint32_t addressSize;
};

// Lists the providers for the application (every application sees the same four) until the
// callback answers false.
using npProviderCallback = bool (*)(const npProviderInfo& provider, void* context);
npResult npEnumProviders(const npGuid& application, npProviderCallback callback, void* context);
