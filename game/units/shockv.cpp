// The shock vehicle, its projectile and the shock wave's ring.
#include "units/shockv.h"

#include "buildings/buildingframe.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxanimator.h"
#include "oxexploder.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxspinner.h"

#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<shockv> factory("shockv");
poNDynCreate::factory<shockvBullet> bulletFactory("shockvBullet");
poNDynCreate::factory<shockWave> waveFactory("shockWave");

// The first node of the type below the root (the root itself not counted).
oxCNode* firstOfType(oxCNode* root, oxNodeType type) {
    if (!root)
        return nullptr;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    // The iterator can hand back the root itself when its type matches, so the root is skipped and
    // the walk goes on to the next match. Null means no node below the root has the type.
    for (oxCNode* n = walk.findFirst(type); n; n = walk.findNext())
        if (n != root)
            return n;
    return nullptr;
}

} // namespace

// ---- the vehicle -------------------------------------------------------------------------------

// The base's construction bound the nodes as its own class: the roller is held here.
shockv::shockv(const objpos& at, player* owner) : chargeVehicle(kType, at, owner) {
    holdRoller();
}

// The base restores first and the hold is applied after it, so that it lands on the roller as
// restored.
void shockv::restoreAfterLoad() {
    chargeVehicle::restoreAfterLoad();
    holdRoller();
}

void shockv::holdRoller() {
    // A model without a roller leaves the pointer null, and nothing is held then.
    if (roller) {
        roller->setDuration(kRollerSeconds);
        roller->setMode(oxANIMATOR_OFF);
    }
}

// ---- the projectile ------------------------------------------------------------------------------

shockvBullet::shockvBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {}

// The new wave's pointer is not kept: its constructor joins the live-object list, which owns it
// from there. The wave takes the shooter's handle rather than a pointer, because the shooter may
// be gone before the ring has finished growing.
shockvBullet::~shockvBullet() {
    if (dyn)
        return;
    // The live-object list owns the wave: without one there is no world for it.
    if (theObjectHandler)
        new shockWave(updatePosition(), owner, shooterHandle);
}

void shockvBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}

// ---- the wave ------------------------------------------------------------------------------------

shockWave::shockWave(const objpos& at, player* waveOwner, int32_t shooter)
    : game_object(waveOwner, 0), shooterHandle(shooter) {
    // makeModel reads position before it has been given its value, so the two lines after it are
    // what bring the wave to its real place.
    makeModel();
    setPositionFrom(at);
    position = at;
    buildingFrame::joinLiveList(*this);
}

// Without an engine or a model the node becomes null; update() then ends the wave on its first
// call.
void shockWave::makeModel() {
    oxCNode* made = the3dEngine ? the3dEngine->createModel(position.x, position.y, position.z,
                                                           kModel, oxCColour(0, 0, 0, 255))
                                : nullptr;
    setNode(made);
    if (!made)
        return;
    made->clearOption(OX_NODE_ON_GROUND);
    if (auto* exploder = dynamic_cast<oxCExploder*>(made))
        exploder->detonate();
}

void shockWave::restoreAfterLoad() {
    makeModel();
}

// Saving and loading run through the same calls, so the order of the fields is the saved format.
// The model is rebuilt halfway through, because the saved transform and growth have to be put onto
// it.
void shockWave::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        game_object::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(radius, loading);
    archive.serialize(previousRadius, loading);
    archive.serialize(shooterHandle, loading);
    if (archive.isFailed())
        return;
    // This must come before the scaler is looked up below: the phase and start time read there
    // have to go to the new model's scaler, not to one in the freed model.
    if (loading) {
        // The drawn part made the type-0 object without a model: the wave's own comes back.
        if (oxCNode* old = getNode(); old && the3dEngine)
            the3dEngine->database.freeModel(old);
        setNode(nullptr);
        restoreAfterLoad();
    }
    // When saving, these are the values written; when loading, the reads overwrite them. The
    // fallbacks for a missing node keep the number of saved values the same.
    oxCVector3d place =
        getNode() ? getNode()->getTranslation() : oxCVector3d(position.x, position.y, position.z);
    oxCVector3d turn = getNode() ? getNode()->getRotation() : oxCVector3d();
    archive.serialize(place.x, loading);
    archive.serialize(place.y, loading);
    archive.serialize(place.z, loading);
    archive.serialize(turn.x, loading);
    archive.serialize(turn.y, loading);
    archive.serialize(turn.z, loading);
    // The growth goes on where it was: the scaler's phase and start.
    auto* grow = dynamic_cast<oxCAnimator*>(firstOfType(getNode(), OX_NODE_TYPE_SCALER));
    // Two floats are written even when there is no scaler, so the layout does not depend on the
    // model.
    float phase = grow ? grow->getPhase() : 0.0f;
    float start = grow ? grow->getStartTime() : 0.0f;
    archive.serialize(phase, loading);
    archive.serialize(start, loading);
    // Nothing is applied to the node or the scaler until every read has succeeded.
    if (!loading || archive.isFailed())
        return;
    if (oxCNode* n = getNode()) {
        n->setTranslation(place, OX_TRANSFORM_SET);
        n->setRotation(turn, OX_TRANSFORM_SET);
    }
    position = objpos(place.x, place.y, place.z);
    if (grow) {
        grow->setPhase(phase);
        grow->setStartTime(start);
    }
}

