// The conditions on a player's state (territories, objects, credits, losses, kills), the game
// time, the named variables, the objectives and the set of players. A counting condition
// compares what it measures with its reference through its comparison object; without one
// (an unknown comparison word) it does not hold. An object type outside the table a condition
// reads (a category code among them) does not hold either, nor does a test for an empty slot.
#pragma once

#include "mission/jxgamecondition.h"
#include "mission/variables.h"

#include <cstdint>

class eaCond;
class missionParams;

// A comparison object and the reference value it is given.
class eaCCountCondition : public jxGameCondition {
  public:
    eaCond* getComparison() const { return comparison; }
    int32_t getReference() const { return reference; }

  protected:
    eaCCountCondition() = default;
    // Whether the measured value relates to the reference as the comparison says.
    bool holds(int64_t value) const;
    void serializeComparison(poCArchive& archive, bool loading);
    eaCond* comparison = nullptr;
    int32_t reference = 0;
};

// "PCTE": the player holds the territory's flag.
class eaCOwnsTerritory : public jxGameCondition {
  public:
    eaCOwnsTerritory();
    explicit eaCOwnsTerritory(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t area = 0;
};

// "HSOB": the live count of a type, or whether the player owns a named object.
class eaCHasObject : public eaCCountCondition {
  public:
    eaCHasObject();
    explicit eaCHasObject(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
    uint32_t hero = 0;
};

// "PERC", "HSNT", "HSCD": the territory share, the territory count, the credits.
class eaCHasPercentTerritories : public eaCCountCondition {
  public:
    eaCHasPercentTerritories();
    explicit eaCHasPercentTerritories(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
};
class eaCHasNumTerritories : public eaCCountCondition {
  public:
    eaCHasNumTerritories();
    explicit eaCHasNumTerritories(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
};
class eaCHasCredits : public eaCCountCondition {
  public:
    eaCHasCredits();
    explicit eaCHasCredits(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
};

// "DETH": the player's losses of a type.
class eaCDeaths : public eaCCountCondition {
  public:
    eaCDeaths();
    explicit eaCDeaths(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
};

// "DETL": the deaths of a type of the player's in an area zone (types 0..69).
class eaCDeathsAtZone : public eaCCountCondition {
  public:
    eaCDeathsAtZone();
    explicit eaCDeathsAtZone(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
    int32_t zone = 0;
};

// Made only by "DEST": tested over the owners' group, it adds the current player's kills of
// each member's objects to the class-wide total and never holds, so that the whole group is
// walked.
class eaCBelong : public jxGameCondition {
  public:
    eaCBelong() = default;
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    // The class-wide running total and the type counted.
    static int32_t total;
    static int32_t countedType;
};

// "DEST": the current player's kills of a type (0..74) among the objects of the owners' group.
class eaCDestroy : public eaCCountCondition {
  public:
    eaCDestroy();
    explicit eaCDestroy(missionParams& params);
    ~eaCDestroy() override;
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
    eaCBelong* owners = nullptr;
};

// "EGTM": the game time against a threshold in ms (64 bits); the frame that passes it counts
// as exactly the threshold.
class eaCElapsedTime : public jxGameCondition {
  public:
    eaCElapsedTime();
    explicit eaCElapsedTime(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    eaCond* comparison = nullptr;
    int64_t threshold = 0;
};

// "CNDN": the seconds left on a running countdown.
class eaCCountdownReached : public eaCCountCondition {
  public:
    eaCCountdownReached();
    explicit eaCCountdownReached(missionParams& params);
    ~eaCCountdownReached() override;
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    eaCCountdown* countdown = nullptr;
    bool created = false;
};

// "EXST": the player's command objects of a type in an area zone or territory.
class eaCExist : public eaCCountCondition {
  public:
    eaCExist();
    explicit eaCExist(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
    int32_t area = 0;
};

// "EXSF": the live count of a type, anywhere.
class eaCExistFor : public eaCCountCondition {
  public:
    eaCExistFor();
    explicit eaCExistFor(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
};

// "ALWY": holds except while a tracking-camera movie runs.
class eaCAlways : public jxGameCondition {
  public:
    eaCAlways() = default;
    explicit eaCAlways(missionParams& params);
    bool test(unsigned player) override;
};

// "TCTR": a counter's value.
class eaCTestCounter : public eaCCountCondition {
  public:
    eaCTestCounter();
    explicit eaCTestCounter(missionParams& params);
    ~eaCTestCounter() override;
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    eaCCounter* counter = nullptr;
    bool created = false;
};

// "TFLG": a flag has the wanted value.
class eaCTestFlag : public jxGameCondition {
  public:
    eaCTestFlag();
    explicit eaCTestFlag(missionParams& params);
    ~eaCTestFlag() override;
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    bool wanted = false;
    eaCFlag* flag = nullptr;
    bool created = false;
};

// "COBJ": an objective (slot 0..7, holding one) is in the wanted state.
class eaCCheckObjective : public jxGameCondition {
  public:
    eaCCheckObjective();
    explicit eaCCheckObjective(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t number = 0;
    bool complete = false;
};

// "PLAC": how many players of a group word take part.
class eaCPlayersActive : public eaCCountCondition {
  public:
    eaCPlayersActive();
    explicit eaCPlayersActive(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    // "player 1".."player 8" 1..8, "players" 9, "allied players" 10, "neutral players" 11,
    // "enemy players" 12, "human controlled players" 13, "computer controlled players" 14, else 0.
    static int32_t parseGroupCode(const dCString* text);
    int32_t groupCode = 0;
};
