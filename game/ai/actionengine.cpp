// The action engine: the queue, the dispatch by job and target kind, and the actions, each of
// which ends in lock-step order messages; the spiral search for build sites; the placement of
// members around their targets.
#include "ai/actionengine.h"

#include "ai/aiarchive.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/packetqueue.h"
#include "ai/resourcetables.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/buildsites.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>
#include <set>
#include <vector>

#include "oxlockstep.h"

namespace {

// Registers both classes by name, so that an object can be made from its class name alone, as
// createObject does. The text has to stay the same as the class name.
poNDynCreate::factory<aiActionEngine> engineFactory("aiActionEngine");
poNDynCreate::factory<aiActionPacket> packetFactory("aiActionPacket");

constexpr uint16_t kReplace = ORDER_ADD_REPLACE;
// The two factory types that the low-income check in actionConstructBuilding holds back.
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kFlag = 138;
// Types 52 to 54, both ends included, are searched with a narrower scatter and shorter steps in
// findBuildSite.
constexpr int32_t kFirstGun = 52;
constexpr int32_t kLastGun = 54;
// A member without a weapon takes this band around its target.
constexpr float kUnarmedOuter = 6.0f;
constexpr float kUnarmedInner = 3.0f;
constexpr int32_t kSkirmishManager = aiBoltOnManager::kSkirmish;
constexpr int32_t kBuildingAlert = 2;

// Indexed by the action's value, so the order has to follow the enumeration. The last entry names
// AP_ACTION_MAX itself, which apActionName accepts as an index.
const char* const kActionNames[] = {
    "AP_ACTION_NULL",   "AP_ACTION_CONSTRUCT", "AP_ACTION_CONSTRUCT_EXACT_POS",
    "AP_ACTION_ATTACK", "AP_ACTION_CAPTURE",   "AP_ACTION_BOARD",
    "AP_ACTION_REPAIR", "AP_ACTION_UPGRADE",   "AP_ACTION_DEFEND",
    "AP_ACTION_RECON",  "AP_ACTION_TRANSPORT", "AP_ACTION_AIRSUPPORT",
    "AP_ACTION_MAX",
};
// Indexed by the target kind in the same way, with an entry for AP_CTYPE_MAX.
const char* const kContextNames[] = {
    "AP_CTYPE_NULL",     "AP_CTYPE_UNIT", "AP_CTYPE_BUILDING", "AP_CTYPE_FLAG",
    "AP_CTYPE_POSITION", "AP_CTYPE_TERR", "AP_CTYPE_ZONE",     "AP_CTYPE_MAX",
};

// Handle 0 stands for no object. Packets and battalions keep handles rather than pointers, so the
// actions look the object up when they run and have to expect null.
commandObj* objectOf(int64_t handle) {
    return handle != 0 ? obj_index_list::getObject(int32_t(handle)) : nullptr;
}

// Null as well when the object exists but is not a sob; the cast passes a null pointer through.
sob* unitOf(int64_t handle) {
    return dynamic_cast<sob*>(objectOf(handle));
}

// The way back from objectOf: no object gives 0, which objectOf reads as none.
int32_t handleOf(const commandObj* object) {
    return object ? object->handleRecord.handle : 0;
}

// Type 0 and types outside the table give null, so the table is not read beyond its ends.
objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}

// Gives a text in every case, since the result goes straight into a %s of the trace.
const char* displayName(int32_t type) {
    objectInfo* record = recordOf(type);
    const char* name = record ? record->getTextName() : nullptr;
    return name ? name : "OT_NULL";
}

// The rotation travels in the move's last word as the bits of a heading in degrees.
int32_t headingWord(float degrees) {
    // Copies the bits and does not convert the number: 90.0f travels as 0x42B40000, not as 90. The
    // receiver has to copy them back the same way.
    int32_t word = 0;
    std::memcpy(&word, &degrees, sizeof word);
    return word;
}

// Where a building's search starts: the target unit (a stale unit falls back to the territory),
// else the territory's flag, else the target position; false without any.
bool searchStart(const battalion& b, objpos& start, bool& isPosition) {
    // Set to true only in the last case, where the start is the target position; the caller
    // searches for an exact site only then.
    isPosition = false;
    if (commandObj* unit = objectOf(b.targetHandle)) {
        start = unit->updatePosition();
        return true;
    }
    // A territory with neither a current nor a home flag ends the search with false, even if a
    // target position is set too.
    if (territory* where = b.targetTerritory) {
        terrFlag* flag = where->currentFlag ? where->currentFlag : where->homeFlag;
        if (flag) {
            start = flag->updatePosition();
            return true;
        }
        return false;
    }
    // An x of 0 marks a position that was not set; buildSite is read by the same rule.
    if (b.targetPosition.x != 0.0f) {
        start = b.targetPosition;
        isPosition = true;
        return true;
    }
    return false;
}

} // namespace

const char* apActionName(int32_t action) {
    return action >= 0 && action <= AP_ACTION_MAX ? kActionNames[action] : "unknown";
}

const char* apContextTypeName(int32_t context) {
    return context >= 0 && context <= AP_CTYPE_MAX ? kContextNames[context] : "unknown";
}

