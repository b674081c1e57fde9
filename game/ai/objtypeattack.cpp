// The object-type attack manager: attacks on every object of one type of one other player in
// the computer player's own territories.
#include "ai/objtypeattack.h"

#include "ai/battalion.h"
#include "ai/requestmanager.h"
#include "catalogue/tuningvalues.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Each run resolves the target slot to a player, walks the territories whose flag the computer
// player holds, filters the objects there through isTarget and queues attack requests for those no
// battalion is attacking. It then starts the timer for the next run or suspends the manager.
// Static objects register the class with the archive's factory and the bolt-on managers, so it can
// be created by name or by type id.
constexpr int32_t kTimeBomb = 76;
// The object map's filter of one object type.
constexpr int32_t kFilterType = 1;

poNDynCreate::factory<aiObjTypeAttackManager> objTypeAttackFactory("aiObjTypeAttackManager");

aiBoltOnManager* makeObjTypeAttackManager(aiBoltOnManagerManager* owner) {
    return new aiObjTypeAttackManager(owner);
}
aiBoltOnManagerManager::registration objTypeAttackClass(aiBoltOnManager::kObjTypeAttack,
                                                        makeObjTypeAttackManager);

} // namespace

aiObjTypeAttackManager::aiObjTypeAttackManager() = default;

aiObjTypeAttackManager::aiObjTypeAttackManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kObjTypeAttack) {}

void aiObjTypeAttackManager::restartTimer() {
    startTimer(1000);
}

void aiObjTypeAttackManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        periodMs = periodFromSeconds(value);
        // The first run comes after one second whatever the period is; process uses periodMs from
        // then on.
        startTimer(1000);
        break;
    case 1:
        objectType = value;
        break;
    case 2:
        targetPlayer = value;
        break;
    case 3:
        requestData = value;
        break;
    default:
        break;
    }
}

bool aiObjTypeAttackManager::isTarget(const game_object* object, const player* target) {
    const int32_t type = object->objType;
    if (object->owner != target || !((type >= 1 && type <= 70) || type == kTimeBomb))
        return false;
    if (object->flags & game_object::kKilledFlag)
        return false;
    const auto* command = dynamic_cast<const commandObj*>(object);
    if (!command)
        return false;
    if (command->state == GS_DIE || command->state == GS_DIEXP1)
        return false;
    if ((command->state == GS_DESTROYED || command->state == GS_DYING) &&
        buildingRemovedOnZeroEnergy)
        return false;
    return true;
}

void aiObjTypeAttackManager::process(player* p) {
    // A slot outside the table is as empty as an empty one.
    player* target = targetPlayer >= 0 && targetPlayer <= kLastSlot &&
                             targetPlayer < cJxGamePlayers::getNumPlayers()
                         ? cJxGamePlayers::getPlayer(targetPlayer)
                         : nullptr;
    if (!target) {
        suspend();
        return;
    }
    aiRequestManager* requests = p ? p->getRequestManager() : nullptr;
    // A manager aimed at its own player asks for nothing but keeps its timer going.
    if (requests && target != p) {
        const int32_t entries = numTerritories + numJoinedTerritories;
        for (int32_t i = 0; i < entries; ++i) {
            territory* t = territories[i];
            if (!t || !t->currentFlag || t->currentFlag->owner != p)
                continue;
            t->firstObject(kFilterType, objectType, OBJMAP_COMMAND);
            while (game_object* object = t->nextObject()) {
                if (object->objType != objectType || !isTarget(object, target))
                    continue;
                // isTarget has already checked the dynamic type, which this plain cast relies on.
                auto* command = static_cast<commandObj*>(object);
                // The lookup names the same action and class as the request below,
                // AP_CTYPE_BUILDING even for units and time bombs. Keep the two alike, or an
                // object already under attack could be requested again on the next run.
                if (p->findBattalion(AP_ACTION_ATTACK, AP_CTYPE_BUILDING, command))
                    continue;
                requests->queueTargetRequest(aiRequestManager::RP_ATTACK, AP_CTYPE_BUILDING,
                                             uint32_t(command->handleRecord.handle),
                                             requestData == 1 ? -1 : 0);
            }
        }
    }
    // A period of 0 makes this a single run; a negative one falls back to one second below.
    if (periodMs == 0) {
        suspend();
        return;
    }
    startTimer(periodMs > 0 ? periodMs : 1000);
}

void aiObjTypeAttackManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    // Reading and writing share this order, base fields first, so moving a line changes the saved
    // layout and existing saves would be misread.
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(periodMs, loading);
    archive.serialize(targetPlayer, loading);
    archive.serialize(&objectType, sizeof objectType, 1, loading);
    archive.serialize(requestData, loading);
    // The id is checked only after loading, since an archive can name this class and still carry
    // another manager's id.
    if (loading && !archive.isFailed() && typeId != kObjTypeAttack)
        archive.fail("aiObjTypeAttackManager: type id %d", int(typeId));
}
