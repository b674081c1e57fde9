// The mobile radar: its field, its dish and its reports.
#include "units/mradar.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "buildings/nodeutil.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/cloak.h"
#include "world/combat.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxnodeiterator.h"

#include "oxlockstep.h"

namespace {
// Runs a vehicle that carries a detection field with it: its cloak record covers its own side and
// reveals enemies out to the visible range. Each update runs the state handler first, then
// refreshes that radius and passes the unit to the owner's recon manager. Construction and a
// successful load both end in restoreAfterLoad, which looks up the model's nodes again and sets
// its spinners going.
poNDynCreate::factory<mradar> factory("mradar");
} // namespace

const commandObj::stateHandler mradar::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&mradar::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehDrive), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
};

mradar::mradar(const objpos& at, player* unitOwner) : vehicle(kType, at, unitOwner) {
    unitShape::applyGradient(*this);
    if (cloakRecord) {
        cloakRecord->radius = getVisibleRange();
        cloakRecord->active = true;
        cloakRecord->coversOwn = true;
        cloakRecord->revealsEnemies = true;
    }
    setPositionFrom(at);
    unitShape::enterWorld(*this);
    restoreAfterLoad();
}

mradar::mradar() {
    unitShape::reportDefaultUse();
}

void mradar::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(radarData, loading);
    // A failed load skips the restore, so nothing is bound on the strength of half-read data.
    if (loading && !archive.isFailed())
        restoreAfterLoad();
}

void mradar::restoreAfterLoad() {
    oxCNode* model = getNode();
    if (!model)
        return;
    fireNode = nodeUtil::findNodeOrNull(model, "d_firenode*");
    nodeUtil::createTrail(this, objType);
    oxCNodeIterator walk;
    walk.setRootNode(model);
    // Looping keeps the spinners turning without a call per tick; a spinner without an animator is
    // passed over.
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_SPINNER); n; n = walk.findNext())
        if (oxCAnimator* a = n->getAnimator())
            a->setMode(oxANIMATOR_LOOPFORWARD);
}

int mradar::update() {
    game_object::update();
    // Taking over GS_STAND restarts the countdown whose expiry stand later hands to pursueTarget.
    takeOverState([this](uint16_t s) {
        if (s == GS_STAND)
            unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
    });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    // A changed catalogue value applies at once.
    if (cloakRecord)
        cloakRecord->radius = getVisibleRange();
    // The owner, its managers and the recon manager may each be null; the scan is then skipped and
    // the rest of the update still runs.
    aiBoltOnManagerManager* managers = owner ? owner->getBoltOns() : nullptr;
    if (aiReconManager* recon = managers ? managers->getReconManager() : nullptr)
        recon->scanAround(this);
    leaveBlockedCell();
    return vehicle::showTargetMarker();
}

int mradar::stand() {
    if (combat->acquireTarget())
        setState(GS_ATTACK, __FILE__, __LINE__);
    if (guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}