// ---- aiActionPacket ---------------------------------------------------------------------------

void aiActionPacket::serialize(poCArchive& archive, bool loading) {
    // The same calls write and read, so their order is the record's layout. A field added or moved
    // here changes what existing archives mean.
    aiArchive::word(archive, action, loading);
    aiArchive::word(archive, context, loading);
    aiArchive::word(archive, value, loading);
    archive.serialize(battalion, loading);
    archive.serialize(data, loading);
    archive.serialize(target, loading);
    archive.serialize(position, loading);
    // The numbers are checked once they are read, so that an action or target kind outside the
    // enumerations fails the archive. The two MAX values are refused here, although the name
    // functions accept them.
    if (loading && !archive.isFailed() &&
        (action < AP_ACTION_NULL || action >= AP_ACTION_MAX || context < AP_CTYPE_NULL ||
         context >= AP_CTYPE_MAX))
        archive.fail("aiActionPacket: action %d or target kind %d is none", int(action),
                     int(context));
}

// ---- making and ending ------------------------------------------------------------------------

aiActionEngine::aiActionEngine() : ownsQueue(false), linked(false) {
    // An engine made for reading starts without ownership of a queue; serialize sets ownsQueue
    // once the whole queue is linked.
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

aiActionEngine::aiActionEngine(player* owner) : owner(owner), placement(new formation()) {}

aiActionEngine::~aiActionEngine() {
    // Nodes and packets are deleted only if the engine owns them; the formation goes in either
    // case.
    if (ownsQueue)
        deleteQueue();
    delete placement;
}

// Takes node after node off the front, moving head on before the node is deleted.
void aiActionEngine::deleteQueue() {
    while (node* n = head) {
        head = n->next;
        // The battalion's link is cleared only if it still points to this packet, since a later
        // append may have replaced it. As linked is tested first, the battalion is not touched at
        // all without it.
        if (linked && n->packet && n->packet->battalion &&
            n->packet->battalion->actionPacket == n->packet)
            n->packet->battalion->actionPacket = nullptr;
        delete n->packet;
        delete n;
    }
    tail = nullptr;
}

int32_t aiActionEngine::queued() const {
    return aiPacketQueue::length(head);
}

aiActionPacket* aiActionEngine::queuedAt(int32_t index) const {
    return aiPacketQueue::packetAt(head, index);
}

// Takes the battalion out of every queued packet and the running one, so that no action follows a
// pointer to it later. The packets stay queued: most actions return without a battalion, while a
// repair falls back to the handles in data and target.
void aiActionEngine::forgetBattalion(::battalion* b) {
    if (!b)
        return;
    for (node* at = head; at; at = at->next)
        if (at->packet->battalion == b)
            at->packet->battalion = nullptr;
    if (current && current->battalion == b)
        current->battalion = nullptr;
}

// ---- queueing ---------------------------------------------------------------------------------

aiActionPacket* aiActionEngine::append(aiActionPacket* packet) {
    // The packet passes to the queue here: process deletes it after its action has run.
    auto* n = new node;
    n->packet = packet;
    aiPacketQueue::append(head, tail, n);
    // A battalion points to the packet queued for it last. An earlier one stays in the queue,
    // which is why dispatch and deleteQueue compare before they clear the link.
    if (packet->battalion)
        packet->battalion->actionPacket = packet;
    return packet;
}

aiActionPacket* aiActionEngine::queueAction(int32_t action, int32_t context, uint32_t data,
                                            int32_t value, ::battalion* b) {
    // Fields not set here, such as target, keep the values of the packet's declaration.
    auto* p = new aiActionPacket;
    p->action = action;
    p->context = context;
    p->data = data;
    p->value = value;
    p->battalion = b;
    return append(p);
}

aiActionPacket* aiActionEngine::queueActionOnTarget(int32_t action, int32_t context, uint32_t data,
                                                    uint32_t target) {
    // Leaves the battalion unset, so the action works from the two handles alone; a repair takes
    // the robot from data and the building from target.
    auto* p = new aiActionPacket;
    p->action = action;
    p->context = context;
    p->data = data;
    p->target = target;
    return append(p);
}

aiActionPacket* aiActionEngine::queueBattalionAction(int32_t action, int32_t context,
                                                     ::battalion* b) {
    auto* p = new aiActionPacket;
    p->action = action;
    p->context = context;
    p->battalion = b;
    return append(p);
}

// ---- the frame's work -------------------------------------------------------------------------

void aiActionEngine::process() {
    // Remembers the end of the queue as it is now, so that packets queued by the actions wait for
    // the next call. With A and B queued and A adding C, this call runs A and B and leaves C.
    // Without the mark, an action that queues another each time would keep the loop going.
    node* last = tail;
    while (last && head) {
        node* n = head;
        // The node stays in the list while its action runs, so an append made by the action finds
        // a valid tail to link to.
        current = n->packet;
        dispatch();
        // Read after the dispatch, because the action may have appended the node that now follows.
        head = n->next;
        if (!head)
            tail = nullptr;
        // The packet ends here whatever its action did. Clearing current at once keeps
        // forgetBattalion and removeBattalion from touching a deleted packet.
        delete current;
        current = nullptr;
        // Compared before the node is deleted, while its pointer is still valid.
        const bool done = n == last;
        delete n;
        if (done)
            break;
    }
}

void aiActionEngine::dispatch() {
    aiActionPacket* p = current;
    // Cleared before the action runs: the packet is deleted afterwards, and the action may queue a
    // new one for the same battalion, whose link must then stay.
    if (p->battalion && p->battalion->actionPacket == p)
        p->battalion->actionPacket = nullptr;
    // A job and target kind without a branch below does nothing, and its packet is used up all the
    // same.
    switch (p->action) {
    case AP_ACTION_CONSTRUCT:
        if (p->context == AP_CTYPE_UNIT)
            actionConstructUnit();
        else if (p->context == AP_CTYPE_BUILDING)
            actionConstructBuilding(false);
        return;
    case AP_ACTION_CONSTRUCT_EXACT_POS:
        if (p->context == AP_CTYPE_BUILDING)
            actionConstructBuilding(true);
        return;
    case AP_ACTION_ATTACK:
        if (p->context == AP_CTYPE_UNIT || p->context == AP_CTYPE_BUILDING ||
            p->context == AP_CTYPE_FLAG)
            actionAttack();
        else if (p->context == AP_CTYPE_POSITION)
            actionAttackPosition();
        return;
    // Units and buildings are captured by the leader's order; a flag is left to
    // sob::performAiAction, which needs a battalion.
    case AP_ACTION_CAPTURE:
        if (p->context == AP_CTYPE_UNIT || p->context == AP_CTYPE_BUILDING)
            actionCapture();
        else if (p->context == AP_CTYPE_FLAG && p->battalion)
            sob::performAiAction(p->battalion);
        return;
    case AP_ACTION_BOARD:
        if (p->context == AP_CTYPE_UNIT || p->context == AP_CTYPE_BUILDING)
            actionBoard();
        return;
    case AP_ACTION_REPAIR:
        if (p->context == AP_CTYPE_BUILDING)
            actionRepairBuilding();
        return;
    case AP_ACTION_UPGRADE:
        if (p->context == AP_CTYPE_BUILDING || p->context == AP_CTYPE_FLAG)
            actionUpgrade();
        return;
    // Defending a position is the same work as attacking one: go there and fight the enemies
    // around it.
    case AP_ACTION_DEFEND:
        if (p->context == AP_CTYPE_BUILDING)
            actionDefendBuilding();
        else if (p->context == AP_CTYPE_FLAG)
            actionDefendFlag();
        else if (p->context == AP_CTYPE_POSITION)
            actionAttackPosition();
        return;
    default:
        // Scouting, transport and air support are their managers' own.
        return;
    }
}

void aiActionEngine::removeBattalion(bool dropAll) {
    ::battalion* b = current ? current->battalion : nullptr;
    if (!b)
        return;
    // The link is cut before the owner removes the battalion, so the packet no longer refers to
    // it. Callers must not use their own pointer to the battalion after this call.
    current->battalion = nullptr;
    if (b->owner)
        b->owner->removeBattalion(b, dropAll);
}

// ---- building ---------------------------------------------------------------------------------

void aiActionEngine::actionConstructUnit() {
    // data holds the factory's handle and value what it is to build. If the factory is gone, the
    // order is dropped.
    if (commandObj* factory = objectOf(current->data))
        theJx.orders.sendBuild(OM_BUILD, ORDER_BUILD, factory, current->value);
}

// Runs in four stages: the income check, the search for a site, a place for the robot beside it,
// then the move order. A failure in the second or third stage is told to the resource manager,
// counted and ends with the battalion's removal. failureCount outlives the call and decides when a
// building is tried turned.
void aiActionEngine::actionConstructBuilding(bool exact) {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    const int32_t type = b->buildingType;
    aiResourceManager* resources = owner ? owner->getResourceManager() : nullptr;
    const int32_t buildingClass = int32_t(objectInfo::getBuildingClassOf(type));

    // A further factory is not wanted while the income is low.
    if ((type == kRobotFactory || type == kWeaponsFactory) && owner) {
        const int32_t rating = owner->getCreditRating();
        const int32_t owned = owner->getTypeCount(type);
        // Counted for this factory type alone. A first factory passes at any rating; a bankrupt
        // player gets no second, a poor one no third.
        if ((rating == BANKRUPT && owned >= 1) || (rating == POOR && owned >= 2)) {
            if (resources)
                resources->factoryAvailable(buildingClass);
            removeBattalion(false);
            // A cancelled building says nothing about space, so the count of failed placements
            // starts anew.
            failureCount = 0;
            trace("aiActionEngine::actionConstructBuilding - surplus building canceled due to low "
                  "income!");
            return;
        }
    }

    bool rotated = false;
    // The count is cleared at once, so one attempt is made turned by 90 degrees. If that fails
    // too, the count goes on from 1 and the next attempt is unturned until the limit is reached
    // again.
    if (failureCount >= kFailuresBeforeTurning) {
        rotated = true;
        failureCount = 0;
    }
    const float rotation = rotated ? 90.0f : 0.0f;
    auto* robot = unitOf(b->leaderHandle);

    // A battalion that already has a site skips the search and is tested only for the robot's
    // standing place.
    const bool hadSite = b->buildSite.x != 0.0f;
    bool found = hadSite;
    if (!hadSite) {
        objpos start;
        bool isPosition = false;
        if (searchStart(*b, start, isPosition)) {
            uint8_t out = 0;
            // The site is exact only if the caller asks for it and the start is a target position;
            // around a unit or a flag the search may wander.
            found = findBuildSite(robot, out, type, start, isPosition && exact, rotated);
            // The search moves start to the site it accepts. The stages below read the site from
            // the battalion, as they do for one set earlier.
            b->buildSite = start;
        }
    }
    objpos stand;
    bool standing = false;
    if (found) {
        objpos site = b->buildSite;
        // Finds where the robot can stand while it builds and returns it in stand. The rotation
        // has to be the one used for the search, since it changes the ground the building covers.
        standing =
            building::findConstructionSpaceAroundBuilding(robot, type, site, stand, rotation);
        if (!standing)
            trace("aiActionEngine::actionConstructBuilding - no space [for constrob] to construct "
                  "%s",
                  displayName(type));
    }
    if (!found || !standing) {
        // The planned building is withdrawn only if the site was searched for in this call. The
        // cases follow searchStart's order, but test the handle and not the object, so a unit that
        // is gone is still withdrawn under its handle.
        if (!hadSite && resources) {
            if (b->targetHandle != 0) {
                resources->withdrawBuildingForBuilder(resourceTable::kBuildings, type,
                                                      b->targetHandle);
                trace("aiActionEngine::actionConstructBuilding - no space to construct %s around "
                      "object",
                      displayName(type));
            } else if (b->targetTerritory) {
                resources->withdrawBuildingForTerritory(resourceTable::kBuildings, type,
                                                        b->targetTerritory);
                trace("aiActionEngine::actionConstructBuilding - no space to construct %s in terr",
                      displayName(type));
            } else if (b->targetPosition.x != 0.0f) {
                resources->withdrawBuildingAtPosition(resourceTable::kBuildings, type,
                                                      b->targetPosition);
                trace("aiActionEngine::actionConstructBuilding - no space to construct %s in exact "
                      "pos",
                      displayName(type));
            }
        }
        if (resources)
            resources->factoryAvailable(buildingClass);
        // Brings the next attempt nearer to being turned. Removing the battalion comes last, as
        // nothing may read it afterwards.
        ++failureCount;
        removeBattalion(false);
        return;
    }

    failureCount = 0;
    const objpos site = b->buildSite;
    // The site is marked with the same rotation that is sent in the order, so both describe the
    // same ground.
    markBuildingSite(type, site, true, rotation);
    // The robot moves to stand, not to the site. The site, the type and the heading travel in the
    // same message, so they have to agree with what was marked above.
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, robot, 0, type, stand, site, site,
                          handleOf(robot), type, 0, 0, headingWord(rotation));
    trace("aiActionEngine::actionConstructBuilding - %s by %d", displayName(type),
          int(handleOf(robot)));
}

