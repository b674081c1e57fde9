// A unit's reactions to damage and attackers, its calls for help, boarding and leaving carriers
// and cargo buildings, capture, the end of a path, rides on the computer player's transports,
// the escape from blocked ground and the service at a building.
#include "world/sobdamage.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "buildings/bridge.h"
#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/const_rob.h"
#include "world/apath.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shot.h"
#include "world/tflag.h"

#include "oxmap.h"
#include "oxnode.h"
#include "oxrandom.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kLastUnit = 31;
constexpr int32_t kFirstVehicle = 10;
constexpr int32_t kApc = 15;
constexpr int32_t kAirTransport = 23;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kAirHangar = 34;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kFlag = 138;
constexpr int32_t kFirstShot = 92;
constexpr int32_t kLastShot = 137;
// The shot whose kills play their own sound, and the one whose third weapon is no attack.
constexpr int32_t kLoudShot = 96;
constexpr int32_t kQuietShot = 97;
constexpr int kQuietWeapon = 2;
// The helicopters and aircraft 20..26 fly over footprints.
constexpr int32_t kFirstFlyer = 20;
constexpr int32_t kLastFlyer = 26;

// Sounds: a kill by the loud shot, hits (voice-set rows), the service's greeting and rearming.
constexpr int32_t kLoudKillSound = 284;
constexpr int32_t kHitSound = 0x803D;
constexpr int32_t kHeavyHitSound = 0x803F;
constexpr int kHeavyGraphics = 7;
constexpr int32_t kServiceSound = 360;
constexpr int32_t kRearmSound = 369;
// A hit sounds for a draw in 0..32767 times this below 1 (about one hit in six).
constexpr float kHitSoundScale = 0.00018005921f;

constexpr float kHelpRadius = 10.0f;
// Two limits act together: a call asks at most five neighbours, and a teleport is tried only when
// no more than three were asked.
constexpr int kMostHelpers = 5;
constexpr int kHelpersBeforeTeleport = 3;
// Counted on the game clock and kept per player, not per unit.
constexpr int64_t kHelpCallPeriod = 1000;

// "Near": a squared ground distance below 1.
constexpr float kNear = 1.0f;
constexpr float kBridgeSearch = 1.5f;
constexpr float kBridgeSpotRadius = 2.0f;
constexpr float kHeadingWindow = 65.0f;
// Half the side of the small square whose four corners must all be on a footprint before a unit
// counts as enclosed.
constexpr float kEnclosedProbe = 0.3f;
// A unit this close (box distance) to the building it boards is left to finish boarding.
constexpr float kBoardingReach = 1.4143f;

// Attribute cell bits (the attribute map's): the route manager's bridge bits, the no-structure
// bit, the footprint bit and the taken bit.
constexpr uint32_t kBridgeBits = 0x4 | 0x8;
constexpr uint32_t kNoStructure = 0x10;
constexpr uint32_t kFootprint = 0x10000000u;
constexpr uint32_t kTaken = 0x80000000u;

// Add flags and order flags of the order list.
constexpr uint8_t kAppend = 0;
constexpr uint8_t kFirstWhenQueued = ORDER_ADD_INTERRUPT;
constexpr uint8_t kRestartOrder = order::kNew;
// The wait an ORDER_GRAB_FLAG queues, and the one a transport ride queues.
constexpr int32_t kFlagWait = 3;
constexpr int32_t kRideWait = 1;

bool isUnit(int32_t type) {
    return type >= 1 && type <= kLastUnit;
}

bool isVehicle(int32_t type) {
    return type >= kFirstVehicle && type <= kLastUnit;
}

bool isBuildingOrFlag(int32_t type) {
    return (type >= kFirstBuilding && type <= kLastBuilding) || type == kFlag;
}

bool insideCarrier(const game_object* o) {
    // Both parts are needed: a handle left over from a carrier that is gone does not count as
    // being carried.
    return o->inCargo != 0 && obj_index_list::getObject(o->inCargo) != nullptr;
}

// The point is ground a mover may not stand on (taken, or outside the map).
bool isBlocked(const objpos& p) {
    return !attributeMap::getGroundClass(p, 0, 0, 1);
}

bool isNear(const objpos& a, const objpos& b) {
    return a.distanceSquaredXZ(b) < kNear;
}

uint32_t cellAt(float x, float z) {
    // The conversion cuts off the fraction, so (12.9, 7.2) reads cell (12, 7).
    return attributeMap::getCell(int(x), int(z));
}

// The battalion of the unit's active membership record; null without one.
battalion* battalionOf(const commandObj* unit) {
    // An inactive membership record is treated like none at all.
    return unit->battalion && unit->battalion->active ? unit->battalion->owner : nullptr;
}

