// netCSession and netCSessionList.
#include "netsession.h"

#include "netsystem.h"

#include <cstring>

// Keeps a session's fields and converts them from and to the network layer's description, with the
// version carried in user1 and user2. A description supplies the counts, version and lock, while
// the game set-up arrives separately through updateSetupInfo or the setters. Under a lobby launch
// the player maximum lives in the set-up, so the description's own is neither read nor written.
// The list owns its sessions and deletes them in clear.
const npGuid netApplicationGuid = [] {
    npGuid g;
    npGuidFromText("{A569BB80-575D-11D1-9C11-008048A9B101}", g);
    return g;
}();

namespace {

// Copies at most room - 1 characters and zeroes the rest, so the field is terminated and keeps
// nothing of a longer earlier text: the 13 bytes of gameName take 12 characters and one zero. Null
// text empties the field. room must be at least 1.
void copyCut(char* field, size_t room, const char* text) {
    const size_t n = text ? strnlen(text, room - 1) : 0;
    std::memcpy(field, text ? text : "", n);
    std::memset(field + n, 0, room - n);
}

} // namespace

netCSession::netCSession(const npGuid& instanceGuid, const npSessionDesc& desc)
    : instance(instanceGuid) {
    copyCut(gameName, sizeof gameName, desc.name);
    if (!netCSystem::isLobbyLaunch())
        maxPlayers = desc.maxPlayers;
    currentPlayers = desc.currentPlayers;
    version = netCVersion(int(desc.user1), int(desc.user2));
    locked = (desc.flags & npSessionJoinDisabled) != 0;
}

netCSession::netCSession(const npGuid& instanceGuid, const char* name)
    : instance(instanceGuid), version(netCSystem::getVersion()) {
    copyCut(gameName, sizeof gameName, name);
}

// Name, instance and set-up stay as they are.
void netCSession::copyFrom(const npSessionDesc& desc) {
    if (!netCSystem::isLobbyLaunch())
        maxPlayers = desc.maxPlayers;
    currentPlayers = desc.currentPlayers;
    version = netCVersion(int(desc.user1), int(desc.user2));
    locked = (desc.flags & npSessionJoinDisabled) != 0;
}

void netCSession::copyTo(npSessionDesc& desc) const {
    desc = npSessionDesc();
    desc.flags = netSessionFlags | (locked ? uint32_t(npSessionJoinDisabled) : 0u);
    desc.instance = instance;
    desc.application = netApplicationGuid;
    npSetName(desc.name, gameName);
    if (!netCSystem::isLobbyLaunch())
        desc.maxPlayers = maxPlayers;
    desc.currentPlayers = currentPlayers;
    desc.user1 = uint32_t(version.getMajor());
    desc.user2 = uint32_t(version.getMinor());
}

void netCSession::setGameName(const char* name) {
    copyCut(gameName, sizeof gameName, name);
}

uint32_t netCSession::getMaxPlayers() const {
    return netCSystem::isLobbyLaunch() ? setup.maxPlayers : maxPlayers;
}

// The lobby maximum is one byte, so under a lobby launch the count must not exceed 255.
void netCSession::setMaxPlayers(uint32_t count) {
    if (netCSystem::isLobbyLaunch())
        setup.maxPlayers = uint8_t(count);
    else
        maxPlayers = count;
}

void netCSession::updateSetupInfo(const netGameSetup& value) {
    setup = value;
    // The set-up may come straight from a received message, whose map name need not be terminated.
    setup.mapName[sizeof setup.mapName - 1] = 0;
    updated = true;
}

bool netCSession::isUpdated() {
    const bool was = updated;
    updated = false;
    return was;
}

void netCSession::setMapName(const char* name) {
    copyCut(setup.mapName, sizeof setup.mapName, name);
}

int netCSessionList::addSession(netCSession* session) {
    sessions.add(session);
    return sessions.getSize() - 1;
}

netCSession* netCSessionList::getSession(int index) {
    return index >= 0 && index < sessions.getSize() ? sessions[index] : nullptr;
}

netCSession* netCSessionList::getSession(const npGuid& instance) {
    for (int i = 0; i < sessions.getSize(); ++i)
        if (sessions[i]->getGuid() == instance)
            return sessions[i];
    return nullptr;
}

// Pointers handed out by getSession are dead after this.
void netCSessionList::clear() {
    for (int i = 0; i < sessions.getSize(); ++i)
        delete sessions[i];
    sessions.clear();
}
