// netCPlayer: one participant of a game, local or remote, human or computer, keyed by its
// network player id. Besides colour, number and flags it holds what the other machines'
// messages tell about it: its receive sequence (which numbered messages came), its sync flags
// and frame times, and its ping rounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class netCPlayer {
  public:
    static constexpr int kPingRounds = 10;
    static constexpr int kReceiveSlots = 1024;
    static constexpr int kSyncNumbers = 256;
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    netCPlayer();
    netCPlayer(const netCPlayer& other) = default;
    netCPlayer& operator=(const netCPlayer& other) = default;
    ~netCPlayer() = default;

    uint32_t getId() const { return id; }
    void setId(uint32_t value) { id = value; }
    int8_t getColour() const { return colour; }
    void setColour(int8_t value) { colour = value; }
    int8_t getNumber() const { return number; }
    void setNumber(int8_t value) { number = value; }
    bool isAlive() const { return alive; }
    void setAlive(bool value) { alive = value; }
    // It left the game: listed, not alive, until every sync number it sent has been used.
    bool isLeaving() const { return leaving; }
    void setLeaving() {
        leaving = true;
        alive = false;
    }
    bool isReady() const { return ready; }
    void setReady(bool value) { ready = value; }
    bool isHuman() const { return human; }
    void setHuman(bool value) { human = value; }
    const char* getName() const { return name.c_str(); }
    // Keeps a copy; null gives an empty name.
    void setName(const char* value) { name = value ? value : ""; }

    // Ping: received 0 (none) and time = limit for every round.
    void resetPings(int64_t limit);
    // The mean of rounds 1 ... 9 (round 0 is a warm-up), a round with nothing received
    // counting as `fallback`; also kept as the average ping.
    int64_t getAveragePing(int64_t fallback);
    int64_t getStoredAveragePing() const { return averagePing; }
    // Rounds outside 0 ... 9 are ignored (read as 0).
    void setPingSent(int round, int64_t ms);
    void setPingReceived(int round, int64_t ms);
    void setPingTime(int round, int64_t ms);
    int64_t getPingSent(int round) const;
    int64_t getPingReceived(int round) const;
    int64_t getPingTime(int round) const;

    // Receive sequence of this sender's numbered messages.
    // True when the slot of `sequence` holds it (it came ahead of the expected one).
    bool checkRX(uint32_t sequence) const;
    // Keeps `sequence` in its slot.
    void storeRX(uint32_t sequence);
    // `sequence` is the expected one: the expected number moves past it and past every
    // number already kept in its slot, emptying those slots.
    void updateRX(uint32_t sequence);
    // Slots in use.
    int getRXCount() const { return slotsInUse; }
    // The next expected sequence number.
    uint32_t getRXPacketNumber() const { return expected; }
    void setRXWaitTime(int64_t ms) { lastHeard = ms; }
    int64_t getRXWaitTime() const { return lastHeard; }

    // A sync number that came ahead of a gap in this sender's sequence, held until the gap
    // closes (at most kReceiveSlots are held; more are dropped, to come again as resends).
    void holdSync(uint32_t sequence, uint8_t number, int64_t frameTime);
    // The held sync of the lowest sequence number once the expected number has passed it;
    // false when none is due.
    bool takeHeldSync(uint32_t& sequence, uint8_t& number, int64_t& frameTime);
    int getHeldSyncCount() const { return int(heldSyncs.size()); }

    // The sync messages handled from this player in this game, in its sending order.
    uint64_t getSyncsHeard() const { return syncsHeard; }
    void countSync() { ++syncsHeard; }

    // Sync flags and frame times, by sync number modulo 256.
    bool getSync(int number) const { return sync[slot(number)]; }
    void setSync(int number, int64_t frameTime);
    void clearSync(int number) { sync[slot(number)] = false; }
    int64_t getFrameTime(int number) const { return frameTimes[slot(number)]; }
    void setFrameTime(int number, int64_t ms) { frameTimes[slot(number)] = ms; }

  private:
    static int slot(int number) { return number & (kSyncNumbers - 1); }
    static bool validRound(int round) { return round >= 0 && round < kPingRounds; }

    uint32_t id = 0;
    int8_t colour = -1;
    int8_t number = -1;
    bool alive = false;
    bool leaving = false;
    bool ready = false;
    bool human = true;
    int64_t pingSent[kPingRounds] = {};
    int64_t pingReceived[kPingRounds] = {};
    int64_t pingTime[kPingRounds] = {};
    int64_t averagePing = 0;
    std::string name;
    uint32_t expected = 1;
    int slotsInUse = 0;
    uint32_t slots[kReceiveSlots];
    int64_t lastHeard = 0;
    uint64_t syncsHeard = 0;
    int64_t frameTimes[kSyncNumbers] = {};
    bool sync[kSyncNumbers] = {};
    struct HeldSync {
        uint32_t sequence;
        uint8_t number;
        int64_t frameTime;
    };
    // In sequence order.
    std::vector<HeldSync> heldSyncs;
};