int32_t actionOf(const commandObj* unit) {
    const battalion* b = battalionOf(unit);
    return b ? b->action : AP_ACTION_NULL;
}

// The weapon slot the shot was fired from; the type number tells a shot, so the cast needs no
// run-time check.
__attribute__((no_sanitize("vptr"))) shot* asShot(game_object* source) {
    // The cast is unchecked, so the type range is the only guard; a number from 92 to 137 on
    // another class would be read as a shot.
    const bool isShot = source && source->objType >= kFirstShot && source->objType <= kLastShot;
    return isShot ? static_cast<shot*>(source) : nullptr;
}

int weaponOf(game_object* source) {
    const shot* s = asShot(source);
    // A source that is no shot reads as weapon slot 0.
    return s ? s->weaponIndex : 0;
}

bool isLocalUnit(const commandObj* unit) {
    // Without the owner test, a unit with no owner would count as local whenever getLocalPlayer()
    // returned null.
    return unit->owner && unit->owner == getLocalPlayer();
}

// A route request as every boarding, leaving and capture asks it: from a point to another with
// a point before the route and one after it (x 0 none); the unit then waits for it.
void askRoute(sob& unit, const objpos& from, const objpos& to, const objpos& extraStart,
              const objpos& extraEnd, uint32_t flags) {
    // The old route must be cancelled before the pointer is overwritten below.
    unit.cancelPath();
    const objectInfo* info = unit.info;
    unit.path = new apath(from, to, extraStart, extraEnd, flags, unit.routeVehicle,
                          info ? info->maxGradient : 255, info ? info->maxLateral : 255,
                          unit.objType == kAirTransport, 0, false);
    unit.setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
}

// The unit's own terrain limits with its team's bit flipped.
uint32_t teamFlipped(sob& unit) {
    // The exclusive or toggles the bit: a team cell that was barred becomes open and an open one
    // barred, while the other limits stay. 0110 with mask 0010 gives 0100.
    return unit.getCannotGoOn() ^ uint32_t(unit.colourMask);
}

void queueUnrestrictedMove(sob& unit, const objpos& to, uint8_t addFlags) {
    orderPacket move(ORDER_MOVE_UNRESTRICTED);
    move.setPositionAt(0, to);
    unit.orders.add(move, addFlags);
}

int32_t headType(const sob& unit) {
    // An empty list reads as ORDER_NULL, so callers can compare the type without testing the head.
    return unit.orders.head ? unit.orders.head->packet.type : ORDER_NULL;
}

// The free spot a unit on a bridge is sent to: near the deck segment of the entry's tag.
bool findBridgeSpot(sob& unit, commandObj* span, int tag, objpos& spot) {
    // The search starts at the deck segment when the tag has one, otherwise at the position of the
    // bridge object.
    spot = span->position;
    if (oxCNode* segment = bridge::getSegmentNode(span, tag)) {
        const oxCVector3d& at = segment->getPosition();
        spot = objpos(at.x, at.y, at.z);
    }
    return findFreeSpaceAround(&unit, spot, nullptr, kBridgeSpotRadius, true, 1.0f, true, nullptr);
}

// The first bridge entry within reach of the unit, and its tag; null none.
commandObj* findBridgeEntry(const objpos& at, int& tag) {
    if (!theObjectMap)
        return nullptr;
    // The query's state lives in the object map, so leaving the loop early needs endQuery(). The
    // tag is handed out only for a bridge entry, since entries of other kinds write entryTag too.
    theObjectMap->beginRadiusQuery(at, kBridgeSearch, OBJMAP_ALL);
    int entryTag = 0;
    while (game_object* found = theObjectMap->nextInRadiusTagged(nullptr, &entryTag)) {
        if (found->objType != game_object::kBridgeType)
            continue;
        theObjectMap->endQuery();
        tag = entryTag;
        return dynamic_cast<commandObj*>(found);
    }
    return nullptr;
}

