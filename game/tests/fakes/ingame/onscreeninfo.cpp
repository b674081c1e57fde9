// Fake of the on-screen bars (ingame/onscreeninfo.h): the six values, saved as they are; the charge
// display and the tool tips go to the journal. It goes when "In-game II: keyboard commands, the
// command panel, object overlays, order markers" lands.
#include "ingame/onscreeninfo.h"

#include "poArchive.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

cOnScreenInfo::cOnScreenInfo() = default;
cOnScreenInfo::~cOnScreenInfo() = default;

void cOnScreenInfo::serialize(poCArchive& archive, bool loading) {
    archive.serialize(values, sizeof(float), 6, loading);
}

void cOnScreenInfo::showCharges(int32_t count, int64_t remaining) {
    jxtest::note("cOnScreenInfo::showCharges " + std::to_string(count) + " " +
                 std::to_string(remaining));
}

void drawToolTip(const char* text, bool centred, int32_t x, int32_t y, int32_t alpha) {
    jxtest::note(std::string("drawToolTip ") + (text ? text : "(null)") + " " +
                 (centred ? "centred " : "left ") + std::to_string(x) + " " + std::to_string(y) +
                 " " + std::to_string(alpha));
}
