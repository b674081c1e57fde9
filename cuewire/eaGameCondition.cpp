// eaCGameCondition: the group, the group walk and the record.
#include "eaGameCondition.h"

#include "dString.h"
#include "eaCuewire.h"

// Stores and archives a condition's player group and lets the condition be evaluated over it
// through the system's own walk.
void eaCGameCondition::setGroup(const dCString& text) {
    setGroup(&text);
}

void eaCGameCondition::setGroup(const dCString* text) {
    group = text ? text->get() : nullptr;
}

bool eaCGameCondition::testGroup(eaCCuewire* system, unsigned player) {
    if (!system)
        return false;
    // Set before the walk because test may read them; they are not cleared afterwards.
    currentSystem = system;
    currentPlayer = player;
    return system->walkGroup(*this, player);
}

bool eaCGameCondition::isEnemy(unsigned, unsigned) {
    return false;
}

bool eaCGameCondition::isAlly(unsigned, unsigned) {
    return false;
}

void eaCGameCondition::serialize(poCArchive& archive, bool loading) {
    group.serialize(archive, loading);
}