// Whether the neighbour may be sent against the attacker on the caller's call.
bool canHelp(sob& caller, commandObj* helper, commandObj* attacker) {
    // Helpers are units of the caller's own player that have nothing else to do, are not being
    // carried and own a weapon that works against the attacker.
    if (helper == &caller || !isUnit(helper->objType) || helper->owner != caller.owner)
        return false;
    const battalion* group = battalionOf(helper);
    // Accepts the caller's own battalion, the player's null battalion and any battalion on
    // defence. Units of another battalion with a different task stay with it.
    const bool sameAction = group == battalionOf(&caller) ||
                            group == caller.owner->getNullBattalion() ||
                            (group && group->action == AP_ACTION_DEFEND);
    if (!sameAction || insideCarrier(helper))
        return false;
    combat* c = helper->combat;
    // A target, a guarded object or a carrier to board each means the helper is occupied.
    if (c->getTargetHandle() != 0 || c->getOrderedTargetHandle() != 0 || helper->guardHandle != 0 ||
        helper->carrierHandle != 0)
        return false;
    if (!helper->owner || !attacker->owner || !helper->owner->isEnemyOf(attacker->owner))
        return false;
    // A helper on blocked ground has to get free first, which is the job of leaveBlockedCell.
    if (isBlocked(helper->position))
        return false;
    // One attack already queued is enough; without this, repeated calls would pile up orders on
    // the same helper.
    if (helper->orders.countOrders(ORDER_ATTACK_NME, 0) > 0 ||
        helper->orders.countOrders(ORDER_MOVE_UNRESTRICTED, 0) > 0)
        return false;
    return selectWeaponIndex(helper->objType, attacker->objType) != -1;
}

bool isSeaOrAir(const commandObj* o) {
    if (!o->info)
        return false;
    const auto cls = o->info->getUnitClassType();
    return cls == objectInfo::UNIT_CLASS_SEA || cls == objectInfo::UNIT_CLASS_AIR;
}

// The call itself, for an attacker of any kind.
void askForHelp(sob& self, commandObj* attacker) {
    player* owner = self.owner;
    if (!attacker || !owner || !owner->getNullBattalion() || !theObjectMap)
        return;
    // One call per period for the whole player: if ten units are hit at once, only the first gets
    // through. The sentinel lets the very first call pass.
    const int64_t now = gameClock.getTime();
    if (owner->lastHelpCallTime != player::kNoHelpCall &&
        now - owner->lastHelpCallTime < kHelpCallPeriod)
        return;
    // The time is stored before anybody is found, so a call that no neighbour can answer uses up
    // the period as well.
    owner->lastHelpCallTime = now;
    // The order messages call out: the neighbours are gathered before any is asked.
    std::vector<commandObj*> around;
    theObjectMap->beginRadiusQuery(self.position, kHelpRadius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr))
        if (auto* unit = dynamic_cast<commandObj*>(found); unit && isUnit(unit->objType))
            around.push_back(unit);
    const objpos A = attacker->position;
    int asked = 0;
    for (commandObj* helper : around) {
        // The cap counts helpers that were asked, not those looked at, so unsuitable neighbours do
        // not use up places.
        if (asked >= kMostHelpers)
            break;
        if (!canHelp(self, helper, attacker))
            continue;
        theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, helper, kFirstWhenQueued,
                                     0, A, A, 0, attacker->handleRecord.handle);
        ++asked;
    }
    // A teleport is the reinforcement for a weak answer on land: with four helpers asked, or with
    // a ship or aircraft on either side, it is not tried.
    if (asked > kHelpersBeforeTeleport || isSeaOrAir(attacker) || isSeaOrAir(&self))
        return;
    if (aiTransportManager* transport = findTransportManager(owner))
        transport->tryTeleport(A, &self, dynamic_cast<sob*>(attacker));
}

// The unit reacts to an attacker that may be a unit, a building or a flag: it turns on it or
// moves where it can fire, then calls its neighbours.
void reactTo(sob& self, commandObj* attacker) {
    // A shooter riding in something cannot be attacked itself, so the reaction turns on the
    // outermost carrier.
    attacker = commandObj::findOutermostCarrier(attacker);
    // Leaves before the call for help too, so hits from one's own side or from an ally bring no
    // neighbours.
    if (!attacker || !self.owner || !attacker->owner || !self.owner->isEnemyOf(attacker->owner))
        return;
    combat* c = self.combat;
    // A unit that attacks while guarding is not counted as attacking and may still turn on the new
    // attacker, unless it already holds a target.
    const bool attacking =
        (self.state == GS_ATTACK && !(c->aggression & AGGRESSION_GUARD)) || self.state == GS_FIRE;
    const bool engaged =
        c->getOrderedTargetHandle() == attacker->handleRecord.handle || c->getTargetHandle() != 0;
    if (!self.formationMove && !attacking && !engaged) {
        objpos A = attacker->position;
        OBJ_TYPE weaponType = c->getWeaponType();
        bool tooClose = false;
        const int w = chooseWeaponAgainst(&self, attacker, &weaponType,
                                          self.position.distanceSquaredXZ(A), &tooClose);
        // Without a suitable weapon the unit does not react itself, but the neighbours are still
        // called at the end.
        if (w != -1) {
            // A unit told to stand its ground, or one with an ordered target, does not move. It
            // takes the attacker as target only when it can fire from where it stands.
            if ((c->aggression & AGGRESSION_STAND_GROUND) || c->getOrderedTargetHandle() != 0) {
                if (!tooClose) {
                    // Aims at the middle of the attacker's height, since a line to its foot could
                    // be cut off by the ground.
                    A.y += attacker->info ? 0.5f * attacker->info->size.y : 0.0f;
                    if (hasLineOfFireToPosition(&self, A, w))
                        c->setTargetWithWeapon(attacker, w);
                }
            } else {
                objpos D = A;
                // The search uses the chosen weapon w, not the current mount, because the two may
                // differ in range and in the need for sight.
                if (sob::findFiringSpotAround(&self, attacker, D, w)) {
                    if (isBuildingOrFlag(attacker->objType))
                        c->addAggression(AGGRESSION_NO_PURSUIT);
                    else
                        c->removeAggression(AGGRESSION_NO_PURSUIT);
                    self.routeToward(D);
                    c->setOrderedTarget(attacker);
                    c->setGuardPointFrom(A);
                    self.setState(GS_WAIT_FOR_PATH, __FILE__, __LINE__);
                    c->setWeaponMount(w, 0);
                    // The packet has the layout order_attack_nme reads: handle in word 0, the
                    // attacker's position from word 1, the firing spot from word 4. With D filled
                    // in, that method takes the given spot and does not choose one.
                    orderPacket attack(ORDER_ATTACK_NME, attacker->handleRecord.handle);
                    attack.setPositionAt(1, A);
                    attack.setPositionAt(4, D);
                    self.orders.add(attack, kFirstWhenQueued);
                }
            }
        }
    }
    // Reached by units that are already fighting or moving in formation as well, so they can still
    // bring help.
    askForHelp(self, attacker);
}

} // namespace

