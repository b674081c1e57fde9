// Fake of the electric arc lines (players/arclines.h): each burst goes to the journal with its
// centre and size. It goes when "Units III: the helicopter base, the armed and transport
// helicopters, planes, the surface-to-air missile, electric arcs" lands.
#include "players/arclines.h"

#include "oxvector.h"
#include "tests/support/journal.h"

#include <cstdio>

#include "oxlockstep.h"

void drawArcBolts(const oxCVector3d& centre, float size) {
    char text[120];
    std::snprintf(text, sizeof text, "drawArcBolts %g %g %g %g", double(centre.x), double(centre.y),
                  double(centre.z), double(size));
    jxtest::note(text);
}
