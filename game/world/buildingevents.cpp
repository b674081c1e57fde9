// building: what happens to a building: damage, its defence and the call for help, death into a
// ruin, the spy's virus, changes of hands, the fog of war, the selection overlays and the kill
// key.
#include "world/building.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/skirmish.h"
#include "audio/sfxtable.h"
#include "audio/voicelines.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "ingame/overlays.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "units/spyvirus.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/ghost.h"
#include "world/manufacture.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shot.h"
#include "world/sob.h"

#include "oxrandom.h"

#include <vector>

#include "oxlockstep.h"

namespace {

// Carries a building through what others do to it: shots and drains, death, infection, capture,
// neutrality, fog and selection. A hit runs from takeDamage through drainHealth to either a kill
// with credit to the shooter, or onHitBy and onAttackedBy, which may pick a target and call nearby
// units. Death, infection and a change of owner share the order queue: reservations for queued
// builds and research must be handed back while the queue is whole and the old owner is still set,
// and only then is it cleared. Ghost and virus objects belong to the building and are deleted
// here.
constexpr int32_t kLastUnit = 31;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
// infect tests 33 to 36 as one range, so renumbering either end changes which factories a virus
// stops.
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kWeatherCentre = 38;
constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
constexpr int32_t kResearchFacility = 47;
constexpr int32_t kShipyard = 51;
constexpr int32_t kExplosiveCharge = 97;
// In the units of gameClock, and counted per player, not per building.
constexpr int64_t kHelpInterval = 1000;
constexpr int kDestroyedEffects = 2;
constexpr int kDestroyedSound = 404;
constexpr int kHitSound = 0x803D;
constexpr int kHeavyHitSound = 0x803E;
constexpr int kHeavyHitGraphics = 7;
// rand () x this below 1.0: one hit in about 5.9 is heard.
constexpr float kHitSoundScale = 0.00018005921f;
constexpr uint32_t kWhite = 0xFFFFFF;

// The flag type lies outside 32 to 70 and is tested apart; for targeting it counts as a structure.
bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == game_object::kFlagType;
}

// The weapon slot the shot was fired from (0 for a source that is no shot). The type number
// tells a shot, so the cast needs no run-time type check.
__attribute__((no_sanitize("vptr"))) shot* asShot(game_object* source) {
    // Null and types outside the shot range both give nullptr, which takeDamage reads as weapon
    // slot 0.
    const bool isShot =
        source && source->objType >= shot::kFirstType && source->objType <= shot::kLastType;
    return isShot ? static_cast<shot*>(source) : nullptr;
}

} // namespace

// ---- damage and defence ----------------------------------------------------------------------

void building::takeDamage(game_object* source, float amount) {
    // A bridge already at zero health ignores hits that have a source; damage without one still
    // goes on to the tests below.
    if (objType == kBridgeType && health <= 0.0f && source)
        return;
    if ((flags & kKilledFlag) || ceaseFire)
        return;
    // Damage without a source is drained as given: no modifier, no kill credit, no sound and no
    // call for help.
    if (!source) {
        if (drainHealth(amount))
            kill(0);
        return;
    }
    shot* hit = asShot(source);
    const int weapon = hit ? hit->weaponIndex : 0;
    float modifier = 1.0f;
    if (source->info && info)
        modifier =
            source->info->getShotBuildingDamageModifier(info->getBuildingClassType(), weapon);
    // The source's own health scales the damage. With amount 10, source health 0.5 and modifier
    // 1.5 the building loses 7.5. A true result from drainHealth means this hit finished it, and
    // the return below keeps a dead building from calling for help.
    if (drainHealth(amount * source->health * modifier)) {
        kill(0);
        commandObj* shooter = source->getShooter();
        // The player's tally needs a shooter with an owner still in the game and a victim with an
        // owner; the shooter's own credit below needs only the shooter.
        if (shooter && shooter->owner && !shooter->owner->isFinished() && owner)
            shooter->owner->addKill(owner->getPlayerNumber(), objType);
        if (shooter)
            shooter->creditKill(this);
        return;
    }
    // Only what the local player hears: the stand-in for the library's rand will do.
    if (float(oxRand()) * kHitSoundScale < 1.0f) {
        const bool heavy =
            source->info && source->info->getShotgraphics(weapon) == kHeavyHitGraphics;
        playSfxForObject(heavy ? kHeavyHitSound : kHitSound, source, true);
    }
    if (hit)
        onHitBy(hit);
    warnUnderAttack();
    // Skirmish managers hear of each surviving hit, with 1 for a command centre and 2 for any
    // other building.
    if (owner && owner->getBoltOns())
        if (aiSkirmishManager* skirmish = owner->getBoltOns()->getSkirmishManager())
            skirmish->reportAttack(position, objType == kCommandCentre ? 1 : 2);
}

