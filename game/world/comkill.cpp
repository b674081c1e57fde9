// Harm done to a command object and by it: draining health, the kill and the kill credit with
// the score table, the under-attack warning, stun, shields, the force generators' cover and the
// explosive charges with their spinning marker.
#include "audio/sfxtable.h"
#include "audio/voicelines.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "ingame/leadercam.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/dummypanel.h"
#include "world/objstun.h"
#include "world/shield.h"
#include "world/shot.h"
#include "world/sob.h"

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>
#include <limits>

#include "oxlockstep.h"

namespace {

// Losing health, dying and rewarding the killer are separate steps: drainHealth only reports that
// health ran out, kill runs the death and its guarded hook, and creditKill is called on the killer
// with the victim as argument. Charges work over time instead. attachCharge adds up count and
// damage on the struck object under one timer, and updateCharges has to be called repeatedly to
// notice the expiry, deal the damage and free the marker. The stun effect and the shield hang on
// raw pointers that are created and deleted here.
constexpr int32_t kBug = 23;
constexpr int32_t kLastRobot = 9;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kForceGenerator = 49;
constexpr int32_t kChargeShot = 97;
constexpr int32_t kChargeEffectObject = 88;
constexpr int kChargeMarkerModel = 267;
constexpr int kChargeExplosionModel = 350;
constexpr int kWarningSeconds = 10;
constexpr int kUnitUnderAttack = 245;
constexpr int kFlagUnderAttack = 246;
constexpr int kBuildingUnderAttack = 247;
constexpr float kCoverRange = 20.0f;
// Node options the marker clears: 0x20 on itself and every node under it, 0x10000 and 0x8000 on
// itself.
constexpr uint32_t kMarkerOption = 0x20;
constexpr uint32_t kMarkerOwnOptions = 0x20 | 0x10000 | 0x8000;

struct scoreEntry {
    int32_t type;
    int32_t points;
};

// One entry per object type; the unlisted rest are {0, 0}.
constexpr scoreEntry kScores[kObjectTypes] = {
    {3, 350},   {4, 400},   {1, 400},   {5, 350},   {8, 350},   {2, 250},   {9, 500},  {6, 500},
    {16, 200},  {14, 750},  {55, 750},  {10, 500},  {11, 350},  {12, 400},  {13, 450}, {15, 350},
    {17, 300},  {18, 1200}, {19, 1200}, {20, 300},  {21, 400},  {22, 450},  {24, 500}, {25, 1500},
    {26, 1500}, {27, 350},  {28, 750},  {29, 500},  {30, 1500}, {31, 1250}, {32, 600}, {33, 750},
    {35, 750},  {36, 5000}, {38, 1250}, {39, 100},  {40, 250},  {41, 100},  {42, 250}, {43, 1000},
    {44, 1250}, {46, 250},  {47, 1000}, {48, 1000}, {49, 1250}, {51, 750},  {52, 600}, {56, 1250},
    {59, 200},  {54, 400},
};

// A value truncated toward zero into 32 bits, saturating (0 for no number).
int32_t toInt32(double v) {
    // NaN is the one value unequal to itself. It and the out-of-range values are caught before the
    // cast, because converting them to int32_t is undefined in C++; 3.0e9 comes out as 2147483647.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

int32_t commandObj::getKillPoints(int32_t type) {
    // The search compares the stored type, so the table may stand in any order: type 36 gives
    // 5000, while the unlisted 34 falls through to 0.
    for (const scoreEntry& e : kScores)
        if (e.type == type)
            return e.points;
    return 0;
}

bool commandObj::drainHealth(float amount) {
    // A maxHealth of -1 exempts the object from draining altogether.
    if (maxHealth == -1.0f)
        return false;
    health -= amount;
    // Exactly zero counts as run out: 5 health less 5 returns true. An overshoot is clamped to 0,
    // and a further drain at zero returns true again, so true does not mean the first time.
    if (health > 0.0f)
        return false;
    health = 0.0f;
    return true;
}

void commandObj::kill(int32_t cause) {
    die(cause);
    // die runs on every call, but the flag keeps onKilled from running again while it stays set.
    if ((flags & kKilledFlag) == 0) {
        onKilled();
        flags |= kKilledFlag;
    }
}

void commandObj::creditKill(game_object* victim) {
    if (!victim || !owner || owner->isOutOfPlay())
        return;
    if (victim->objType == kBug)
        playInterfaceSound(565);
    else if (owner == getLocalPlayer())
        announceKill(this, victim);
    // The sum is formed in double and saturates on the way back, so a long run of kills stops at
    // the int32_t limit instead of wrapping to a negative value.
    if (objectInfo* info = victim->info)
        killValue = toInt32(double(killValue) + double(info->getMaterialCost()));
    owner->addScore(getKillPoints(victim->objType));
}

// ---- warnings ----------------------------------------------------------------------------------

void commandObj::warnUnderAttack() {
    // While lastAttackedHandle still holds this handle, further hits return here without camera,
    // message or voice. The handle is stored at the end even if no message was posted.
    const int32_t handle = handleRecord.handle;
    if (handle == lastAttackedHandle)
        return;
    const bool local = owner && owner == getLocalPlayer();
    if (local)
        leadercam::showObject(handle, kWarningSeconds);
    const int text = objType >= 1 && objType <= kLastUnit ? kUnitUnderAttack
                     : objType == kFlagType               ? kFlagUnderAttack
                                                          : kBuildingUnderAttack;
    // A result of 0 counts as posted. The message goes to the log of whichever player owns the
    // object; the camera and the voice are for the local player alone.
    const bool posted =
        owner && owner->getMessageLog().postUnitMessage(text, dynamic_cast<sob*>(this), 0, 0) == 0;
    if (posted && local)
        sayUnderAttack();
    lastAttackedHandle = handle;
}

// ---- stun and shields --------------------------------------------------------------------------

void commandObj::stun(int duration) {
    // A second stun lengthens the running effect, so an object has at most one objstun and its
    // animator is not paused again.
    if (stunEffect) {
        stunEffect->extend(duration);
        return;
    }
    stunEffect = new objstun(this, duration);
    // The route's path node waits with the unit (it comes with the routes); a robot's body stops.
    if (objType >= 1 && objType <= kLastRobot && state != GS_DIE && state != GS_DYING && node)
        if (oxCAnimator* animator = node->getAnimator())
            animator->pause();
}

void commandObj::removeStun() {
    delete stunEffect;
    // The null pointer is what lets the next stun create a new effect rather than extend a deleted
    // one.
    stunEffect = nullptr;
}

void commandObj::addShield(float size, float maximum) {
    delete shield;
    // The leading :: is needed because the member named shield hides the class of the same name.
    shield = new ::shield(size, maximum, this);
    shield->makeModel(node);
}

void commandObj::removeShield() {
    delete shield;
    shield = nullptr;
}

bool sob::findCoveringShield() {
    return isCoveredByShield(this);
}

bool sob::isCoveredByShield(commandObj* object) {
    player* owner = object ? object->owner : nullptr;
    if (!owner)
        return false;
    objpos at;
    object->getPosition(at);
    // The store can have empty slots, so the walk counts the generators it meets and stops once it
    // has met as many as the player owns, without scanning the rest.
    const int32_t generators = owner->getTypeCount(kForceGenerator);
    int32_t seen = 0;
    for (int slot = 0; slot < owner->getStoreSize(kForceGenerator) && seen < generators; ++slot) {
        commandObj* g = owner->getStored(kForceGenerator, slot);
        if (!g)
            continue;
        // Counted before the shield test, since a generator with no active shield is still part of
        // the total.
        ++seen;
        if (!g->shield || g->shield->active != 1)
            continue;
        objpos p;
        g->getPosition(p);
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        // Squared distances avoid a root, and the limit itself is outside: offsets 12 and 15 give
        // 369, under 400 and covered, while 12 and 16 give exactly 400 and are not.
        if (dx * dx + dy * dy + dz * dz < kCoverRange * kCoverRange)
            return true;
    }
    return false;
}

// ---- explosive charges -------------------------------------------------------------------------

void commandObj::attachCharge(sob* planter) {
    objectInfo* charge = objectInfoTable[kChargeShot];
    // Only the first charge sets the planter and starts the timer. Later ones add to count and
    // damage, so all go off together when the first one's time is up.
    if (chargeCount == 0) {
        chargePlanter = planter;
        // Widened to 64 bits before the multiplication, so a large timeout cannot overflow an int.
        chargeTimer.start(int64_t(charge ? charge->getTimeout(1) : 0) * 100);
        if (chargeNode)
            chargeNode->clearOption(OX_NODE_HIDDEN);
        else
            createChargeNode();
    }
    chargeCount += 1;
    // Fractions are dropped at each addition, not once at the end: two charges of 12.7 give 12,
    // then 24.
    chargeDamage = toInt32(double(chargeDamage) + double(charge ? charge->getDamage(1) : 0.0f));
}

void commandObj::updateCharges() {
    if (chargeCount >= 1 && chargeTimer.hasExpired()) {
        // The count and the damage sum are reset only after the blast, because the splash below
        // still reads chargeDamage.
        takeDamage(nullptr, float(chargeDamage));
        objpos at;
        getPosition(at);
        createEffectObject(kChargeEffectObject, at, 1.0f);
        if (objectInfo* charge = objectInfoTable[kChargeShot])
            applySplashDamage(nullptr, nullptr, at, charge->getShotDamageRadius(1),
                              charge->getShotDamageRadiusUpperLimit(1),
                              charge->getShotDamageRadiusLowerLimit(1), float(chargeDamage));
        if (oxCNode* blast = createEffectModel(kChargeExplosionModel)) {
            oxCVector3d where(at.x, at.y, at.z);
            // The blast appears at the marker if there is one, otherwise at the object's own
            // position.
            if (chargeNode)
                where = chargeNode->getPosition();
            blast->setTranslation(where, OX_TRANSFORM_SET);
            blast->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
            startExplosion(blast);
        }
        chargeCount = 0;
        chargePlanter = nullptr;
        chargeDamage = 0;
        chargeTimer.clear();
    }
    // Tested apart from the explosion, so a marker is also removed when the count is zero for
    // another reason. It is unlinked before it is freed, so the parent does not keep a dead child.
    if (chargeCount == 0 && chargeNode) {
        chargeNode->unlink();
        if (the3dEngine)
            the3dEngine->freeModel(chargeNode, 0);
        chargeNode = nullptr;
    }
}

void commandObj::createChargeNode() {
    // Without a node or an engine there is no marker, yet the charges still count and explode.
    if (!node || !the3dEngine)
        return;
    oxCNode* marker =
        the3dEngine->createModel(0.0f, 0.0f, 0.0f, kChargeMarkerModel, oxCColour(0, 0, 0, 255));
    if (!marker)
        return;
    const bool highCentre = objType == kCommandCentre && owner && owner->getTechLevel() > 2;
    const uintptr_t link = node->getData(0);
    // A lambda cannot name itself, so it is passed in as self to recurse. It visits a node before
    // its children.
    auto eachNode = [](oxCNode* root, auto&& self, auto&& f) -> void {
        f(root);
        for (oxCNode* c = root->getFirstChild(); c; c = c->getNext())
            self(c, self, f);
    };
    eachNode(marker, eachNode, [&](oxCNode* n) {
        n->clearOption(OX_NODE_OPACITY_OVERRIDE);
        n->setOpacityOverride(1.0f);
    });
    // As a child of the object's node the marker moves with it, and the height set next is
    // relative to that node.
    node->addChild(marker);
    marker->setTranslation(oxCVector3d(0.0f, highCentre ? 3.0f : 1.5f, 0.0f), OX_TRANSFORM_SET);
    marker->clearOption(kMarkerOwnOptions);
    eachNode(marker, eachNode, [&](oxCNode* n) {
        if (n == marker)
            return;
        // The nodes below the marker's root take over the object's own data value; the root is
        // skipped, its options having been cleared above.
        n->setData(link, 0);
        n->setShadowMode(oxShadowMode(0));
        n->clearOption(kMarkerOption);
    });
    chargeNode = marker;
    if (oxCAnimator* spin = marker->getAnimator()) {
        spin->setDuration(1.0f);
        spin->setMode(oxANIMATOR_LOOPFORWARD);
    }
}
