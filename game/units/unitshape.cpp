// The unit classes' shared construction steps, idle countdown, bobbing slider and wait for a
// route.
#include "units/unitshape.h"

#include "ai/battalion.h"
#include "ai/transport.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/unitcatalogue.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxslider.h"

#include "oxlockstep.h"

namespace unitShape {

namespace {

// Collects the steps that unit classes share: entering the world, drawing an idle wait, hanging a
// model under a bobbing slider, and waiting for a route. waitForPath() is called again each tick
// until the path is ready, then hands over to routeFailed() or routeReady(), which choose the next
// state. Both depend on the unit's active battalion, found here as null when the unit has none or
// its membership is inactive. The player's null battalion is the pool of units without a group, so
// they treat it like no battalion.
battalion* activeBattalionOf(const sob& unit) {
    return unit.battalion && unit.battalion->active ? unit.battalion->owner : nullptr;
}

} // namespace

void reportDefaultUse() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

void applyGradient(sob& unit) {
    // A type outside the catalogue has no row and keeps the multiplier its route record already
    // has.
    if (const unitCatalogueRow* row = findUnitRow(unit.objType))
        unit.routeVehicle.setGradientMult(row->gradientMultiplier);
}

void attachOwnCombat(commandObj& unit) {
    buildingFrame::attachOwnCombat(unit);
}

void enterWorld(sob& unit) {
    unit.state = GS_NO_STATE;
    unit.setState(GS_STAND, __FILE__, __LINE__);
    buildingFrame::joinLiveList(unit);
}

void restartIdleCountdown(tiCCountdownTimer& countdown, float range, float base) {
    countdown.clear();
    // The cast drops fractions of a millisecond: a draw of 12.5 with a base of 10 gives 22500 ms.
    countdown.start(int64_t((gameRandom.get(range) + base) * 1000.0f));
}

bool isAboard(const commandObj& unit) {
    // The mark alone is not enough, since it can still name a carrier that is gone; the handle
    // must also resolve to an object.
    return unit.inCargo != 0 && obj_index_list::getObject(unit.inCargo) != nullptr;
}

bool isNeutralOwned(const commandObj& unit) {
    return buildingFrame::isNeutral(unit.owner);
}

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == 138;
}

commandObj* liveObject(int32_t handle) {
    return handle > 0 ? obj_index_list::getObject(handle) : nullptr;
}

objpos soundPlace(const drawnObj& unit) {
    if (oxCNode* n = unit.getNode()) {
        const oxCVector3d& at = n->getPosition();
        return objpos(at.x, at.y, at.z);
    }
    return unit.position;
}

oxCNode* insertBobbingSlider(sob& unit, const oxCVector3d& minimum, const oxCVector3d& maximum,
                             float seconds, int mode) {
    oxCNode* model = unit.getNode();
    if (!model)
        return nullptr;
    auto* slider = new oxCSlider();
    slider->setMinPos(minimum);
    slider->setMaxPos(maximum);
    slider->setDuration(seconds);
    slider->setMode(oxAnimatorMode(mode));
    nodeUtil::insertParent("bob_", slider, model);
    // The place moves up to the slider and the model goes to zero beneath it. A model at (10, 2,
    // 30) stays there; without the zeroing its offset would count twice.
    slider->setTranslation(model->getTranslation(), OX_TRANSFORM_SET);
    model->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    // The unit is hidden and faded through its node: the slider takes that over from the model
    // it now carries (a model read from an archive comes hidden or faded as the unit was saved).
    if (model->getOption(OX_NODE_HIDDEN)) {
        slider->setOption(OX_NODE_HIDDEN);
        model->clearOption(OX_NODE_HIDDEN);
    }
    if (model->getOption(OX_NODE_OPACITY_OVERRIDE)) {
        // The slider takes the opacity and the model returns to 1.0. Left on both nodes, the fade
        // would stay on the model after the slider's was lifted.
        slider->setOption(OX_NODE_OPACITY_OVERRIDE);
        slider->setOpacityOverride(model->getOpacityOverride());
        model->clearOption(OX_NODE_OPACITY_OVERRIDE);
        model->setOpacityOverride(1.0f);
    }
    slider->setData(reinterpret_cast<uintptr_t>(&unit.nodeLink), 0);
    unit.setNode(slider);
    return slider;
}

void routeFailed(sob& unit, routeFollower follower) {
    battalion* group = activeBattalionOf(unit);
    battalion* pool = unit.owner ? unit.owner->getNullBattalion() : nullptr;
    if (group && group != pool) {
        // A robot that gets a ride only drops its path: it stays in its battalion and keeps its
        // targets, and the steps below are skipped.
        if (follower == routeFollower::robot && findTransportManager(unit.owner) &&
            unit.requestTransport()) {
            unit.cancelPath();
            return;
        }
        // Decides who keeps its battalion despite the failure: a robot if it leads the group, a
        // helicopter if the group is on reconnaissance or air support. Others move to the pool.
        const bool stays =
            follower == routeFollower::robot
                ? group->leaderHandle == unit.handleRecord.handle
                : group->action == AP_ACTION_RECON || group->action == AP_ACTION_AIRSUPPORT;
        if (!stays)
            group->removeUnit(&unit, pool, true);
    }
    unit.combat->clearAllTargets();
    unit.cancelPath();
    unit.setState(GS_STAND, __FILE__, __LINE__);
    unit.combat->removeAggression(follower == routeFollower::robot
                                      ? AGGRESSION_CHASING
                                      : AGGRESSION_CHASING | AGGRESSION_TARGET_LOST);
    unit.joinBattalionOnArrival();
    unit.tryBoard();
}

void routeReady(sob& unit, routeFollower follower) {
    const uint8_t status = unit.path->status.load(std::memory_order_acquire);
    if (!(status & apath::kNoRouteNeeded)) {
        // Returns with the state unchanged, so the helicopter asks again next tick until it has
        // reached its height.
        if (follower == routeFollower::heli && !unit.isAtCruiseHeight())
            return;
        unit.announceAttacked();
        unit.setState(follower == routeFollower::robot ? GS_WALK : GS_TURN, __FILE__, __LINE__);
        return;
    }
    unit.cancelPath();
    // True means the end of the path was dealt with there, so neither the arrival count nor
    // boarding follows.
    if (unit.onPathEnd())
        return;
    battalion* group = activeBattalionOf(unit);
    // The arrived flag lets a unit raise arrivedCount only once, however often it gets here while
    // the flag is set.
    if (group && group != (unit.owner ? unit.owner->getNullBattalion() : nullptr) &&
        !unit.battalion->arrived) {
        unit.battalion->arrived = true;
        ++group->arrivedCount;
    }
    unit.tryBoard();
}

int waitForPath(sob& unit, routeFollower follower, const char* noPathTrace) {
    if (!unit.path) {
        trace("%s", noPathTrace);
        unit.setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    // The unit stays in its waiting state, and this handler looks again on the next tick.
    if (!unit.path->isReady())
        return 0;
    if (unit.path->status.load(std::memory_order_acquire) & apath::kNotAgreed)
        routeFailed(unit, follower);
    else
        routeReady(unit, follower);
    return 0;
}

} // namespace unitShape
