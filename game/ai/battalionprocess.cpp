// Battalion processing: what a battalion does on its own. It fills itself from the pool and by
// ordering units, chooses its rally point, orders its members to their places, and once a frame
// takes its step (a gone target ends it, stragglers are halted, idle members strike nearby
// defences, missing units are taken or ordered, a stalled flag capture takes idle units, a
// complete gathered battalion hands its job to the action engine). Every order is a lock-step
// order message; the work is spread over the frames by the periods of battalionprocess.h.
#include "ai/battalionprocess.h"

#include "ai/actionengine.h"
#include "ai/effectiveness.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "catalogue/objinfo.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/combat.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace battalionProcess;

// Passed as the add mode of an order message: the new order takes the place of the unit's queue.
// passFlagGrab passes 0 instead when its order has to wait behind an attack.
constexpr uint16_t kReplace = ORDER_ADD_REPLACE;
constexpr int32_t kEngineer = 8;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kCommandCentre = 36;
// A straggler stands this far from the rally point and this near the target (squared).
constexpr float kRallyReachSq = 25.0f;
constexpr float kNearTargetSq = 625.0f;
// A straggler is halted while its move still leads more than 5 units away (5 * 5 = 25). The halt
// is itself a move to the unit's own place, so this distance also keeps a halted unit from being
// halted again.
constexpr float kStopDistanceSq = 25.0f;
// Rally points keep this far from the map's edges and at least this far from the target.
constexpr float kEdgeMargin = 5.0f;
// 30 units, squared (30 * 30 = 900), to be compared with distanceSquaredXZ without a root.
constexpr float kMinRallyDistanceSq = 900.0f;
// A member without a rally point counts as arrived from this distance.
constexpr float kNoPositionDistance = 500.0f;
// The cargo size of a unit that does not fit into a transport.
constexpr int kNoFit = 1000;

int32_t now() {
    return int32_t(gameClock.getTime());
}

// Handle 0 stands for no object. The result can be null for other handles too, so callers look the
// handle up again in each pass and test the pointer before use.
commandObj* objectOf(int64_t handle) {
    return handle != 0 ? obj_index_list::getObject(int32_t(handle)) : nullptr;
}

// Null as well when the handle leads to an object that is not a sob, since the cast is checked at
// run time.
sob* unitOf(int64_t handle) {
    return dynamic_cast<sob*>(objectOf(handle));
}

// Type 0, negative types and types past the table give null instead of reading outside it. The
// entry itself is returned as it stands, so callers test it.
objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Falls back to a fixed text so that the %s of a trace line gets a string even for a type without
// a record or a name.
const char* displayName(int32_t type) {
    objectInfo* record = recordOf(type);
    const char* name = record ? record->getTextName() : nullptr;
    return name ? name : "OT_NULL";
}

float speedOf(int32_t type) {
    objectInfo* record = recordOf(type);
    return record ? record->getMovementSpeed() : 0.0f;
}

// The range of the unit's current weapon (0 without one).
float weaponRange(sob* unit) {
    combat* arms = unit->combat;
    const int32_t weapon = arms ? arms->getWeaponType() : 0;
    return weapon != 0 ? aiActionEngine::getTargetMaxRangeByType(weapon, 0) : 0.0f;
}

void sendAttack(sob* unit, commandObj* target) {
    const objpos at = target->updatePosition();
    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0, at, at, 0,
                                 target->handleRecord.handle);
}

// Also serves as a halt: update passes the unit's own position, which replaces the move it was on.
void sendMoveTo(sob* unit, const objpos& to) {
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit, kReplace, 0, to, to, to, 0,
                          unit->handleRecord.handle, 1, 0, 0);
}