// Walks an angular spiral of growing steps from start and tests the building's model at each point
// on the owner's ground. On success start is the site found; on failure it may be left wherever
// the walk ended.
bool aiActionEngine::findBuildSite(sob* robot, uint8_t& out, int32_t type, objpos& start,
                                   bool exact, bool rotated) {
    // Cutting off the fraction of a number from 0 to 3.999 gives a direction from 0 to 3. The draw
    // is made for an exact site as well, though that site takes no step.
    int direction = int(gameRandom.get(0.0f, 3.999f));
    const bool gun = type >= kFirstGun && type <= kLastGun;
    float step = gun ? 1.0f : 2.0f;
    const float growth = gun ? 0.5f : 1.5f;
    // Scatters the start by up to 8 units either way on x and z, or 4 for types 52 to 54, so that
    // buildings with the same target do not all begin at one point.
    if (!exact) {
        const float spread = gun ? 8.0f : 16.0f;
        start.x += gameRandom.get(0.0f, spread) - spread * 0.5f;
        start.z += gameRandom.get(0.0f, spread) - spread * 0.5f;
    }
    objectInfo* record = recordOf(type);
    // The model serves as the footprint for the checks below and is freed at the end.
    oxCNode* model = the3dEngine && record ? the3dEngine->createModel(start.x, start.y, start.z,
                                                                      type, oxCColour(0, 0, 0, 255))
                                           : nullptr;
    if (!model) {
        // A type without a model has no footprint to place.
        trace("Build Search Failed, map checks 0, unit checks 0");
        return false;
    }
    // Turned before the first check, because the checks measure the model as it stands.
    if (rotated)
        model->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    // The record needs no test here: a model is made only if both the record and the 3D engine
    // exist.
    const uint32_t allowed = record->getCanGoOn();
    const uint32_t forbidden = record->getCannotGoOn();

    int mapChecks = 0, unitChecks = 0, moves = 0, sinceTurn = 0;
    bool found = false;
    // Two limits, because mapChecks counts only points on the owner's ground. Over foreign ground
    // it would stand still, and moves alone ends the walk.
    while (mapChecks < kMaxMapChecks && moves < kMaxMoves) {
        // A point outside the owner's territory is passed over and the walk goes on. Without an
        // owner no point is tested, so no site is found.
        if (owner && territory::isPositionOwnedBy(start, owner)) {
            ++mapChecks;
            model->setTranslation(oxCVector3d(start.x, start.y, start.z), OX_TRANSFORM_SET);
            if (exact) {
                // An exact site has to be clear as it is; no fitting is tried, and the check
                // against units follows only if the ground is clear.
                if (siteIsClear(model, allowed, forbidden, 1, 1.0f)) {
                    ++unitChecks;
                    found = isBuildSiteFree(model, start, type, 0.0f, out, robot);
                }
            } else {
                // The fitting works on a copy, so if the fitted place is refused the spiral goes
                // on from its own point.
                objpos fitted = start;
                if (findAiBuildingSite(model, fitted, type, allowed, forbidden, 1, 1.0f)) {
                    if (fitted.x != start.x || fitted.z != start.z)
                        trace("Build Search, check adjusted by %.2f, %.2f",
                              double(fitted.x - start.x), double(fitted.z - start.z));
                    // The model has to follow to the fitted place, since the next check is made
                    // with it.
                    model->setTranslation(oxCVector3d(fitted.x, fitted.y, fitted.z),
                                          OX_TRANSFORM_SET);
                    ++unitChecks;
                    if (isBuildSiteFree(model, fitted, type, 0.0f, out, robot)) {
                        start = fitted;
                        found = true;
                    }
                }
            }
        }
        // An exact site gets one try; it ends here before start can be moved.
        if (found || exact)
            break;
        // The directions 0 to 3 are +z, +x, -z and -x, so adding one makes a quarter turn.
        switch (direction) {
        case 0:
            start.z += step;
            break;
        case 1:
            start.x += step;
            break;
        case 2:
            start.z -= step;
            break;
        default:
            start.x -= step;
            break;
        }
        // Grows after every move while the direction changes after every second one, which widens
        // the spiral. Starting with direction 0, an ordinary building goes 2 and 3.5 along +z, 5
        // and 6.5 along +x, then 8 and 9.5 along -z. Types 52 to 54 begin with 1, 1.5, 2 and 2.5.
        step += growth;
        ++moves;
        if (++sinceTurn == 2) {
            sinceTurn = 0;
            direction = (direction + 1) % 4;
        }
    }
    if (found)
        trace("Build Search Passed, map checks %d, unit checks %d", mapChecks, unitChecks);
    else
        trace("Build Search Failed, map checks %d, unit checks %d", mapChecks, unitChecks);
    // Every way out of the loop passes here, so the model is freed whether or not a site was
    // found.
    the3dEngine->freeModel(model, 0);
    return found;
}

