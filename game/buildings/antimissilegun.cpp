// antimissilegun: the missile defence with its beam, the frame's turret steps and the blind
// beam while infected; the shot class of type 137.
#include "buildings/antimissilegun.h"

#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "buildings/gunfamily.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/turret.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<antimissilegun> factory("antimissilegun");
// A saved game may hold such a shot (the shot factory makes it for type 137).
poNDynCreate::factory<antimissilegunBullet> bulletFactory("antimissilegunBullet");

constexpr gunFamily::traits kKind{3.0f / 900.0f, 4.0f / 900.0f, true, false, false, false};
constexpr float kBarrelLimitB = 45.0f;
// findMissile writes this to both turn factors of the turret; it is a third of 3/900 and a quarter
// of 4/900, the first two values of kKind.
constexpr float kSearchRate = 1.0f / 900.0f;
// The beam's Z scale for each unit of distance: a point 20 units away gives a scale of 15.
constexpr float kBeamStretch = 0.75f;
constexpr int kBeamSound = 148;
constexpr int kSpark = 338;

bool isMissile(int32_t type) {
    for (int32_t m : antimissilegun::kMissileTypes)
        if (type == m)
            return true;
    return false;
}

// Looks the damage up anew for each hit. With no record for the shot type it is 0, so the beam
// still shows and reloads but takes nothing off.
float beamDamage() {
    objectInfo* shot = objectInfoTable[antimissilegun::kBeamShotType];
    return shot ? shot->getDamage(0) : 0.0f;
}

float distance(const oxCVector3d& a, const objpos& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The handlers by state for buildingFrame::update; the casts rely on the table being used with
// antimissilegun objects alone.
const commandObj::stateHandler antimissilegun::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&antimissilegun::defendState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&antimissilegun::restState), GS_DYING},
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

antimissilegun::antimissilegun(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    gunTurret = new turret(nullptr);
    setPositionFrom(at);
    buildingFrame::attachOwnCombat(*this);
    setState(GS_WORK, __FILE__, __LINE__);
    buildingFrame::joinLiveList(*this);
    // Binds the nodes and makes the beam as after a load; the beam hangs on a fire node of the
    // turret, so the turret has to be there first.
    restoreAfterLoad();
    if (buildingFrame::isNeutral(owner))
        gunTurret->reset();
}

antimissilegun::~antimissilegun() {
    // An object the archive deletes keeps its turret and beam untouched.
    if (dyn)
        return;
    delete gunTurret;
    gunTurret = nullptr;
    if (beamNode && the3dEngine)
        the3dEngine->freeModel(beamNode, 0);
    beamNode = nullptr;
}

// Replaces any beam the gun already has, so repeated calls don't pile up models. Without an engine
// the old pointer stays; without a fire node or a new model beamNode ends up null, which hideBeam
// and showBeamTo both check for.
void antimissilegun::makeBeam() {
    if (!the3dEngine)
        return;
    if (beamNode)
        the3dEngine->freeModel(beamNode, 0);
    beamNode = nullptr;
    oxCNode* anchor = gunTurret ? gunTurret->getFireNode(0) : nullptr;
    if (!anchor)
        return;
    beamNode =
        the3dEngine->createModel(0.0f, 0.0f, 0.0f, kBeamModel, oxCColour(255, 255, 255, 255));
    if (!beamNode)
        return;
    // With no offset and no rotation of its own, the beam starts at the fire node and follows its
    // direction once relinked to it.
    beamNode->setTranslation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    beamNode->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    beamNode->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    beamNode->relink(anchor);
    // The beam starts hidden; only showBeamTo clears this option.
    beamNode->setOption(OX_NODE_HIDDEN);
}

void antimissilegun::restoreAfterLoad() {
    // The nodes are bound first, since makeBeam asks the turret for its fire node.
    gunFamily::bindNodes(*this, gunTurret, kKind);
    makeBeam();
}

void antimissilegun::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    buildingFrame::serializeOwned(archive, gunTurret, loading);
    // Only a load that has not failed restores the turret here, and it does so before the turret's
    // node data is read.
    if (loading && !archive.isFailed()) {
        gunFamily::restoreKeepingRates(*this, gunTurret);
    }
    if (gunTurret)
        gunTurret->serializeNodes(archive, node, loading);
}

