// Fake of the fog of war (world/fogofwar.h) until it lands.
#include "world/fogofwar.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

fogOfWar* theFogOfWar = nullptr;

fogOfWar::fogOfWar(int) {}

fogOfWar::~fogOfWar() {
    jxtest::note("fogOfWar::~fogOfWar");
}

void fogOfWar::serialize(poCArchive&, bool) {}

void fogOfWar::drawAttributeOverlay() {
    jxtest::note("fogOfWar::drawAttributeOverlay");
}

namespace fakes::world {

void reset() {
    delete theFogOfWar;
    theFogOfWar = nullptr;
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world
