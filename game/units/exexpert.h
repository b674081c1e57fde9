// exexpert: the explosives expert, a robot of the hand-weapon robots' shape (units/combatrobot.h).
#pragma once

#include "units/combatrobot.h"

// The explosives expert (type 6): throws charges (weapon 0), plants time bombs (weapon 1), lays
// land mines (weapon 2) and re-arms at a Robot Factory; it reveals, seeks out and disarms enemy
// mines near it and defuses time bombs on friendly objects.
class exexpert : public combatRobot {
  public:
    static constexpr int32_t kType = 6;
    static constexpr int kStateCount = 10;
    static constexpr int32_t kShotType = 97;
    static constexpr int32_t kThrow = 0, kTimeBomb = 1, kMine = 2;
    // A move's word 7: lay a mine, or disarm the mines, on arrival.
    static constexpr int32_t kLayOnArrival = 0x08;
    static constexpr int32_t kDisarmOnArrival = 0x10;
    // The wind-ups (ms) of a throw, a mine and a plant.
    static constexpr int64_t kThrowWindUp = 1100;
    static constexpr int64_t kMineWindUp = 300;
    static constexpr int64_t kPlantWindUp = 1000;
    // Disarm moves one search gives at most.
    static constexpr int kDisarmMovesPerSearch = 3;
    // Mines within this of the expert are taken up.
    static constexpr float kDisarmReach = 0.1f;
    // A unit farther than this from the expert gets no time bomb.
    static constexpr float kPlantReach = 0.5f;
    // The weapon buttons: mines, charges, time bombs.
    static constexpr int kMineButton = 32827, kThrowButton = 32828, kBombButton = 32829;
    exexpert(const objpos& position, player* owner);
    exexpert();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }
    void restoreAfterLoad() override;
    int executeOrder() override;
    bool onPathEnd() override;
    bool canDisarm(game_object** object) override;
    void panelOrder(int kind, int code, int argument, bool alternative, int index) override;
    const fightSequences& sequences() const override;
    const char* fireNodePattern() const override { return "thrownode_a*"; }

    // ---- What the pointer uses ----
    // The selection's attack click on the ground (a mine laid there when the lead expert's
    // weapon is not the charge) and on an object (a charge planted with the time bomb).
    static void sendPositionOrder(const objpos& position);
    static void sendObjectOrder(commandObj* object);
    // ---- End of the pointer ----
    // Disarm moves to the enemy mines within sight (at most three); the mines here taken up.
    void seekMinesToDisarm();
    void disarmMinesHere();

    int stand();
    int attack();
    int throwCharge();
    int layMine();
    int rearm();
    static const stateHandler kStates[kStateCount];

    tiCCountdownTimer windUp;
    // 1 while a plant walks to its target, 0 for an ordinary attack; -1 before either.
    int32_t plantFlag = -1;
    oxCNode* placeNode = nullptr;

  protected:
    const char* noPathTrace() const override { return "exexpert::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void enterState(uint16_t next) override;
    void afterStates() override;

  private:
    // Whether the object is an enemy's land mine.
    bool isEnemyMine(game_object* o) const;
    // A walk next to the target of the current order (a plant or a defuse); false when a
    // building has no free space by it.
    bool approachTarget(commandObj* target);
};
