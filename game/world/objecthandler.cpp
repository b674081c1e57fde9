// jxCObjectHandler: the live-object list, its frame pass in seven steps, the work budget with
// the spending ring, the removal and tuning walks, and the list's archive form.
#include "world/objecthandler.h"

#include "catalogue/objinfo.h"
#include "eError.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "mission/errorsinks.h"
#include "oxmap.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/dummypanel.h"
#include "world/gameobject.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include <algorithm>

#include "oxlockstep.h"

jxCObjectHandler* theObjectHandler = nullptr;

namespace {

constexpr int32_t kCommandCentre = 36;
constexpr int32_t kShipyard = 51;
constexpr int kMounts = 6;
constexpr int kRingEntries = 32;
constexpr float kForeignAlpha = 0.3f;
// The timer kind whose running job keeps an object's health through a tuning refresh.
constexpr int32_t kKeepHealthTimerKind = 3;

// Objects with a handle: the command types and the territory flag; the pass updates them in
// handle order, all others in list order.
bool isHandled(const game_object* o) {
    return game_object::isCommandType(o->objType) || o->objType == game_object::kFlagType;
}

bool isBuildingOrFlag(int32_t t) {
    return (t >= 32 && t <= 70) || t == game_object::kFlagType;
}

bool isWorkingState(uint16_t s) {
    return s == GS_WORK || s == GS_MANUFACTURE || s == GS_UNDER_REPAIR;
}

bool keepsHealthThroughTuning(commandObj* c) {
    if (c->state == GS_BUILD || c->state == GS_UNDER_REPAIR || c->state == GS_DESTROYED ||
        c->state == GS_DIE)
        return true;
    return c->timer && c->timer->kind == kKeepHealthTimerKind && c->timer->getRemaining() > 0;
}

void tellMinimap(game_object* o, int result) {
    if (theMinimap)
        theMinimap->updateObject(o, result);
}

} // namespace

jxCObjectHandler::jxCObjectHandler() {
    sentinel.next = sentinel.previous = &sentinel;
}

jxCObjectHandler::~jxCObjectHandler() {
    commandObj::deselectAll();
    deleteEverything();
}

void jxCObjectHandler::addFirst(game_object* object) {
    entry* e = new entry{sentinel.next, &sentinel, object};
    sentinel.next->previous = e;
    sentinel.next = e;
    ++count;
}

void jxCObjectHandler::addLast(game_object* object) {
    entry* e = new entry{&sentinel, sentinel.previous, object};
    sentinel.previous->next = e;
    sentinel.previous = e;
    ++count;
}

void jxCObjectHandler::unlink(entry* e) {
    e->previous->next = e->next;
    e->next->previous = e->previous;
    delete e;
    --count;
}

bool jxCObjectHandler::deleteObject(const game_object* object) {
    for (entry* e = sentinel.next; e != &sentinel; e = e->next)
        if (e->object == object) {
            game_object* going = e->object;
            unlink(e);
            delete going;
            return false;
        }
    return true;
}

void jxCObjectHandler::deleteEverything() {
    while (sentinel.next != &sentinel) {
        game_object* going = sentinel.next->object;
        unlink(sentinel.next);
        if (going) {
            going->pooledModel = 0;
            delete going;
        }
    }
}

void jxCObjectHandler::deleteAll() {
    commandObj::deselectAll();
    deleteEverything();
}

// ---- the frame pass ---------------------------------------------------------------------------