// ---- damage and attackers ----------------------------------------------------------------------

void sob::takeDamage(game_object* source, float amount) {
    // A unit already killed must not die twice and so be credited again; carried units and those
    // under ceaseFire take no damage either.
    if ((flags & kKilledFlag) || insideCarrier(this) || ceaseFire)
        return;
    // Damage without a source is applied as it stands: no factors, no credit, no sound and no
    // reaction.
    if (!source) {
        if (drainHealth(amount))
            kill(0);
        return;
    }
    const auto victimClass = info ? info->getUnitClassType() : objectInfo::UNIT_CLASS_NONE;
    player* shotOwner = source->owner;
    const float attackerFactor = shotOwner ? shotOwner->getDamageFactor(victimClass) : 1.0f;
    const float modifier =
        source->info ? source->info->getShotUnitDamageModifier(victimClass, weaponOf(source))
                     : 1.0f;
    // The source's own health scales the hit. An amount of 10 from a shot at health 0.5, with
    // owner factor 1.2 and class modifier 2, does 12. Floating-point products depend on their
    // grouping, so regrouping them can change the last bits.
    const float damage = modifier * (attackerFactor * (amount * source->health));
    if (drainHealth(damage)) {
        kill(0);
        // The shooter's player gets the kill only while still in play, and only for a victim that
        // has an owner.
        if (shotOwner && !shotOwner->isOutOfPlay() && owner)
            shotOwner->addKill(owner->getPlayerNumber(), objType);
        if (source->objType == kLoudShot)
            playSfxForObject(kLoudKillSound, source, true);
        if (commandObj* shooter = source->getShooter()) {
            // The victim's battalion remembers what type of unit killed its member.
            if (::battalion* group = battalionOf(this))
                group->killerType = shooter->objType;
            shooter->creditKill(this);
        }
        // A dead unit must not go on to the reactions below, which would give it new orders.
        return;
    }
    // Only what the local player hears: the effects' generator.
    if (effectRandom.get(32767.0f) * kHitSoundScale < 1.0f) {
        const bool heavy =
            source->info && source->info->getShotgraphics(weaponOf(source)) == kHeavyGraphics;
        playSfxForObject(heavy ? kHeavyHitSound : kHitSound, source, true);
    }
    // Only shots lead to a reaction here; other sources use onAttackedBy, which takes the attacker
    // directly.
    if (shot* hit = asShot(source))
        onHitBy(hit);
    warnUnderAttack();
}

void sob::onHitBy(shot* hit) {
    // This one weapon of shot type 97 does damage without making the victim turn on its shooter.
    if (!hit || (hit->objType == kQuietShot && hit->weaponIndex == kQuietWeapon))
        return;
    reactTo(*this, hit->getShooter());
}

void sob::onAttackedBy(commandObj* attacker) {
    reactTo(*this, attacker);
}

void sob::callForHelp(commandObj* attacker) {
    askForHelp(*this, attacker);
}

// ---- boarding, leaving and capture -------------------------------------------------------------