// The defences an idle member strikes on its own.
bool isDefence(int32_t type) {
    // A type not listed, such as the command centre (36), is passed over by attackNearestDefence,
    // which goes on to the next object of its query.
    switch (type) {
    case 33: // weaponf
    case 34: // airhanger
    case 35: // robotf
    case 40: // defTower
    case 46: // bunker
    case 51: // shipyard
    case 52: // antitankgun
    case 53: // heavygun
    case 54: // antiairgun
    case 55: // gunTower
    case 56: // antimissilegun
        return true;
    default:
        return false;
    }
}

// The unit rides in a carrier.
bool isCarried(const sob* unit) {
    // The two handles are treated differently: a carrierHandle counts by being set, an inCargo
    // handle while its object can still be found.
    return unit->carrierHandle != 0 || (unit->inCargo != 0 && objectOf(unit->inCargo));
}

// The unit looks for targets on its own.
bool searchesTargets(const sob* unit) {
    return unit->combat && (unit->combat->aggression & AGGRESSION_AUTO_TARGET) != 0;
}

} // namespace

// ---- filling ----------------------------------------------------------------------------------

bool battalion::primaryProcess(const objpos& position) {
    // Goes through the types in order, asking the pool first and ordering a unit for what is still
    // short. With 5 wanted, 2 present and 2 idle in the pool, the pool brings the type to 4, one
    // unit is ordered and the result is false: an order does not count as a unit present.
    objpos at = position;
    // x == 0 marks a position that was not given. The copy is needed because
    // getUnitsFromNullBattalion takes the position by reference and may fill it in.
    if (at.x == 0.0f)
        at = patrolPath && patrolPath->getWaypointCount() > 0 ? patrolPath->getWaypoint(0)
                                                              : reccePoint;
    bool complete = true;
    for (int32_t type = kFirstUnitType; type <= kLastUnitType; ++type) {
        typeCount& counts = typeCounts[type - 1];
        if (counts.wanted <= counts.have)
            continue;
        getUnitsFromNullBattalion(type, counts.wanted - counts.have, at);
        if (counts.wanted > counts.have && !counts.ordered && owner &&
            owner->getAllowance(type) > 0) {
            trace("battalion::primaryProcess - 1 %s(s) ordered", displayName(type));
            if (aiResourceManager* manager = resources())
                manager->requestBuildUnit(type, 1);
            // The allowance belongs to the owner, so a unit ordered here leaves one less for the
            // owner's other battalions. The ordered mark then holds back further orders of this
            // type until it is cleared.
            owner->changeAllowance(type, -1);
            counts.ordered = 1;
        }
        complete = complete && counts.wanted <= counts.have;
    }
    return complete;
}

// An empty position makes the call above fall back to the patrol's first waypoint, or to the rally
// point without a patrol.
bool battalion::primaryProcess() {
    return primaryProcess(objpos());
}

// Ranks the pool's idle units of one type, lowest value first, and moves up to n of them here.
// True means that at least one was handed over, not that n were; update relies on this to end its
// step.
bool battalion::getUnitsFromNullBattalion(int32_t type, int32_t n, objpos& position) {
    nullBattalion* pool = owner ? owner->getNullBattalion() : nullptr;
    if (!pool || n <= 0)
        return false;
    struct candidate {
        sob* unit;
        float value;
    };
    // The candidates are gathered before any is moved, because removeUnit changes the very list
    // the loop below walks.
    std::vector<candidate> ranked;
    for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
        auto* unit = dynamic_cast<sob*>(r->unit());
        if (!unit || !unit->isIdle())
            continue;
        float value = 0.0f;
        if (type == kConstructionRobot) {
            objpos end;
            // A robot is ranked by when it could arrive: the time its queue takes plus the way
            // from where that queue ends, not from where it stands now. A queue of 10 and then 40
            // units at speed 4 give 10 + 40 / 4 = 20.
            value = float(unit->orders.estimateQueueTime(unit, end));
            // Writes through the reference, so the target's position found for the first robot
            // also ranks the robots after it and the later types in the caller's loop.
            if (position.x == 0.0f)
                if (commandObj* target = objectOf(targetHandle))
                    position = target->updatePosition();
            // Without a place to go, or a speed to get there, the queue alone ranks the robot.
            const float speed = speedOf(type);
            if (position.x != 0.0f && speed > 0.0f)
                value += std::sqrt(end.distanceSquaredXZ(position)) / speed;
        } else if (position.x == 0.0f) {
            // The same value for each unit, so without a position the pool's own order decides who
            // is taken.
            value = kNoPositionDistance;
            trace("battalion::getUnitsFromNullBattalion - no position for distance calc.");
        } else {
            value = std::sqrt(unit->updatePosition().distanceSquaredXZ(position));
        }
        // After every candidate of an equal value: the pool's order decides between them.
        auto at = ranked.begin();
        while (at != ranked.end() && at->value <= value)
            ++at;
        ranked.insert(at, {unit, value});
    }
    if (ranked.empty())
        return false;
    const size_t take = size_t(n) < ranked.size() ? size_t(n) : ranked.size();
    for (size_t i = 0; i < take; ++i)
        pool->removeUnit(ranked[i].unit, this, true);
    return true;
}

