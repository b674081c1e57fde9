// The armoured personnel carrier: door, floating, passengers' attacks and the boarding rules.
#include "units/apc.h"

#include "ai/transport.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/door.h"
#include "world/objindex.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxslider.h"
#include "oxtrailgenerator.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Drives an amphibious carrier whose behaviour turns on one flag, floating. Each update() takes
// over a pending state, lets enterState move the door, runs the handler from kStates and only then
// has checkWater compare the flag with the map cell underneath. A new unit and a loaded one both
// go through restoreAfterLoad, which must run before the door is bound, because the door's nodes
// are looked up below the slider inserted there.
poNDynCreate::factory<apc> factory("apc");

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kWaterBit = attributeMap::kWater;
constexpr uint32_t kStructureBit = 0x80000000u;

objpos answer;

} // namespace

// A row beyond kStateCount does not compile, but a count raised without a row leaves an empty
// entry. The casts to commandObj's handler type hold only while the table is run on an apc.
const commandObj::stateHandler apc::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&vehicle::vehWaitForPath), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&apc::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&vehicle::vehDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&apc::attack), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&apc::unloadHandler), GS_UNLOAD},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&apc::allClearHandler), GS_AWAIT_ALL_CLEAR},
};

apc::apc(const objpos& at, player* unitOwner) : cargoVehicle(kType, at, unitOwner) {
    unitShape::applyGradient(*this);
    setPositionFrom(at);
    setCargoLimit(kCapacity);
    setCargoSpace(kCapacity);
    homeBaseType = kShipyard;
    restoreAfterLoad();
    hatch = new door(kDoorSeconds);
    if (oxCNode* s = slider())
        hatch->bindNodes(s->getFirstChild());
    unitShape::enterWorld(*this);
}

apc::apc() {
    unitShape::reportDefaultUse();
}

apc::~apc() {
    if (dyn)
        return;
    delete hatch;
    hatch = nullptr;
}

oxCNode* apc::slider() const {
    oxCNode* n = getNode();
    return n && n->getNodeType() == OX_NODE_TYPE_SLIDER ? n : nullptr;
}

// Saving and loading share one order: base part, floating, door, door animation. The flag must be
// read before restoreAfterLoad, which sets up the slider and the wake by it.
void apc::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        cargoVehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(floating, loading);
    if (archive.isFailed())
        return;
    if (loading) {
        const objpos kept = position;
        restoreAfterLoad();
        setPositionFrom(kept);
    }
    // Loading reads into a local, so a failed read or a refused claim returns with hatch still on
    // the door it had.
    door* saved = hatch;
    archive.serialize(saved, loading);
    if (loading) {
        if (archive.isFailed() || !archive.claim(saved))
            return;
        delete hatch;
        hatch = saved;
        if (hatch)
            if (oxCNode* s = slider())
                hatch->bindLoadedNodes(s->getFirstChild());
    }
    if (hatch)
        hatch->serializeAnimation(archive, loading);
}

void apc::restoreAfterLoad() {
    oxCNode* model = getNode();
    if (!model)
        return;
    model->clearOption(OX_NODE_ON_GROUND);
    model->setOption(OX_NODE_FLAT_SHADOW);
    nodeUtil::setTreeOption100000(model, true);
    // The slider's ends are no offset and 0.05 down. It starts in the land mode, ORIGIN; PINGPONG
    // is set for water.
    oxCNode* s = unitShape::insertBobbingSlider(*this, oxCVector3d(0.0f, 0.0f, 0.0f),
                                                oxCVector3d(0.0f, -kBobDepth, 0.0f), kBobSeconds,
                                                oxANIMATOR_ORIGIN);
    if (!s)
        return;
    s->setOption(OX_NODE_RENDER_INFO | OX_NODE_PICKABLE);
    s->setOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
    wake = nodeUtil::createTrail(this, kWakeTrail);
    nodeUtil::createTrail(this, kTrackTrail);
    // A loaded apc afloat looks as it did when saved; a new one's wake waits for the water.
    if (wake && !floating)
        wake->setOption(OX_NODE_HIDDEN);
    // checkWater acts only on a change, so it would not make these settings for a unit loaded
    // afloat.
    if (floating) {
        s->clearOption(OX_NODE_ALIGN_TO_GROUND);
        if (auto* bob = dynamic_cast<oxCSlider*>(s))
            bob->setMode(oxANIMATOR_PINGPONG);
    }
}

uint32_t apc::getCanGoOn() {
    return commandObj::getCanGoOn() | kWaterBit;
}

uint32_t apc::getCannotGoOn() {
    // Water is taken out of what the catalogue forbids, to agree with getCanGoOn. Without a
    // catalogue entry the answer is kStructureBit alone.
    return ((info ? uint32_t(info->getCannotGoOn()) : 0u) & ~kWaterBit) | kStructureBit;
}