void sob::boardCarrier(int32_t carrier) {
    // The fight and the old route end before the carrier is looked up, so they are over even when
    // the carrier is gone and the order is dropped.
    combat->stopAttack();
    cancelPath();
    commandObj* holder = obj_index_list::getObject(carrier);
    if (!holder) {
        dropOrder();
        return;
    }
    // A vehicle is halted and loses its current order so that it does not drive away from its
    // passenger. One already waiting in ORDER_AWAIT_ALL_CLEAR keeps that order.
    if (isVehicle(holder->objType)) {
        const bool waiting =
            holder->orders.head && holder->orders.head->packet.type == ORDER_AWAIT_ALL_CLEAR;
        if (!waiting) {
            holder->cancelPath();
            holder->setState(GS_STAND, __FILE__, __LINE__);
            holder->orders.nextOrder(0);
        }
    }
    // The route itself leads to the exit point for this unit; the entry point is added as a last
    // point after it. tryBoard later measures nearness to the entry point.
    const objpos seat = holder->getExitPointFor(this);
    const objpos entry = holder->getEntryPoint();
    askRoute(*this, updatePosition(), seat, objpos(), entry, teamFlipped(*this));
    // Also marks the unit as occupied: canHelp refuses anyone with a carrier handle.
    carrierHandle = carrier;
}

void sob::unloadAt(const objpos& at) {
    // Works for any unit; only a cargo vehicle also gets the unloading mark.
    askRoute(*this, updatePosition(), at, objpos(), objpos(), teamFlipped(*this));
    if (auto* holder = dynamic_cast<cargoVehicle*>(this))
        holder->unloading = true;
}

void sob::leaveBuilding(commandObj* holder, const objpos& destination) {
    if (!holder)
        return;
    // The route is planned from the exit point, with the unit's present position put in front of
    // it, so the way out of the building is not part of the search. No terrain limits apply.
    const objpos here = updatePosition();
    const objpos from = holder->getExitPointFor(this);
    askRoute(*this, from, destination, here, objpos(), 0);
    enteringBuilding = true;
}

void sob::pathFromPoint(const objpos& from, const objpos& destination) {
    // Units based at an air hangar route without terrain limits, the others with their team's bit
    // flipped.
    const uint32_t terrain = homeBaseType == kAirHangar ? 0 : teamFlipped(*this);
    askRoute(*this, from, destination, updatePosition(), objpos(), terrain);
}

void sob::captureTarget(int32_t target) {
    commandObj* prize = obj_index_list::getObject(target);
    // When the prize is gone the unit keeps its target and its route.
    if (!prize)
        return;
    combat->stopAttack();
    cancelPath();
    // The route ends at the prize's own position, which for a building lies within its footprint;
    // no terrain limits are passed for a building or a flag.
    const uint32_t terrain = isBuildingOrFlag(prize->objType) ? 0 : getCannotGoOn();
    askRoute(*this, updatePosition(), prize->position, objpos(), objpos(), terrain);
}

// ---- the end of a path -------------------------------------------------------------------------

bool sob::tryBoard() {
    // Decides what the end of a route means for the order at the head of the list. The result is
    // handed on by abandonPath; it is false when the unit was used up in a capture or when the
    // order goes on after the route.
    if (!orders.head)
        return true;
    orderPacket& order = orders.head->packet;
    const int32_t handle = handleRecord.handle;
    const bool computer = owner && owner->isComputer();
    // Word 0 names the carrier or the prize only for these two orders.
    const bool named = order.type == ORDER_BOARD || order.type == ORDER_CAPTURE;
    commandObj* target = named ? obj_index_list::getObject(order.getInt(0)) : nullptr;
    if (order.type == ORDER_BOARD && target) {
        const objpos here = updatePosition();
        const bool atEntry = isNear(here, target->getEntryPoint());
        if (isBuildingOrFlag(target->objType)) {
            // A computer player's unit may also board from the exit point, where boardCarrier's
            // route proper ends before the last step to the entry.
            if (atEntry || (computer && isNear(here, target->getExitPointFor(this)))) {
                boardingVehicle = true;
                // The command centre takes the unit in for good: it is hidden, moved to the origin
                // and removed, where other buildings load it as a passenger.
                if (target->objType == kCommandCentre) {
                    // The mission object goes into the centre with its carrier.
                    if (carriedPowerup)
                        carriedPowerup->hide();
                    setPosition(0.0f, 0.0f, 0.0f);
                    position = objpos();
                    hide();
                    kill(4);
                } else {
                    if (auto* holder = dynamic_cast<cargoBuilding*>(target))
                        holder->loadPassenger(handle, true);
                }
            }
        } else {
            bool boards = atEntry;
            if (!atEntry && computer && isNear(here, target->getExitPointFor(this))) {
                gameError.ignore("%s", "Thingy missed da wotsit!");
                boards = true;
            }
            if (boards) {
                if (auto* holder = dynamic_cast<cargoVehicle*>(target))
                    holder->loadPassenger(handle, true);
                boardingVehicle = true;
            }
        }
        // The order ends whether or not the unit boarded, so one that stopped too far away does
        // not try again on its own.
        orders.nextOrder(ORDER_BOARD);
        return true;
    }
    // Capture works only on a prize owned by player 0, and only from a distance below 1. Otherwise
    // the order goes through the general rules below.
    if (order.type == ORDER_CAPTURE && target && target->owner &&
        target->owner->getPlayerNumber() == 0 && isNear(updatePosition(), target->position)) {
        target->captureBy(this);
        // The battalion is told before the pointer is cleared, because battalionOf reads that
        // pointer.
        if (::battalion* group = battalionOf(this))
            group->memberChanged(this, true);
        battalion = nullptr;
        kill(4);
        return false;
    }
    // These orders still have work to do once the unit has arrived, so they stay at the head of
    // the list.
    if (order.type == ORDER_UNLOAD || order.type == ORDER_INFECT ||
        (order.type == ORDER_ATTACK_NME && objType == kApc))
        return false;
    // Arriving at a firing spot does not finish an attack, so its order stays as well.
    if (combat->aggression & AGGRESSION_ATTACK_MOVE)
        return true;
    if (chasingTarget) {
        // A chase ends with its route; the flag is cleared and the order kept, so the next route's
        // end counts as a normal arrival.
        chasingTarget = false;
        return true;
    }
    orders.nextOrder(0);
    return true;
}

