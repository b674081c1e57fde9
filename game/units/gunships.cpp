// The gun ships: their turrets, update, stand and salvoes.
#include "units/gunships.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/turret.h"

#include "oxnode.h"
#include "oxspinner.h"

#include "oxlockstep.h"

namespace {

// Runs ships whose turrets aim and reload independently: gunShip fixes the sequence of an update,
// and the classes fill in hooks for idle turrets and, on the gunboat, the firing sound. The
// turrets update first, then the handler from kStates runs and may aim or fire, and last the
// turrets neither idle nor aimed in this frame go to idleTurret(). A row of specs, an entry of
// turrets and a weapon slot share one index. Both specs and turretCount must be set before nodes
// are bound or an archive is read.
poNDynCreate::factory<battlecruiser> battlecruiserFactory("battlecruiser");
poNDynCreate::factory<destroyer> destroyerFactory("destroyer");
poNDynCreate::factory<gunboat> gunboatFactory("gunboat");

// An arc from 30 to 330 covers 300 degrees and leaves out the 60 around the hull's zero direction.
constexpr shipTurretSpec kBattlecruiserTurrets[] = {{"s_turreta*", -120.0f, 120.0f, false, 0.0f},
                                                    {"s_turretb*", 30.0f, 330.0f, false, 0.0f},
                                                    {"s_turretc*", -180.0f, 0.0f, false, 0.0f},
                                                    {"s_turretd*", 0.0f, 180.0f, false, 0.0f}};
constexpr shipTurretSpec kDestroyerTurrets[] = {{"s_turreta*", 0.0f, 150.0f, true, 0.0f},
                                                {"s_turretb*", 30.0f, 330.0f, true, 30.0f}};
constexpr shipTurretSpec kGunboatTurret[] = {{"s_turret*", -360.0f, 360.0f, false, 0.0f}};

// Where an idle turret's barrel rests: level.
constexpr float kLevel = 90.0f;
// The sweep's duration scale and axis.
constexpr float kSweepScale = 360.0f;
constexpr int kSweepAxis = 1;

} // namespace

// The table holds commandObj member pointers, so the handlers of derived classes are cast to that
// type; calling one is valid only on an object that really is of the derived class. A new state
// needs its row here and a larger kStateCount.
const commandObj::stateHandler gunShip::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&gunShip::shipStand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehSail), GS_DRIVE},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::vehAttack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&ship::reloadAtService), GS_RELOAD},
};

// The count may not exceed kMaxTurrets, because the loop fills turrets[] by index. Binding is left
// to the derived constructors: a virtual call made here would not reach their overrides.
gunShip::gunShip(int32_t type, const objpos& at, player* unitOwner, const shipTurretSpec* own,
                 int count)
    : ship(type, at, unitOwner), turretCount(count), specs(own) {
    for (int i = 0; i < turretCount; ++i)
        turrets[i] = new turret(nullptr);
}

gunShip::~gunShip() {
    if (dyn)
        return;
    for (turret*& t : turrets) {
        delete t;
        t = nullptr;
    }
}

void gunShip::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    // The order of these calls is the layout of the saved data for both directions, so moving one
    // changes how existing saves are read.
    for (int i = 0; i < turretCount; ++i)
        buildingFrame::serializeOwned(archive, turrets[i], loading);
    archive.serialize(spareWord, loading);
    archive.serialize(standWord, loading);
    if (archive.isFailed())
        return;
    reloadInPlace(loading);
    // Each node is looked up by its pattern, so specs must be valid before loading; the default
    // constructors of the derived classes see to that.
    for (int i = 0; i < turretCount; ++i)
        if (turrets[i])
            turrets[i]->serializeNodes(archive, findUnder(specs[i].pattern), loading);
}

void gunShip::restoreAfterLoad() {
    bindHull();
    bindTurrets();
    setupTurret();
}