// ---- placing members --------------------------------------------------------------------------

float aiActionEngine::getTargetMaxRangeByType(int32_t type, int32_t mount) {
    // Type 0 or a type without a record gives a range of 0; the function for the least range does
    // the same.
    objectInfo* record = type != 0 ? recordOf(type) : nullptr;
    return record ? record->getTargetMaxRange(mount) : 0.0f;
}

float aiActionEngine::getTargetMinRangeByType(int32_t type, int32_t mount) {
    objectInfo* record = type != 0 ? recordOf(type) : nullptr;
    return record ? record->getTargetMinRange(mount) : 0.0f;
}

// Sets the target's half of the formation, describeMember the unit's half; arrangeUnits needs
// both. gridCentre is left to the callers, since attackEnemiesNear aims several times over one
// grid.
void aiActionEngine::aimFormation(uint32_t targetHandle, const objpos& at) {
    formation& f = *placement;
    f.targetHandle = targetHandle;
    f.destination = at;
    f.ringCentre = at;
    f.targetRegion = regionNumberAt(at);
    f.destRegion = f.targetRegion;
    f.ringMode = true;
    f.strict = false;
    f.spread = 0.0f;
    f.ignoreGrid = false;
}

// Fills in who is to be placed and the ring he may stand in, between an inner and an outer
// distance from the target. It has to be called anew for each member before arrangeUnits.
void aiActionEngine::describeMember(sob* unit, battalionObject* record, commandObj* target) {
    formation& f = *placement;
    f.unit = unit;
    f.member = record;
    f.canGoOn = unit->getCanGoOn();
    f.cannotGoOn = unit->getCannotGoOn();
    combat* arms = unit->combat;
    // A unit without a combat part counts as having weapon 0 and so takes the band for the
    // unarmed.
    const int32_t weapon = arms ? arms->getWeaponType() : 0;
    const int32_t mount = arms ? arms->getWeaponMount(0) : 0;
    float outer = kUnarmedOuter;
    float inner = kUnarmedInner;
    if (weapon != 0) {
        // Both limits are drawn in by 5 percent, so that a unit at the edge of its ring is still
        // within range: ranges of 2 and 10 give a ring from 2.1 to 9.5.
        outer = getTargetMaxRangeByType(weapon, mount) * 0.95f;
        inner = getTargetMinRangeByType(weapon, mount) * 1.05f;
    }
    const float sight = unit->info ? unit->info->visibleRange : 0.0f;
    // Without an owner the number is -1, which the test below refuses before it is used as an
    // index.
    const int32_t seer = unit->owner ? unit->owner->getPlayerNumber() : -1;
    const bool seen =
        target && seer >= 0 && seer < player::kPlayers && target->perPlayer[seer] != 0;
    // A unit that sees less far than it shoots has to go nearer if its player does not see the
    // target yet: with an outer limit of 9.5 and a sight of 7, it becomes 7. A target already seen
    // may be shot at from the full range.
    if (target && sight < outer && !seen)
        outer = sight;
    f.outerHalf = outer;
    // The squares are kept beside the distances and must change with them.
    f.outerSq = outer * outer;
    f.innerHalf = inner;
    f.innerSq = inner * inner;
    const objpos& at = unit->updatePosition();
    f.unitRegion = regionNumberAt(at);
    f.groupCentre = at;
    // The search for a place starts from where the unit stands.
    f.candidate = at;
}

