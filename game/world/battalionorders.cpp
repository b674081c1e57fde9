// The two computer-player actions that need the shared formation and the order messages: a
// battalion moving to a flag it defends, and a battalion capturing a flag. The computer players
// run on every machine; their orders go out as lock-step messages, which only the host sends.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/combat.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cstdint>

#include "oxlockstep.h"

namespace {

constexpr uint16_t kReplace = 0x20;
constexpr int32_t kEngineer = 8;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kFlag = 138;
// The skirmish manager hears of a capture only after the opening of the game.
constexpr int64_t kAlertAfter = 120000;
constexpr int32_t kUnitAlert = 3;
// The free spots the members take around the flag.
constexpr float kSpotRadius = 5.0f;
constexpr float kSpotClearance = 1.0f;

bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == kFlag;
}

// The buildings an engineer is sent to: weapons factory, air hangar, robot factory, research,
// refinery and force generator.
bool isEngineerTarget(int32_t type) {
    return type == 33 || type == 34 || type == 35 || type == 47 || type == 48 || type == 49;
}

objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

void sendMoveTo(commandObj* unit, const objpos& to, int32_t moveKind, int32_t mode) {
    const objpos none;
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit, kReplace, 0, to, none, none, 0,
                          unit->handleRecord.handle, moveKind, mode, 0);
}

void sendAttackOn(commandObj* unit, commandObj* target, uint16_t flags) {
    const objpos& at = target->updatePosition();
    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, flags, 0, at, at, 0,
                                 target->handleRecord.handle);
}

// The recon radius of the owner's attack stance.
float reconRadius(const player* owner) {
    const int32_t stance = owner ? owner->aiAttackStance : 0;
    return stance == 3 ? 10.0f : stance == 1 ? 20.0f : 15.0f;
}

// The building an engineer of the battalion is sent to: among the owner's sightings near the
// flag, the first valuable one, replaced by a later one of a type the owner has none of, or of a
// higher tech level.
commandObj* chooseEngineerTarget(player* owner, const objpos& flagAt) {
    aiBoltOnManagerManager* boltOns = owner ? owner->getBoltOns() : nullptr;
    aiReconManager* recon = boltOns ? boltOns->getReconManager() : nullptr;
    if (!recon)
        return nullptr;
    commandObj* chosen = nullptr;
    oxCList<reconDataStruct*>& sightings =
        recon->findSightings(flagAt, reconRadius(owner), true, false);
    for (int i = 0; i < sightings.count; ++i) {
        const reconDataStruct* s = sightings[i];
        if (!s || !isEngineerTarget(s->type))
            continue;
        commandObj* building = obj_index_list::getObject(s->handle);
        if (!building)
            continue;
        if (!chosen || owner->getTypeCount(s->type) == 0 ||
            objectInfo::getTechLevelOf(s->type) > objectInfo::getTechLevelOf(chosen->objType))
            chosen = building;
    }
    return chosen;
}

} // namespace

void sob::moveBattalionTo(::battalion* b, const objpos& p, int mode) {
    if (!b)
        return;
    battalionObject* first = b->firstMember;
    // Every field the place test reads is set here: this runs in lock-step, and a local
    // command may have left anything behind.
    formation& f = theFormation;
    f.reset();
    f.unit = nullptr;
    f.member = nullptr;
    f.ringMode = false;
    f.targetHandle = 0;
    f.destination = p;
    f.ringCentre = p;
    f.destRegion = regionNumberAt(p);
    f.targetRegion = f.destRegion;
    f.gridCentre = p;
    f.groupCentre = first ? first->place : p;
    f.strict = b->memberCount != 1;

    objpos packet = p;
    if (first) {
        first->place = p;
        if (commandObj* unit = obj_index_list::getObject(first->handle))
            sendMoveTo(unit, p, 0, 0);
    }
    battalionObject* record = first ? first->next : nullptr;
    bool inSpares = false;
    for (;;) {
        if (!record) {
            if (inSpares)
                break;
            inSpares = true;
            record = b->spareRecords;
            continue;
        }
        commandObj* unit =
            isBuildingOrFlag(record->type) ? nullptr : obj_index_list::getObject(record->handle);
        if (unit) {
            objectInfo* info = recordOf(record->type);
            f.member = record;
            f.unit = nullptr;
            f.canGoOn = info ? uint32_t(info->getCanGoOn()) : 0;
            f.cannotGoOn = info ? uint32_t(info->getCannotGoOn()) : 0;
            f.candidate = p;
            f.unitRegion = regionNumberAt(unit->updatePosition());
            if (f.arrangeUnits()) {
                record->place = f.candidate;
                packet = f.candidate;
            }
            unit->setOrderPending(true);
            sendMoveTo(unit, packet, 1, mode);
        }
        record = record->next;
    }
    f.reset();
    // The records belong to the battalion, which may go before the next search.
    f.member = nullptr;
}

void sob::performAiAction(::battalion* b) {
    if (!b)
        return;
    auto* flag = dynamic_cast<terrFlag*>(obj_index_list::getObject(b->targetHandle));
    if (!flag)
        return;
    const objpos flagAt = flag->updatePosition();
    commandObj* leader = obj_index_list::getObject(b->leaderHandle);
    const int32_t takerHandle = flag->takerHandle;
    commandObj* taker = takerHandle != 0 ? obj_index_list::getObject(takerHandle) : nullptr;

    if (leader) {
        if (!taker) {
            theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, leader, kReplace, flag);
        } else {
            // The taker first; the grab waits behind the attack.
            sendAttackOn(leader, taker, kReplace);
            theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, leader, 0, flag);
        }
    }

    commandObj* building = chooseEngineerTarget(b->owner, flagAt);
    for (battalionObject* record = b->firstMember; record; record = record->next) {
        commandObj* unit = obj_index_list::getObject(record->handle);
        if (!unit || unit == leader)
            continue;
        if (unit->objType == kEngineer && building) {
            sendAttackOn(unit, building, kReplace);
            continue;
        }
        objpos spot = flagAt;
        if (!findFreeSpaceAround(unit, spot, nullptr, kSpotRadius, true, kSpotClearance, true,
                                 nullptr))
            continue;
        if (taker && selectWeaponIndex(unit->objType, kCommandCentre) != -1)
            sendAttackOn(unit, taker, kReplace);
        else
            theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit, kReplace, 0, spot, spot, spot, 0,
                                  unit->handleRecord.handle, 1, 0, 0);
    }

    if (leader && gameClock.getTime() > kAlertAfter && leader->owner) {
        aiBoltOnManagerManager* boltOns = leader->owner->getBoltOns();
        if (aiSkirmishManager* skirmish = boltOns ? boltOns->getSkirmishManager() : nullptr)
            skirmish->reportAttack(flagAt, kUnitAlert);
    }
}
