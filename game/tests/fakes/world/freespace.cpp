// Fake of the free-spot search (world/freespace.h) until it lands: the spot in the control state.
// The per-owner object-number bases (world/objecthandler.h, whose file is real) go to the
// journal here until their code lands.
#include "world/freespace.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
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
    position = objpos(s.freeSpot[0], s.freeSpot[1], s.freeSpot[2]);
    return true;
}

void setObjectNumberBase(int32_t owner, int32_t base) {
    jxtest::note("setObjectNumberBase " + std::to_string(owner) + "," + std::to_string(base));
}