void jxCObjectHandler::update() {
    if (gamePointer)
        gamePointer->refreshSelectionBox();
    // Nothing moves until every object is prepared: the spotting reads the grid's sight index,
    // and the ground's line of sight answers a pair of units once for both.
    if (theObjectMap)
        theObjectMap->indexCommandObjects();
    oxCMap* ground = the3dEngine ? the3dEngine->map : nullptr;
    if (ground)
        ground->beginSightMemo(ObjectMap::checking);
    const int64_t differencesBefore = ground ? ground->sightMemoDifferences() : 0;
    // The pass reads each entry, the object's first line, a command object's last position and
    // the node's first line: all lie far apart in memory, and each object's preparing is long.
    // While one object prepares, the list ahead and the next object's position and node are
    // asked for; what is read here to find them was asked for a step earlier.
    for (entry *e = sentinel.next, *next = e->next; e != &sentinel; e = next, next = e->next) {
        if (next != &sentinel) {
            const game_object* o = next->object;
            if (o->node)
                __builtin_prefetch(o->node);
            if (game_object::isCommandType(o->objType))
                __builtin_prefetch(&static_cast<const commandObj*>(o)->lastPosition);
            hintListAhead(next);
        }
        e->object->preUpdate();
    }
    if (ground) {
        ground->endSightMemo();
        if (ground->sightMemoDifferences() != differencesBefore) {
            gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
            eCError::handle("%s", "the ground changed during the sight pass: a line of sight "
                                  "differs from its first answer");
        }
    }
    if (theObjectMap)
        theObjectMap->dropIndex();
    updatePlainObjects();
    updateCommandObjects();
    settleWorkBudgets();
    tidySelection();
    selectUnit::clearFrameFlags();
    combat::clearFrameFlags();
    commandObj::emptyBecameNeutralList();
}

void jxCObjectHandler::updatePlainObjects() {
    // Most objects are passed by on their type, in their first line: the list ahead is asked
    // for while one is looked at.
    for (entry *e = sentinel.next, *next = e->next; e != &sentinel; e = next) {
        next = e->next;
        if (next != &sentinel)
            hintListAhead(next);
        game_object* o = e->object;
        if (isHandled(o))
            continue;
        const int result = (o->flags & game_object::kDeadFlag) ? 1 : o->update();
        tellMinimap(o, result);
        if (result == 1) {
            unlink(e);
            delete o;
        }
    }
}

void jxCObjectHandler::updateCommandObjects() {
    player* local = getLocalPlayer();
    int32_t cursor = 0;
    do {
        commandObj* c = obj_index_list::iterator::next(cursor);
        if (!c)
            break;
        if (!isHandled(c))
            continue;
        const int result = (c->flags & game_object::kDeadFlag) ? 1 : c->update();
        const bool hiddenFromUs =
            c->isCloakActive() && !(c->owner && local && c->owner->isFriendOf(local));
        if (!hiddenFromUs)
            tellMinimap(c, result);
        if (result == 0) {
            if (isBuildingOrFlag(c->objType) && isWorkingState(c->state) && c->owner && c->info)
                c->owner->addWorkingBuilding(int32_t(c->info->getBuildingClassType()));
            continue;
        }
        if (hoverHandle != 0 && hoverHandle == c->handleRecord.handle)
            hoverHandle = 0;
        if (deleteObject(c))
            delete c; // not in the list: deleted all the same
    } while (cursor != 0);
}

void jxCObjectHandler::settleWorkBudgets() {
    const int64_t t = int64_t(int32_t(gameClock.getFrameTime()));
    const int32_t ring = int32_t(uint32_t(gameClock.getFrameCount()) % kRingEntries);
    uint8_t cursor = 255;
    while (player* p = nextActivePlayer(cursor)) {
        p->rollClassCounts();
        const double demand = double(p->workDemand) * double(t);
        const double credits = double(p->credits.amount);
        p->setSpendingEntry(ring, demand, t);
        if (credits == 0.0)
            p->workBudget = 0.0f;
        else if (demand > credits)
            p->workBudget = float(double(t) * credits / demand);
        else
            p->workBudget = float(t);
        p->workDemand = 0.0f;
    }
}

void jxCObjectHandler::tidySelection() {
    oxCList<uint32_t>& selection = commandObj::selectionList;
    while (selection.count > 0) {
        const int32_t first = int32_t(selection[0]);
        if (obj_index_list::isValidHandle(first) && obj_index_list::getObject(first))
            break;
        selection.removeAt(0);
    }
    int32_t lead = 0;
    if (selection.count > 0) {
        commandObj* o = obj_index_list::getObject(int32_t(selection[0]));
        if (o->owner != cJxGamePlayers::getPlayer(0))
            lead = obj_index_list::handleOf(o);
    }
    dummyPanel().noteSelectedHandle(lead);
}

player* jxCObjectHandler::nextActivePlayer(uint8_t& cursor) {
    const int32_t players = cJxGamePlayers::getNumPlayers();
    const int32_t last = players > 0 ? players - 1 : 0;
    for (;;) {
        ++cursor;
        if (cursor > last)
            return nullptr;
        if (player* p = cJxGamePlayers::getPlayer(cursor))
            return p;
    }
}