// A weapon-0 damage of 80 gives 40 a hit; a missing catalogue entry gives 0.
float shockWave::ringDamage() {
    objectInfo* bullet = objectInfoTable[shockvBullet::kType];
    return bullet ? bullet->getDamage(0) * 0.5f : 0.0f;
}

// The ring's size is measured from the animated model, and each call passes the band grown since
// the last one to sweep(). The first measured radius just sets the inner edge: with radii 1.5 and
// then 2.0, the first call sweeps nothing and the second sweeps from 1.5 to 2.0.
int shockWave::update() {
    // Without its model or its scaler a wave would never end: it ends at once.
    auto* grow = dynamic_cast<oxCAnimator*>(firstOfType(getNode(), OX_NODE_TYPE_SCALER));
    if (!grow || grow->isFinished())
        return 1;
    oxCNode* ring = firstOfType(getNode(), OX_NODE_TYPE_OBJECT);
    const float r = ring ? ring->getCollisionBounds().radius : 0.0f;
    const float previous = previousRadius;
    radius = r;
    previousRadius = r;
    if (previous != 0.0f)
        sweep(r, previous);
    if (oxCNode* n = getNode())
        n->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    return 0;
}

// Works in two passes: units in the band between the radii, then mines in the whole disc. Both
// passes collect first and act after their query has ended.
void shockWave::sweep(float r, float previous) {
    if (!theObjectMap)
        return;
    // The query's answers first: a kill during the query would disturb it.
    std::vector<int32_t> ringed;
    theObjectMap->beginRadiusQuery(position, r, OBJMAP_ALL);
    float d2 = 0.0f;
    // Distances are compared squared. With previous 2 and r 3, a unit at d2 = 5 is taken (above 4,
    // at most 9), while one at d2 = 4 is left out, since it belonged to the step whose outer
    // radius was 2. Excluding the inner edge is what keeps a unit standing still from being hit
    // twice.
    while (game_object* o = theObjectMap->nextEnemyInRadius(&d2, nullptr))
        if (d2 > previous * previous && d2 <= r * r && isCommandType(o->objType))
            if (auto* unit = dynamic_cast<commandObj*>(o))
                ringed.push_back(unit->handleRecord.handle);
    const float hit = ringDamage();
    // Handles are looked up again for each unit, because killing one may remove another that is
    // still waiting in the list. Units already marked killed or covered by a shield are passed
    // over.
    for (int32_t handle : ringed) {
        commandObj* unit = unitShape::liveObject(handle);
        if (!unit || (unit->flags & kKilledFlag) || sob::isCoveredByShield(unit))
            continue;
        // Just the units for which drainHealth returns true go on to be credited and killed.
        if (!unit->drainHealth(hit))
            continue;
        // The two credits are independent: a shooter that no longer exists gets none, but the
        // owner's kill is still counted while that player is not finished.
        if (commandObj* shooter = unitShape::liveObject(shooterHandle))
            shooter->creditKill(unit);
        if (owner && !owner->isFinished() && unit->owner)
            owner->addKill(unit->owner->getPlayerNumber(), unit->objType);
        unit->kill(0);
    }
    // No inner radius is tested here, so a mine behind the ring's edge is spent as well as one the
    // edge has just reached.
    std::vector<shot*> mines;
    theObjectMap->beginRadiusQuery(position, r, OBJMAP_SHOT);
    while (game_object* o = theObjectMap->nextInRadius(&d2))
        if (o->objType == kLandMine || o->objType == kSeaMine)
            if (auto* s = dynamic_cast<shot*>(o))
                mines.push_back(s);
    for (shot* s : mines)
        s->markSpent();
}
