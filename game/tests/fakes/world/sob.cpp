// Fake of the mobile units' own operations (world/sob.h) until they land: journaled; the unit
// is a command object.
#include "world/sob.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

// Journals a unit's orders and state changes with its handle and does not carry them out, so a
// unit told to die or to stop is left as it was. Construction and saving go straight to
// commandObj. The member count starts at zero, and neither constructors nor destructor here change
// it.
int32_t sob::memberCount = 0;

namespace {
// Unit 12 dying of cause 3 is journaled as "sob::die 12 3": this builds the part up to the handle,
// and the caller appends the rest.
std::string named(const char* what, const sob* unit) {
    return std::string("sob::") + what + " " + std::to_string(unit->handleRecord.handle);
}
} // namespace

sob::sob(player* owner, int type) : commandObj(owner, type) {}

sob::sob() = default;

sob::~sob() = default;

void sob::serialize(poCArchive& archive, bool loading) {
    commandObj::serialize(archive, loading);
}

int sob::executeOrder() {
    jxtest::note(named("executeOrder", this));
    return 0;
}

void sob::die(int cause) {
    jxtest::note(named("die", this) + " " + std::to_string(cause));
}

void sob::updateSelectionState() {
    jxtest::note(named("updateSelectionState", this));
}

void sob::irradiate() {
    jxtest::note(named("irradiate", this));
}

void sob::stop() {
    jxtest::note(named("stop", this));
}

bool sob::onPathEnd() {
    jxtest::note(named("onPathEnd", this));
    return false;
}

// The destination is left out of the journal, and the flag is written as 0 or 1.
void sob::startPathTo(const objpos&, bool unrestricted) {
    jxtest::note(named("startPathTo", this) + " " + std::to_string(unrestricted));
}

int sob::showTargetMarker() {
    jxtest::note(named("showTargetMarker", this));
    return 0;
}

void sob::enterDeathState(uint16_t deathState) {
    jxtest::note(named("enterDeathState", this) + " " + std::to_string(deathState));
}