void building::onHitBy(shot* hit) {
    if (!hit)
        return;
    onAttackedBy(hit->getShooter());
}

void building::onAttackedBy(commandObj* attacker) {
    // A passenger's attack is answered against the outermost carrier, since that is the object
    // standing on the map.
    attacker = findOutermostCarrier(attacker);
    if (attacker && owner && owner->isEnemyOf(attacker->owner)) {
        const OBJ_TYPE attackerWeapon = attacker->combat ? attacker->combat->getWeaponType() : 0;
        // An attacker carrying an explosive charge is not taken as a target, yet help is still
        // called against it. One without a combat object counts as weapon type 0 and may be
        // targeted.
        if (attackerWeapon != kExplosiveCharge && combat)
            takeAttackerAsTarget(attacker);
        callForHelp(attacker);
    }
    warnUnderAttack();
}

// Needs a non-null combat, which onAttackedBy checks before calling.
void building::takeAttackerAsTarget(commandObj* attacker) {
    objpos at;
    attacker->getPosition(at);
    objpos own;
    getPosition(own);
    OBJ_TYPE weaponType = combat->getWeaponType();
    bool holdFire = false;
    const int weapon =
        chooseWeaponAgainst(this, attacker, &weaponType, own.distanceSquaredXZ(at), &holdFire);
    // An existing target, whether ordered or self-chosen, is kept: retaliation only fills an idle
    // weapon. No usable weapon (-1), a hold-fire answer or a zero from distanceToTarget also
    // leaves everything as it was.
    if (weapon == -1 || combat->getTarget() || combat->getOrderedTarget() || holdFire ||
        !distanceToTarget(this, at, nullptr))
        return;
    combat->setTargetObject(attacker);
    combat->removeAggression(AGGRESSION_GUARD);
    // The flag is set or removed each time, so a setting left by an earlier target cannot carry
    // over to this one.
    if (isBuildingOrFlag(attacker->objType))
        combat->addAggression(AGGRESSION_NO_PURSUIT);
    else
        combat->removeAggression(AGGRESSION_NO_PURSUIT);
    combat->setWeaponMount(weapon, 0);
}

// Gathers own idle units within visible range until their summed effectiveness matches the
// attacker's, then orders them all to attack it. Units are taken in the order the grid yields
// them, not by strength or distance.
void building::callForHelp(commandObj* attacker) {
    if (!attacker || !owner || !theObjectMap)
        return;
    const int64_t now = gameClock.getTime();
    // One call per interval for the whole player: after a call at 5000, another building's call at
    // 5999 is dropped and one at 6000 goes through. The sentinel lets the very first call pass
    // whatever the clock says.
    if (owner->lastHelpCallTime != player::kNoHelpCall &&
        now - owner->lastHelpCallTime < kHelpInterval)
        return;
    // Stamped before the search, so a call that finds nobody uses up the interval too.
    owner->lastHelpCallTime = now;
    const float need = getTypeEffectivenessAverage(attacker->objType);
    float sum = 0.0f;
    objpos target;
    attacker->getPosition(target);
    // The orders go out after the query: queuing them must not disturb the walk of the grid.
    std::vector<commandObj*> helpers;
    theObjectMap->beginRadiusQuery(position, info ? info->visibleRange : 0.0f, OBJMAP_COMMAND);
    // With a need of 2.5 and helpers worth 1.0 each, three are taken, as the sum is tested before
    // each further one. A need of zero takes none.
    while (sum < need) {
        game_object* found = theObjectMap->nextEnemyInRadius(nullptr, nullptr);
        if (!found)
            break;
        // The query's name speaks of enemies, but this keeps only the building's own side. The
        // type range 1 to 31 also makes the cast to commandObj below valid.
        if (found->owner != owner || found->objType < 1 || found->objType > kLastUnit)
            continue;
        auto* helper = static_cast<commandObj*>(found);
        if (!canHelpAgainst(helper, attacker))
            continue;
        helpers.push_back(helper);
        sum += getTypeEffectivenessAverage(helper->objType);
    }
    // Reached from both ends of the loop, so the query is closed even when the need is met early.
    theObjectMap->endQuery();
    for (commandObj* helper : helpers) {
        orderPacket packet(ORDER_ATTACK_NME, attacker->handleRecord.handle);
        packet.setPositionAt(1, target);
        packet.setPositionAt(4, target);
        helper->orders.add(packet, 0);
    }
}