bool sob::abandonPath() {
    if (!path)
        return true;
    // A new route has been asked for but its state is not in force yet. Cancelling now would throw
    // away the new request.
    if (pendingState == GS_WAIT_FOR_PATH && state != GS_WAIT_FOR_PATH)
        return false;
    cancelPath();
    if (onPathEnd())
        return false;
    // Must come before tryBoard, which may drop the head order and clear the battalion pointer;
    // both are read for the arrival.
    noteBattalionArrival();
    return tryBoard();
}

void sob::noteBattalionArrival() {
    ::battalion* group = battalionOf(this);
    // The player's null battalion is left out of the count.
    const bool counted = group && owner && group != owner->getNullBattalion();
    // The arrived mark lets each member count once, however many routes it ends. Unrestricted
    // moves, such as the step off blocked ground, do not count.
    if (counted && headType(*this) != ORDER_MOVE_UNRESTRICTED && !battalion->arrived) {
        battalion->arrived = true;
        ++group->arrivedCount;
    }
}

// ---- rides -------------------------------------------------------------------------------------

void sob::getOrderDestination(objpos& out) {
    // A zero position means there is no destination; requestTransport refuses the ride when x is
    // 0.
    out = objpos();
    if (!orders.head)
        return;
    const orderPacket& order = orders.head->packet;
    switch (order.type) {
    case ORDER_MOVE:
    case ORDER_MOVE_UNRESTRICTED:
        out = order.positionAt(0);
        break;
    // Word 0 of these orders is not part of the position, so it starts at word 1.
    case ORDER_GRAB_FLAG:
    case ORDER_REPAIR_BUILDING:
    case ORDER_REPAIR_BRIDGE:
        out = order.positionAt(1);
        break;
    case ORDER_ATTACK_NME:
        if (commandObj* target = obj_index_list::getObject(order.getInt(0)))
            if (isBuildingOrFlag(target->objType))
                out = order.positionAt(4);
        break;
    case ORDER_BOARD:
        gameError.ignore("%s", "WARNING - transport requested to get to transport!");
        break;
    default:
        break;
    }
}

