// Fake of the building base (world/building.h) until the buildings land: journaled.
#include "world/building.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"

#include <cstdio>

#include <string>

#include "oxlockstep.h"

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

int building::executeOrder() {
    jxtest::note("building::executeOrder " + std::to_string(objType));
    return 0;
}

int building::registerWithCommandCentre() {
    jxtest::note("building::registerWithCommandCentre " + std::to_string(objType));
    return -1;
}
