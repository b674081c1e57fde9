// The manufacture queue of the factories: the build click and the cancel on the command panel,
// the build order as it becomes current, the manufacture step that pays for a unit and lets it
// out towards the rally point, the repeat switch, stopping with its refunds, the rally point and
// the hand-over of half a long queue to another factory.
#include "world/manufacture.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "audio/sfxtable.h"
#include "audio/voicelines.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "ingame/userinterface.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/door.h"
#include "world/dummypanel.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kStealthBomber = 25;
constexpr int32_t kFighter = 26;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kAirHangar = 34;
constexpr int32_t kShipyard = 51;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kFlag = 138;
constexpr int kBuildSound = 213;
constexpr int kRefusedSound = 30;
constexpr int kCancelSound = 0;
constexpr int kMakingSound = 0x8043;
constexpr int kStoppedSound = 0x8044;
constexpr int kWorkingEffects = 1;
constexpr int kUnitReadyText = 236;
constexpr int64_t kDoorOpenMs = 4000;
constexpr float kShipyardSpread = 6.0f;
constexpr float kFactorySpread = 2.0f;
constexpr float kClearRadius = 1.0f;
constexpr uint32_t kStructureBit = 0x80000000u;
constexpr int32_t kCampaign = 1;

bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == kFlag;
}

bool isLocal(const player* p) {
    return p && p == getLocalPlayer();
}

bool localSlotValid() {
    return player::localPlayerIndex >= 0 && player::localPlayerIndex < player::kPlayers;
}

// This machine orders for its own player, and (through the host) for the computer players.
bool ordersForOwner(const player* owner) {
    return owner && (owner == getLocalPlayer() || owner->getKind() != 1);
}

// Planes come in from off the map by their own code: no door, no path.
bool arrivesByAir(int32_t type) {
    return type == kStealthBomber || type == kFighter;
}

// Where the planes are put to fly in from.
const objpos kPlaneStart(0.0f, -1000.0f, 256.0f);

// The new unit joins the owner's side: the computer player's managers and battalions.
void enlist(sob* unit, int32_t type) {
    player* owner = unit->owner;
    if (!owner)
        return;
    // Skirmish and network games run the resource manager's build tables; a campaign does not.
    const bool skirmish = gameType != kCampaign;
    aiResourceManager* manager = owner->getResourceManager();
    if (skirmish && manager)
        manager->unitBuilt(type);
    const bool air = objectInfo::getUnitClassOf(OBJ_TYPE(type)) == objectInfo::UNIT_CLASS_AIR;
    if (air && skirmish) {
        owner->assignToBattalion(unit);
    } else if (battalion* pool = owner->getNullBattalion()) {
        pool->addUnit(unit);
    }
}

} // namespace

// ---- the owner's counts ----------------------------------------------------------------------

bool mayOrderAnother(const player* owner, int type, bool countInFlight) {
    if (!owner)
        return false;
    const int32_t number = owner->getPlayerNumber();
    const int32_t inFlight = countInFlight ? MultOrder::getBuildsInFlight(number) : 0;
    const int32_t ofType = countInFlight ? MultOrder::getBuildsInFlight(number, type) : 0;
    const int32_t units = owner->getUnitCount() + owner->getPendingObjects() + inFlight;
    return units < owner->getMaxUnits() && owner->getAllowance(type) - ofType > 0;
}

void giveBackBuild(player* owner, int type) {
    if (!owner)
        return;
    if (type != 0)
        owner->changeAllowance(type, 1);
    owner->changePendingObjects(-1);
}

// ---- the command panel -----------------------------------------------------------------------

