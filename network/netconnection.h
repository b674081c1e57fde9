// netCConnection: one way of connecting (a service provider) with the address block that
// selects it; netCConnectionList the ones found. netCModem, netCModemList: installed modems
// by name, for the modem provider.
#pragma once

#include "netlist.h"
#include "npguid.h"

#include <cstdint>
#include <string>
#include <vector>

class netCConnection {
  public:
    netCConnection(const npGuid& guid, const char* name, const void* address, uint32_t size);
    netCConnection(const netCConnection&) = default;
    netCConnection& operator=(const netCConnection&) = default;

    const npGuid& getGuid() const { return guid; }
    const char* getName() const { return name.c_str(); }
    // The address block (kept by the connection) and its size.
    void getAddress(const void*& address, uint32_t& size) const;

  private:
    npGuid guid;
    std::string name;
    std::vector<uint8_t> address;
};

class netCConnectionList {
  public:
    netCConnectionList() = default;
    ~netCConnectionList() { clear(); }
    netCConnectionList(const netCConnectionList&) = delete;
    netCConnectionList& operator=(const netCConnectionList&) = delete;

    void clear();
    // Owned from now on.
    void addConnection(netCConnection* connection);
    // Null outside the list.
    netCConnection* getConnection(int index);
    int getSize() const { return connections.getSize(); }
    // Drops its own and lists copies of the other list's connections (each list owns its
    // own, so that neither is left pointing at the other's deleted ones).
    void copyFrom(const netCConnectionList& other);

  private:
    netCList<netCConnection*> connections;
};

class netCModem {
  public:
    explicit netCModem(const char* name) : name(name ? name : "") {}
    const char* getName() const { return name.c_str(); }

  private:
    std::string name;
};

class netCModemList {
  public:
    netCModemList() = default;
    ~netCModemList() { clear(); }
    netCModemList(const netCModemList&) = delete;
    netCModemList& operator=(const netCModemList&) = delete;

    void clear();
    void addModem(netCModem* modem) { modems.add(modem); }
    netCModem* getModem(int index) {
        return index >= 0 && index < modems.getSize() ? modems[index] : nullptr;
    }
    int getSize() const { return modems.getSize(); }

  private:
    netCList<netCModem*> modems;
};
