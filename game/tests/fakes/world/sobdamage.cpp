// Fake of a unit's damage reactions, boarding and transport (world/sobdamage.h) until they
// land, with the two operations the unit classes and the mission's hero blocks provide:
// journaled; the base class's damage goes on as before.
#include "world/sobdamage.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace {
std::string named(const char* what, const sob* unit) {
    return std::string("sob::") + what + " " + std::to_string(unit->handleRecord.handle);
}
// Six decimals per coordinate: 1.5, 0, 2 becomes "1.500000 0.000000 2.000000". Expected journal
// lines must be written in that form, not in the short %g form.
std::string spot(const objpos& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}
} // namespace

void sob::takeDamage(game_object* source, float amount) {
    jxtest::note(named("takeDamage", this));
    // The damage still takes effect through the base class. The journal line comes first, so it
    // stands before anything the base call may journal.
    game_object::takeDamage(source, amount);
}

void sob::onAttackedBy(sob*) {
    jxtest::note(named("onAttackedBy", this));
}

void sob::onHitBy(shot*) {
    jxtest::note(named("onHitBy", this));
}

void sob::callForHelp(sob*) {
    jxtest::note(named("callForHelp", this));
}

void sob::boardCarrier(int32_t carrier) {
    jxtest::note(named("boardCarrier", this) + " " + std::to_string(carrier));
}

void sob::unloadAt(const objpos& at) {
    jxtest::note(named("unloadAt", this) + " " + spot(at));
}

// Only the unit and its destination are journaled; the object it leaves is ignored, and the unit
// is not moved.
void sob::leaveBuilding(commandObj*, const objpos& destination) {
    jxtest::note(named("leaveBuilding", this) + " " + spot(destination));
}

// The starting point is not journaled, so a test cannot check it from here.
void sob::pathFromPoint(const objpos&, const objpos& destination) {
    jxtest::note(named("pathFromPoint", this) + " " + spot(destination));
}

void sob::captureTarget(int32_t target) {
    jxtest::note(named("captureTarget", this) + " " + std::to_string(target));
}

// Boarding does not succeed here, so callers take their path for a unit that stays outside.
bool sob::tryBoard() {
    jxtest::note(named("tryBoard", this));
    return false;
}

bool sob::abandonPath() {
    jxtest::note(named("abandonPath", this));
    // The answer is the test's choice, unlike tryBoard and requestTransport, which have a fixed
    // one.
    return fakes::world::state().abandonPathAgrees;
}

bool sob::requestTransport() {
    jxtest::note(named("requestTransport", this));
    return false;
}

void sob::getOrderDestination(objpos& out) {
    jxtest::note(named("getOrderDestination", this));
    // The output is overwritten with a default position, so whatever the caller had in it is lost.
    out = objpos();
}

void sob::checkFlagWait() {
    jxtest::note(named("checkFlagWait", this));
}

void sob::leaveBlockedCell() {
    jxtest::note(named("leaveBlockedCell", this));
}

void sob::repairAndRearm() {
    jxtest::note(named("repairAndRearm", this));
}

// Writes one line for the carrying unit itself; no cargo is visited.
void sob::forEachCargoCombat() {
    jxtest::note(named("forEachCargoCombat", this));
}

void sob::notifyHeroAlightBlocks() {
    jxtest::note(named("notifyHeroAlightBlocks", this));
}