// Accepts only a unit that is free to go: not carried, not fighting, not already sent, and armed
// against this attacker's type.
bool building::canHelpAgainst(commandObj* helper, commandObj* attacker) {
    if (obj_index_list::getObject(helper->inCargo))
        return false;
    ::combat* c = helper->combat;
    if (c && (c->getTarget() || c->getOrderedTarget() || (c->getAggression() & 1)))
        return false;
    // A unit guarding this very building may help; one guarding anything else stays at its post.
    if (helper->guardHandle != 0 && helper->guardHandle != handleRecord.handle)
        return false;
    if (helper->carrierHandle != 0)
        return false;
    objpos at;
    helper->getPosition(at);
    if (!attributeMap::getGroundClass(at, 0, 0, 1))
        return false;
    // Without this test a unit called by an earlier alarm would collect a second attack order
    // before starting the first.
    if (helper->orders.hasOrderOfType(ORDER_ATTACK_NME) ||
        helper->orders.hasOrderOfType(ORDER_MOVE_UNRESTRICTED))
        return false;
    return selectWeaponIndex(helper->objType, attacker->objType) != -1;
}

// ---- death -------------------------------------------------------------------------------------

void building::die(int cause) {
    selection.deselectObject(this);
    detachObjectEffects(this, 0);
    if (storageCounts())
        changeStorage(owner, -1.0f);
    // A ruin has already been through the steps below, so only cause 2 changes it, by moving it on
    // to GS_DIE.
    if (flags & kKilledFlag) {
        if (cause == 2)
            setState(GS_DIE, __FILE__, __LINE__);
        return;
    }
    setState(destroyedBuildingsVanish ? GS_DIE : GS_DYING, __FILE__, __LINE__);
    // The saved maximum comes back: scaling the current one would compound at every
    // destruction.
    const float savedMaximum = maxHealth;
    // For cause 2 drainHealth sees a maximum of zero; a building with 500 has 0 during the drain
    // and 500 again after it.
    if (cause == 2)
        maxHealth = 0.0f;
    drainHealth(health);
    maxHealth = savedMaximum;
    if (timer)
        timer->kind = commandObjTimer::kIdle;
    // Must come before the queue is cleared, because the reservations are read from the queued
    // orders. Computer players get none back here.
    if (!(owner && owner->isComputer()))
        giveBackReservations();
    orders.clearCancellingRequests();
    if (owner)
        if (aiResourceManager* manager = owner->getResourceManager())
            if (info && manager->factoryAvailable(int32_t(info->getBuildingClassType())) &&
                owner->getCommandCentreHandle() == handleRecord.handle)
                manager->clearUnitsWaiting(owner->getTechLevel());
    if (cause == 3) {
        pooledModel = 0;
        return;
    }
    if (objType != kWall)
        attachObjectEffects(this, findEffect(kDestroyedEffects), kDestroyedEffects);
    if (cause == 2 && owner && owner == getLocalPlayer())
        playInterfaceSound(kDestroyedSound);
}

