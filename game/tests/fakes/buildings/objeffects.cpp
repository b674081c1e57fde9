// Fake of the object effects (buildings/objeffects.h): every call goes to the journal. It goes when
// "Buildings II: effect models and range rings, trails and engine callbacks, attached effects,
// fire, radiation, wildlife, the teleporter, garrisons and radar" lands.
#include "buildings/objeffects.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

namespace {
std::string handleText(commandObj* object) {
    return std::to_string(object ? object->handleRecord.handle : 0);
}
} // namespace

void updateSpyVirus(commandObj* object) {
    jxtest::note("updateSpyVirus " + handleText(object));
}

void updateRadiation(radiation*) {
    jxtest::note("updateRadiation");
}

// ---- What the mobile units use ----
radiation::radiation() = default;

radiation::radiation(int32_t handle) : unitHandle(handle) {
    jxtest::note("radiation " + std::to_string(handle));
}

radiation::~radiation() = default;

void radiation::serialize(poCArchive&, bool) {}