bool apc::canCarry(game_object* candidate) {
    // Nobody boards afloat, heroes included.
    if (floating)
        return false;
    auto* unit = dynamic_cast<commandObj*>(candidate);
    // In a hero carrier a unit with heroIndex 12 goes on to the base check, while 13 or -1 is
    // refused unless the unit has a carriedPowerup. Passing here is not yet acceptance:
    // cargoVehicle::canCarry has the last word.
    if (heroIndex != -1 && unit && !unit->carriedPowerup &&
        (unit->heroIndex < 0 || unit->heroIndex > kLastHero))
        return false;
    return cargoVehicle::canCarry(candidate);
}

objpos apc::pointBehind(float distance) const {
    // The heading is in degrees and (sin, cos) points forward in x and z, so subtracting goes
    // backwards. Heading 90 and distance 0.3 give x - 0.3 and the same z.
    const float h = (node ? node->getRotation().y : 0.0f) * kPi / 180.0f;
    return objpos(position.x - std::sin(h) * distance, position.y,
                  position.z - std::cos(h) * distance);
}

objpos& apc::getEntryPoint() {
    answer = pointBehind(kEntryBehind);
    return answer;
}

objpos& apc::getExitPointFor(commandObj*) {
    answer = pointBehind(kExitBehind);
    return answer;
}

bool apc::onPathEnd() {
    // The attack order stays at the head, because attack() reads its target there. A move order
    // only reports to the transport manager and still goes on to the base.
    if (orders.head && orders.head->packet.type == ORDER_ATTACK_NME) {
        setState(GS_ATTACK, __FILE__, __LINE__);
        return true;
    }
    if (orders.head && orders.head->packet.type == ORDER_MOVE)
        if (aiTransportManager* manager = findTransportManager(owner))
            manager->vehicleReachedPoint(uint32_t(handleRecord.handle));
    return cargoVehicle::onPathEnd();
}

void apc::enterState(uint16_t newState) {
    if (newState == GS_STAND)
        unitShape::restartIdleCountdown(idleCountdown, 50.0f, 10.0f);
    if (!hatch)
        return;
    // GS_STAND leaves the door alone here, since stand() decides by the free space.
    if (newState == GS_UNLOAD)
        hatch->open(this);
    else if (newState != GS_STAND)
        hatch->close(this);
}

int apc::update() {
    game_object::update();
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    checkWater();
    if (floating)
        if (oxCNode* n = getNode()) {
            const float ground =
                the3dEngine ? the3dEngine->getGroundHeight(position.x, position.z) : 0.0f;
            const float water = the3dEngine ? the3dEngine->waterHeight : 0.0f;
            // Altitude counts from the ground, so it is worked out anew on each update afloat.
            // Water at 2.0 over ground at 0.5 gives 2.0 - 0.5 - 0.23 = 1.27.
            n->setAltitude(water - ground - kDraught);
        }
    updatePassengerPositions();
    leaveBlockedCell();
    return vehicle::showTargetMarker();
}

void apc::checkWater() {
    const bool onWater = (attributeMap::getCell(int(position.x), int(position.z)) & kWaterBit) != 0;
    if (onWater == floating)
        return;
    floating = onWater;
    oxCNode* n = getNode();
    if (wake) {
        if (floating)
            wake->clearOption(OX_NODE_HIDDEN);
        else
            wake->setOption(OX_NODE_HIDDEN);
    }
    if (n) {
        if (floating)
            n->clearOption(OX_NODE_ALIGN_TO_GROUND);
        else
            n->setOption(OX_NODE_ALIGN_TO_GROUND);
    }
    if (auto* bob = dynamic_cast<oxCSlider*>(n))
        bob->setMode(floating ? oxANIMATOR_PINGPONG : oxANIMATOR_ORIGIN);
    // update() sets the altitude only afloat, so without this the hull would keep its last water
    // height ashore.
    if (!floating && n)
        n->setAltitude(0.0f);
    for (int i = 0; i < passengers.count; ++i) {
        commandObj* passenger = getCargo(i);
        if (!passenger)
            continue;
        if (floating) {
            passenger->combat->removeAggression(AGGRESSION_AUTO_TARGET);
            passenger->combat->stopAttack();
        } else {
            passenger->combat->addAggression(AGGRESSION_AUTO_TARGET);
        }
    }
}

int apc::stand() {
    if (hatch) {
        // Full, the door shuts; with room it opens on land, and afloat it stays as it is.
        if (freeSpace == 0) {
            if (hatch->isOpen())
                hatch->close(this);
        } else if (!hatch->isOpen() && !floating) {
            hatch->open(this);
        }
    }
    if (guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

int apc::attack() {
    if (!orders.head) {
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    orderPacket& order = orders.head->packet;
    if (order.type != ORDER_ATTACK_NME)
        return 0;
    commandObj* target = unitShape::liveObject(order.getInt(0));
    if (!target) {
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        return 0;
    }
    // Passengers without a weapon for this target (index -1) are passed over. The state stays
    // GS_ATTACK, so the target is handed out again on the next update.
    for (int i = 0; i < passengers.count; ++i) {
        commandObj* passenger = getCargo(i);
        if (passenger && selectWeaponIndex(passenger->objType, target->objType) != -1)
            passenger->combat->setBothTargets(target);
    }
    return 0;
}
