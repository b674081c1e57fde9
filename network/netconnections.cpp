// netCSystem: the ways of connecting (service providers), their addresses, the interface made
// for the selected one, and the modem list.
#include "neterror.h"
#include "netsystem.h"

#include "npaddress.h"

#include <cstring>

// Called for a provider with the system as context. A GUID already listed is passed over, so its
// first entry wins; both paths return true, as a duplicate is no reason to end the enumeration.
bool netCSystem::directPlayEnumConnectionsCallback(const npProviderInfo& provider, void* context) {
    netCSystem* self = static_cast<netCSystem*>(context);
    for (int i = 0; i < self->connectionList.getSize(); ++i)
        if (self->connectionList.getConnection(i)->getGuid() == provider.guid)
            return true;
    self->connectionList.addConnection(
        new netCConnection(provider.guid, provider.name, provider.address, provider.addressSize));
    return true;
}

npResult netCSystem::createDirectPlayInterface(std::unique_ptr<npInterface>& out) {
    out = std::make_unique<npInterface>();
    netCError error;
    error.isValid(npOk, __LINE__);
    return npOk;
}

npResult netCSystem::enumerateConnections() {
    // This deletes the connections listed before, so pointers got from the list earlier must not
    // be used after this call.
    connectionList.clear();
    std::unique_ptr<npInterface> temporary;
    npResult r = createDirectPlayInterface(temporary);
    if (r != npOk)
        return r;
    r = npEnumProviders(netApplicationGuid, &netCSystem::directPlayEnumConnectionsCallback, this);
    netCError error;
    error.isValid(r, __LINE__);
    return r;
}

bool netCSystem::setCurrentConnection(int index) {
    if (index < 0 || index >= connectionList.getSize())
        return false;
    currentConnection = index;
    return true;
}

// Returns true even when nothing valid is selected; the GUID is then a default npGuid, so a caller
// has to look at the GUID and not at the result.
bool netCSystem::getServiceProviderGuid(npGuid* guid) {
    const netCConnection* c = connectionList.getConnection(currentConnection);
    if (guid)
        *guid = c ? c->getGuid() : npGuid();
    return true;
}

void netCSystem::setSerialParams(int port, int speed) {
    serialPort = port;
    serialSpeed = speed;
}

void netCSystem::setInternetParams(const char* address) {
    // The length is capped one below the array size to leave room for the zero. A longer address
    // is cut, and null is stored as an empty string.
    const size_t n = address ? strnlen(address, sizeof internetAddress - 1) : 0;
    std::memcpy(internetAddress, address ? address : "", n);
    internetAddress[n] = 0;
}

// Builds the address in two passes, one for the size and one for the bytes. It starts with the
// selected provider; serial and TCP/IP add a second element with their settings, other providers
// send the GUID alone.
npResult netCSystem::createServiceProviderAddress(npLobby*, std::vector<uint8_t>& address) {
    address.clear();
    npGuid provider;
    getServiceProviderGuid(&provider);
    uint8_t guidBytes[16];
    npGuidToBytes(provider, guidBytes);
    npAddressElement elements[2] = {{npAddrServiceProvider, guidBytes, 16}, {}};
    uint32_t count = 1;
    // Declared outside the branch because the element only points at it: it has to live until the
    // second npCreateCompoundAddress call.
    npComPortAddress com;
    if (provider == npProviderSerial) {
        // Ports 2 to 4 are taken as given and anything else becomes 1: 3 stays 3, 7 gives 1.
        com.port = serialPort >= 2 && serialPort <= 4 ? uint32_t(serialPort) : 1;
        static const uint32_t kRates[] = {9600, 19200, 38400, 57600};
        // The speed is a choice from 1 to 4, not a rate: 2 picks kRates[1], 19200, while 0 or 5
        // falls back to 115200.
        com.baudRate = serialSpeed >= 1 && serialSpeed <= 4 ? kRates[serialSpeed - 1] : 115200;
        com.stopBits = 0;
        com.parity = 0;
        com.flowControl = npFlowRtsDtr;
        elements[count++] = {npAddrComPort, &com, sizeof com};
    } else if (provider == npProviderTcpIp) {
        elements[count++] = {npAddrInet, internetAddress,
                             uint32_t(std::strlen(internetAddress) + 1)};
    }
    uint32_t size = 0;
    // With no buffer this call only asks for the size, so npErrBufferTooSmall is the expected
    // answer here and not a failure.
    npResult r = npCreateCompoundAddress(elements, count, nullptr, size);
    if (r != npErrBufferTooSmall && r != npOk)
        return r;
    address.assign(size, 0);
    r = npCreateCompoundAddress(elements, count, address.data(), size);
    if (r != npOk)
        address.clear();
    return r;
}

