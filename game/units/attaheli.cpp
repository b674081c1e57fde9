// The attack helicopter: its mounts, stand, attack and salvo, and its trips to rearm.
#include "units/attaheli.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/robot.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxanimator.h"
#include "oxnode.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<attaheli> factory("attaheli");

// The patterns as the node search compares them: lower case.
constexpr const char* kGunNodes[attaheli::kGuns] = {"d_firenodea*", "d_firenodeb*", "d_firenodec*",
                                                    "d_firenoded*"};
// The salvo's mount by salvo index: A, D, B, C.
constexpr int kSalvoGun[attaheli::kGuns] = {0, 3, 1, 2};
// The rotors' animators: one turn in a thirtieth of a second, looping.
constexpr float kRotorSeconds = 0.0333f;
constexpr float kFacingTolerance = 5.0f;

} // namespace

const commandObj::stateHandler attaheli::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&attaheli::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&attaheli::fire), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&attaheli::attack), GS_ATTACK},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&heli::wait_for_path), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&heli::heliDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&heli::reloadStep), GS_RELOAD},
    {static_cast<int (commandObj::*)()>(&heli::takeOffOrLand), GS_TAKEOFF},
};

attaheli::attaheli(const objpos& at, player* unitOwner) : heli(kType, at, unitOwner) {
    unitShape::applyGradient(*this);
    rotorA = new rotor3D();
    rotorB = new rotor3D();
    for (int i = 0; i < kGuns; ++i)
        guns[i] = new gun(getNode() ? nodeUtil::findNodeOrNull(getNode(), kGunNodes[i]) : nullptr);
    bindModelNodes(false);
    setPositionFrom(at);
    homeBaseType = kAirHanger;
    unitShape::attachOwnCombat(*this);
    salvoIndex = 0;
    unitShape::enterWorld(*this);
}

attaheli::attaheli() = default;

attaheli::~attaheli() {
    if (dyn)
        return;
    for (gun*& g : guns) {
        delete g;
        g = nullptr;
    }
    deleteRotors();
}

void attaheli::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(salvoIndex, loading);
    for (gun*& g : guns)
        buildingFrame::serializeOwned(archive, g, loading);
    if (!loading || archive.isFailed())
        return;
    if (salvoIndex < 0 || salvoIndex > 3) {
        archive.fail("attaheli: salvo index %d outside 0..3", int(salvoIndex));
        return;
    }
    bindModelNodes(true);
}

void attaheli::bindModelNodes(bool loading) {
    heli::bindModelNodes(loading);
    oxCNode* unitNode = getNode();
    if (!unitNode)
        return;
    oxCNode* a = nodeUtil::findNodeOrNull(unitNode, "s_mrotor*");
    oxCNode* b = nodeUtil::findNodeOrNull(unitNode, "s_trotor*");
    if (rotorA)
        rotorA->setModel(a);
    if (rotorB)
        rotorB->setModel(b);
    if (a && a->getFirstChild())
        a->getFirstChild()->setShadowMode(oxShadowMode(1));
    if (b) {
        b->setShadowMode(oxShadowMode(0));
        if (b->getFirstChild())
            b->getFirstChild()->setShadowMode(oxShadowMode(0));
    }
    for (int i = 0; i < kGuns; ++i)
        if (guns[i])
            guns[i]->setNode(nodeUtil::findNodeOrNull(unitNode, kGunNodes[i]));
    for (oxCNode* r : {a, b})
        if (oxCAnimator* animator = r ? r->getAnimator() : nullptr) {
            animator->setDuration(kRotorSeconds);
            animator->setMode(oxANIMATOR_LOOPFORWARD);
        }
}

void attaheli::enterState(uint16_t newState) {
    if (newState != GS_STAND)
        return;
    combat->resetAggression();
    unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
}

int attaheli::update() {
    game_object::update();
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    if (rotorA)
        rotorA->update();
    updateAltitude();
    combat->extraHook12();
    return vehicle::showTargetMarker();
}

int attaheli::stand() {
    if (combat->acquireTarget()) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        setLanded(false);
        return 0;
    }
    if (ammo[0] == 0 && !orders.head) {
        commandObj* base = unitShape::liveObject(serviceHandle);
        if (!base && owner)
            base = owner->findFirstObjectOfType(kAirHanger);
        if (base) {
            if (!owner->isComputer()) {
                orderPacket back(ORDER_MOVE, 0);
                back.setPositionAt(0, position);
                orders.add(back, ORDER_ADD_INTERRUPT);
            }
            orders.add(orderPacket(ORDER_RELOAD, base->handleRecord.handle), ORDER_ADD_INTERRUPT);
        }
    }
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

int attaheli::attack() {
    if (ammo[0] == 0) {
        tryBoard();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    objpos aim;
    if (combat->chooseTarget(aim)) {
        if (isLanded()) {
            setLanded(false);
            return 0;
        }
        float heading = 0.0f;
        if (combat->checkLineOfFire(aim, &heading, kFacingTolerance)) {
            if (combat->startReload(combat->getWeaponMount(0), 0)) {
                combat->setGuardPointFrom(aim);
                setState(GS_FIRE, __FILE__, __LINE__);
            }
        } else {
            setHeading(heading, true);
        }
        return 0;
    }
    if (!path) {
        tryBoard();
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    chasingTarget = false;
    setState(path->isReady() ? GS_DRIVE : GS_WAIT_FOR_PATH, __FILE__, __LINE__);
    return 0;
}

int attaheli::fire() {
    const objpos* kept = combat->getGuardRecord();
    const objpos aim = kept ? *kept : position;
    gun* mount = guns[kSalvoGun[salvoIndex]];
    if (++salvoIndex > 3)
        salvoIndex = 0;
    objpos from = position;
    if (mount)
        mount->getPosition(from);
    fireShot(this, from, aim, nullptr, 0);
    if (combat->useAmmo(1)) {
        setState(GS_ATTACK, __FILE__, __LINE__);
    } else if (unitShape::liveObject(serviceHandle)) {
        orders.add(orderPacket(ORDER_RELOAD, serviceHandle), ORDER_ADD_INTERRUPT);
    } else {
        tryBoard();
        cancelPath();
        setState(GS_STAND, __FILE__, __LINE__);
    }
    combat->releaseTargets();
    return 0;
}
