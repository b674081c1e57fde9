// eaCGameCondition: the base of every condition a host's condition factory makes. It keeps the
// condition's player group (the parameter text, or the literal "current player") and, while
// the event system evaluates it, the system and the current player; the host's class answers
// test for one player slot, and the relation between two slots that the group words "allied
// players", "enemy players" and "neutral players" need.
//
// With a group the condition holds when one of the group's members passes its test (the walk
// stops at the first); without one it is tested for the current player.
#pragma once

#include "eaPlayerGroup.h"
#include "poPersistence.h"

class dCString;
class eaCCuewire;

class eaCGameCondition : public poCPersistence {
  public:
    eaCGameCondition() = default;
    ~eaCGameCondition() override = default;
    eaCGameCondition(const eaCGameCondition&) = delete;
    eaCGameCondition& operator=(const eaCGameCondition&) = delete;

    // The group text (a subclass writes this part before its own fields).
    void serialize(poCArchive& archive, bool loading) override;

    // Keeps a copy of the text and parses it once; null (or a null text) leaves no group.
    void setGroup(const dCString& text);
    void setGroup(const dCString* text);
    const char* getGroupText() const { return group.getText(); }
    const eaPlayerGroup& getGroup() const { return group; }

    // Evaluates this condition over its own group with the player as current player: its test
    // runs for each member in slot order until one passes. False without a system.
    bool testGroup(eaCCuewire* system, unsigned player);
    // The system and current player of the evaluation in progress (null and 0 before any).
    eaCCuewire* getConditionCurrentSystem() const { return currentSystem; }
    unsigned getConditionCurrentPlayer() const { return currentPlayer; }

    virtual bool test(unsigned player) = 0;
    // The relation of slots a and b for the relation words; none here.
    virtual bool isEnemy(unsigned a, unsigned b);
    virtual bool isAlly(unsigned a, unsigned b);

  private:
    friend class eaCCuewire;

    eaPlayerGroup group;
    eaCCuewire* currentSystem = nullptr;
    unsigned currentPlayer = 0;
};