// An interface that exists is kept, so a connection selected later takes effect only after
// shutdownConnection() has dropped it. The new one stays local until it is initialized: on failure
// directPlay remains null and the call can be repeated.
npResult netCSystem::createInterface() {
    if (directPlay)
        return npOk;
    if (!lobby)
        lobby = std::make_unique<npLobby>();
    std::vector<uint8_t> address;
    npResult r = createServiceProviderAddress(lobby.get(), address);
    netCError error;
    if (!error.isValid(r, __LINE__))
        return r;
    std::unique_ptr<npInterface> created;
    r = createDirectPlayInterface(created);
    if (r != npOk)
        return r;
    r = created->initializeConnection(address.data(), uint32_t(address.size()));
    if (!error.isValid(r, __LINE__))
        return r;
    // drainMessages() tests and uses directPlay under the same section, so the pointer is put in
    // place while holding it.
    Hold hold(*this);
    directPlay = std::move(created);
    joinedSession = npGuid();
    return npOk;
}

npResult netCSystem::updateModemList() {
    npLobby modemLobby;
    return fillModemComboBox(&modemLobby);
}

bool netCSystem::enumModemAddress(npAddressKind kind, const void* data, uint32_t size,
                                  void* context) {
    if (kind != npAddrModem || !data)
        return true;
    netCModemList* list = static_cast<netCModemList*>(context);
    const char* text = static_cast<const char*>(data);
    uint32_t at = 0;
    // Reads names laid end to end, each closed by a zero. For the six bytes "A", 0, "B", "C", 0, 0
    // it adds "A", moves to 2, adds "BC", moves to 5 and stops at the empty name.
    while (at < size) {
        const size_t n = strnlen(text + at, size - at);
        // An empty name ends the run; a name without its zero is cut off.
        if (n == 0 || at + n == size)
            break;
        list->addModem(new netCModem(std::string(text + at, n).c_str()));
        at += uint32_t(n) + 1;
    }
    return true;
}

npResult netCSystem::fillModemComboBox(npLobby*) {
    // Emptied before anything can fail, so an error leaves no modems from an earlier call.
    modemList.clear();
    std::unique_ptr<npInterface> modem;
    npResult r = createDirectPlayInterface(modem);
    if (r != npOk)
        return r;
    uint8_t guidBytes[16];
    npGuidToBytes(npProviderModem, guidBytes);
    const npAddressElement element = {npAddrServiceProvider, guidBytes, 16};
    uint32_t size = 0;
    npCreateCompoundAddress(&element, 1, nullptr, size);
    std::vector<uint8_t> address(size, 0);
    r = npCreateCompoundAddress(&element, 1, address.data(), size);
    if (r == npOk)
        r = modem->initializeConnection(address.data(), size);
    // The provider's address lists its modems; the stand-in has none to give.
    if (r == npOk)
        r = npEnumAddress(address.data(), size, &netCSystem::enumModemAddress, &modemList);
    netCError error;
    error.isValid(r, __LINE__);
    return r;
}

const char* netCSystem::getModemName(int index) {
    const netCModem* m = modemList.getModem(index);
    // An unnamed modem gives null just as an index outside the list does.
    return m && m->getName()[0] ? m->getName() : nullptr;
}

void netCSystem::checkCaps() {
    if (!directPlay)
        return;
    npCaps caps;
    if (directPlay->getCaps(caps) != npOk) {
        netCError::report("Error failed caps");
        return;
    }
    if (!(caps.flags & npCapsAsyncSupported))
        netCError::report("Error DPCAPS_ASYNCSUPPORTED");
}