// The one formation serves all actions, so what an action put in it is cleared at its end. That
// includes the pointer to the battalion's record, which may not outlive the battalion.
void aiActionEngine::resetFormation() {
    formation& f = *placement;
    f.reset();
    f.member = nullptr;
    f.ringMode = false;
    f.targetHandle = 0;
    f.canGoOn = f.cannotGoOn = 0;
}

// ---- attacking --------------------------------------------------------------------------------

void aiActionEngine::actionAttack() {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    commandObj* target = objectOf(b->targetHandle);
    // An attack whose target is gone has nothing left to do, so the battalion is released.
    if (!target) {
        removeBattalion(false);
        return;
    }
    const objpos at = target->updatePosition();
    const int32_t targetHandle = handleOf(target);
    // Aimed once before the loop, as all members share this target; only the member's half changes
    // from one to the next.
    aimFormation(uint32_t(targetHandle), at);
    placement->gridCentre = at;
    for (battalionObject* record = b->firstMember; record; record = record->next) {
        sob* unit = unitOf(record->handle);
        // An index of -1 means the unit has no weapon against this target; it gets no order and
        // keeps its record as it was.
        if (!unit || selectWeaponIndex(unit->objType, target->objType) == -1)
            continue;
        describeMember(unit, record, target);
        record->memberTarget = targetHandle;
        // With a free place in its ring the member attacks from there. Otherwise it is sent
        // against the target's own position, so that no able member is left behind.
        if (placement->arrangeUnits()) {
            record->place = placement->candidate;
            theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0, at,
                                         record->place, 0, targetHandle);
        } else {
            record->place = at;
            theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0, at,
                                         at, 0, targetHandle);
        }
    }
    // In game types 0 and 2 the attack is also reported to the skirmish manager, if the owner has
    // one.
    if ((gameType == 0 || gameType == 2) && owner && owner->getBoltOns() &&
        owner->getBoltOns()->find(kSkirmishManager, 0))
        if (aiSkirmishManager* skirmish = owner->getBoltOns()->getSkirmishManager())
            skirmish->reportAttack(at, kBuildingAlert);
    resetFormation();
}

