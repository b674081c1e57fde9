// eaCGameAction: the base of every action a host's action factory makes. It keeps the
// action's player group (the parameter text); the event system performs the action once for
// each member of the group in slot order, or for the current player when it has none. An action
// that must wait for the world hands an action block to the queue it is performed on.
#pragma once

#include "eaPlayerGroup.h"
#include "poPersistence.h"

class dCString;
class eaCActionQueue;

class eaCGameAction : public poCPersistence {
  public:
    eaCGameAction() = default;
    ~eaCGameAction() override = default;
    eaCGameAction(const eaCGameAction&) = delete;
    eaCGameAction& operator=(const eaCGameAction&) = delete;

    // The group text (a subclass writes this part before its own fields).
    void serialize(poCArchive& archive, bool loading) override;

    // Keeps a copy of the text and parses it once; null leaves no group.
    void setGroup(const dCString& text);
    void setGroup(const dCString* text);
    const char* getGroupText() const { return group.getText(); }
    const eaPlayerGroup& getGroup() const { return group; }

    // Does the action for the player; the queue goes on with the next unless the action
    // handed it a block. The result is not used.
    virtual bool perform(eaCActionQueue* queue, unsigned player) = 0;
    // The relation of slots a and b for the relation words; none here.
    virtual bool isEnemy(unsigned a, unsigned b);
    virtual bool isAlly(unsigned a, unsigned b);

  private:
    eaPlayerGroup group;
};