bool sob::requestTransport() {
    const int32_t type = headType(*this);
    // A unit already waiting must not ask again, or each call would add another wait.
    if (type == ORDER_NULL || type == ORDER_AWAIT_ALL_CLEAR)
        return false;
    const int32_t action = actionOf(this);
    if (action == AP_ACTION_RECON)
        return false;
    objpos D;
    getOrderDestination(D);
    const objpos here = updatePosition();
    // Defenders on a plain move go by themselves when start and goal lie in the same zone.
    if (action == AP_ACTION_DEFEND && type == ORDER_MOVE &&
        attributeMap::getZone(int(here.x), int(here.z)) ==
            attributeMap::getZone(int(D.x), int(D.z)))
        return false;
    // The name is only for the messages; the range test keeps an odd type number from reading
    // outside the table.
    const char* name = objType >= 0 && objType < kObjectTypes ? objTypeNames[objType] : "";
    const int handle = int(handleRecord.handle);
    // Both ends of the ride must be open ground, since the transport has to pick up here and set
    // down at D.
    if (isBlocked(here)) {
        gameError.ignore("%s(%d) on nogo(%.2f, %.2f), transport denied!", name, handle,
                         double(here.x), double(here.z));
        return false;
    }
    if (D.x == 0.0f) {
        gameError.ignore("Transport requested to attack unit by (%s, %d), transport denied!", name,
                         handle);
        return false;
    }
    if (isBlocked(D)) {
        gameError.ignore("Invalid destination requested by (%s, %d), transport denied!", name,
                         handle);
        return false;
    }
    aiTransportManager* transport = findTransportManager(owner);
    if (!transport || !transport->requestTransport(uint32_t(handle), here, D))
        return false;
    // The wait goes in front of the order that needs the ride, so that order is still there when
    // the wait ends. It is added only once the transport manager has accepted.
    orders.add(orderPacket(ORDER_AWAIT_ALL_CLEAR, kRideWait), kFirstWhenQueued);
    return true;
}

void sob::checkFlagWait() {
    const order* wait = orders.head;
    // Acts only on a wait with number 3 that is directly followed by a flag order; other waits,
    // such as the one for a ride, are left alone.
    if (!wait || wait->packet.type != ORDER_AWAIT_ALL_CLEAR || wait->packet.getInt(0) != kFlagWait)
        return;
    const order* next = wait->next;
    if (!next || next->packet.type != ORDER_GRAB_FLAG)
        return;
    auto* flag = dynamic_cast<terrFlag*>(obj_index_list::getObject(next->packet.getInt(0)));
    // While the flag is busy, or no longer exists, the unit goes on waiting.
    if (!flag || flag->isBusy())
        return;
    // Removing the wait brings the flag order to the head, and GS_STAND leaves the unit ready to
    // start it.
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
}

// ---- blocked ground ----------------------------------------------------------------------------

void sob::leaveBlockedCell() {
    // The ways out below are unrestricted moves, so a unit already on one is left to finish it and
    // does not get another each time.
    if (insideCarrier(this) || headType(*this) == ORDER_MOVE_UNRESTRICTED)
        return;
    const objpos here = position;
    const uint32_t c = cellAt(here.x, here.z);
    // The no-structure bit without a bridge bit leads to the bridge check, which comes first and
    // ends the test, so such a cell is never treated as a footprint.
    if ((c & kNoStructure) && !(c & kBridgeBits)) {
        leaveBridgeCell();
        return;
    }
    if ((c & kFootprint) && !(objType >= kFirstFlyer && objType <= kLastFlyer)) {
        leaveFootprint();
        return;
    }
    // Remembers the last cell not marked taken. leaveFootprint sends the unit back there when it
    // gets stuck.
    if (!(c & kTaken))
        lastFreePosition = here;
}

void sob::leaveBridgeCell() {
    const objpos centre = getNode() ? getGlobalCentre() : position;
    oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
    // The cell bits alone do not prove that the unit is on a bridge; the map decides from its
    // centre point.
    if (!map || !map->isOnBridge(oxCVector3d(centre.x, centre.y, centre.z)))
        return;
    int tag = 0;
    commandObj* span = findBridgeEntry(position, tag);
    // The map reports a bridge but no bridge entry lies within 1.5 of the unit, so there is
    // nothing left to stand on and the unit is lost.
    if (!span) {
        kill(0);
        return;
    }
    objpos spot;
    // A unit without orders is sent to a free spot near the deck segment, or just made to stand
    // when there is none.
    if (!orders.head) {
        cancelPath();
        if (findBridgeSpot(*this, span, tag, spot))
            queueUnrestrictedMove(*this, spot, kAppend);
        else if (state != GS_STAND)
            setState(GS_STAND, __FILE__, __LINE__);
        return;
    }
    // A unit with orders is redirected only if it has moved; a resting one keeps its order.
    if (!moved)
        return;
    float b = span->getHeading();
    // A nonzero tag stands for the opposite direction of the bridge. A heading of 270 becomes 450
    // and wraps to 90.
    if (tag != 0) {
        b += 180.0f;
        if (b > 360.0f)
            b -= 360.0f;
    }
    b = std::fmod(b, 360.0f);
    const float u = std::fmod(getHeading(), 360.0f);
    // Only units heading roughly along that direction are redirected: for 90 the window is 25 to
    // 155. Others keep their orders as they are.
    if (!(u > b - kHeadingWindow && u < b + kHeadingWindow))
        return;
    if (findBridgeSpot(*this, span, tag, spot))
        queueUnrestrictedMove(*this, spot, kFirstWhenQueued);
    // Whatever heads the list now, the new move or the old order when no spot was found, is
    // started afresh.
    if (orders.head)
        orders.head->flags |= kRestartOrder;
}

