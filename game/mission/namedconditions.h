// The conditions on named objects (the level's heroes, found by handle at every test, so that a
// reused handle slot reads as gone), on carriers and their passengers, and on places of the map.
#pragma once

#include "mission/jxgamecondition.h"

#include <cstdint>

class eaCond;
class missionParams;

// "NOBX": the named object exists. "NOBD": it does not.
class eaCNamedObjectExist : public jxGameCondition {
  public:
    eaCNamedObjectExist();
    explicit eaCNamedObjectExist(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t handle = 0;
};
class eaCNamedObjectDestroyed : public jxGameCondition {
  public:
    eaCNamedObjectDestroyed();
    explicit eaCNamedObjectDestroyed(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t handle = 0;
};

// "NOBP": the named object exists and belongs to the slot's player (a slot outside 0..8 does
// not hold). "NONP": the opposite.
class eaCNamedObjectExistPlayer : public jxGameCondition {
  public:
    eaCNamedObjectExistPlayer();
    explicit eaCNamedObjectExistPlayer(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t handle = 0;
    int32_t slot = 0;
};
class eaCNamedObjectNotExistPlayer : public eaCNamedObjectExistPlayer {
  public:
    eaCNamedObjectNotExistPlayer() = default;
    explicit eaCNamedObjectNotExistPlayer(missionParams& params)
        : eaCNamedObjectExistPlayer(params) {}
    bool test(unsigned player) override;
};

// "NOXL": the named object, the tested player's, stands in an area zone or territory.
class eaCNamedObjectExistLocn : public jxGameCondition {
  public:
    eaCNamedObjectExistLocn();
    explicit eaCNamedObjectExistLocn(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t handle = 0;
    int32_t area = 0;
};

// "NOBS": fog of war has revealed the named object.
class eaCNamedObjectBeenSeen : public jxGameCondition {
  public:
    eaCNamedObjectBeenSeen();
    explicit eaCNamedObjectBeenSeen(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t handle = 0;
};

// "ABOU": the passengers of a named carrier of a type (-1: any), a building's counted by its
// passenger count.
class eaCUnitAboard : public jxGameCondition {
  public:
    eaCUnitAboard();
    explicit eaCUnitAboard(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t objectType = 0;
    uint32_t carrier = 0;
    eaCond* comparison = nullptr;
    int32_t reference = 0;
};

// "NABC": the named unit is not aboard the named carrier. "ABOA": it is, or rides in a vehicle
// that is.
class eaCNotAboard : public jxGameCondition {
  public:
    eaCNotAboard();
    explicit eaCNotAboard(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    uint32_t unit = 0;
    uint32_t carrier = 0;
};
class eaCAboard : public eaCNotAboard {
  public:
    eaCAboard() = default;
    explicit eaCAboard(missionParams& params) : eaCNotAboard(params) {}
    bool test(unsigned player) override;
};

// "TFEL": an area zone's box holds a terrain feature (no zone: false). "TFNL": the opposite.
class eaCTerrainFeatureExists : public jxGameCondition {
  public:
    eaCTerrainFeatureExists();
    explicit eaCTerrainFeatureExists(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t area = 0;
};
class eaCTerrainFeatureNotExists : public eaCTerrainFeatureExists {
  public:
    eaCTerrainFeatureNotExists() = default;
    explicit eaCTerrainFeatureNotExists(missionParams& params) : eaCTerrainFeatureExists(params) {}
    bool test(unsigned player) override;
};

// "FOGA": never holds.
class eaCFogActive : public jxGameCondition {
  public:
    eaCFogActive();
    explicit eaCFogActive(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool test(unsigned player) override;
    int32_t area = 0;
};