void aiActionEngine::actionAttackPosition() {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    const objpos at = b->targetPosition;
    // The leader goes to the position itself. He is ordered here because attackEnemiesNear leaves
    // him out.
    if (sob* leader = unitOf(b->leaderHandle))
        theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, leader, kReplace, 0, at, at, at,
                              handleOf(leader), 0, 0, 0, 0);
    // Set before the call, which aims at several targets but does not set the grid's centre.
    placement->gridCentre = at;
    attackEnemiesNear(b, at, kDefenceRadius);
}

// Gives orders in two passes. First each enemy in the radius gets at most one member of the type
// that counters it best; then the members left over go for the battalion's target or, without one,
// to the position. The leader is skipped in both, and the caller sets gridCentre first.
void aiActionEngine::attackEnemiesNear(::battalion* b, const objpos& position, float radius) {
    if (!b)
        return;
    player* side = b->owner;
    commandObj* goal = objectOf(b->targetHandle);
    // The enemies first, then the orders: the object map's query is not reentered.
    std::vector<int32_t> enemies;
    if (theObjectMap && side) {
        theObjectMap->beginRadiusQuery(position, radius, OBJMAP_COMMAND);
        while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
            auto* object = dynamic_cast<commandObj*>(found);
            // The battalion's own target is left out, because the second pass sends all remaining
            // members to it.
            if (object && object != goal && object->owner && side->isEnemyOf(object->owner))
                enemies.push_back(handleOf(object));
        }
    }
    std::vector<battalionObject*> taken;
    // Tells whether a record already has its order, so that a member sent against an enemy is not
    // ordered again in the second pass.
    auto isTaken = [&taken](battalionObject* r) {
        for (battalionObject* t : taken)
            if (t == r)
                return true;
        return false;
    };
    const int32_t techLevel = side ? side->getTechLevel() : 0;
    for (int32_t handle : enemies) {
        // Looked up again by handle; an enemy that can no longer be found is passed over.
        commandObj* enemy = objectOf(handle);
        if (!enemy)
            continue;
        const int32_t counter = findBestCounterType(enemy->objType, techLevel);
        battalionObject* chosen = nullptr;
        sob* unit = nullptr;
        for (battalionObject* r = b->firstMember; r && !chosen; r = r->next) {
            if (r->type != counter || isTaken(r) || r->handle == b->leaderHandle)
                continue;
            // Assigns and tests at once: a record whose unit is gone is skipped and the search
            // goes on to the next.
            if ((unit = unitOf(r->handle)))
                chosen = r;
        }
        if (!chosen)
            continue;
        const objpos at = enemy->updatePosition();
        aimFormation(uint32_t(handle), at);
        describeMember(unit, chosen, enemy);
        // A member is taken only if it gets a place. Otherwise it stays free for the next enemy or
        // for the second pass.
        if (placement->arrangeUnits()) {
            taken.push_back(chosen);
            chosen->memberTarget = handle;
            chosen->place = placement->candidate;
            theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0, at,
                                         chosen->place, 0, handle);
        }
    }

    // Without a target the handle is 0 and the ring lies around the position.
    const int32_t goalHandle = handleOf(goal);
    const objpos goalAt = goal ? goal->updatePosition() : position;
    aimFormation(uint32_t(goalHandle), goalAt);
    for (battalionObject* r = b->firstMember; r; r = r->next) {
        sob* unit = unitOf(r->handle);
        if (!unit || isTaken(r) || r->handle == b->leaderHandle)
            continue;
        describeMember(unit, r, goal);
        // A member that finds no place gets no order here, unlike in actionAttack, where it is
        // sent at the target itself.
        if (!placement->arrangeUnits())
            continue;
        taken.push_back(r);
        r->memberTarget = goalHandle;
        r->place = placement->candidate;
        if (goal)
            theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit, kReplace, 0,
                                         goalAt, r->place, 0, goalHandle);
        else
            // An attack on no object is dropped by the unit: it goes to its place instead.
            theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit, kReplace, 0, r->place, r->place,
                                  r->place, 0, handleOf(unit), 1, 0, 0);
    }
    resetFormation();
}

