// Fake of the stun and the shield (world/objstun.h, world/shield.h) until they land: they keep
// their values, save them and journal their calls.
#include "world/objstun.h"
#include "world/shield.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace {
// Both factories are objects at namespace scope, so they are constructed during static
// initialisation and need no call from a test.
poNDynCreate::factory<objstun> stunFactory("objstun");
poNDynCreate::factory<shield> shieldFactory("shield");
} // namespace

objstun::objstun(commandObj* object, int duration) : object(object), duration(duration) {
    jxtest::note("objstun " + std::to_string(duration));
}
objstun::objstun() = default;
objstun::~objstun() = default;

// Only the duration goes through the archive. The object pointer is not saved, so a loaded stun
// does not get it back from here.
void objstun::serialize(poCArchive& archive, bool loading) {
    archive.serialize(duration, loading);
}

void objstun::extend(int more) {
    jxtest::note("objstun::extend " + std::to_string(more));
    // Adds to the duration instead of replacing it: 100 extended by 50 gives 150, while the
    // journal shows only the 50.
    duration += more;
}

void objstun::update() {
    jxtest::note("objstun::update");
}

shield::shield(float size, float maximum, commandObj* object)
    : object(object), size(size), maximum(maximum) {
    // std::to_string prints floats with six decimals, so a size of 2.5 is journaled as 2.500000.
    jxtest::note("shield " + std::to_string(size) + " " + std::to_string(maximum));
}
shield::shield() = default;
shield::~shield() = default;

void shield::serialize(poCArchive& archive, bool loading) {
    archive.serialize(size, loading);
    archive.serialize(maximum, loading);
    archive.serialize(active, loading);
}

void shield::makeModel(oxCNode*) {
    jxtest::note("shield::makeModel");
}

void shield::update() {
    jxtest::note("shield::update");
}
