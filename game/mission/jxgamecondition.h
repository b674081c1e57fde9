// jxGameCondition: the game's base of every mission condition. The event system asks it whether
// it holds for a player slot (test; true in the base) and how two slots relate for the group
// words "allied players", "enemy players" and "neutral players" (the live players' own answer,
// so that a team change during the game counts). Every condition class derives from it
// directly and writes its own fields after the base part.
#pragma once

#include "eaGameCondition.h"

class jxGameCondition : public eaCGameCondition {
  public:
    jxGameCondition() = default;

    // The event system's part, behind the archive's base-part check.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    bool test(unsigned player) override;
    // False when slot a or b is empty; else whether the player of b counts the player of a as
    // an enemy (a friend).
    bool isEnemy(unsigned a, unsigned b) override;
    bool isAlly(unsigned a, unsigned b) override;
};

// The relations jxGameCondition answers, for whatever else of the mission answers the event
// system's relation questions.
bool missionPlayersAreEnemies(unsigned a, unsigned b);
bool missionPlayersAreAllies(unsigned a, unsigned b);
