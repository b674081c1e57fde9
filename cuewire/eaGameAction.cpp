// eaCGameAction: the group and the record.
#include "eaGameAction.h"

#include "dString.h"

// Holds an action's player group, parsed from its text, answers no to both relation questions
// unless a subclass overrides them, and archives the group.
void eaCGameAction::setGroup(const dCString& text) {
    setGroup(&text);
}

void eaCGameAction::setGroup(const dCString* text) {
    group = text ? text->get() : nullptr;
}

bool eaCGameAction::isEnemy(unsigned, unsigned) {
    return false;
}

bool eaCGameAction::isAlly(unsigned, unsigned) {
    return false;
}

void eaCGameAction::serialize(poCArchive& archive, bool loading) {
    group.serialize(archive, loading);
}
