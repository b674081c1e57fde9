// The game's lists of scripted actions and conditions. They live for the whole run of the
// program; at its end they delete what is still listed.
#include "mission/gamelists.h"

#include "eaGameAction.h"
#include "eaGameCondition.h"

#include "oxlockstep.h"

namespace {

template <class T> class OwningList {
  public:
    ~OwningList() { deleteAll(); }
    void deleteAll() {
        for (int i = 0; i < list.count; ++i)
            delete list[i];
        list.count = 0;
    }
    oxCList<T*> list;
};

OwningList<eaCGameAction>& actions() {
    static OwningList<eaCGameAction> all;
    return all;
}

OwningList<eaCGameCondition>& conditions() {
    static OwningList<eaCGameCondition> all;
    return all;
}

} // namespace

void registerGameAction(eaCGameAction* action) {
    actions().list.add(action);
}

void registerGameCondition(eaCGameCondition* condition) {
    conditions().list.add(condition);
}

void deleteAllGameActions() {
    actions().deleteAll();
}

void deleteAllGameConditions() {
    conditions().deleteAll();
}

const oxCList<eaCGameAction*>& gameActions() {
    return actions().list;
}

const oxCList<eaCGameCondition*>& gameConditions() {
    return conditions().list;
}
