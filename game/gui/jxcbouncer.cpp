// The bouncer's steps: the longer axis moves by whole units (times the speed), the other by its
// share, and the last step snaps to the target.
#include "gui/jxcbouncer.h"

#include "ingame/overlayshape.h"
#include "shell/fence.h"

#include "poDynCreate.h"

#include <cmath>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// Moves a bitmap from its layout position to a target over a step count fixed in the constructor.
// Each draw shows the current position first and then advances, so the starting position is seen
// for one frame. finish() ends the glide, and arrived then turns further advances into no-ops.
poNDynCreate::factory<jxcBouncer> bouncerFactory("jxcBouncer");

} // namespace

jxcBouncer::jxcBouncer(const dInfo& source, int32_t bitmap, const objpos& target, int32_t speed)
    : jxComponant(source, kBouncer), current(source.position), target(target), bitmap(bitmap) {
    const int32_t v = speed > 0 ? speed : 1;
    const int32_t dy = int32_t(current.z - target.z);
    const int32_t dx = int32_t(current.x - target.x);
    if (dx == 0 && dy == 0) {
        // Nowhere to go: the first draw snaps to the target.
        stepX = stepY = 0.0f;
        stepCount = 0;
    } else if (std::abs(dy) >= std::abs(dx)) {
        stepY = 1.0f;
        stepX = std::fabs(float(dx) / float(dy));
        stepCount = std::abs(dy);
    } else {
        stepX = 1.0f;
        stepY = std::fabs(float(dy) / float(dx));
        stepCount = std::abs(dx);
    }
    // The speed applies only when one scaled step fits the distance on both axes; otherwise the
    // steps stay at unit size. With 102 across, 51 down and speed 4, the steps 1 and 0.5 become 4
    // and 2, and 102 steps become 25. The division drops the remainder, which the final snap
    // covers.
    if (float(std::abs(dx)) >= float(v) * stepX && float(v) * stepY <= float(std::abs(dy))) {
        stepX *= float(v);
        stepY *= float(v);
        stepCount /= v;
    }
    if (target.x < current.x)
        stepX = -stepX;
    if (target.z < current.z)
        stepY = -stepY;
}

jxcBouncer::jxcBouncer() = default;

void jxcBouncer::draw(int32_t layer) {
    overlayShape shape;
    shape.bitmap = bitmap;
    fence::addShape(current, 4, shape, int16_t(layer), false);
    advance();
}

void jxcBouncer::advance() {
    if (arrived)
        return;
    current.x += stepX;
    current.z += stepY;
    ++stepsDone;
    if (stepsDone >= stepCount ||
        (current.x == target.x && current.y == target.y && current.z == target.z))
        finish();
}

void jxcBouncer::finish() {
    stepsDone = stepCount;
    current = target;
    arrived = true;
}

bool jxcBouncer::isOnLastStep() const {
    // Also true after arrival, since finish() sets stepsDone to stepCount.
    return stepsDone >= stepCount - 1 ||
           (current.x + stepX == current.x && current.z + stepY == current.z);
}
