// Fake of the world object base (world/drawnobj.h) until it lands: the centre is the node's
// world centre; the creation heading is a plain global.
#include "world/drawnobj.h"

#include "oxnode.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

float creationHeading = 0.0f;

drawnObj::~drawnObj() = default;

void drawnObj::serialize(poCArchive&, bool) {}

objpos& drawnObj::getGlobalCentre() {
    if (node) {
        const oxCVector3d c = node->getGlobalCentre(false);
        centre = objpos(c.x, c.y, c.z);
    }
    return centre;
}

namespace {
jxtest::Reset registered("fakes::world::drawnobj", [] { creationHeading = 0.0f; });
} // namespace