// ---- rally point and member orders --------------------------------------------------------------

bool battalion::chooseReccePoint(int32_t formation, const objpos& targetPos, bool nearBase) {
    // Looks at the territories whose flag a friendly player holds and keeps the candidate nearest
    // to the target that is still at least 30 units from it. When none passes, the former rally
    // point and formation stay untouched and the caller gets false.
    if (!owner)
        return false;
    const int32_t region = regionNumberAt(targetPos);
    commandObj* centre = nearBase ? objectOf(owner->getCommandCentreHandle()) : nullptr;
    const float side = territory::mapSize();
    bool found = false;
    objpos best;
    float bestDistance = 0.0f;
    // The joined territories follow the plain ones in the same array, so one loop covers both, cut
    // off at the array's size.
    const int32_t count = numTerritories + numJoinedTerritories;
    for (int32_t i = 0; i < count && i < MAX_TERRITORIES; ++i) {
        territory* t = territories[i];
        terrFlag* flag = t ? t->currentFlag : nullptr;
        player* holder = flag ? flag->owner : nullptr;
        if (!holder || holder->getPlayerNumber() == 0 || !owner->isFriendOf(holder))
            continue;
        objpos candidate = t->keepsOwnFlag() && t->homeFlag
                               ? t->homeFlag->position
                               : objpos((t->getMinX() + t->getMaxX()) * 0.5f, 0.0f,
                                        (t->getMinZ() + t->getMaxZ()) * 0.5f);
        // With the centre at x 20 and a candidate at x 100, the candidate moves to 100 + (20 -
        // 100) * 0.25 = 80.
        if (centre) {
            // A quarter of the way toward the base.
            candidate.x += (centre->position.x - candidate.x) * 0.25f;
            candidate.z += (centre->position.z - candidate.z) * 0.25f;
        }
        if (!findFreeSpaceAround(nullptr, candidate, nullptr, 5.0f, false, 1.0f, true, nullptr))
            continue;
        // The region, edge and distance tests have to follow the search for free space, because
        // that search can move the candidate and the moved point is the one that is kept.
        if (regionNumberAt(candidate) != region)
            continue;
        if (!(candidate.x > kEdgeMargin && candidate.x < side - kEdgeMargin &&
              candidate.z > kEdgeMargin && candidate.z < side - kEdgeMargin))
            continue;
        const float d = candidate.distanceSquaredXZ(targetPos);
        if (d < kMinRallyDistanceSq)
            continue;
        // The comparison is strict, so of two equally near candidates the earlier one in the array
        // stays.
        if (!found || d < bestDistance) {
            found = true;
            best = candidate;
            bestDistance = d;
        }
    }
    if (!found)
        return false;
    reccePoint = best;
    formationKind = formation;
    formationDirection = direction::headingBetween(best, targetPos);
    counters[0] = 0;
    return true;
}

