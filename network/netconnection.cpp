// netCConnection, netCConnectionList, netCModem and netCModemList.
#include "netconnection.h"

netCConnection::netCConnection(const npGuid& guid, const char* name, const void* address,
                               uint32_t size)
    : guid(guid), name(name ? name : "") {
    // The block is copied, so the caller's buffer may go once the constructor returns. A null
    // pointer or a zero size leaves it empty.
    if (address && size)
        this->address.assign(static_cast<const uint8_t*>(address),
                             static_cast<const uint8_t*>(address) + size);
}

void netCConnection::getAddress(const void*& block, uint32_t& size) const {
    // The pointer leads into this connection's own vector: it is good only until the connection is
    // deleted or assigned to. An empty block comes out as null with size 0.
    block = address.empty() ? nullptr : address.data();
    size = uint32_t(address.size());
}

void netCConnectionList::clear() {
    for (int i = 0; i < connections.getSize(); ++i)
        delete connections[i];
    connections.clear();
}

void netCConnectionList::addConnection(netCConnection* connection) {
    connections.add(connection);
}

netCConnection* netCConnectionList::getConnection(int index) {
    return index >= 0 && index < connections.getSize() ? connections[index] : nullptr;
}

void netCConnectionList::copyFrom(const netCConnectionList& other) {
    // Without this check, copying a list onto itself would delete its connections in clear()
    // before they could be read.
    if (&other == this)
        return;
    clear();
    for (int i = 0; i < other.connections.getSize(); ++i)
        connections.add(new netCConnection(*other.connections[i]));
}

void netCModemList::clear() {
    for (int i = 0; i < modems.getSize(); ++i)
        delete modems[i];
    modems.clear();
}
