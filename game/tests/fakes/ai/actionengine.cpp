// Fake of the action engine (ai/actionengine.h) until Computer player AI II lands: it records the
// battalion jobs handed to it (and journals them).
#include "ai/actionengine.h"

#include "ai/battalion.h"
#include "tests/fakes/ai/control.h"
#include "tests/support/journal.h"

#include <map>
#include <string>

#include "oxlockstep.h"

namespace {
std::map<const aiActionEngine*, player*>& owners() {
    static std::map<const aiActionEngine*, player*> table;
    return table;
}
} // namespace

aiActionEngine::aiActionEngine(player* owner) {
    owners()[this] = owner;
}

aiActionEngine::~aiActionEngine() {
    owners().erase(this);
}

void aiActionEngine::process() {
    jxtest::note("aiActionEngine::process " + std::to_string(fakes::ai::numberOf(owners()[this])));
}

void aiActionEngine::queueBattalionAction(int32_t action, int32_t context, battalion* b) {
    const int32_t owner = fakes::ai::numberOf(owners()[this]);
    fakes::ai::state().actions.push_back({owner, action, context, b});
    jxtest::note("aiActionEngine::queueBattalionAction " + std::to_string(owner) + " " +
                 std::to_string(action) + " " + std::to_string(context) + " " +
                 std::to_string(b ? b->getId() : 0));
}