// Unlike chooseReccePoint this sets a rally point in any case. It starts from the command centre,
// without one from the target object, and without that from the stored target position.
void battalion::setReccePointNearBase(int32_t formation) {
    objpos point = targetPosition;
    if (commandObj* centre = owner ? objectOf(owner->getCommandCentreHandle()) : nullptr)
        point = centre->position;
    else if (commandObj* target = objectOf(targetHandle))
        point = target->position;
    // Widens the search from radius 8 to 19 and stops at the first success, which keeps the point
    // as near to the start as these steps allow.
    for (int r = 8; r <= 19; ++r)
        if (findFreeSpaceAround(nullptr, point, nullptr, float(r), true, 1.0f, true, nullptr))
            break;
    reccePoint = point;
    formationKind = formation;
    formationDirection = direction::headingBetween(point, targetPosition);
    counters[0] = 0;
}

// Keeps the place a record already has as long as its type can stand there, and otherwise finds a
// new one around the rally point. The result is stored in the record, so repeated orders lead to
// the same spot. The member may be null, as for the open places in regroup.
objpos battalion::placeAtRallyPoint(battalionObject* record, sob* member) {
    objpos place = record->place;
    objectInfo* info = recordOf(record->type);
    const uint32_t allowed = info ? uint32_t(info->getCanGoOn()) : 0;
    const uint32_t denied = info ? uint32_t(info->getCannotGoOn()) : 0;
    if (place.x == 0.0f || !attributeMap::getGroundClass(place, allowed, denied, 1)) {
        place = reccePoint;
        findFreeSpaceAround(member, place, nullptr, 1.0f, true, 2.0f, true, nullptr);
        record->place = place;
    }
    return place;
}

// Tries the possible orders by rank: the leader of a queued flag capture grabs the flag, a member
// with an enemy target attacks it, and the others move to their place at the rally point.
void battalion::orderMember(battalionObject* record) {
    if (!record)
        return;
    sob* member = unitOf(record->handle);
    // The test for a non-zero handle keeps an empty record from passing as the leader while
    // leaderHandle is 0. The leader's branch returns even when the flag is gone, so no rally move
    // follows.
    if (action == AP_ACTION_CAPTURE && kind == AP_CTYPE_FLAG && actionQueued &&
        record->handle != 0 && record->handle == leaderHandle) {
        commandObj* flag = objectOf(targetHandle);
        if (member && flag)
            theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, member, kReplace, flag);
        return;
    }
    // The x is cut to a whole number, so a rally point with x 0.7 counts as unset too.
    if (int32_t(reccePoint.x) == 0) {
        // Without a rally point a member counts as arrived as soon as it is ordered.
        if (!record->arrived) {
            record->arrived = true;
            ++arrivedCount;
        }
        return;
    }
    // The member's own target comes before the battalion's. The battalion's target is used once
    // the attack is queued; before that, members without a target of their own gather at the rally
    // point.
    int32_t aim = record->memberTarget;
    if (aim == 0 && actionQueued && action == AP_ACTION_ATTACK &&
        (kind == AP_CTYPE_UNIT || kind == AP_CTYPE_BUILDING || kind == AP_CTYPE_FLAG))
        aim = targetHandle;
    if (commandObj* target = objectOf(aim); member && target) {
        if (member->owner && member->owner->isEnemyOf(target->owner)) {
            sendAttack(member, target);
            return;
        }
        // The target is no longer an enemy, for instance after changing hands. It is forgotten,
        // and the member goes on to its place instead.
        record->memberTarget = 0;
    }
    const objpos place = placeAtRallyPoint(record, member);
    if (member)
        sendMoveTo(member, place);
}

