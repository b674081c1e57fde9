// netCPlayerList: every player of the game, keyed by network player id, under its own
// critical section (taken inside the system's when both are held). It also holds the
// lock-step sync barrier: the sync number sent last and the one whose wait completed last.
//
// A player removed while the game runs is kept aside, not deleted, until the next clear:
// callers use the records they were handed after the list's lock is left.
#pragma once

#include "netlist.h"
#include "netplayer.h"
#include "syscriticalsection.h"

#include <cstdint>

class netCSystem;

class netCPlayerList {
  public:
    netCPlayerList();
    ~netCPlayerList();
    netCPlayerList(const netCPlayerList&) = delete;
    netCPlayerList& operator=(const netCPlayerList&) = delete;

    // Deletes every player (and every one removed before) and zeroes both sync numbers.
    void clear();
    // Appends; the list owns the player from now on.
    bool addPlayer(netCPlayer* player);
    // A new alive player with that id and name ("unknown" for none); false when the id is
    // listed.
    bool addPlayer(uint32_t id, const char* name);
    // Removes the player with that id; false when none.
    bool deletePlayer(uint32_t id);
    // The player with that id left the session. Before the barrier has begun it is removed at
    // once (true); in a game it stays listed but not alive until the wait after the one that
    // used its last sync number, so that every machine runs its orders up to the same frame,
    // and goes then.
    bool playerLeft(uint32_t id);
    netCPlayer* findPlayer(uint32_t id);
    // Names compared exactly.
    netCPlayer* findPlayer(const char* name);
    // Null outside the list.
    netCPlayer* getPlayer(int index);
    int getSize();
    // -1 when no player has that number / that id.
    int getPlayerColour(int number);
    int getPlayerNumber(uint32_t id);
    // Colour = number = position + 1.
    void setDefaultColours();
    // Alive players without a number take the lowest number 1 ... size not held by an alive
    // player, and that number as colour.
    void sortColours();
    void resetPings(int64_t limit);
    // Appends the other list's players; they stay owned by the other list.
    void copyFrom(netCPlayerList& other);

    // The lock-step barrier (netsync.cpp).
    void beginSync(netCSystem* system);
    bool endSync(netCSystem* system);
    bool updateSync(netCSystem* system);
    uint8_t getLastSync() const { return lastSync; }
    uint8_t getCurrentSync() const { return currentSync; }
    // Sync numbers sent in this game, and those whose wait used the other players' sync (the
    // number three behind), both counted from the game's start.
    uint64_t getSyncsSent() const { return syncsSent; }
    uint64_t getSyncsUsed() const { return syncsSent > 3 ? syncsSent - 3 : 0; }

    // For callers that walk the list and use the records inside one locked stretch.
    void lock() { section.enter(); }
    void unlock() { section.leave(); }

  private:
    void deleteOwned();
    // Removes the leavers whose every sync number has been used (the list's lock held).
    void removeLeavers();

    sys::CriticalSection section;
    netCList<netCPlayer*> players;
    // Players appended by copyFrom: listed here, owned by the other list.
    netCList<netCPlayer*> borrowed;
    // Players removed since the last clear, deleted then.
    netCList<netCPlayer*> removed;
    uint8_t lastSync = 0;
    uint8_t currentSync = 0;
    uint64_t syncsSent = 0;
};
