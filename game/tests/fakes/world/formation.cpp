// Fake of the shared formation (world/formation.h) until the formations land: the ring search is
// the test's; the reset clears the search state as the formation does.
#include "world/formation.h"

#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

formation theFormation;

void formation::serialize(poCArchive&, bool) {}

bool formation::setFormationDestination() {
    jxtest::note("formation::setFormationDestination");
    const auto& search = fakes::world::state().formationSearch;
    return search ? search(*this) : false;
}

void formation::reset() {
    jxtest::note("formation::reset");
    for (auto& row : grid)
        for (uint8_t& cell : row)
            cell = 0;
    grid[kGridSide / 2][kGridSide / 2] = 1;
    unit = nullptr;
    spread = 0.0f;
    ignoreGrid = false;
}

namespace {
jxtest::Reset registered("fakes::world::formation", [] { theFormation = formation(); });
} // namespace