// Reads the queue but removes nothing, so the caller must clear it afterwards or a second call
// would give the same reservations back twice.
void building::giveBackReservations() {
    if (!owner)
        return;
    for (const order* o = orders.head; o; o = o->next) {
        const orderPacket& p = o->packet;
        if (p.type == ORDER_BUILD) {
            giveBackBuild(owner, p.value);
        } else if (p.type == ORDER_RESEARCH) {
            owner->changeQueuedResearch(p.value, -1);
        }
    }
}

// ---- the spy's virus ---------------------------------------------------------------------------

void building::infect(int seconds) {
    // The spyVirus test makes a second infection a no-op; the first one's duration stands and its
    // object is not leaked.
    if (objType == kWall || objType == kWallTower || spyVirus)
        return;
    spyVirus = new SpyVirus(seconds, handleRecord.handle);
    spyVirus->model = nullptr;
    spyVirus->position = objpos();
    orders.flags |= orderList::locked;
    repeatBuild = 0;
    // A building still under construction gets the virus and the lock, but its state and timer
    // keep running.
    if (state == GS_BUILD)
        return;
    const bool computer = owner && owner->isComputer();
    if (objType >= kWeaponsFactory && objType <= kCommandCentre) {
        if (computer) {
            // A computer player's factory keeps its queue and has the head order marked as new,
            // whereas other owners lose the queue and get their reservations back.
            if (orders.head)
                orders.head->flags |= order::kNew;
        } else {
            giveBackReservations();
            orders.clearCancellingRequests();
        }
    } else if (objType == kResearchFacility || objType == kShipyard) {
        if (!computer)
            giveBackReservations();
        orders.clearCancellingRequests();
    } else {
        // Other types are only locked; they have no production to halt, so timer and state stay.
        return;
    }
    if (timer)
        timer->kind = commandObjTimer::kIdle;
    setState(GS_WORK, __FILE__, __LINE__);
}

void building::cure() {
    // Also fine on a building with no virus, as deleting null does nothing. Clearing the pointer
    // is what allows a later infection.
    delete spyVirus;
    spyVirus = nullptr;
    orders.flags &= uint8_t(~orderList::locked);
}

// ---- changing hands ----------------------------------------------------------------------------

bool building::transferTo(player* newOwner) {
    if (!newOwner)
        return false;
    switchOwner(newOwner, 1);
    return true;
}

int building::captureBy(game_object* captor) {
    if (!captor || !captor->owner)
        return 0;
    // A captor that is not a commandObj has no level and counts as level 1.
    auto* unit = dynamic_cast<commandObj*>(captor);
    switchOwner(captor->owner, unit ? unit->level : 1);
    return 1;
}

// Moves the building between players in a fixed order: leave the old owner's counts, list and
// battalion, settle the queue, set the new owner, then join the new one's.
void building::switchOwner(player* newOwner, int) {
    if (!newOwner)
        return;
    player* old = owner;
    announceStructureEvent(objType, newOwner, this, old);
    // Taken before any state change, since later steps treat a building under construction
    // differently.
    const bool building_ = state == GS_BUILD;
    if (old) {
        old->changeTypeCount(objType, -1);
        old->removeObject(this);
        if (storageCounts())
            changeStorage(old, -1.0f);
    }
    if (battalion && battalion->active && battalion->owner)
        battalion->owner->memberChanged(static_cast<commandObj*>(this), false);
    battalion = nullptr;
    if (objType == kCommandCentre && old) {
        // The new owner's tech level only rises: capturing from level 3 while at level 2 gives 3,
        // and the reverse changes nothing.
        if (old->getTechLevel() > newOwner->getTechLevel())
            newOwner->setTechLevel(old->getTechLevel());
        territory::giveTerritoryAt(position, newOwner);
    }
    // giveBackReservations credits the current owner, so it has to run before setOwner or the
    // captor would receive the old player's reservations.
    if (!(old && old->isComputer()))
        giveBackReservations();
    orders.clearCancellingRequests();
    if (state != GS_BUILD && state != GS_WORK)
        setState(GS_WORK, __FILE__, __LINE__);
    if (!building_ && timer)
        timer->kind = commandObjTimer::kIdle;
    if (objType == kWeatherCentre && state == GS_WORK)
        setState(GS_WORK, __FILE__, __LINE__);
    setOwner(newOwner);
    newOwner->changeTypeCount(objType, 1);
    newOwner->storeObject(this);
    if (storageCounts())
        changeStorage(newOwner, 1.0f);
    // While stunned, the building keeps its queue flags, including a lock.
    if (!getStun()) {
        orders.clear();
        orders.flags =
            uint8_t((orders.flags & ~(orderList::flush | orderList::locked)) | orderList::open);
    }
    selection.flags |= jxselect::kMarked;
    createCombat();
    // An unfinished building is not reported to the new owner's resource manager as an available
    // factory.
    if (!building_ && info)
        if (aiResourceManager* manager = newOwner->getResourceManager())
            manager->factoryAvailable(int32_t(info->getBuildingClassType()));
    newOwner->noteCommandCentre(this);
    if (::battalion* pool = newOwner->getNullBattalion())
        pool->addUnit(this);
}

