// Fake of the free-spot search and the building-site check (world/freespace.h), and of the
// buildings' site operations (world/building.h), until the sites land: the spot, the site
// verdict and the construction place in the control state. The per-owner object-number bases
// (world/objecthandler.h, whose file is real) and the resigning player's objects
// (killPlayerObjects, world/comandob.h) go to the journal here until their code lands; the
// world fakes' control state lives here too.
#include "world/freespace.h"

#include "players/player.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/building.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objpos.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

bool findFreeSpaceAround(commandObj*, objpos& position, game_object* target, float radius,
                         bool sameRegion, float clearRadius, bool gameplayRandom,
                         exclusionList* exclusions) {
    char text[160];
    std::snprintf(text, sizeof text, "findFreeSpaceAround %g %g %g %s %g %d %g %d %s",
                  double(position.x), double(position.y), double(position.z),
                  target ? "target" : "none", double(radius), sameRegion ? 1 : 0,
                  double(clearRadius), gameplayRandom ? 1 : 0, exclusions ? "list" : "none");
    jxtest::note(text);
    const auto& s = fakes::world::state();
    if (!s.freeSpotFound)
        return false;
    if (s.freeSpotKeepsPosition)
        return true;
    position = objpos(s.freeSpot[0], s.freeSpot[1], s.freeSpot[2]);
    return true;
}

bool findSpaceAroundNode(oxCNode*, sob*, const objpos& near, objpos& out) {
    char text[96];
    std::snprintf(text, sizeof text, "findSpaceAroundNode %g %g %g", double(near.x), double(near.y),
                  double(near.z));
    jxtest::note(text);
    const auto& s = fakes::world::state();
    if (!s.nodeSpaceFound)
        return false;
    out = objpos(s.nodeSpace[0], s.nodeSpace[1], s.nodeSpace[2]);
    return true;
}

bool checkBuildingSite(int32_t type, uint32_t allowedMask, const objpos& site,
                       uint32_t forbiddenMask) {
    char text[160];
    std::snprintf(text, sizeof text, "checkBuildingSite %d 0x%X %g %g 0x%X", int(type),
                  unsigned(allowedMask), double(site.x), double(site.z), unsigned(forbiddenMask));
    jxtest::note(text);
    return fakes::world::state().siteAllowed;
}

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}

void killPlayerObjects(player* resigning) {
    jxtest::note("killPlayerObjects " +
                 std::to_string(resigning ? resigning->getPlayerNumber() : -1));
}

namespace fakes::world {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world

// ---- The sites' operations of the buildings (world/building.h) ----
bool building::findConstructionSpaceAroundBuilding(sob*, int32_t type, objpos& site, objpos& out,
                                                   float rotation) {
    char text[128];
    std::snprintf(text, sizeof text, "building::findConstructionSpaceAroundBuilding %d %g %g %g %g",
                  int(type), double(site.x), double(site.y), double(site.z), double(rotation));
    jxtest::note(text);
    const auto& s = fakes::world::state();
    if (!s.constructionSpaceFound)
        return false;
    out = objpos(s.constructionSpace[0], s.constructionSpace[1], s.constructionSpace[2]);
    return true;
}

void building::updateMapFootprint(bool mark, int type) {
    jxtest::note("building::updateMapFootprint " + std::to_string(handleRecord.handle) + " " +
                 (mark ? "mark" : "clear") + " " + std::to_string(type));
}
