// Fake of the building site tests (units/buildsites.h): whether a site is free is the test's
// (free unless it says otherwise), and every question is journaled. It goes when "Units I: the
// common shape of a unit class, the turreted ground vehicles, building site tests, the
// construction robot and its repairs" lands.
#include "units/buildsites.h"

#include "tests/fakes/units/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>

#include "oxlockstep.h"

bool isBuildSiteFree(oxCNode*, const objpos& site, int32_t type, float margin, uint8_t&, sob*) {
    char text[96];
    std::snprintf(text, sizeof text, "isBuildSiteFree %d %g %g %g", int(type), double(site.x),
                  double(site.z), double(margin));
    jxtest::note(text);
    const auto& test = fakes::units::state().siteFree;
    return !test || test(site);
}
