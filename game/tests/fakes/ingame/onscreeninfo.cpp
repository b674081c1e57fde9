// Fake of the on-screen bars (ingame/onscreeninfo.h) until the in-game interface lands: the six
// values, saved as they are.
#include "ingame/onscreeninfo.h"

#include "poArchive.h"

#include "oxlockstep.h"

cOnScreenInfo::cOnScreenInfo() = default;
cOnScreenInfo::~cOnScreenInfo() = default;

void cOnScreenInfo::serialize(poCArchive& archive, bool loading) {
    archive.serialize(values, sizeof(float), 6, loading);
}
