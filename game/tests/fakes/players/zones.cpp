// Fake of the zone list (players/zones.h) until the players land: its reader steps over the
// block; the position zones are a test's. The local player's start position and tech level
// (players/gameplayers.h) are a test's too.
#include "players/zones.h"

#include "players/gameplayers.h"

#include "oxscript.h"
#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>

#include "oxlockstep.h"

CZoneList* theZoneList = nullptr;

CZoneList::CZoneList(oxCScene*, int) {}
CZoneList::~CZoneList() = default;

void CZoneList::clear() {
    jxtest::note("CZoneList::clear");
}

bool CZoneList::readScript(oxCScript* script) {
    jxtest::note("CZoneList::readScript");
    return script->stepOverParameterList() && fakes::players::state().zoneListReads;
}

int32_t CZoneList::getPositionCount() const {
    return int32_t(fakes::players::state().positions.size());
}

const char* CZoneList::getPositionName(int32_t i) const {
    return fakes::players::state().positions[size_t(i)].name.c_str();
}

float CZoneList::getPositionX(int32_t i) const {
    return fakes::players::state().positions[size_t(i)].x;
}

float CZoneList::getPositionZ(int32_t i) const {
    return fakes::players::state().positions[size_t(i)].z;
}

int32_t getLocalStartPosition() {
    return fakes::players::state().localStartPosition;
}

int32_t getLocalTechLevel() {
    return fakes::players::state().localTechLevel;
}

namespace {
// Every test starts with an empty zone list, as after start-up.
jxtest::Reset registered("fakes::players::zones", [] {
    delete theZoneList;
    theZoneList = new CZoneList(nullptr, 1);
});
} // namespace

void CZoneList::countLoss(float x, float z, int32_t entry) {
    char text[96];
    std::snprintf(text, sizeof text, "CZoneList::countLoss %g %g %d", double(x), double(z),
                  int(entry));
    jxtest::note(text);
}