// ---- capturing, boarding, repairing, upgrading --------------------------------------------------

void aiActionEngine::actionCapture() {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    commandObj* target = objectOf(b->targetHandle);
    // The battalion is kept when the target is gone; actionAttack would release it.
    if (!target) {
        gameError.ignore("Eep woz ere");
        return;
    }
    // Only the leader receives the order, not the other members.
    if (commandObj* leader = objectOf(b->leaderHandle))
        theJx.orders.sendTargetOrder(OM_CAPTURE, ORDER_CAPTURE, leader, kReplace, target);
}

void aiActionEngine::actionBoard() {
    ::battalion* b = current->battalion;
    commandObj* carrier = b ? objectOf(b->targetHandle) : nullptr;
    if (!carrier || !carrier->isCarrier())
        return;
    // Counted down here, because the orders are only sent in this loop and the carrier's own
    // figures do not yet show those about to board.
    int space = carrier->getCargoSpace();
    int places = carrier->getCargoLimit() - carrier->getCargoCount();
    for (battalionObject* r = b->firstMember; r; r = r->next) {
        if (isBuildingType(r->type) || r->type == kFlag)
            continue;
        commandObj* unit = objectOf(r->handle);
        if (!unit || unit == carrier)
            continue;
        const int size = objectInfo::getCargoSize(unit->objType);
        // A unit too big is passed over while smaller ones may still follow: with a space of 5 and
        // sizes 3, 3 and 1, the first and the third board, if there are two places.
        if (carrier->canCarry(unit) && size <= space && places > 0) {
            theJx.orders.sendTargetOrder(OM_BOARD, ORDER_BOARD, unit, 0, carrier);
            space -= size;
            --places;
        }
    }
}

// Takes robot and target either from the battalion, as its leader and its constructorRecord, or,
// without one, from the packet's two handles. Then it checks both and sends the robot to a free
// place at the building.
void aiActionEngine::actionRepairBuilding() {
    ::battalion* b = current->battalion;
    commandObj* robot = nullptr;
    commandObj* target = nullptr;
    if (b) {
        robot = objectOf(b->leaderHandle);
        target = b->constructorRecord ? objectOf(b->constructorRecord->handle) : nullptr;
    } else {
        robot = objectOf(current->data);
        target = objectOf(current->target);
    }
    if (!target)
        return;
    if (!isBuildingType(target->objType) && target->objType != kFlag) {
        trace("aiActionEngine::actionRepairBuilding() - target object is not a building!");
        return;
    }
    // A robot that is gone ends here too, since the cast of a null pointer gives null.
    auto* repairer = dynamic_cast<sob*>(robot);
    if (!repairer) {
        trace("aiActionEngine::actionRepairBuilding() - repairing object is NULL!");
        return;
    }
    if (objectInfo::getUnitClassOf(repairer->objType) != objectInfo::UNIT_CLASS_CONSTRUCTION) {
        trace("aiActionEngine::actionRepairBuilding() - repairing object is not a construction "
              "unit!");
        return;
    }
    // A flag passes the type test above, but goes on only if its object is also a building, as the
    // search for a place needs one.
    auto* structure = dynamic_cast<building*>(target);
    objpos place;
    if (!structure || !structure->findRepairSpaceAroundBuilding(repairer, place)) {
        trace("aiActionEngine::actionRepairBuilding() - couldn't find a space around building to "
              "move to !");
        return;
    }
    theJx.orders.sendPositionOrder(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, repairer,
                                   kReplace, handleOf(target), place);
}