void buildClick(int kind, int type, commandObj* builder) {
    if (kind != 1 || !builder)
        return;
    if (builder->objType == kConstructionRobot) {
        // The robot's own order reserves nothing: the structure is counted when it is placed.
        if (mayOrderAnother(builder->owner, type))
            theJx.orders.sendBuildFG(OM_BUILDFG, ORDER_BUILD, builder, type, ORDER_ADD_IMMEDIATE);
        else
            playInterfaceSound(kRefusedSound);
        return;
    }
    const bool idleOrMaking = builder->state == GS_WORK || builder->state == GS_MANUFACTURE;
    if ((isBuildingOrFlag(builder->objType) && !idleOrMaking) || builder->isInfected() ||
        !mayOrderAnother(builder->owner, type)) {
        playInterfaceSound(kRefusedSound);
        return;
    }
    playInterfaceSound(kBuildSound);
    theJx.orders.sendBuild(OM_BUILD, ORDER_BUILD, builder, type);
}

void building::cancelOneBuild(int type) {
    if (orders.countOrders(ORDER_BUILD, type) <= 0)
        return;
    if (isLocal(owner))
        playInterfaceSound(kCancelSound);
    theJx.orders.sendRemove(OM_REMOVE, ORDER_BUILD, this, 1, type);
}

int building::setRallyPointForSelection(const objpos& point) {
    for (int i = 0; i < selectionList.count; ++i)
        if (commandObj* object = obj_index_list::getObject(int32_t(selectionList[i])))
            theJx.orders.sendSetRally(OM_SETRALLY, ORDER_SETRALLY, object, ORDER_ADD_IMMEDIATE,
                                      point);
    return selectionList.count;
}

// ---- the orders --------------------------------------------------------------------------------

void building::executeManufactureOrder(const orderPacket& packet) {
    switch (packet.type) {
    case ORDER_BUILD:
        startBuild(packet.value);
        break;
    case ORDER_STOP:
        stopWork();
        break;
    case ORDER_SETRALLY:
        setRallyPoint(packet.getPosition());
        break;
    case ORDER_DISTRIBUTE:
        distributeQueue(packet.getInt(0));
        break;
    default:
        break;
    }
}

void building::startBuild(int32_t type) {
    const bool neutralShipyard = objType == kShipyard && owner && owner->getPlayerNumber() == 0;
    if (neutralShipyard || state == GS_DIE || state == GS_DESTROYED) {
        // The order is gone for good: so is its reservation.
        giveBackBuild(owner, type);
        orders.nextOrder(0);
        return;
    }
    attachObjectEffects(this, findEffect(kWorkingEffects), kWorkingEffects);
    jobType = type;
    if (isLocal(owner))
        playSfxForObject(kMakingSound, this, false);
    if (timer)
        timer->start(commandObjTimer::kManufacture, type, 0, 0);
    setState(GS_MANUFACTURE, __FILE__, __LINE__);
}

void building::stopWork() {
    if (timer && timer->kind == commandObjTimer::kRepair) {
        timer->kind = commandObjTimer::kIdle;
        setState(GS_WORK, __FILE__, __LINE__);
    } else if (timer) {
        if (timer->kind == commandObjTimer::kUpgrade || state == GS_MANUFACTURE) {
            if (state == GS_MANUFACTURE && isLocal(owner))
                playSfxForObject(kStoppedSound, this, false);
            if (owner)
                owner->credits.add(timer->spent);
            timer->spent = 0.0f;
        }
        timer->kind = commandObjTimer::kIdle;
    }
    if (!(owner && owner->isComputer()))
        giveBackReservations();
    orders.clear();
    combat->stopAttack();
    if (state == GS_DESTROYED)
        setState(GS_WORK, __FILE__, __LINE__);
    if (state == GS_BUILD && timer)
        timer->kind = commandObjTimer::kManufacture;
    repeatBuild = 0;
}

void building::setRallyPoint(const objpos& point) {
    rallyPoint = point;
    if (rallyPoint.x == 0.0f)
        return;
    // Units cannot stand on a structure.
    if (attributeMap::getCell(int(point.x), int(point.z)) & kStructureBit)
        rallyPoint = objpos();
}

