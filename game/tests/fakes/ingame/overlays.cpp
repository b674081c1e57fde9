// Fake of the object overlays (ingame/overlays.h): calls go to the journal. It goes when
// "In-game II: keyboard commands, the command panel, object overlays, order markers" lands.
#include "ingame/overlays.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include "tests/support/journal.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

void drawOverheadBars(commandObj* object) {
    jxtest::note("drawOverheadBars " + std::to_string(object->handleRecord.handle));
}

void drawHealthBar(commandObj* object) {
    jxtest::note("drawHealthBar " + std::to_string(object->handleRecord.handle));
}

void drawRangeRings(commandObj* object, uint32_t colour) {
    char text[64];
    std::snprintf(text, sizeof text, "drawRangeRings %d %06X", int(object->handleRecord.handle),
                  unsigned(colour));
    jxtest::note(text);
}

void drawTargetLine(const objpos& from, const objpos& to) {
    char text[128];
    std::snprintf(text, sizeof text, "drawTargetLine %g %g %g %g %g %g", double(from.x),
                  double(from.y), double(from.z), double(to.x), double(to.y), double(to.z));
    jxtest::note(text);
}

void drawBuildingOverlay(commandObj* object) {
    jxtest::note("drawBuildingOverlay " + std::to_string(object->handleRecord.handle));
}
