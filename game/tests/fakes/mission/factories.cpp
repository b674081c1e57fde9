// Fake of the mission factories (mission/factories.h) until "Link: the mission factories with
// the player, count, time, variable and named-object conditions and the variable, timing,
// object, unit and hero actions; saved games; the program jx" lands: an ident a test registered
// makes its test-only class, which is filed in the game's lists as the real factories file
// theirs; any other ident gives null.
#include "mission/factories.h"

#include "eaLogicKinds.h"
#include "eaLogicTemplate.h"
#include "mission/gamelists.h"
#include "tests/fakes/mission/control.h"
#include "tests/support/resets.h"

#include <map>

#include "oxlockstep.h"

namespace {

struct Makers {
    std::map<std::string, fakes::mission::ConditionMaker> conditions;
    std::map<std::string, fakes::mission::ActionMaker> actions;
};

Makers& makers() {
    static Makers m;
    return m;
}

std::string identOf(eaCLogic* logic) {
    eaCLogicTemplate* type = logic ? logic->getLogicType() : nullptr;
    return type ? type->getIdent().getIdentString() : "";
}

} // namespace

eaCGameCondition* createGameCondition(eaCCondition* condition) {
    auto it = makers().conditions.find(identOf(condition));
    eaCGameCondition* made = it == makers().conditions.end() ? nullptr : it->second(condition);
    if (made)
        registerGameCondition(made);
    return made;
}

eaCGameAction* createGameAction(eaCAction* action) {
    auto it = makers().actions.find(identOf(action));
    eaCGameAction* made = it == makers().actions.end() ? nullptr : it->second(action);
    if (made)
        registerGameAction(made);
    return made;
}

namespace fakes::mission {

void registerCondition(const std::string& ident, ConditionMaker maker) {
    makers().conditions[ident] = maker;
}

void registerAction(const std::string& ident, ActionMaker maker) {
    makers().actions[ident] = maker;
}

void reset() {
    makers() = Makers();
}

namespace {
jxtest::Reset registered("fakes::mission", reset);
} // namespace

} // namespace fakes::mission