void building::makeNeutral() {
    player* neutral = cJxGamePlayers::getPlayer(0);
    if (owner) {
        owner->changeTypeCount(objType, -1);
        owner->removeObject(this);
    }
    setOwner(neutral);
    if (neutral) {
        neutral->changeTypeCount(objType, 1);
        neutral->storeObject(this);
    }
    orders.clear();
    if (isSelected())
        deselect();
    selection.flags &= uint8_t(~jxselect::kMarked);
    showRanges = 0;
    // The dummy combat is shared and must not be deleted; swapping it in keeps combat non-null for
    // callers that use it unchecked.
    if (combat != getDummyCombat()) {
        delete combat;
        combat = getDummyCombat();
    }
    if (timer)
        timer->kind = commandObjTimer::kIdle;
    resetTurret();
    addToBecameNeutralList();
    setState(GS_STAND, __FILE__, __LINE__);
    if (battalion && battalion->active && battalion->owner)
        battalion->owner->memberChanged(static_cast<commandObj*>(this), false);
    battalion = nullptr;
}

// ---- fog of war, the selection and the kill key ---------------------------------------------

void building::onHidden() {
    if (owner && owner == getLocalPlayer())
        return;
    hide();
    // The ghost stands in for what the local player last saw, so it needs an earlier sighting and
    // is not made for friends. The !ghost test keeps repeated hiding from leaking one.
    if (seen && !ghost && !(owner && owner->isFriendOf(getLocalPlayer())))
        ghost = new ghostBuilding(this);
}

void building::onRevealed() {
    seen = 1;
    // Opacity is restored only when a ghost had taken the building's place.
    if (ghost) {
        delete ghost;
        ghost = nullptr;
        setOpacity(1.0f);
    }
    show();
}

void building::updateSelectionState() {
    switch (selection.updateState(this)) {
    case jxselect::kSelectedCode:
        drawOverheadBars(this);
        drawBuildingOverlay(this);
        drawRangeRings(this, kWhite);
        break;
    case jxselect::kCandidate:
        drawOverheadBars(this);
        drawBuildingOverlay(this);
        break;
    case jxselect::kEnemyUnderPointer:
        drawHealthBar(this);
        break;
    case jxselect::kNeutralUnderPointer:
        drawOverheadBars(this);
        break;
    default:
        break;
    }
    // Cleared in every case, even when nothing was drawn, so the mark has to be set again after
    // each call.
    nodeLink.onScreen = 0;
}

void building::killSelection(int cause) {
    // Local input that changes the world outside the order messages: a network game would fall
    // out of step.
    if (networkGame)
        return;
    // Killing may change the selection: the handles are taken first.
    std::vector<int32_t> handles;
    for (int i = 0; i < selectionList.count; ++i)
        handles.push_back(int32_t(selectionList[i]));
    for (int32_t handle : handles)
        if (commandObj* object = obj_index_list::getObject(handle))
            object->kill(cause);
}