void aiActionEngine::actionUpgrade() {
    // The object's handle is in data, so an upgrade needs no battalion.
    if (commandObj* object = objectOf(current->data))
        theJx.orders.sendUnitOrder(OM_O, ORDER_UPGRADE, object, 0);
}

// ---- defending --------------------------------------------------------------------------------

void aiActionEngine::actionDefendBuilding() {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    commandObj* target = objectOf(b->targetHandle);
    if (!target) {
        removeBattalion(false);
        return;
    }
    sob* leader = unitOf(b->leaderHandle);
    // A free place next to the building for the leader.
    objpos place = target->updatePosition();
    // place goes in as the building's own position and comes back as the free one. If there is
    // none, the leader is set to null, so that both failures leave by the same way.
    if (leader && !sob::recalculateMoveXYZ(leader, place, target, 0))
        leader = nullptr;
    if (!leader) {
        trace("aiActionEngine::actionDefendBuilding() - couldn't find a space around obj to move "
              "to !");
        return;
    }
    formation& f = *placement;
    // Centred on the leader's new place, so the members gather around him; the height is set to
    // zero.
    f.gridCentre = objpos(place.x, 0.0f, place.z);
    int cx = 0, cz = 0;
    // Marks the cell the leader stands in as occupied, provided it lies in the grid, before the
    // members are placed.
    if (f.cellOf(leader->updatePosition(), cx, cz))
        f.grid[cx][cz] = 1;
    if (battalionObject* record = b->findMember(leader))
        record->place = place;
    // The leader gets his move here, as attackEnemiesNear orders only the others.
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, leader, kReplace, 0, place, place, place, 0,
                          handleOf(leader), 1, 0, 0);
    attackEnemiesNear(b, target->updatePosition(), kDefenceRadius);
}

void aiActionEngine::actionDefendFlag() {
    ::battalion* b = current->battalion;
    if (!b)
        return;
    sob* leader = unitOf(b->leaderHandle);
    if (!leader) {
        trace("aiActionEngine::actionDefendFlag() - battalion has no leader !");
        return;
    }
    commandObj* flag = objectOf(b->targetHandle);
    objpos place = flag ? flag->updatePosition() : objpos();
    // Without a flag the search is not tried. Either failure leaves the battalion as it was,
    // without an order.
    if (!flag || !sob::recalculateMoveXYZ(leader, place, flag, 0)) {
        trace("aiActionEngine::actionDefendFlag() - couldn't find a space around flag to move to "
              "!");
        return;
    }
    // The whole battalion moves to the place found beside the flag; no member is given a place or
    // a target of its own here.
    sob::moveBattalionTo(b, place, 0);
}

// ---- the archive ------------------------------------------------------------------------------

void aiActionEngine::serialize(poCArchive& archive, bool loading) {
    // The record is the count, the packets, the running action, the owner and the failure count.
    // Writing and reading share the calls, so both keep this order.
    int32_t count = loading ? 0 : queued();
    archive.serialize(count, loading);
    // The count is checked before the vector is sized by it; a damaged one could otherwise ask for
    // a huge amount of memory.
    if (loading && !archive.isFailed() &&
        (count < 0 || !archive.checkCount(uint64_t(count), 2, "aiActionEngine's queue")))
        return;
    std::vector<aiActionPacket*> packets;
    if (!loading)
        for (node* at = head; at; at = at->next)
            packets.push_back(at->packet);
    // When reading, this makes the null pointers that the loop below fills; when writing, the size
    // is already right.
    packets.resize(size_t(count));
    for (aiActionPacket*& p : packets)
        archive.serialize(p, loading);
    // Running action and owner are read into locals, so a failed archive leaves these members as
    // they were.
    aiActionPacket* running = current;
    archive.serialize(running, loading);
    player* self = owner;
    archive.serialize(self, loading);
    archive.serialize(failureCount, loading);
    if (!loading || archive.isFailed())
        return;
    owner = self;
    // The formation is not in the archive; it holds nothing that outlasts an action, so a new one
    // is made.
    delete placement;
    placement = new formation();
    // An engine is read only as it stands between actions. A packet under way would have no node
    // in the queue to belong to.
    if (running) {
        archive.fail("aiActionEngine: an action under way");
        return;
    }
    std::set<const aiActionPacket*> seen;
    // All packets are checked before the first is linked. One that is missing would be followed as
    // null later, and one listed twice or claimed by another owner would be deleted twice.
    for (aiActionPacket* p : packets)
        if (!p || !seen.insert(p).second || archive.isClaimed(p)) {
            archive.fail("aiActionEngine: an action missing or queued twice");
            return;
        }
    for (aiActionPacket* p : packets) {
        // Marks the packet as owned, so that a later reader who finds it in the same archive can
        // refuse it by isClaimed.
        archive.claim(p);
        auto* n = new node;
        // Linked by hand and not through append, so the battalions' actionPacket is not set here.
        n->packet = p;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
    }
    // Set last, when the queue is complete; from here on the destructor deletes nodes and packets.
    ownsQueue = true;
}
