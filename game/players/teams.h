// CTeam and CTeamList: the named groups of allied players and the one list of them that the
// level loader fills at each level start; the zone list lives in zones.h.
#pragma once

#include "players/zones.h"

#include "poPersistence.h"

#include <cstdint>

class player;

class CTeam : public poCPersistence {
  public:
    CTeam();
    // Frees the name and the member nodes, and leaves every member teamless.
    ~CTeam() override;
    CTeam(const CTeam&) = delete;
    CTeam& operator=(const CTeam&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Appends the player at the tail and makes this its team.
    void addPlayer(player* member);
    // Unlinks the player's first node and leaves it teamless; a non-member is left alone.
    void removePlayer(player* member);
    bool hasPlayer(const player* member) const;
    void setTeamNumber(int32_t number) { teamNumber = number; }
    int32_t getTeamNumber() const { return teamNumber; }
    // Keeps a copy; null clears the name.
    void setName(const char* name);
    const char* getName() const { return name; }

  private:
    friend class teamMemberIterator;
    struct Node {
        Node* next;
        player* member;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t teamNumber = 0;
    char* name = nullptr;
};

class CTeamList : public poCPersistence {
  public:
    CTeamList();
    // Deletes every team it holds.
    ~CTeamList() override;
    CTeamList(const CTeamList&) = delete;
    CTeamList& operator=(const CTeamList&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A new empty team in the next slot, numbered by that slot.
    CTeam* newTeam();
    // Takes the team into the next slot and numbers it by that slot.
    void addTeam(CTeam* team);
    // The first team of that name ignoring case; null for "Neutral" in any case and for none.
    CTeam* findTeamByName(const char* name) const;
    // Deletes the team; its slot stays counted, empty.
    void deleteTeam(CTeam* team);
    // Deletes every team; the emptied slots stay counted, so later teams go behind them.
    void deleteAll();
    // The level script's team count: accepted, not used.
    void setTeamCount(int32_t count);

    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }
    CTeam* getSlot(int32_t index) const;

  private:
    friend class teamIterator;
    void append(CTeam* team);
    CTeam** slots = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};

// The list's teams in slot order, skipping empty slots; null after the last.
class teamIterator {
  public:
    explicit teamIterator(const CTeamList& list) : list(list) {}
    CTeam* next();

  private:
    const CTeamList& list;
    int32_t index = 0;
};

// A team's members from head to tail; null after the last.
class teamMemberIterator {
  public:
    explicit teamMemberIterator(const CTeam& team) : node(team.head) {}
    player* next();

  private:
    const CTeam::Node* node;
};

// The game's team list (made at start-up); null while there is none.
extern CTeamList* theTeamList;
