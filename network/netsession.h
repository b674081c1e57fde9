// netCSession: what the game needs of one network session (its instance, name, player counts,
// protocol version, the host's game set-up and whether joining is locked), made from and
// turned into the session description the network layer keeps. netCSessionList: the sessions
// an enumeration found.
#pragma once

#include "netlist.h"
#include "netmessage.h"
#include "netversion.h"
#include "nptypes.h"

#include <cstdint>

// The application every session, enumeration and lobby connection of the game names.
extern const npGuid netApplicationGuid;
// Session flags the game opens with: host migration, keep-alive, the network layer's own
// protocol (kept in the description for the other machines to see).
inline constexpr uint32_t netSessionFlags = 0x2044;

class netCSession {
  public:
    static constexpr int kNameLength = 12;

    netCSession(const npGuid& instance, const npSessionDesc& desc);
    // Name cut to 12 characters, version netCSystem::getVersion.
    netCSession(const npGuid& instance, const char* name);
    netCSession(const netCSession&) = default;
    netCSession& operator=(const netCSession&) = default;

    // Player counts, version and lock from a description (max players unless lobby-launched).
    void copyFrom(const npSessionDesc& desc);
    // The description the game gives the network layer.
    void copyTo(npSessionDesc& desc) const;

    const npGuid& getGuid() const { return instance; }
    const char* getGameName() const { return gameName; }
    void setGameName(const char* name);
    // The set-up's lobby maximum when the game was started by a lobby, else the field.
    uint32_t getMaxPlayers() const;
    void setMaxPlayers(uint32_t count);
    uint32_t getCurrentPlayers() const { return currentPlayers; }
    void setCurrentPlayers(uint32_t count) { currentPlayers = count; }
    const netCVersion& getVersion() const { return version; }
    void lock(bool locked = true) { this->locked = locked; }
    bool isLocked() const { return locked; }

    const netGameSetup& getSetupInfo() const { return setup; }
    // Takes a set-up (the host's SETUP): isUpdated reports it once.
    void updateSetupInfo(const netGameSetup& value);
    // The flag, cleared by reading it.
    bool isUpdated();

    const char* getMapName() const { return setup.mapName; }
    // Cut to 31 characters.
    void setMapName(const char* name);
    uint32_t getMapCRC() const { return setup.mapCRC; }
    void setMapCRC(uint32_t crc) { setup.mapCRC = crc; }
    uint8_t getGameType() const { return setup.gameType; }
    void setGameType(uint8_t type) { setup.gameType = type; }
    uint16_t getStartCredits() const { return setup.startCredits; }
    void setStartCredits(uint16_t credits) { setup.startCredits = credits; }
    uint16_t getMaxUnits() const { return setup.maxUnits; }
    void setMaxUnits(uint16_t units) { setup.maxUnits = units; }
    uint8_t getMaxTech() const { return setup.maxTech; }
    void setMaxTech(uint8_t tech) { setup.maxTech = tech; }
    uint8_t getRandomStart() const { return setup.randomStart; }
    void setRandomStart(uint8_t value) { setup.randomStart = value; }
    uint8_t getRandomOffset() const { return setup.randomOffset; }
    void setRandomOffset(uint8_t value) { setup.randomOffset = value; }
    uint8_t getDifficulty() const { return setup.difficulty; }
    void setDifficulty(uint8_t value) { setup.difficulty = value; }
    uint8_t getTimeLimit() const { return setup.timeLimit; }
    void setTimeLimit(uint8_t value) { setup.timeLimit = value; }

  private:
    npGuid instance;
    char gameName[kNameLength + 1] = {};
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    netCVersion version;
    netGameSetup setup{};
    bool locked = false;
    bool updated = false;
};

class netCSessionList {
  public:
    netCSessionList() = default;
    ~netCSessionList() { clear(); }
    netCSessionList(const netCSessionList&) = delete;
    netCSessionList& operator=(const netCSessionList&) = delete;

    // Owned from now on; its index.
    int addSession(netCSession* session);
    netCSession* getSession(int index);
    netCSession* getSession(const npGuid& instance);
    int getSize() const { return sessions.getSize(); }
    void clear();

  private:
    netCList<netCSession*> sessions;
};
