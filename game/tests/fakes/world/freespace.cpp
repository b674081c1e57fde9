// Fake of the free-spot search and the building-site check (world/freespace.h) until they land:
// the spot and the site verdict in the control state. The per-owner object-number bases
// (world/objecthandler.h, whose file is real) and the resigning player's objects
// (killPlayerObjects, world/comandob.h) go to the journal here until their code lands; the
// world fakes' control state lives here too.
#include "world/freespace.h"

#include "players/player.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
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
