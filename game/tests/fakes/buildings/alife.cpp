// Fake of the wildlife (buildings/alife.h): creations and scares are journaled. It goes when
// "Buildings II: effect models and range rings, trails and engine callbacks, attached effects,
// fire, radiation, wildlife, the teleporter, garrisons and radar" lands.
#include "buildings/alife.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>

#include "oxlockstep.h"

void qALife::createByName(const char* name, const objpos& position) {
    char text[96];
    std::snprintf(text, sizeof text, "qALife::createByName %s %g %g %g", name, double(position.x),
                  double(position.y), double(position.z));
    jxtest::note(text);
}

void scareCreaturesAt(const objpos& position, float value) {
    char text[96];
    std::snprintf(text, sizeof text, "scareCreaturesAt %g %g %g %g", double(position.x),
                  double(position.y), double(position.z), double(value));
    jxtest::note(text);
}

const objpos* findNearestCreature(const objpos& position, int, bool) {
    const objpos* nearest = nullptr;
    for (const objpos& c : fakes::buildings::state().creatures)
        if (!nearest || position.distanceSquaredXZ(c) < position.distanceSquaredXZ(*nearest))
            nearest = &c;
    return nearest;
}