// Every handle of the last game goes, and each owner gives its handles from its base again.
void resetObjectHandles() {
    obj_index_list::resetAll();
}

// ---- walks over the list ----------------------------------------------------------------------

void jxCObjectHandler::removePlayerObjects(player* leaver) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    for (entry *e = sentinel.next, *next = e->next; e != &sentinel; e = next, next = e->next) {
        game_object* o = e->object;
        if (o->owner != leaver)
            continue;
        if (o->objType == game_object::kFlagType) {
            o->setOwner(neutral);
        } else if (game_object::isCommandType(o->objType)) {
            if (gameType != 1 && o->objType != kCommandCentre)
                o->pooledModel = 0;
            static_cast<commandObj*>(o)->kill(0);
        }
    }
}

void jxCObjectHandler::applyTuning() {
    for (entry *e = sentinel.next, *next = e->next; e != &sentinel; e = next, next = e->next) {
        game_object* o = e->object;
        if (!game_object::isCommandType(o->objType) || !o->info)
            continue;
        auto* c = static_cast<commandObj*>(o);
        c->maxHealth = c->info->getArmour() * (1.0f + 0.15f * float(c->armourLevel));
        if (!keepsHealthThroughTuning(c))
            c->health = c->info->maxHealth;
        const int32_t weapon = c->combat ? c->combat->getWeaponType() : 0;
        if (weapon == 0)
            continue;
        const int mounts = std::min(kMounts, c->info->getMaxWeapons());
        for (int i = 0; i < mounts; ++i)
            c->ammo[i] = objectInfo::getNumShotsOf(OBJ_TYPE(weapon), i);
        c->combat->initAggressionFromInfo();
        c->setupTurret();
        c->releaseTurret();
    }
    objectInfo::buildBuildingClassLists();
    objectInfo::buildUnitClassLists();
    objectInfo::computeMinTechLevels();
}

void jxCObjectHandler::hideForeignObjects(player* viewer, int commandOnly) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    for (entry *e = sentinel.next, *next = e->next; e != &sentinel; e = next, next = e->next) {
        game_object* o = e->object;
        if ((commandOnly & 1) && !game_object::isCommandType(o->objType))
            continue;
        const bool enemy = o->owner && viewer && viewer->isEnemyOf(o->owner);
        const bool foreignNeutral = o->owner == neutral && o->objType != game_object::kBridgeType &&
                                    o->objType != kShipyard;
        if (!enemy && !foreignNeutral)
            continue;
        if (o->node)
            o->node->setOption(OX_NODE_HIDDEN);
        o->setOpacity(kForeignAlpha);
    }
}

// ---- archive form -----------------------------------------------------------------------------

void jxCObjectHandler::serialize(poCArchive& archive, bool loading) {
    if (!archive._isFirstSerialize("jxCObjectHandler"))
        return;
    uint32_t n = uint32_t(count);
    archive.serialize(&n, sizeof n, 1, loading);
    if (!loading) {
        for (entry* e = sentinel.next; e != &sentinel; e = e->next)
            archive.serialize(e->object, loading);
        return;
    }
    if (count != 0) {
        gameError.setData(eCError::kDefaultLevel, "handler", 618);
        eCError::handle("%s", "initialising factory generated jxCObjectHandler object");
        // Emptying the entries alone would leave their objects filed and holding handles.
        deleteAll();
    }
    if (!archive.checkCount(n, 1, "jxCObjectHandler: live objects"))
        return;
    const uint32_t quarter = n / 4;
    const uint32_t every = quarter < 2 ? 1 : quarter;
    for (uint32_t i = 0; i < n && !archive.isFailed(); ++i) {
        game_object* o = nullptr;
        archive.serialize(o, loading);
        // A reference the archive names twice would give the object two list entries.
        if (o && !archive.isFailed() && archive.claim(o))
            addLast(o);
        if ((i + 1) % every == 0)
            cJxGamePlayers::advanceLoadingBar(kLoadingStep);
    }
    if (!archive.isFailed())
        obj_index_list::checkLoadedChain(archive);
}