void building::distributeQueue(int32_t otherHandle) {
    commandObj* other = obj_index_list::getObject(otherHandle);
    // Only a factory of the same owner takes the orders, with the reservations they carry.
    if (!other || other == this || other->owner != owner)
        return;
    // The order being carried out is not part of the queue handed over.
    const int32_t length = orders.count - 1;
    const int32_t difference = length - other->orders.count;
    if (difference <= 3)
        return;
    const int32_t n = difference / 2;
    std::vector<order*> moving;
    for (order* o = order::findLast(orders.head); o && int32_t(moving.size()) < n; o = o->prev)
        moving.insert(moving.begin(), o);
    for (order* o : moving) {
        // An order the other queue refuses (locked) stays here.
        if (other->orders.add(o->packet, 0))
            orders.remove(o);
    }
}

// ---- the manufacture step --------------------------------------------------------------------

void building::processManufacture() {
    if (jobType == 0) {
        trace("%s", "building::processManufacture() - building not manufacturing anything");
        setState(GS_WORK, __FILE__, __LINE__);
        return;
    }
    if (getStun() || isInfected())
        return;
    if (!timer || !timer->tick(false, 0, 0))
        return;

    const int32_t type = jobType;
    objpos doorPoint;
    getDoorPoint(0, doorPoint);
    commandObj* made = owner ? owner->makeObject(type, doorPoint, 1, 0, 1, 1) : nullptr;
    if (made) {
        // The reservation has become the object, which its owner now counts itself.
        if (owner)
            owner->changePendingObjects(-1);
        if (doors && !arrivesByAir(type)) {
            doors->open(this);
            doorCloseTime = gameClock.getTime() + kDoorOpenMs;
        }
        if (repeatBuild) {
            // The switch is the world's: it goes by the counts every machine has alike. Only
            // the machine that orders for the owner sends, counting what it has in flight.
            if (!mayOrderAnother(owner, made->objType, false))
                repeatBuild = 0;
            else if (orders.head && orders.head->packet.type == ORDER_BUILD &&
                     ordersForOwner(owner) && mayOrderAnother(owner, made->objType))
                theJx.orders.sendBuild(OM_BUILD, ORDER_BUILD, this, orders.head->packet.value);
        }
    }
    const order* finished =
        orders.head && orders.head->packet.type == ORDER_BUILD ? orders.head : nullptr;
    const int32_t finishedType = finished ? finished->packet.value : type;
    orders.nextOrder(ORDER_BUILD);
    if (!made)
        giveBackBuild(owner, finishedType);
    else if (made->objType >= 1 && made->objType <= kLastUnit)
        releaseUnit(static_cast<sob*>(made), doorPoint);
    refreshCommandPanel();
    setState(GS_WORK, __FILE__, __LINE__);
}

void building::releaseUnit(sob* unit, const objpos& doorPoint) {
    const int32_t type = unit->objType;
    unit->awaitingBattalion = true;
    if (objType == kAirHangar) {
        float heading = std::fmod(getHeading(), 360.0f);
        if (heading < 0.0f)
            heading += 360.0f;
        unit->setHeading(heading, false);
    }
    if (arrivesByAir(type)) {
        unit->position = kPlaneStart;
        unit->setPosition(kPlaneStart.x, kPlaneStart.y, kPlaneStart.z);
    } else {
        objpos target = rallyPoint.x != 0.0f ? rallyPoint : doorPoint;
        findFreeSpaceAround(unit, target, nullptr,
                            objType == kShipyard ? kShipyardSpread : kFactorySpread, true,
                            kClearRadius, true, nullptr);
        const objpos start = stepOutOfStructure(doorPoint);
        const int local = player::localPlayerIndex;
        const bool seen = localSlotValid() && perPlayer[local] != 0;
        if (localSlotValid())
            unit->perPlayer[local] = seen ? 2 : 0;
        unit->preUpdate();
        if (!seen) {
            unit->setOpacity(0.3f);
            unit->hide();
        }
        unit->serviceHandle = handleRecord.handle;
        unit->homeBaseType = objType;
        unit->onBuilt();
        unit->pathFromPoint(start, target);
    }
    if (owner) {
        owner->getMessageLog().postUnitMessage(kUnitReadyText, unit, 0, 0);
        enlist(unit, type);
    }
    announceUnitComplete(type, owner, unit);
}