void battalion::regroup() {
    // Has to be cleared before the loop, because orderMember itself counts arrivals when there is
    // no rally point. The places are emptied as well, so that each member gets a new one around
    // the present rally point.
    arrivedCount = 0;
    for (int32_t& counter : counters)
        counter = 0;
    for (battalionObject* r = firstMember; r; r = r->next) {
        r->place = objpos();
        r->arrived = false;
        orderMember(r);
    }
    // The open places only get a place: nobody is there to order.
    for (battalionObject* r = spareRecords; r; r = r->next) {
        r->place = objpos();
        if (int32_t(reccePoint.x) != 0)
            placeAtRallyPoint(r, nullptr);
    }
}

// ---- the frame's step -------------------------------------------------------------------------

int32_t battalion::update() {
    // Returns 1 when the battalion has removed itself or has just taken units from the pool,
    // otherwise 0. The work falls into three parts: watching over the job or the gathering, a
    // strike of opportunity, and then either filling open places or queueing the job.
    const int32_t t = now();
    const int32_t missing = wantedCount - memberCount;
    commandObj* target = objectOf(targetHandle);

    if (actionQueued) {
        if (action == AP_ACTION_DEFEND && kind == AP_CTYPE_FLAG) {
            // A flag that changed hands has nothing left to defend. (The sweep of a defence is
            // never due: its countdown is only restarted once it has run out, and nothing starts
            // it.)
            if (!target || target->owner != owner) {
                // Return at once after removeSelf, here and below: nothing of the battalion may be
                // read once it has taken itself out.
                removeSelf(false);
                return 1;
            }
        } else if (action == AP_ACTION_ATTACK) {
            if (!target) {
                removeSelf(false);
                return 1;
            }
            if (t - actionQueuedTime > kAttackStragglersMs)
                for (battalionObject* r = firstMember; r; r = r->next) {
                    sob* member = unitOf(r->handle);
                    if (!member)
                        continue;
                    if (member->orders.count == 0) {
                        sendAttack(member, target);
                    } else if (member->orders.count == 1 && t - lastRetargetTime > kRetargetMs) {
                        // A member with one order that is still far from the target may strike a
                        // defence on its way. With a range of 20 it must be more than 24 units
                        // from the target, and it looks within 16. A success sets
                        // lastRetargetTime, which rules out a second diversion in this loop;
                        // members without orders are still sent at the target.
                        const float range = weaponRange(member);
                        const float far = 1.2f * range;
                        if (member->updatePosition().distanceSquaredXZ(target->position) >
                                far * far &&
                            attackNearestDefence(member, 0.8f * range))
                            lastRetargetTime = t;
                    }
                }
        }
    } else if (action == AP_ACTION_ATTACK) {
        if (!target) {
            removeSelf(false);
            return 1;
        }
        if (t - lastRetargetTime > kGatheringGuardMs)
            for (battalionObject* r = firstMember; r; r = r->next) {
                sob* member = unitOf(r->handle);
                if (!member || r->arrived)
                    continue;
                const objpos& at = member->updatePosition();
                // Just a unit whose single order is a plain move is considered, so attacks and
                // longer queues are not cut short by the halt.
                const order* head = member->orders.head;
                if (at.distanceSquaredXZ(reccePoint) <= kRallyReachSq ||
                    at.distanceSquaredXZ(target->position) >= kNearTargetSq ||
                    member->isHeadingTowards(target->position) || member->orders.count != 1 ||
                    !head || head->packet.type != ORDER_MOVE ||
                    !attributeMap::getGroundClass(at, 0, 0, 1) || isCarried(member))
                    continue;
                if (head->packet.positionAt(0).distanceSquaredXZ(at) > kStopDistanceSq) {
                    // Halted where it stands, short of the enemy it would run into.
                    sendMoveTo(member, at);
                    lastRetargetTime = t;
                }
                break;
            }
    }

    // Attacks and captures take side targets while they are still gathering, not once their job is
    // queued. A capture needs at least three members for it, and a defence strikes when its owner
    // has no unit of type 8.
    const bool strikes =
        action == AP_ACTION_RECON || action == AP_ACTION_AIRSUPPORT ||
        (action == AP_ACTION_DEFEND && owner && owner->getTypeCount(kEngineer) == 0) ||
        (action == AP_ACTION_CAPTURE && !actionQueued && memberCount > 2) ||
        (action == AP_ACTION_ATTACK && !actionQueued);
    // lastRetargetTime is shared with the two checks above, so a halt or a diversion there also
    // puts this strike off for 2500 ms.
    if (strikes && t - lastRetargetTime > kOpportunisticAttackMs)
        for (battalionObject* r = firstMember; r; r = r->next) {
            sob* member = unitOf(r->handle);
            // A member that already has an attack in its queue is left out, since sendAttack would
            // replace that queue.
            if (!member || !member->combat || member->combat->getWeaponType() == 0 ||
                member->orders.countOrders(ORDER_ATTACK_NME, 0) != 0 || !searchesTargets(member))
                continue;
            const float sight = member->info ? member->info->visibleRange : 0.0f;
            const float range = weaponRange(member);
            // Searches as far as the unit sees or shoots, whichever is more. One success ends the
            // loop and starts the period; if no member finds anything the time stays as it was,
            // and the search is repeated at the next update.
            if (attackNearestDefence(member, range > sight ? range : sight)) {
                lastRetargetTime = t;
                break;
            }
        }

    if (missing > 0) {
        objpos at = patrolPath && patrolPath->getWaypointCount() > 0 ? patrolPath->getWaypoint(0)
                                                                     : reccePoint;
        int32_t ordered = 0;
        for (int32_t type = kFirstUnitType; type <= kLastUnitType; ++type) {
            typeCount& counts = typeCounts[type - 1];
            if (counts.wanted <= counts.have)
                continue;
            // One type is served from the pool in a step. The hand-over makes the count of missing
            // units taken above out of date, so the rest waits for the next update.
            if (getUnitsFromNullBattalion(type, counts.wanted - counts.have, at))
                return 1;
            if (!counts.ordered && owner && owner->getAllowance(type) > 0) {
                if (aiResourceManager* manager = resources())
                    manager->requestBuildUnit(type, 1);
                owner->changeAllowance(type, -1);
                counts.ordered = 1;
                ++ordered;
            }
        }
        // Idle units step in for a capture once no new order went out in this step, the leader
        // still exists and the stall has outlasted the owner's limit: 60000 ms for stance 1,
        // 180000 for stance 3, 120000 for the others.
        if (action == AP_ACTION_CAPTURE && kind == AP_CTYPE_FLAG && ordered == 0 && !actionQueued &&
            objectOf(leaderHandle) && owner &&
            t - stallReference > captureStallLimitMs(owner->aiAttackStance))
            reinforceFromIdleUnits();
    } else if (!actionQueued && arrivedCount >= memberCount) {
        // Reached with no place open and no arrival outstanding. While units are missing the job
        // is not queued here, even if the members present have gathered.
        queueJob();
    }
    return 0;
}