void gunShip::bindTurrets() {
    for (int i = 0; i < turretCount; ++i) {
        turret* t = turrets[i];
        // A turret that cannot be bound is skipped and keeps the arc it had.
        if (!t || !bindTurret(t, specs[i].pattern))
            continue;
        t->turretMin = specs[i].yawMin;
        t->turretMax = specs[i].yawMax;
        if (specs[i].setsSpin)
            if (auto* spin = dynamic_cast<oxCSpinner*>(t->getTurretNode())) {
                // Equal limits leave the spinner a single angle, which is 30 degrees for the
                // destroyer's second turret.
                spin->setMinAngle(specs[i].spinAngle);
                spin->setMaxAngle(specs[i].spinAngle);
            }
    }
    // The fire node under turret A's barrel (the barrel itself without one).
    if (turrets[0])
        if (oxCNode* barrel = turrets[0]->getBarrelNode())
            fireNode = nodeUtil::findNode("d_FireNode*", barrel);
}

void gunShip::setupTurret() {
    for (int i = 0; i < turretCount; ++i)
        setupTurretFrom(turrets[i], i);
}

void gunShip::stun(int duration) {
    commandObj::stun(duration);
}

int gunShip::update() {
    for (int i = 0; i < turretCount; ++i)
        if (turrets[i])
            turrets[i]->update();
    // The qualified name calls this one implementation directly and passes over any override in
    // the classes between.
    game_object::update();
    const float base = idleBase();
    takeOverState([this, base](uint16_t s) {
        if (s == GS_STAND)
            enterStand(base);
    });
    noteKept();
    beforeState();
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    // Runs after the handler, because aiming there is what exempts a turret from the idle step.
    for (int i = 0; i < turretCount; ++i)
        if (turret* t = turrets[i]; t && !t->idle && !t->aimedThisFrame)
            idleTurret(t);
    afterTurrets();
    return vehicle::showTargetMarker();
}

int gunShip::shipStand() {
    if (combat->acquireTarget()) {
        // Marking the turrets as aimed keeps update() from sending them to idleTurret() later in
        // this same frame, before the attack handler has had its first turn.
        for (int i = 0; i < turretCount; ++i)
            if (turrets[i])
                turrets[i]->aimedThisFrame = true;
        setState(GS_ATTACK, __FILE__, __LINE__);
    }
    // The state is tested again because the attack may just have begun above.
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

void gunShip::aimAt(const objpos& target) {
    for (int i = 0; i < turretCount; ++i)
        if (turrets[i])
            turrets[i]->aim(this, target, i, false);
}

void gunShip::aimAndFire(const objpos& target) {
    for (int i = 0; i < turretCount; ++i) {
        turret* t = turrets[i];
        // A turret off target or still reloading skips only itself; the others go on to fire.
        if (!t || !t->aim(this, target, i, false))
            continue;
        // Asked only after the turret is on target, so one that is still turning does not use up
        // its reload.
        if (!combat->startReload(i, 0))
            continue;
        combat->setGuardPointFrom(target);
        muzzleFlash(t, 0, kMuzzleFlash);
        muzzleFlash(t, 1, kMuzzleFlash);
        t->fire(this, target, false, i);
    }
}

// ---- battlecruiser ---------------------------------------------------------------------------

battlecruiser::battlecruiser(const objpos& at, player* owner)
    : gunShip(kType, at, owner, kBattlecruiserTurrets, 4) {
    restoreAfterLoad();
    placeOnWater(at);
}

battlecruiser::battlecruiser() {
    // Creates no turrets: serialize() uses this count to know how many to read into the empty
    // array.
    specs = kBattlecruiserTurrets;
    turretCount = 4;
}

void battlecruiser::idleTurret(turret* t) {
    t->startIdleSweep(kSweepScale, kSweepAxis, false);
    t->setElevation(kLevel);
}

// ---- destroyer -------------------------------------------------------------------------------

destroyer::destroyer(const objpos& at, player* owner)
    : gunShip(kType, at, owner, kDestroyerTurrets, 2) {
    restoreAfterLoad();
    placeOnWater(at);
}

destroyer::destroyer() {
    specs = kDestroyerTurrets;
    turretCount = 2;
}

void destroyer::idleTurret(turret*) {
    // As the class has always done: its release step leaves the turret where it is.
    releaseTurret();
}

// ---- gunboat ---------------------------------------------------------------------------------

loopSamples gunboat::samples = {{"..\\sfx\\Generic\\wav\\mg_b001.wav",
                                 "..\\sfx\\Generic\\wav\\mg_b002.wav",
                                 "..\\sfx\\Generic\\wav\\mg_b003.wav"},
                                {"mg_b001.WAV", "mg_b002.WAV", "mg_b003.WAV"}};

gunboat::gunboat(const objpos& at, player* owner) : gunShip(kType, at, owner, kGunboatTurret, 1) {
    // Its routes keep every corner.
    routeVehicle.setSmoothing(-1);
    // By now the object is a gunboat, so the virtual calls inside reach its own bindTurrets() and
    // setupTurret().
    restoreAfterLoad();
    placeOnWater(at);
}

gunboat::gunboat() {
    specs = kGunboatTurret;
    turretCount = 1;
}

gunboat::~gunboat() {
    // Stopped here because the loop and the node position it needs are gone once the base
    // destructors have run.
    if (!dyn)
        loop.stopAll(samples);
}

void gunboat::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    // Keeps the same layout as gunShip::serialize with one turret, but the turret's nodes are
    // later looked up under the whole model and not by pattern.
    buildingFrame::serializeOwned(archive, turrets[0], loading);
    archive.serialize(spareWord, loading);
    archive.serialize(standWord, loading);
    if (archive.isFailed())
        return;
    reloadInPlace(loading);
    // No instance survives loading: the class's samples are required again.
    if (loading)
        samples.clearSlots();
    if (turrets[0])
        turrets[0]->serializeNodes(archive, getNode(), loading);
}

