// Fake of the combat component (world/combat.h) until it lands: the target is the test's.
#include "world/combat.h"

#include "world/comandob.h"
#include "world/objpos.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

// Lets a test decide what a unit's combat component targets, while the orders given to it are
// noted in the journal. The three target choosers share answerTarget, each passing its own field
// of the world state, so a test can set them independently. Aggression is a single value in that
// state, shared by all components, not kept per unit.
combat::~combat() = default;

void combat::serialize(poCArchive&, bool) {}

void combat::addAggression(int32_t bits) {
    // Only noted: the value getAggression returns does not change here, unlike in
    // removeAggression.
    jxtest::note("combat::addAggression " + std::to_string(bits));
}

void combat::initAggressionFromInfo() {
    jxtest::note("combat::initAggressionFromInfo");
}

void combat::clearFrameFlags() {
    jxtest::note("combat::clearFrameFlags");
}

sob* combat::getTarget() {
    return fakes::world::state().combatTarget;
}

namespace {
// The shared weaponless component.
class dummyCombat : public combat {
  public:
    int32_t getWeaponType() override { return 0; }
};
} // namespace

commandObj* fakes::world::answerTarget(const char* call, commandObj* target, objpos& out) {
    jxtest::note(call);
    // Without a target, out is left untouched, so callers must test the returned pointer before
    // using the position.
    if (target)
        out = target->position;
    return target;
}

combat* getDummyCombat() {
    // Built on the first call and then shared by all callers, so the returned pointer stays valid
    // and must not be deleted.
    static dummyCombat shared;
    return &shared;
}

commandObj* combat::chooseTarget(objpos& out) {
    return fakes::world::answerTarget("combat::chooseTarget", fakes::world::state().attackTarget,
                                      out);
}

commandObj* combat::chooseTargetToAttack(objpos& out) {
    return fakes::world::answerTarget("combat::chooseTargetToAttack",
                                      fakes::world::state().moveTarget, out);
}

commandObj* combat::getLiveOrderedTarget(objpos& out) {
    return fakes::world::answerTarget("combat::getLiveOrderedTarget",
                                      fakes::world::state().orderedTarget, out);
}

commandObj* combat::updateNmeAttack(objpos& out, uint16_t fireState) {
    jxtest::note("combat::updateNmeAttack " + std::to_string(fireState));
    (void)out;
    // No target is ever reported and out is not written.
    return nullptr;
}

bool combat::canEngage(objpos&, uint16_t fireState) {
    jxtest::note("combat::canEngage " + std::to_string(fireState));
    return false;
}

void combat::clearAllTargets() {
    jxtest::note("combat::clearAllTargets");
}

uint16_t combat::getAggression() {
    return fakes::world::state().aggression;
}

// ---- What the mobile units use ----
bool combat::toggleAutoTarget = false;

void combat::stopAttack() {
    jxtest::note("combat::stopAttack");
}

void combat::setWeaponMount(int weapon, int mount) {
    jxtest::note("combat::setWeaponMount " + std::to_string(weapon) + " " + std::to_string(mount));
}

void combat::removeAggression(uint16_t bits) {
    jxtest::note("combat::removeAggression " + std::to_string(bits));
    // The complement is computed as int, so it is cut back to 16 bits before masking. Aggression 7
    // with bits 2 leaves 5, which getAggression then returns.
    fakes::world::state().aggression &= uint16_t(~bits);
}

void combat::toggleAggression(uint16_t bits) {
    jxtest::note("combat::toggleAggression " + std::to_string(bits));
}

void combat::addDefaultAggression(uint16_t bits) {
    jxtest::note("combat::addDefaultAggression " + std::to_string(bits));
}

void combat::removeDefaultAggression(uint16_t bits) {
    jxtest::note("combat::removeDefaultAggression " + std::to_string(bits));
}

void combat::toggleDefaultAggression(uint16_t bits) {
    jxtest::note("combat::toggleDefaultAggression " + std::to_string(bits));
}

void combat::resetAggression() {
    jxtest::note("combat::resetAggression");
}