// Takes the first fitting object the query yields, so how near it is rests on the order in which
// the object map hands objects out. False means that no order was sent.
bool battalion::attackNearestDefence(commandObj* member, float radius) {
    auto* unit = dynamic_cast<sob*>(member);
    if (!unit || !theObjectMap || !unit->owner)
        return false;
    commandObj* chosen = nullptr;
    theObjectMap->beginRadiusQuery(unit->updatePosition(), radius, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextEnemyInRadius(nullptr, unit->owner)) {
        auto* object = dynamic_cast<commandObj*>(found);
        // An index of -1 means that the unit's type has no weapon for the target's type; such an
        // object is skipped rather than attacked in vain.
        if (object && object->owner && unit->owner->isEnemyOf(object->owner) &&
            isDefence(object->objType) && selectWeaponIndex(unit->objType, object->objType) != -1) {
            chosen = object;
            break;
        }
    }
    // The loop above leaves by break and not by return so that the query is closed on both ways
    // out, before any order is sent.
    theObjectMap->endQuery();
    if (!chosen)
        return false;
    sendAttack(unit, chosen);
    return true;
}

// ---- a stalled flag capture -------------------------------------------------------------------

void battalion::reinforceFromIdleUnits() {
    // Replaces the missing units by strength instead of by type: it adds up the strength that is
    // missing, picks idle pool units until that is reached, and then rewrites the wants to match
    // the pick. The early returns come before any member data is changed, so a failed attempt
    // leaves the battalion as it was.
    nullBattalion* pool = owner ? owner->getNullBattalion() : nullptr;
    if (!pool)
        return;
    int32_t airMissing = 0, groundMissing = 0;
    float wanted = 0.0f;
    for (int32_t type = kFirstUnitType; type <= kLastUnitType; ++type) {
        const typeCount& counts = typeCounts[type - 1];
        // Runs once for each missing unit: with 4 wanted and 2 present, a type of average 0.6 adds
        // 1.2 to the strength sought. Types 20 to 26 count as air, the rest as ground.
        for (int32_t k = counts.have; k < counts.wanted; ++k) {
            (type >= 20 && type <= 26 ? airMissing : groundMissing) += 1;
            wanted += getTypeEffectivenessAverage(type) + (type == kEngineer ? 0.1f : 0.0f);
        }
    }
    if (airMissing == 0 && groundMissing == 0)
        return;
    commandObj* target = objectOf(targetHandle);
    const int32_t rallyRegion = regionNumberAt(reccePoint);
    // A lost target counts as region 0. If the regions differ, the ground picks below are limited
    // to units that fit into a transport.
    const bool sameRegion = (target ? regionNumberAt(target->updatePosition()) : 0) == rallyRegion;

    struct candidate {
        sob* unit;
        int32_t type;
        float strength;
        bool chosen = false;
    };
    std::vector<candidate> candidates;
    for (int32_t type = kFirstUnitType; type <= kLastUnitType; ++type) {
        // These types are not offered as replacements. Types 25 and 26 can still be among the
        // missing air units; their places are then filled from types 20, 21 and 24.
        if (type == 7 || type == 18 || type == 19 || type >= 25)
            continue;
        const float strength = getTypeEffectivenessAverage(type);
        if (!(strength > 0.0f))
            continue;
        for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
            auto* unit = dynamic_cast<sob*>(r->unit());
            if (!unit || !unit->isIdle())
                continue;
            // Types 20 to 24 may come from any region; other units must already be in the rally
            // point's region.
            const bool anywhere = type >= 20 && type <= 24;
            if (!anywhere && regionNumberAt(unit->updatePosition()) != rallyRegion)
                continue;
            candidates.push_back({unit, type, strength});
        }
    }
    // Gives the first unused candidate that fits, in order of type and then of the pool, not the
    // strongest. The pointer stays valid because nothing is added to the vector from here on.
    auto next = [&](auto&& fits) -> candidate* {
        for (candidate& c : candidates)
            if (!c.chosen && fits(c))
                return &c;
        return nullptr;
    };
    float total = 0.0f;
    auto choose = [&](candidate* c) {
        c->chosen = true;
        total += c->strength;
    };
    // Air places are filled first. The loop also ends once the strength is reached: if 1.2 is
    // sought and each unit brings 0.5, the third makes 1.5 and no fourth is taken.
    if (airMissing > 0)
        while (total < wanted && airMissing > 0) {
            candidate* c = next(
                [](const candidate& c) { return c.type == 20 || c.type == 21 || c.type == 24; });
            if (!c)
                return;
            choose(c);
            --airMissing;
        }
    if (groundMissing > 0)
        while (total < wanted) {
            candidate* c = next([&](const candidate& c) {
                return sameRegion || objectInfo::getCargoSize(c.type) != kNoFit;
            });
            // Too few candidates for the ground places gives up the whole attempt. The air units
            // chosen so far are marked in the local list alone and stay in the pool.
            if (!c)
                return;
            choose(c);
            if (--groundMissing == 0)
                break;
        }
    // Strength still short: more of the idle units, beyond the places that were open.
    while (total < wanted)
        if (candidate* c = next([](const candidate&) { return true; }))
            choose(c);
        else
            break;

    // The old open places are dropped and the chosen units become the new ones. A type with 3
    // present and 5 wanted, of which one unit was chosen, ends with 4 wanted.
    for (typeCount& counts : typeCounts) {
        counts.wanted = counts.have;
        counts.ordered = 0;
    }
    for (const candidate& c : candidates)
        if (c.chosen)
            ++typeCounts[c.type - 1].wanted;
    // The wanted total is the sum of the types' wants again (the units chosen and no more).
    wantedCount = 0;
    // update works out the missing units from this total, so it has to agree with the wants of the
    // types after the rewrite.
    for (const typeCount& counts : typeCounts)
        wantedCount += counts.wanted;
    for (const candidate& c : candidates)
        if (c.chosen)
            pool->removeUnit(c.unit, this, true);
}

