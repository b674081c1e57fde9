// eventaction: the game's host of the event system (Cuewire). One host exists while a game runs
// (eventHost, shell/jx.h): made in the first running frame once the level is loaded, it gives
// the system the player table and the two factories that turn the level's scripted conditions
// and actions into game objects (mission/factories.h), runs it once per game update and keeps
// the tables the mission classes share: the comparison objects (mission/comparisons.h), the
// battalions that scripts address by number, and five mission-object counts. The rules that
// decode parameter texts are the host's as well; they use no state of a host, so that the
// factories can call them while the host is still being made.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class battalion;
class dCString;
class eaCCuewire;
class eaCPlayer;
class eaCond;
class patrolPath;

class eventaction : public poCPersistence {
  public:
    static constexpr int32_t kPlayers = 8;
    static constexpr int32_t kBattalions = 10;
    static constexpr int32_t kMissionObjectTypes = 5;
    static constexpr int32_t kFirstMissionObject = 71;

    // For a new game: the player table from the game's players (record i: slot i + 1; a slot
    // without a player or without a team is inactive), the event system over the current
    // level's script with the game's error object, an empty comparison table and battalion
    // table. While the loading flag `dyn` is set (an archive makes the host) nothing but empty
    // fields.
    eventaction();
    // Deletes the records, the event system and the comparison objects (last first).
    ~eventaction() override;
    eventaction(const eventaction&) = delete;
    eventaction& operator=(const eventaction&) = delete;

    // Once per game update: one update of the event system, when there is one.
    void update();

    // Clears every battalion table entry that holds the battalion (the battalions' destructors
    // call it, with or without a host).
    static void forgetBattalion(battalion* b);
    // The battalion of a number 0..9; null outside.
    static battalion* getBattalion(int32_t number);
    // Stores the battalion under a number 0..9; other numbers store nothing.
    static void setBattalion(int32_t number, battalion* b);

    // Counts a mission object of type 71..75; other types are ignored.
    void countMissionObject(int32_t type);
    // The count of a mission-object type 71..75; 0 for others.
    int32_t getMissionObjectCount(int32_t type) const;

    eaCPlayer* getPlayerTable() const { return players; }
    eaCCuewire* getSystem() const { return system; }

    // First time per archive: the comparison table (count as 4 raw bytes, at most 256, then
    // each object) and the battalion table; then the 8 records in place, the event system
    // (bound to the records and to the game's error object when read) and the five counts.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- decoding rules -------------------------------------------------------------------
    // Each takes the parameter text as the event model holds it; a null text (a template with
    // fewer values) gives the rule's "none". Words are matched exactly unless said otherwise.

    // Decimal: leading blanks, a sign, digits up to the first other character; saturates at
    // the 32-bit limits; 0 without digits.
    static int32_t parseInt(const dCString* text);
    // A number read as "%f", rounded to one decimal place (v x 10 + 0.5 truncated, x 0.1); 0
    // when none is read or it is not finite.
    static float parseFloat(const dCString* text);
    // The first of: an area zone (index | 0x10000000), a position zone (| 0x40000000), a
    // territory (| 0x80000000) of that name; 0 for none.
    static int32_t parseArea(const dCString* text);
    // A new comparison object for one of the six words, filed in the comparison table; null
    // for another word or a full table.
    static eaCond* parseComparison(const dCString* text);
    // An object type 1..75 or a negative category code; 0 for an unknown word.
    static int32_t parseObjectType(const dCString* text);
    // The object handle of the hero of that name (the whole text); -1 when none.
    static uint32_t parseHeroName(const dCString* text);
    // type = parseObjectType; only when that is 0, handle = parseHeroName.
    static void parseObjectTypeOrHero(const dCString* text, int32_t& type, uint32_t& handle);
    // A computer-player manager's type id; 0 for others.
    static int32_t parseManagerType(const dCString* text);
    static bool parseBool(const dCString* text);
    static bool parseComplete(const dCString* text);
    // The number after the first ten characters; -1 for a text of ten or fewer.
    static int32_t parseBattalionNumber(const dCString* text);
    // The number after the first seven characters ("player 3" gives 3); 0 for a text of seven
    // or fewer.
    static int32_t parsePlayerNumber(const dCString* text);
    // A colour index: the colour words 0..7, a team's number by its name (any case), "player
    // 1".."player 8" as 0..7; 8 (grey) for anything else.
    static int32_t parseColour(const dCString* text);
    // The level's patrol path of that name; null for none.
    static patrolPath* parsePatrolPath(const dCString* text);

  private:
    eaCPlayer* players = nullptr;
    eaCCuewire* system = nullptr;
    int32_t missionObjects[kMissionObjectTypes] = {};
};
