// Enumeration datagrams: magic, version, kind, then the kind's fields.
#include "npdiscovery.h"

#include "npbytes.h"
#include "npframe.h"

namespace {

// Kept in the head so that a request is never read as a reply, or the reverse.
enum : uint8_t { kRequest = 1, kReply = 2 };

void writeHead(npByteWriter& w, uint8_t kind) {
    w.u32(npDiscoveryMagic);
    w.u16(npProtocolVersion);
    w.u8(kind);
}

// Reads all three fields before testing anything; a short datagram shows up in r.ok().
bool readHead(npByteReader& r, uint8_t kind) {
    const uint32_t magic = r.u32();
    const uint16_t version = r.u16();
    const uint8_t k = r.u8();
    return r.ok() && magic == npDiscoveryMagic && version == npProtocolVersion && k == kind;
}

} // namespace

void npEncodeEnumRequest(std::vector<uint8_t>& out, const npEnumRequest& q) {
    npByteWriter w(out);
    writeHead(w, kRequest);
    w.u32(q.nonce);
    w.guid(q.application);
}

// The order of fields must match npDecodeEnumReply exactly. The fixed part takes 69 bytes and a
// name at most 256 with its length byte, so a reply of 325 bytes stays below npMaxDatagram.
void npEncodeEnumReply(std::vector<uint8_t>& out, const npEnumReply& a) {
    npByteWriter w(out);
    writeHead(w, kReply);
    w.u32(a.nonce);
    w.u16(a.gamePort);
    w.bytes(a.hostAddress, 4);
    w.u32(a.desc.flags);
    w.guid(a.desc.instance);
    w.guid(a.desc.application);
    w.u32(a.desc.maxPlayers);
    w.u32(a.desc.currentPlayers);
    w.u32(a.desc.user1);
    w.u32(a.desc.user2);
    w.name(a.desc.name);
}

// Fills a local value and stores it only when the datagram is used up exactly, so q is untouched
// on failure and extra trailing bytes are refused.
bool npDecodeEnumRequest(const uint8_t* data, size_t size, npEnumRequest& q) {
    if (!data || size > npMaxDatagram)
        return false;
    npByteReader r(data, size);
    if (!readHead(r, kRequest))
        return false;
    npEnumRequest v;
    v.nonce = r.u32();
    v.application = r.guid();
    if (!r.done())
        return false;
    q = v;
    return true;
}

bool npDecodeEnumReply(const uint8_t* data, size_t size, npEnumReply& a) {
    if (!data || size > npMaxDatagram)
        return false;
    npByteReader r(data, size);
    if (!readHead(r, kReply))
        return false;
    npEnumReply v;
    v.nonce = r.u32();
    v.gamePort = r.u16();
    r.bytes(v.hostAddress, 4);
    v.desc.flags = r.u32();
    v.desc.instance = r.guid();
    v.desc.application = r.guid();
    v.desc.maxPlayers = r.u32();
    v.desc.currentPlayers = r.u32();
    v.desc.user1 = r.u32();
    v.desc.user2 = r.u32();
    r.name(v.desc.name, sizeof v.desc.name);
    // One check covers every read above. A zero port or a null instance is refused as well, since
    // such a reply names nothing to join.
    if (!r.done() || v.gamePort == 0 || npIsNullGuid(v.desc.instance))
        return false;
    a = v;
    return true;
}

bool npSessionAvailable(const npSessionDesc& desc) {
    if (desc.flags & npSessionJoinDisabled)
        return false;
    // A limit of 0 means no limit. With a limit of 4, a session of 3 players is available and one
    // of 4 is not.
    return desc.maxPlayers == 0 || desc.currentPlayers < desc.maxPlayers;
}