// ---- the flag grab and the end of a construction -----------------------------------------------

bool battalion::passFlagGrab() {
    // Hands the grab to the first other member of types 1 to 9 that can do it and makes it the
    // leader. Without such a member the result is false and leaderHandle keeps its value.
    auto* flag = dynamic_cast<terrFlag*>(objectOf(targetHandle));
    if (!flag)
        return false;
    commandObj* guard = objectOf(flag->takerHandle);
    for (battalionObject* r = firstMember; r; r = r->next) {
        if (r->handle == leaderHandle || r->type < 1 || r->type > 9)
            continue;
        if (guard && selectWeaponIndex(r->type, kCommandCentre) == -1)
            continue;
        sob* member = unitOf(r->handle);
        if (!member)
            continue;
        leaderHandle = r->handle;
        // An attack on the guard that is already queued is not sent again. The order of the two
        // messages matters: the attack replaces the queue and the grab is added behind it, whereas
        // a grab sent first would be wiped out.
        if (guard && !member->orders.hasAttackOrderOn(guard->handleRecord.handle))
            sendAttack(member, guard);
        // Behind the attack on the guard, or in place of whatever the member was doing.
        theJx.orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, member, guard ? 0 : kReplace,
                                     flag);
        return true;
    }
    return false;
}

// Reports the end of a building task to the owner's resource manager: a failed building is queued
// again, a finished one is withdrawn. Without a building type there is no such task, and nothing
// happens.
void battalion::endConstructTask(commandObj*, bool failed, bool releaseSite) {
    if (buildingType == 0)
        return;
    if (aiResourceManager* manager = resources()) {
        const int32_t table = resourceTable::kBuildings;
        if (failed) {
            if (targetHandle != 0)
                manager->requeueForBuilder(table, buildingType, targetHandle);
            else if (targetTerritory)
                manager->requeueForTerritory(table, buildingType, targetTerritory);
            else
                manager->requeueAtPosition(table, buildingType, targetPosition);
        } else {
            // Picks the entry by the same ranking as the failed case: the target handle, then the
            // territory, then the position. Keep the two chains alike, so that a task is named in
            // the same way whichever way it ends.
            if (targetHandle != 0)
                manager->withdrawBuildingForBuilder(table, buildingType, targetHandle);
            else if (targetTerritory)
                manager->withdrawBuildingForTerritory(table, buildingType, targetTerritory);
            else
                manager->withdrawBuildingAtPosition(table, buildingType, targetPosition);
            manager->factoryAvailable(int32_t(objectInfo::getBuildingClassOf(buildingType)));
        }
    }
    // Independent of success and of the resource manager: the mark on the site is taken back when
    // the caller asks for it and a site had been chosen (x is not 0).
    if (releaseSite && buildSite.x != 0.0f)
        markBuildingSite(buildingType, buildSite, false);
}