void sob::leaveFootprint() {
    const objpos here = position;
    bool enclosed = true;
    // Tests four points 0.3 to each side. A unit at the edge of a building has at least one corner
    // free and can walk off by itself.
    for (float dz : {-kEnclosedProbe, kEnclosedProbe})
        for (float dx : {-kEnclosedProbe, kEnclosedProbe})
            enclosed = enclosed && (cellAt(here.x + dx, here.z + dz) & kFootprint);
    if (!enclosed) {
        blockedCount = 0;
        return;
    }
    // The first enclosed check only takes note and the second in a row acts, so a unit that just
    // brushes a corner is not sent away. A check in between that finds a free corner starts the
    // count again.
    if (blockedCount == 0) {
        blockedCount = 1;
        return;
    }
    if (orders.head) {
        orderPacket& order = orders.head->packet;
        // The word where the order keeps its destination: 0 for a move or a position attack, 4 for
        // an attack on an object. Other orders stay unchanged.
        int first = -1;
        if (order.type == ORDER_MOVE || order.type == ORDER_ATTACK)
            first = 0;
        else if (order.type == ORDER_ATTACK_NME)
            first = 4;
        if (first >= 0) {
            objpos destination = order.positionAt(first);
            // A goal on blocked ground would lead the unit straight back, so it is replaced by a
            // free spot nearby; when none is found the old one stays.
            if (destination.x != 0.0f && isBlocked(destination) &&
                findFreeSpaceAround(this, destination, nullptr, 1.0f, true, 1.0f, true, nullptr))
                order.setPositionAt(first, destination);
        }
    }
    bool boarding = false;
    if (headType(*this) == ORDER_BOARD) {
        commandObj* holder = obj_index_list::getObject(orders.head->packet.getInt(0));
        // A unit about to enter its building has to cross the footprint and must not be pulled out
        // of it.
        boarding =
            holder && isBuildingOrFlag(holder->objType) && distanceTo(holder) < kBoardingReach;
    }
    // Describes a unit with no order and no last target that is in some state other than GS_STAND;
    // it is not moved.
    const bool idle = !orders.head && combat->getLastTargetHandle() == 0 && state != GS_STAND;
    if (!boarding && !idle) {
        objpos to = lastFreePosition;
        // An x of 0 means no free cell has been recorded yet, so a spot is searched for around the
        // unit. If that fails too, the move leads to where it stands.
        if (to.x == 0.0f) {
            to = here;
            findFreeSpaceAround(this, to, nullptr, 0.0f, true, 1.0f, true, nullptr);
        }
        queueUnrestrictedMove(*this, to, kFirstWhenQueued);
    }
    // Starting again from 0 means the next push also needs two enclosed checks in a row.
    blockedCount = 0;
}

// ---- service -----------------------------------------------------------------------------------

void sob::repairAndRearm() {
    commandObj* service = serviceHandle ? obj_index_list::getObject(serviceHandle) : nullptr;
    // Only ships and aircraft are repaired; a land unit goes straight on to rearming.
    const bool repairable = isSeaOrAir(this);
    const bool local = isLocalUnit(this);
    bool greeted = false;
    // The greeting sounds once per service, not on each repair step; the mark is cleared when the
    // service ends.
    if (local && !serviceSoundPlayed && service) {
        playSfxForObject(kServiceSound, this, true);
        serviceSoundPlayed = true;
        greeted = true;
    }
    // Repair takes one step per call and returns with the order still in place, so the next call
    // goes on with it. Ammunition is filled only once health is full.
    if (repairable && health < getMaxHealth()) {
        if (service) {
            // The unit's own owner pays: the building only hosts the repair.
            repairStep(this, nullptr);
            return;
        }
        // The building was lost during the repair: the service ends below without rearming.
        serviceHandle = 0;
    } else if (service) {
        // When the greeting was played in this same call, the second sound is left out so the two
        // do not overlap.
        if (local && !greeted)
            playSfxForObject(kRearmSound, this, true);
        const OBJ_TYPE weapon = combat->getWeaponType();
        const int mounts = info ? info->getMaxWeapons() : 0;
        // The count of weapons from the catalogue is also capped by the size of the unit's
        // ammunition table; without catalogue info nothing is filled.
        for (int i = 0; i < kWeaponMounts && i < mounts; ++i)
            ammo[i] = objectInfo::getNumShotsOf(weapon, i);
    } else {
        serviceHandle = 0;
    }
    // Each finished or broken-off service ends here: the greeting is armed again, the order is
    // removed and the unit stands.
    serviceSoundPlayed = false;
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
}
