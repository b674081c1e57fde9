// Control of the mission scripting's fakes until their code lands: a test registers its own
// test-only condition and action classes under four-character idents, which the factories'
// fake then makes (and files in the game's lists); every other ident answers null, as does
// every ident in the runner, which registers none.
#pragma once

#include <string>

class eaCAction;
class eaCCondition;
class eaCGameAction;
class eaCGameCondition;

namespace fakes::mission {

using ConditionMaker = eaCGameCondition* (*)(eaCCondition* condition);
using ActionMaker = eaCGameAction* (*)(eaCAction* action);

// The maker of an ident (replacing any earlier one).
void registerCondition(const std::string& ident, ConditionMaker maker);
void registerAction(const std::string& ident, ActionMaker maker);
// Forgets every registration.
void reset();

} // namespace fakes::mission