// restoreAfterLoad() calls setupTurret() again right after this, so the gunboat's set-up runs
// twice and must stay repeatable.
void gunboat::bindTurrets() {
    // The turret is bound inside the set-up, which therefore comes first.
    setupTurret();
    if (turrets[0])
        if (oxCNode* barrel = turrets[0]->getBarrelNode())
            fireNode = nodeUtil::findNode("d_FireNode*", barrel);
    // A fresh loop holds no instance, so nothing started before the binding is moved or stopped by
    // mistake.
    loop = firingLoop();
    if (samples.next > 2)
        samples.next = 0;
}

void gunboat::setupTurret() {
    turret* t = turrets[0];
    if (!t)
        return;
    if (oxCNode* model = getNode()) {
        t->bindNodes(model);
        // The nodes carry the address of this ship's nodeLink as a plain number, so it is
        // meaningful only while the ship exists.
        const uintptr_t link = reinterpret_cast<uintptr_t>(&nodeLink);
        for (oxCNode* n : {t->getTurretNode(), t->getBarrelNode()})
            if (n)
                n->setData(link, 0);
    }
    setupTurretFrom(t, 0);
}

void gunboat::releaseTurret() {
    turret* t = turrets[0];
    // A turret already idle is left alone, so its sweep is not restarted.
    if (!t || isNeutral() || t->idle)
        return;
    t->startIdleSweep(kSweepScale, kSweepAxis, true);
    t->setElevation(kLevel);
}

void gunboat::idleTurret(turret*) {
    releaseTurret();
}

void gunboat::stun(int duration) {
    loop.stop(samples);
    commandObj::stun(duration);
}

void gunboat::beforeState() {
    // Every handler but the attack's silences the gun first.
    if (state != GS_ATTACK)
        for (const stateHandler& h : kStates)
            if (h.state == state)
                loop.stop(samples);
}

void gunboat::afterTurrets() {
    // Comes after the handlers, so a loop begun in this update gets its first refresh in the same
    // update.
    loop.keep(samples, unitShape::soundPlace(*this));
}

void gunboat::aimAndFire(const objpos& target) {
    turret* t = turrets[0];
    if (!t || !t->aim(this, target, 0, false))
        return;
    // The reload is asked of the mount the combat object reports, while aim() and fire() use slot
    // 0.
    if (!combat->startReload(combat->getWeaponMount(0), 0))
        return;
    combat->setGuardPointFrom(target);
    // Comes before fire(), so the flash uses fireIndex as it stands ahead of the shot.
    muzzleFlash(t, t->fireIndex, kSmallMuzzleFlash);
    t->fire(this, target, true, 0);
    if (!loop.isPlaying())
        loop.start(samples, unitShape::soundPlace(*this));
}
