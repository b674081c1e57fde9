// The disrupter: its aim three units ahead of itself on the ground.
#include "units/disrupter.h"

#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/fastnormal.h"

#include "oxlockstep.h"

namespace {
// Supplies the disrupter's aim point, which depends on the target's direction but not on its
// distance.
poNDynCreate::factory<disrupter> factory("disrupter");
} // namespace

disrupter::disrupter(const objpos& at, player* owner) : chargeVehicle(kType, at, owner) {}

objpos disrupter::aimPoint(const objpos& target) {
    oxCVector3d toward(target.x - position.x, 0.0f, target.z - position.z);
    fastNormal::normalise(toward);
    // A target 10 units away along x gives an aim 3 units along x; one only 1 unit away gives the
    // same point, beyond the target.
    objpos aim(position.x + toward.x * kAimAhead, position.y, position.z + toward.z * kAimAhead);
    if (the3dEngine)
        aim.y = the3dEngine->getGroundHeight(aim.x, aim.z);
    return aim;
}