int antimissilegun::update() {
    // The beam is hidden again in every update, so it stays visible only when a shot shows it
    // anew. The infected shot comes in afterStates, after the idle sweep.
    struct work : buildingFrame::classWork {
        antimissilegun& gun;
        void first() {
            if (gun.gunTurret)
                gun.gunTurret->update();
        }
        void afterBase() { gun.hideBeam(); }
        void afterStates() {
            gunFamily::idleSweepIfResting(gun, gun.gunTurret);
            gun.infectedShot();
        }
    };
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

void antimissilegun::applyPendingState() {
    gunFamily::applyPendingState(*this, gunTurret, kKind);
}

void antimissilegun::setupTurret() {
    // The turret set-up takes the limit by pointer; the constant has static storage, so the
    // address stays valid.
    gunFamily::setupTurret(*this, gunTurret, &kBarrelLimitB);
}

void antimissilegun::resetTurret() {
    if (gunTurret)
        gunTurret->reset();
}

void antimissilegun::clearTurretLock() {
    gunFamily::clearTurretLock(*this, gunTurret);
}

void antimissilegun::createCombat() {
    gunFamily::createCombat(*this, gunTurret, kKind);
}

void antimissilegun::stun(int duration) {
    gunFamily::beforeStun(*this, gunTurret);
    building::stun(duration);
}

void antimissilegun::infect(int seconds) {
    building::infect(seconds);
    // A gun still being built gets no sweeps. Otherwise turret and barrel both start sweeping
    // before the family's own infection step, and cure resets the turret under the same condition.
    if (gunTurret && state != GS_BUILD) {
        gunTurret->startIdleSweep(gunFamily::kSweepScale, 1, true);
        gunTurret->startBarrelSweep(gunFamily::kBarrelSweepScale, 0, true);
    }
    gunFamily::afterInfect(*this, gunTurret, kKind);
}

void antimissilegun::cure() {
    building::cure();
    gunFamily::afterCure(*this, gunTurret);
    if (gunTurret && state != GS_BUILD)
        gunTurret->reset();
}

void antimissilegun::hideBeam() {
    if (beamNode)
        beamNode->setOption(OX_NODE_HIDDEN);
}

// Stretches the beam along Z from the centre of the fire node to the point. It does not turn the
// beam, so the turret must already be aimed there, as beamAt sees to.
void antimissilegun::showBeamTo(const objpos& point) {
    oxCNode* anchor = gunTurret ? gunTurret->getFireNode(0) : nullptr;
    if (!beamNode || !anchor)
        return;
    beamNode->setScale(OX_AXIS_Z, kBeamStretch * distance(anchor->getGlobalCentre(false), point),
                       OX_TRANSFORM_SET);
    beamNode->clearOption(OX_NODE_HIDDEN);
}

// Returns the nearest missile within the weapon's range that has an owner of another colour, or
// null. Without a valid weapon record the range is 0. It also sets the turret's turn rates, even
// when it finds nothing, so the aim at an ordinary target that follows uses them too.
game_object* antimissilegun::findMissile() {
    if (!theObjectMap || !owner || !combat)
        return nullptr;
    const OBJ_TYPE weapon = combat->getWeaponType();
    objectInfo* record = weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
    const float range = record ? record->getTargetMaxRange(0) : 0.0f;
    if (gunTurret)
        gunTurret->turnFactor = gunTurret->elevationFactor = kSearchRate;
    game_object* nearest = nullptr;
    float best = 0.0f;
    theObjectMap->beginRadiusQuery(position, range, OBJMAP_SHOT);
    float d = 0.0f;
    while (game_object* o = theObjectMap->nextInRadius(&d)) {
        // Shots of other types, shots without an owner and those of the gun's own colour are
        // passed over.
        if (!isMissile(o->objType) || !o->owner ||
            o->owner->getColourIndex() == owner->getColourIndex())
            continue;
        // On a tie the later one in the map's order wins.
        if (!nearest || d <= best) {
            nearest = o;
            best = d;
        }
    }
    // The query is closed on the one path out of the loop; a return added inside the loop would
    // leave it open.
    theObjectMap->endQuery();
    return nearest;
}

// Fires at the point if it can and tells the caller whether to deal damage. The tests run in
// order: a held gun does not aim, and the reload starts only once the aim succeeds, so turning
// toward a target costs no shot.
bool antimissilegun::beamAt(const objpos& point) {
    const int weapon = combat ? combat->getWeaponMount(0) : 0;
    if (!gunTurret || gunFamily::isHeld(*this) || !gunTurret->aim(this, point, weapon, false) ||
        !combat->startReload(weapon, 0)) {
        hideBeam();
        return false;
    }
    playSfxForObject(kBeamSound, this, true);
    combat->setGuardPointFrom(point);
    showBeamTo(point);
    return true;
}

// Missiles come first: while one is in range the gun picks no other target, even if it is still
// turning or reloading. The beam makes no shot object, so damage is dealt here directly, and only
// when beamAt returns true.
int antimissilegun::defendState() {
    if (game_object* missile = findMissile()) {
        if (!beamAt(missile->updatePosition()))
            return 0;
        missile->takeDamage(nullptr, beamDamage());
        // A missile that holds together throws a spark where the beam met it.
        if (missile->health > 0.0f && missile->node)
            if (oxCNode* spark = createEffectModel(kSpark)) {
                spark->setTranslation(missile->node->getPosition(), OX_TRANSFORM_SET);
                // The spark takes the missile's angles with their signs reversed: (10, 90, 0)
                // becomes (-10, -90, 0).
                const oxCVector3d& r = missile->node->getRotation();
                spark->setRotation(oxCVector3d(-r.x, -r.y, -r.z), OX_TRANSFORM_SET);
                spark->update();
                if (the3dEngine)
                    the3dEngine->database.freeModel(spark);
            }
        return 0;
    }
    objpos target;
    if (!combat || !combat->pickTarget(target)) {
        hideBeam();
        return 0;
    }
    // The damage goes to the last target that combat reports; if there is none, the beam has shown
    // and the reload is spent without damage.
    if (beamAt(target))
        if (commandObj* last = combat->getLastTarget())
            last->takeDamage(nullptr, beamDamage());
    return 0;
}

int antimissilegun::restState() {
    gunFamily::restTurn(*this, gunTurret);
    return 0;
}

void antimissilegun::infectedShot() {
    // startReload is tested last, so a gun that is not infected or is still being built never
    // spends a reload here. The beam then runs to the barrel point without aiming, and nothing
    // takes damage.
    if (!isInfected() || state == GS_BUILD || !gunTurret || !combat ||
        !combat->startReload(combat->getWeaponMount(0), 0))
        return;
    showBeamTo(gunFamily::barrelPoint(*this, gunTurret));
}

// ---- the shot ------------------------------------------------------------------------------

antimissilegunBullet::antimissilegunBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {}

void antimissilegunBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
    // Follows the base part in the saved order, for saving and loading alike.
    archive.serialize(tracked, loading);
}
