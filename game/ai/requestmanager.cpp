// The request manager: the queue, the dispatch by kind and context, and each request's service:
// factory choice by score for units, construction battalions for buildings, attack forces from
// the effectiveness matrix, captures with their counter-measures, repairs, upgrades, defence.
#include "ai/requestmanager.h"

#include "ai/actionengine.h"
#include "ai/aiarchive.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/packetqueue.h"
#include "ai/recon.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "buildings/commandcent.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/const_rob.h"
#include "world/comandob.h"
#include "world/comtimer.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>
#include <set>
#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<aiRequestManager> managerFactory("aiRequestManager");
poNDynCreate::factory<aiRequestPacket> packetFactory("aiRequestPacket");

// Object type numbers. Units run from 1 to 31 and buildings from 32 to 70, the ranges isUnitType
// and isBuildingType test. kFlag lies outside both, so code that treats a flag like a building has
// to name it separately, as composeAttackForce does.
constexpr int32_t kLaser = 1;
constexpr int32_t kPsycho = 2;
constexpr int32_t kPyro = 3;
constexpr int32_t kTough = 4;
constexpr int32_t kSniper = 5;
constexpr int32_t kEngineer = 8;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kHeavyTank = 10;
constexpr int32_t kMediumTank = 12;
constexpr int32_t kAttackCopter = 21;
constexpr int32_t kWasp = 24;
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kAntiTankGun = 52;
constexpr int32_t kHeavyGun = 53;
constexpr int32_t kAntiAirGun = 54;
constexpr int32_t kFlag = 138;
// After this much game time every flag capture counts as contested.
constexpr int64_t kQuietOpening = 60000;
// The distance around a defended building within which composeForceAround looks for enemies to
// answer.
constexpr float kDefenceRadius = 25.0f;
// A capture battalion's rally kind; an attack battalion's.
constexpr int32_t kCaptureRally = 1;
constexpr int32_t kAttackRally = 3;

bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}
bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}

// Handle 0 means no object. The wide parameter takes signed and unsigned handle fields alike, and
// callers must be ready for null because an object can be gone by the time its request is served.
commandObj* objectOf(int64_t handle) {
    return handle != 0 ? obj_index_list::getObject(int32_t(handle)) : nullptr;
}

int32_t handleOf(const commandObj* object) {
    return object ? object->handleRecord.handle : 0;
}

int32_t techOf(int32_t type) {
    return int32_t(objectInfo::getTechLevelOf(type));
}

// For trace text only. A number outside the table, an empty table entry and a record without a
// name all give the same placeholder, so the result can be printed without a check.
const char* displayName(int32_t type) {
    objectInfo* record = type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    const char* name = record ? record->getTextName() : nullptr;
    return name ? name : "OT_NULL";
}

// A draw among n candidates from the gameplay generator.
int32_t drawIndex(int32_t n) {
    // For n = 3 the draw lies between 0 and 2.99 and truncates to 0, 1 or 2; the clamp catches
    // rounding at either end. n must be at least 1, since n = 0 would give -1; callers test the
    // list's count first.
    const auto i = int32_t(gameRandom.get(0.0f, float(n) - 0.01f));
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}

// The building class that makes a unit type.
int32_t factoryClassOf(int32_t type) {
    // Construction units come from the command centre, not from a factory class of their own. A
    // type without a unit class gives BUILDING_CLASS_NONE, which makes requestConstructUnit skip
    // its search for a factory.
    switch (objectInfo::getUnitClassOf(type)) {
    case objectInfo::UNIT_CLASS_AIR:
        return objectInfo::BUILDING_CLASS_AIR_FACTORY;
    case objectInfo::UNIT_CLASS_GROUND:
        return objectInfo::BUILDING_CLASS_GROUND_FACTORY;
    case objectInfo::UNIT_CLASS_GROUND_VEHICLE:
        return objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY;
    case objectInfo::UNIT_CLASS_GROUND_ROBOT:
        return objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY;
    case objectInfo::UNIT_CLASS_SEA:
        return objectInfo::BUILDING_CLASS_SEA_FACTORY;
    case objectInfo::UNIT_CLASS_CONSTRUCTION:
        return objectInfo::BUILDING_CLASS_COMMAND_CENTRE;
    default:
        return objectInfo::BUILDING_CLASS_NONE;
    }
}

// A build of a building of the class is on some construction robot's queue (a build move or a
// build-now order).
bool robotBuildsClass(player* p, int32_t buildingClass) {
    for (int32_t slot = 0; slot < p->getStoreSize(kConstructionRobot); ++slot) {
        commandObj* robot = p->getStored(kConstructionRobot, slot);
        if (!robot)
            continue;
        // The whole queue is walked, not just the running order, so a build planned for later
        // counts too. The building range test comes first because the packet's value need not be a
        // building type on a move order.
        for (const order* o = robot->orders.head; o; o = o->next) {
            const int32_t type = o->packet.type;
            const int32_t building = o->packet.value;
            if ((type == ORDER_BUILD_NOW || type == ORDER_MOVE) && isBuildingType(building) &&
                int32_t(objectInfo::getBuildingClassOf(building)) == buildingClass)
                return true;
        }
    }
    return false;
}

// A factory in any other state, GS_BUILD for one, is no candidate for a unit request.
bool isFactoryState(uint16_t state) {
    return state == GS_WORK || state == GS_UNDER_REPAIR || state == GS_MANUFACTURE;
}

// The idle pooled units of each unit type (index 0 unused).
void countIdle(nullBattalion* pool, int32_t (&counts)[32]) {
    // Cleared before the pool test, so a player without a pool gets all zeros and not the caller's
    // uninitialised array.
    for (int32_t& c : counts)
        c = 0;
    if (!pool)
        return;
    for (int32_t type = 1; type <= 31; ++type)
        for (battalionObject* r = pool->firstRecordOfType(type); r; r = r->next) {
            auto* unit = dynamic_cast<sob*>(r->unit());
            if (unit && unit->isIdle())
                ++counts[type];
        }
}

// The battalion that holds a unit's record (its pool included); null for none.
battalion* battalionOf(const commandObj* unit) {
    return unit && unit->battalion && unit->battalion->active ? unit->battalion->owner : nullptr;
}

// A robot that serves another capture whose target it is nearer to stays there.
bool servesNearerCapture(commandObj* robot, const objpos& target) {
    battalion* other = battalionOf(robot);
    if (!other || other->action != AP_ACTION_CAPTURE)
        return false;
    commandObj* theirs = objectOf(other->targetHandle);
    if (!theirs)
        return false;
    // Both distances start at the robot, so squares are enough. A robot 5 away from its own target
    // and 8 from the new one compares 25 with 64 and stays; at equal distances it may be taken.
    const objpos& at = robot->position;
    return at.distanceSquaredXZ(theirs->position) < at.distanceSquaredXZ(target);
}

} // namespace

// ---- aiRequestPacket --------------------------------------------------------------------------

void aiRequestPacket::serialize(poCArchive& archive, bool loading) {
    // The field order is the archive's format, the same for saving and loading. The territory
    // travels as a table index because its pointer means nothing in another session.
    aiArchive::word(archive, kind, loading);
    aiArchive::word(archive, context, loading);
    aiArchive::word(archive, objectType, loading);
    archive.serialize(target, loading);
    // The territory by its number in the level's tables (-1 none).
    int32_t number = loading ? -1 : territory::indexOf(where);
    archive.serialize(number, loading);
    archive.serialize(position, loading);
    archive.serialize(persistent, loading);
    if (!loading || archive.isFailed())
        return;
    // Only loading gets here. The ranges matter because objectType indexes the catalogue table and
    // kind selects the service in dispatch. The target handle is not tested: dispatch looks it up
    // when the request is served and copes with a missing object.
    if (kind < aiRequestManager::RP_CONSTRUCT || kind > aiRequestManager::RP_DEFEND ||
        context < AP_CTYPE_NULL || context >= AP_CTYPE_MAX || objectType < 0 ||
        objectType >= kObjectTypes || !territory::readNumber(archive, number, where))
        archive.fail("aiRequestPacket: kind %d, context %d, type %d or territory %d is none",
                     int(kind), int(context), int(objectType), int(number));
}

// ---- making and ending ------------------------------------------------------------------------

aiRequestManager::aiRequestManager() : ownsQueue(false) {
    // ownsQueue starts false here and serialize raises it only after a complete load, so a manager
    // whose load failed deletes no packets.
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

aiRequestManager::aiRequestManager(player* owner) : owner(owner) {
    // The services hand much of their result to the player's action engine, so one is made here
    // when the player has none yet. The player takes the new engine.
    if (owner && !owner->getActionEngine())
        owner->setActionEngine(new aiActionEngine(owner));
}

aiRequestManager::~aiRequestManager() {
    if (ownsQueue)
        deleteQueue();
}

void aiRequestManager::deleteQueue() {
    // The next node is read before the current one is deleted. The loop leaves head null, and tail
    // has to follow or a later append would link to a deleted node.
    while (node* n = head) {
        head = n->next;
        delete n->packet;
        delete n;
    }
    tail = nullptr;
}

int32_t aiRequestManager::queued() const {
    return aiPacketQueue::length(head);
}

aiRequestPacket* aiRequestManager::queuedAt(int32_t index) const {
    return aiPacketQueue::packetAt(head, index);
}

// ---- queueing ---------------------------------------------------------------------------------

aiRequestPacket* aiRequestManager::append(aiRequestPacket* packet) {
    // The queue takes over the packet: process deletes it after its dispatch, and deleteQueue
    // deletes those still waiting.
    auto* n = new node;
    n->packet = packet;
    aiPacketQueue::append(head, tail, n);
    return packet;
}

aiRequestPacket* aiRequestManager::queueRequest(int32_t kind, int32_t context, int32_t type) {
    // The packet is queued before its place or target is known. That works because nothing is
    // served until process runs, so the variants below can still fill in the returned packet. It
    // stays the queue's property and must not be used once process has served it.
    auto* p = new aiRequestPacket;
    p->kind = kind;
    p->context = context;
    p->objectType = type;
    return append(p);
}

aiRequestPacket* aiRequestManager::queueRequestAtUnit(int32_t kind, int32_t context, int32_t type,
                                                      uint32_t unit) {
    // For a building request the unit marks the place to build, and it goes before a territory or
    // a position when requestConstructBuilding picks the site.
    aiRequestPacket* p = queueRequest(kind, context, type);
    p->target = unit;
    return p;
}

aiRequestPacket* aiRequestManager::queueRequestInTerritory(int32_t kind, int32_t context,
                                                           int32_t type, territory* where) {
    aiRequestPacket* p = queueRequest(kind, context, type);
    p->where = where;
    return p;
}

aiRequestPacket* aiRequestManager::queueRequestAtPosition(int32_t kind, int32_t context,
                                                          int32_t type, const objpos& position) {
    aiRequestPacket* p = queueRequest(kind, context, type);
    p->position = position;
    return p;
}

aiRequestPacket* aiRequestManager::queueTargetRequest(int32_t kind, int32_t context,
                                                      uint32_t target, int32_t persistent) {
    // The type stays 0, and dispatch relies on that: it serves a flag capture only when objectType
    // is 0. persistent is passed on to the battalion made for a flag capture or an attack on a
    // building.
    aiRequestPacket* p = queueRequest(kind, context, 0);
    p->target = target;
    p->persistent = persistent;
    return p;
}

// ---- the frame's work -------------------------------------------------------------------------

void aiRequestManager::process() {
    // The last node is noted before the first dispatch, and the loop stops after it. Requests
    // appended while others are served therefore wait for the next call, so a service that queues
    // a new request cannot keep this loop running for ever.
    node* last = tail;
    while (last && head) {
        node* n = head;
        current = n->packet;
        dispatch();
        // The link is read after the dispatch, not before, because the service may have appended a
        // request behind this very node. Read earlier, the link could be null and the new request
        // would be lost.
        head = n->next;
        if (!head)
            tail = nullptr;
        delete current;
        // current is set only while a request is being served. The services read it instead of
        // taking parameters, and serialize refuses an archive in which it is set.
        current = nullptr;
        const bool done = n == last;
        delete n;
        if (done)
            break;
    }
    // Tried again on each call until the command centre stands inside a known territory. Once
    // found, the home territory is not looked up again here, even if the centre is lost.
    if (!homeTerritory && owner)
        if (commandObj* centre = objectOf(owner->getCommandCentreHandle())) {
            const int index = territory::findAt(centre->position);
            if (index >= 0 && index < MAX_TERRITORIES)
                homeTerritory = territories[index];
        }
}

void aiRequestManager::dispatch() {
    // A request whose kind and context do not match, or whose needed target no longer exists, is
    // dropped without notice, since process deletes the packet afterwards in any case. A service
    // that wants another attempt has to go through the resource manager.
    const aiRequestPacket& p = *current;
    commandObj* target = objectOf(p.target);
    switch (p.kind) {
    case RP_CONSTRUCT:
        if (p.context == AP_CTYPE_UNIT)
            requestConstructUnit();
        else if (p.context == AP_CTYPE_BUILDING)
            requestConstructBuilding(false);
        return;
    case RP_CONSTRUCT_EXACT_POS:
        if (p.context == AP_CTYPE_BUILDING)
            requestConstructBuilding(true);
        return;
    case RP_ATTACK:
        if ((p.context == AP_CTYPE_UNIT || p.context == AP_CTYPE_BUILDING) && target)
            requestAttack(target);
        return;
    case RP_CAPTURE:
        if ((p.context == AP_CTYPE_UNIT || p.context == AP_CTYPE_BUILDING) && target)
            requestCaptureObject(target);
        else if (p.context == AP_CTYPE_FLAG && p.objectType == 0)
            if (auto* flag = dynamic_cast<terrFlag*>(target))
                requestCaptureFlag(flag, p.persistent);
        return;
    case RP_REPAIR:
        if (p.context == AP_CTYPE_BUILDING && target)
            requestRepairBuilding(target);
        return;
    case RP_UPGRADE:
        if (p.context == AP_CTYPE_BUILDING) {
            // The packet's target is not used for a building: requestUpgrade works on the player's
            // command centre.
            requestUpgrade();
        } else if (p.context == AP_CTYPE_FLAG && target && owner) {
            if (aiActionEngine* engine = owner->getActionEngine())
                engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_FLAG, uint32_t(handleOf(target)),
                                    kFlag, nullptr);
        }
        return;
    case RP_DEFEND:
        if (p.context == AP_CTYPE_BUILDING && target)
            requestDefendBuilding(target);
        return;
    default:
        return;
    }
}

void aiRequestManager::askForUpgrade(int32_t type, const char* what) {
    // The caller must have checked owner. The upgrade is asked for only while none is wanted yet,
    // so a row of requests above the tech level leads to a single command centre upgrade.
    aiResourceManager* resources = owner->getResourceManager();
    if (resources && !resources->isCommandCentreUpgradeWanted()) {
        resources->requestUpgrade(kCommandCentre);
        trace("aiRequestManager::%s - upgrade requested (%s)", what, displayName(type));
    }
}

// ---- units ------------------------------------------------------------------------------------

void aiRequestManager::requestConstructUnit() {
    if (!owner)
        return;
    // The service runs in stages: collect the factories that could make the unit, choose the one
    // that would be ready soonest, check the tech level, then queue the action. A missing factory
    // is dealt with before a missing tech level, so a factory can be asked for even while the unit
    // is still out of reach.
    aiResourceManager* resources = owner->getResourceManager();
    const int32_t type = current->objectType;
    const int32_t buildingClass = factoryClassOf(type);

    std::vector<Object> candidates;
    if (buildingClass != objectInfo::BUILDING_CLASS_NONE)
        for (int32_t building = 32; building <= 70; ++building) {
            if (int32_t(objectInfo::getBuildingClassOf(building)) != buildingClass ||
                owner->getTypeCount(building) <= 0)
                continue;
            for (int32_t slot = 0; slot < owner->getStoreSize(building); ++slot) {
                commandObj* factory = owner->getStored(building, slot);
                // A store slot can be empty, and a factory already marked as killed can still be
                // in the store.
                if (!factory || !isFactoryState(factory->state) ||
                    (factory->flags & game_object::kKilledFlag))
                    continue;
                // The score is the time until the factory could start: its build queue, one
                // upgrade for each level it lacks, and a repair if damaged. With a queue of 20000
                // and one missing level worth 30000 it scores 50000 and loses to an upgraded
                // factory with a queue of 45000.
                uint32_t score = factory->orders.estimateBuildQueueTime(factory);
                for (int32_t level = factory->upgradeLevel; level < techOf(type); ++level)
                    score +=
                        commandObjTimer(commandObjTimer::kUpgrade, building).getDuration(false);
                if (factory->health < factory->maxHealth)
                    score += commandObjTimer(commandObjTimer::kRepair, building).getDuration(false);
                candidates.push_back({factory, score});
            }
        }

    if (candidates.empty()) {
        if (resources) {
            // A factory may already be on its way in three places: waiting in the resource
            // manager, counted in its building class value, or on a construction robot's queue.
            // Without all three tests, each failed unit request could order another factory.
            const bool asked =
                resources->isClassWaiting(resourceTable::kBuildings, buildingClass) ||
                resources->getBuildingClassValue(buildingClass) > 0 ||
                robotBuildsClass(owner, buildingClass);
            if (!asked)
                if (const int32_t factoryType =
                        objectInfo::pickBuildingOfClass(gameRandom, buildingClass))
                    resources->requestBuildBuilding(factoryType, 1);
            // Done whether or not a new factory was asked for: the unit request is cancelled, as
            // nothing can make the unit now.
            resources->factoryLost(buildingClass);
            resources->cancelBuildRequest(resourceTable::kUnits, type);
        }
        return;
    }
    // Among equal scores the one found last wins.
    const Object* best = &candidates.back();
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if (it->score < best->score)
            best = &*it;

    // The unit request is cancelled here and not put back, unlike a building request, which
    // requestConstructBuilding queues again with its place.
    if (owner->getTechLevel() < techOf(type)) {
        askForUpgrade(type, "requestConstructUnit");
        if (resources) {
            resources->markUnitsAboveTechLevel(owner->getTechLevel());
            resources->cancelBuildRequest(resourceTable::kUnits, type);
        }
        return;
    }
    aiActionEngine* engine = owner->getActionEngine();
    if (!engine)
        return;
    commandObj* factory = best->factory;
    // A damaged factory is repaired first and the unit is not queued in this pass. The repair time
    // was part of the score, so a damaged factory gets here only if it still came out best.
    if (factory->health < factory->maxHealth)
        engine->queueAction(AP_ACTION_REPAIR, AP_CTYPE_BUILDING, uint32_t(handleOf(factory)),
                            factory->objType, battalionOf(factory));
    else
        engine->queueAction(AP_ACTION_CONSTRUCT, AP_CTYPE_UNIT, uint32_t(handleOf(factory)), type,
                            nullptr);
}

// ---- buildings --------------------------------------------------------------------------------

void aiRequestManager::requestConstructBuilding(bool exact) {
    if (!owner)
        return;
    const aiRequestPacket& p = *current;
    const int32_t type = p.objectType;
    // The site comes from the first of these that applies: the target unit's position, the
    // territory's flag, the given position. If the target handle no longer finds its object and no
    // territory is given, the request is dropped, because no flag can be found.
    commandObj* unit = objectOf(p.target);
    territory* where = unit ? nullptr : p.where;
    objpos at;
    if (unit) {
        at = unit->position;
    } else if (p.target != 0 || where) {
        // The flag now standing in the territory goes before its home flag; a territory with
        // neither has no place to build around.
        terrFlag* flag =
            where ? (where->currentFlag ? where->currentFlag : where->homeFlag) : nullptr;
        if (!flag)
            return;
        // A position counts as given only when its x is not 0, the value that marks an unset one
        // here.
        at = flag->position;
    } else if (p.position.x != 0.0f) {
        at = p.position;
    } else {
        return;
    }

    if (owner->getTechLevel() < techOf(type)) {
        askForUpgrade(type, "requestConstructBuilding");
        if (aiResourceManager* resources = owner->getResourceManager()) {
            resources->markBuildingsAboveTechLevel(owner->getTechLevel());
            // The request goes back to the resource manager with the same kind of place it came
            // with, so it can return once the upgrade is done. The test is on the handle, not on
            // the object found, so a request made for a unit stays tied to that unit.
            if (p.target != 0)
                resources->requeueForBuilder(resourceTable::kBuildings, type, int32_t(p.target));
            else if (p.where)
                resources->requeueForTerritory(resourceTable::kBuildings, type, p.where);
            else
                resources->requeueAtPosition(resourceTable::kBuildings, type, p.position);
        }
        return;
    }

    battalion* b = nullptr;
    // The battalion is made by the same kind of place as the site above. exact matters only for a
    // plain position; around a unit or in a territory both request kinds build alike.
    if (unit)
        b = owner->createBattalionAroundUnit(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING, unit, type, 1);
    else if (where)
        b = owner->createBattalionForZone(AP_ACTION_CONSTRUCT, AP_CTYPE_BUILDING, where, type, 1);
    else
        b = owner->createBattalionAtPosition(exact ? AP_ACTION_CONSTRUCT_EXACT_POS
                                                   : AP_ACTION_CONSTRUCT,
                                             AP_CTYPE_BUILDING, at, type, 1);
    if (!b)
        return;
    // One construction robot is the whole battalion and leads it. Its count and leader type have
    // to be set before primaryProcess, which starts the battalion towards the site.
    b->addUnitCount(kConstructionRobot, 1);
    b->leaderType = kConstructionRobot;
    b->primaryProcess(at);
}

// ---- attacks ----------------------------------------------------------------------------------

void aiRequestManager::requestAttack(commandObj* target) {
    // A missing owner and a failed creation both end up as a null battalion, so one test covers
    // both.
    battalion* b =
        owner ? owner->createBattalionAroundUnit(AP_ACTION_ATTACK, current->context, target, 0, 0)
              : nullptr;
    if (!b)
        return;
    // Only an attack on a building takes over the persistent mark; a battalion sent against a unit
    // keeps its own default.
    if (current->context == AP_CTYPE_BUILDING)
        b->persistent = current->persistent;
    composeAttackForce(b, target);
}

void aiRequestManager::rallyAndFill(battalion* b, int32_t kind, const objpos& at) {
    // If no rally point can be chosen for the goal, one near the base is used, so the battalion
    // has a point either way. Call this last: primaryProcess works with the unit counts and leader
    // type the caller has set by then.
    if (!b->chooseReccePoint(kind, at, true))
        b->setReccePointNearBase(kind);
    b->primaryProcess();
}

void aiRequestManager::composeAttackForce(battalion* b, commandObj* target) {
    if (!b || !target || !owner)
        return;
    const int32_t stance = owner->aiAttackStance;
    const int32_t techLevel = owner->getTechLevel();
    // The slack widens the choice of counter types: stance 1 gets 0.3, stance 2 gets 0.2 and
    // others 0.1, with 0.1 more at campaign difficulty 2. Stance 1 at that difficulty therefore
    // passes 0.4 to findCounterTypes.
    float slack = stance == 1 ? 0.3f : stance == 2 ? 0.2f : 0.1f;
    if (campaignDifficulty == 2)
        slack += 0.1f;
    const int32_t type = target->objType;
    oxCList<int32_t> counters;
    float wanted = 0.0f;
    // Buildings and flags are measured in psychos: the force must reach the average strength of
    // one psycho times 4 minus the stance, so three psychos' worth at stance 1 and one at stance
    // 3.
    if (isBuildingType(type) || type == kFlag) {
        findCounterTypes(counters, type, techLevel, 0.05f, slack);
        wanted = getTypeEffectivenessAverage(kPsycho) * float(4 - stance);
    } else {
        // A sea target gets no counter types, so the list stays empty, the drawing loop is skipped
        // and the force comes from the copters or psychos further down.
        if (objectInfo::getUnitClassOf(type) != objectInfo::UNIT_CLASS_SEA)
            findCounterTypes(counters, type, techLevel, 0.05f, slack);
        const float own = getTypeEffectivenessAverage(type);
        // A unit target is matched by its own strength times 4 minus the stance. If it has no
        // strength on record, psychos serve as the measure, with one more than a building would
        // get at the same stance.
        wanted = own > 0.0f ? own * float(4 - stance)
                            : getTypeEffectivenessAverage(kPsycho) * float(5 - stance);
    }

    float sum = 0.0f;
    int32_t last = 0;
    int32_t added = 0;
    // A type of no strength would never fill the force: it leaves the list.
    while (counters.count > 0 && sum < wanted && added < kMaxForce) {
        // A drawn type stays in the list and can be drawn again. With 1.0 wanted and a single
        // counter type of strength 0.4 the sum goes 0.4, 0.8, 1.2, so three units are added.
        // Removing a useless type keeps the loop finite, since such a draw raises neither sum nor
        // added.
        const int32_t at = drawIndex(counters.count);
        const int32_t chosen = counters[at];
        const float strength = getTypeEffectivenessAverage(chosen);
        if (!isUnitType(chosen) || !(strength > 0.0f)) {
            counters.removeAt(at);
            continue;
        }
        b->addUnitCount(chosen, 1);
        sum += strength;
        last = chosen;
        ++added;
    }
    // Copters fill up a force that stayed too weak, and an anti-tank gun draws them even if the
    // sum was reached.
    if (sum < wanted || type == kAntiTankGun) {
        auto addCopters = [&](int32_t copter) {
            const float strength = getTypeEffectivenessAverage(copter);
            if (!(strength > 0.0f))
                return;
            // The count is worked out from the full wanted strength, not from what is still
            // lacking: 1.0 wanted at 0.3 per copter gives 3. It is then cut to the room left under
            // kMaxForce, and a full force gets none.
            int32_t n = int32_t(wanted / strength);
            if (n > kMaxForce - added)
                n = kMaxForce - added;
            if (n <= 0)
                return;
            b->addUnitCount(copter, n);
            added += n;
            last = copter;
        };
        // The tech level decides: two psychos while attack copters are out of reach, attack
        // copters until wasps are available, wasps after that.
        if (techOf(kAttackCopter) > techLevel) {
            b->addUnitCount(kPsycho, 2);
            added += 2;
            last = kPsycho;
        } else if (techOf(kWasp) > techLevel) {
            addCopters(kAttackCopter);
        } else {
            addCopters(kWasp);
        }
    }
    // The type added last leads, so copters lead whenever they were added; the leader type is 0
    // when the force stayed empty.
    b->leaderType = last;
    rallyAndFill(b, kAttackRally, target->position);
}

void aiRequestManager::composeForceAround(battalion* b, const objpos& position, float radius) {
    if (!b || !owner)
        return;
    const int32_t techLevel = owner->getTechLevel();
    commandObj* goal = objectOf(b->targetHandle);
    // The enemies first: no query runs while the battalion fills.
    std::vector<int32_t> enemies;
    if (theObjectMap) {
        theObjectMap->beginRadiusQuery(position, radius, OBJMAP_COMMAND);
        while (game_object* found = theObjectMap->nextInRadius(nullptr)) {
            auto* object = dynamic_cast<commandObj*>(found);
            // The battalion's own target is left out, so only the enemies standing around it are
            // answered.
            if (object && object != goal && object->owner && owner->isEnemyOf(object->owner))
                enemies.push_back(object->objType);
        }
    }
    using picker = OBJ_TYPE (*)(oxCRandom&, int, OBJ_TYPE, int);
    for (int32_t type : enemies) {
        int32_t counter = findBestCounterType(type, techLevel);
        const bool building = isBuildingType(type);
        const bool sea = building ? objectInfo::getBuildingClassOf(type) ==
                                        objectInfo::BUILDING_CLASS_SEA_FACTORY
                                  : objectInfo::getUnitClassOf(type) == objectInfo::UNIT_CLASS_SEA;
        // Each enemy gets one counter unit. The best counter from the matrix is used when it is a
        // unit type; otherwise random picks are tried up to kPickTries times, and an enemy without
        // a result adds nothing.
        for (int tries = 0; !isUnitType(counter) && tries < kPickTries; ++tries) {
            counter = 0;
            if (sea) {
                const picker pick = building ? &objectInfo::pickSiegeAttackerInClassAtTech
                                             : &objectInfo::pickAttackerInClassAtTech;
                // The classes are in order of preference and the loop stops at the first one the
                // tech level reaches, even if its pick comes back empty. Later classes are
                // therefore not a fallback for a failed pick, only for a missing tech level.
                for (int cls :
                     {objectInfo::UNIT_CLASS_SEA, objectInfo::UNIT_CLASS_AIR,
                      objectInfo::UNIT_CLASS_GROUND_VEHICLE, objectInfo::UNIT_CLASS_GROUND_ROBOT})
                    if (techLevel >= objectInfo::getMinUnitClassTechLevel(cls)) {
                        counter = pick(gameRandom, cls, type, techLevel);
                        break;
                    }
            } else {
                counter =
                    building
                        ? objectInfo::pickNonSeaSiegeAttackerAtTech(gameRandom, type, techLevel)
                        : objectInfo::pickNonSeaAttackerAtTech(gameRandom, type, techLevel);
            }
        }
        if (isUnitType(counter))
            b->addUnitCount(counter, 1);
    }
    rallyAndFill(b, kCaptureRally, position);
}

// ---- captures ---------------------------------------------------------------------------------

void aiRequestManager::requestCaptureObject(commandObj* target) {
    trace("aiRequestManager::requestCaptureObject - %s", displayName(target->objType));
    int32_t context = AP_CTYPE_NULL;
    // Of the units only types 10 to 31 can be captured this way; types 1 to 9 leave the context
    // null and the request ends below.
    if (target->objType >= 10 && target->objType <= 31)
        context = AP_CTYPE_UNIT;
    else if (isBuildingType(target->objType))
        context = AP_CTYPE_BUILDING;
    if (context == AP_CTYPE_NULL || !owner) {
        trace("aiRequestManager::requestCaptureObject - _obj not vehicle or building");
        return;
    }
    battalion* b = owner->createBattalionAroundUnit(AP_ACTION_CAPTURE, context, target, 0, 0);
    if (!b)
        return;
    nullBattalion* pool = owner->getNullBattalion();
    const objpos at = target->position;

    float d1 = 0.0f, d2 = 0.0f;
    commandObj* second = nullptr;
    // The nearest robot is taken unless it serves another capture it is closer to; then the second
    // nearest is tried under the same rule. The pool is asked only when both have to stay where
    // they are.
    commandObj* robot = owner->findNearestTwoRobots(at, d1, second, d2);
    if (robot && servesNearerCapture(robot, at)) {
        robot = second;
        if (robot && servesNearerCapture(robot, at)) {
            float d = 0.0f;
            robot = pool ? pool->nearestRobot(at, d) : nullptr;
        }
    }

    if (robot) {
        if (b->addUnitCount(robot->objType, 1) != 0)
            return;
        b->leaderType = robot->objType;
        battalion* old = battalionOf(robot);
        if (old) {
            // A robot taken from a working battalion changes the player's allowance for its type,
            // while one from the pool does not. removeUnit gets the new battalion, so the robot
            // moves over in one step; only a robot without any battalion is added directly.
            const bool fromCapture = old != pool && old->action == AP_ACTION_CAPTURE;
            if (old != pool)
                owner->changeAllowance(robot->objType, 1);
            old->removeUnit(robot, b, fromCapture);
        } else {
            b->addUnit(robot);
        }
        // The robot is ordered at once, as this path returns without calling primaryProcess.
        if (battalionObject* record = b->findMember(robot))
            b->orderMember(record);
        return;
    }
    int32_t type = 0;
    // With no robot to send, a random ground robot type within the tech level is asked for. If
    // every try fails, the battalion goes on with no count and no leader type.
    for (int tries = 0; !type && tries < kPickTries; ++tries)
        type = objectInfo::pickRandomUnit(gameRandom, objectInfo::UNIT_CLASS_GROUND_ROBOT,
                                          owner->getTechLevel());
    if (type) {
        b->addUnitCount(type, 1);
        b->leaderType = type;
    }
    b->primaryProcess();
}

void aiRequestManager::requestCaptureFlag(terrFlag* flag, int32_t data) {
    if (!owner)
        return;
    const int32_t stance = owner->aiAttackStance;
    const int32_t techLevel = owner->getTechLevel();
    // Stance 1 looks furthest for defenders, 20, and stance 3 nearest, 10; the rest use 15.
    const float radius = stance == 3 ? 10.0f : stance == 1 ? 20.0f : 15.0f;
    const objpos at = flag->position;
    aiBoltOnManagerManager* boltOns = owner->getBoltOns();
    aiReconManager* recon = boltOns ? boltOns->getReconManager() : nullptr;
    std::vector<int32_t> sighted;
    if (recon) {
        // Enemy units and buildings count, neutral ones do not. Only the types are copied out,
        // because the manager reuses the list for its next query. Without a recon manager the flag
        // is taken to be undefended.
        oxCList<reconDataStruct*>& sightings = recon->findSightings(at, radius, true, false);
        for (int i = 0; i < sightings.count; ++i)
            if (sightings[i])
                sighted.push_back(sightings[i]->type);
    }
    const auto n = int32_t(sighted.size());

    battalion* b =
        owner->createBattalionAroundUnit(AP_ACTION_CAPTURE, AP_CTYPE_FLAG, flag, kFlag, 0);
    if (!b)
        return;
    b->persistent = data;
    // Marks a flag nobody holds: one without an owner or one of the neutral player, number 0.
    b->spareByte = !flag->owner || flag->owner->getPlayerNumber() == 0;

    nullBattalion* pool = owner->getNullBattalion();
    int32_t idle[32];
    countIdle(pool, idle);
    int32_t main = 0;
    // The last match wins, so the list runs from least to most preferred: with idle pyros and
    // snipers the sniper leads, and an idle laser beats them all.
    for (int32_t type : {kPyro, kTough, kPsycho, kSniper, kLaser})
        if (techOf(type) <= techLevel && idle[type] > 0)
            main = type;
    const bool contested = (pool && pool->countOfType(kPsycho) > 0) ||
                           owner->getTypeCount(kRobotFactory) > 0 || flag->takerHandle != 0 ||
                           gameClock.getTime() > kQuietOpening || n > 0;
    // A construction robot goes alone to a quiet flag, meaning early in the game with nobody
    // taking it, nothing sighted, no psycho in the pool and no robot factory. Otherwise a fighting
    // robot leads, a psycho if no suitable type is idle.
    const int32_t leader = contested ? (main ? main : kPsycho) : kConstructionRobot;
    b->addUnitCount(leader, 1);
    b->leaderType = leader;

    const int32_t extra = flag->takerHandle != 0 ? 3 - stance : 0;
    // The escort depends on sightings: a flag being taken adds 3 minus the stance to the number of
    // draws, but only if something was sighted there.
    if (n > 0 && n + extra > 0) {
        int32_t picks = 6;
        float margin = 0.05f;
        // The margin grows from the eighth expected defender on: 7 keep 0.05, while 10 give 4 *
        // 0.03 + 0.05 = 0.17, and stance 2 raises that to 0.27.
        if (n + extra - 6 > 1)
            margin = float(n + extra - 6) * 0.03f + 0.05f;
        if (stance == 2) {
            picks = 5;
            margin += 0.1f;
        } else if (stance == 1) {
            picks = 4;
            margin += 0.2f;
        }
        if (campaignDifficulty == 2)
            margin += 0.1f;
        oxCList<int32_t> counters;
        for (int32_t type : sighted)
            findCounterTypes(counters, type, techLevel, 0.05f, margin);
        // The draws stop at the smaller of picks and n + extra. Three sightings at stance 1 on a
        // flag being taken make 5, but picks is 4, so four units are drawn.
        for (int32_t draws = 0; draws < picks && draws < n + extra && counters.count > 0; ++draws) {
            int32_t wanted = counters[drawIndex(counters.count)];
            int32_t first = 0, second = 0;
            // If the pool has none of the drawn type, up to two substitutes take its place: the
            // second is added on its own and the first goes in through the common line below.
            // Without a substitute the drawn type itself is asked for.
            if (pool && pool->countOfType(wanted) == 0 &&
                findSubstituteTypes(wanted, pool, &first, &second, idle)) {
                trace("Swapping request for %s to request for %s and a %s", displayName(wanted),
                      first ? displayName(first) : "OT_NULL",
                      second ? displayName(second) : "OT_NULL");
                if (second)
                    b->addUnitCount(second, 1);
                if (first)
                    wanted = first;
            }
            b->addUnitCount(wanted, 1);
        }
        int32_t antiTank = 0, heavy = 0, antiAir = 0;
        for (int32_t type : sighted) {
            antiTank += type == kAntiTankGun;
            heavy += type == kHeavyGun;
            antiAir += type == kAntiAirGun;
        }
        const int32_t rating = owner->getCreditRating();
        if (antiTank > 0 && techOf(kAttackCopter) <= techLevel) {
            // One attack copter for every two anti-tank guns, rounded up, so 3 guns bring 2. Wasps
            // depend on the credit rating and number at least one: no heavy gun gives 1, three
            // give 2.
            b->addUnitCount(kAttackCopter, (antiTank + 1) / 2);
            if (techOf(kWasp) <= techLevel && (rating > 2 || (rating == 2 && heavy > 0)))
                b->addUnitCount(kWasp, (heavy + 2) / 2);
        }
        if (antiAir > 0) {
            // Heavy tanks answer anti-air guns at half their number, rounded up. The medium tanks
            // used below that tech level come in slightly larger numbers: against 2 guns one heavy
            // tank or two medium ones.
            if (techOf(kHeavyTank) <= techLevel)
                b->addUnitCount(kHeavyTank, (antiAir + 1) / 2);
            else if (techOf(kMediumTank) <= techLevel)
                b->addUnitCount(kMediumTank, (antiAir + 2) / 2);
        }
        // The pool keeps its units in per-type lists: its engineers are that list's count.
        if (techOf(kEngineer) <= techLevel &&
            (rating >= 2 || (pool && pool->countOfType(kEngineer) > 0)) && recon &&
            recon->getBestTerritoryPriority(flag) < 3)
            b->addUnitCount(kEngineer, 1);
    }
    rallyAndFill(b, kCaptureRally, at);
}

// ---- repairs and upgrades ---------------------------------------------------------------------

void aiRequestManager::requestRepairBuilding(commandObj* building) {
    // Only a building still in GS_BUILD gets a robot here; for any other state the request ends
    // without effect.
    if (!owner || building->state != GS_BUILD)
        return;
    nullBattalion* pool = owner->getNullBattalion();
    const objpos target = building->position;
    objectInfo* robotRecord = objectInfoTable[kConstructionRobot];
    const float speed = robotRecord ? robotRecord->getMovementSpeed() : 0.0f;
    commandObj* chosen = nullptr;
    int64_t best = 0;
    for (int32_t slot = 0; slot < owner->getStoreSize(kConstructionRobot); ++slot) {
        commandObj* robot = owner->getStored(kConstructionRobot, slot);
        if (!robot || (robot->flags & game_object::kKilledFlag))
            continue;
        const uint16_t s = robot->state;
        if (s == GS_DESTROYED || s == GS_DYING || s == GS_DIE || s == GS_DIEXP1)
            continue;
        // Depending on these two tuning values, a robot with a repair target or a build-now order
        // is ruled out. When they are off, such a robot stays in the choice and its queue time
        // counts against it.
        if (robotDiesOnFlagCapture && robot->getRepairTarget())
            continue;
        if (robotDiesOnBuildingManufacture && robot->orders.hasBuildNowOrder())
            continue;
        if (auto* builder = dynamic_cast<constRob*>(robot))
            if (builder->reservedSecond || builder->aiReserved)
                continue;
        // Only robots of the pool are taken, so a player without a pool gets no robot and goes on
        // to the resource manager below.
        if (!pool || battalionOf(robot) != pool)
            continue;
        objpos end;
        // The cost is the time the robot's queue still takes plus the way from where that queue
        // ends, not from where the robot stands now. With equal costs the first slot wins.
        int64_t cost = robot->orders.estimateQueueTime(robot, end);
        // A robot that cannot move is ranked by its queue alone.
        if (speed > 0.0f)
            cost += int64_t(std::sqrt(end.distanceSquaredXZ(target)) / speed);
        if (!chosen || cost < best) {
            chosen = robot;
            best = cost;
        }
    }
    aiResourceManager* resources = owner->getResourceManager();
    if (chosen) {
        if (aiActionEngine* engine = owner->getActionEngine())
            engine->queueActionOnTarget(AP_ACTION_REPAIR, AP_CTYPE_BUILDING,
                                        uint32_t(handleOf(chosen)), uint32_t(handleOf(building)));
        // The mark makes the loop above pass this robot over, so another repair request served in
        // the same frame picks a different one.
        if (auto* builder = dynamic_cast<constRob*>(chosen))
            builder->aiReserved = 1;
        return;
    }
    if (!resources)
        return;
    // Another construction robot is ordered only while the resource manager's value for them is
    // below 3, so repeated repair requests do not pile up robots.
    if (resources->getUnitValue(kConstructionRobot) < 3) {
        resources->requestBuildUnit(kConstructionRobot, 1);
        owner->changeAllowance(kConstructionRobot, -1);
    }
    // The repair is noted as waiting and its current request cancelled, whether or not a robot was
    // ordered.
    resources->noteWaiting(resourceTable::kRepairs, building->objType);
    resources->cancelBuildRequest(resourceTable::kRepairs, building->objType);
}

void aiRequestManager::requestUpgrade() {
    if (!owner)
        return;
    aiResourceManager* resources = owner->getResourceManager();
    commandObj* centre = objectOf(owner->getCommandCentreHandle());
    // Without a command centre there is nothing to upgrade: a new one is asked for and the upgrade
    // is noted as waiting.
    if (!centre) {
        if (resources) {
            resources->requestBuildBuilding(kCommandCentre, 1);
            resources->noteWaiting(resourceTable::kUpgrades, kCommandCentre);
            resources->cancelBuildRequest(resourceTable::kUpgrades, kCommandCentre);
        }
        return;
    }
    if (centre->canUpgrade()) {
        if (aiActionEngine* engine = owner->getActionEngine())
            engine->queueAction(AP_ACTION_UPGRADE, AP_CTYPE_BUILDING, uint32_t(handleOf(centre)),
                                kCommandCentre, nullptr);
        return;
    }
    if (!resources)
        return;
    // A centre that cannot upgrade may lack a building its next level requires; 0 means there is
    // none. It is ordered only if the player has none and the resource manager counts none yet, so
    // repeated upgrade requests do not order it twice.
    const int32_t needed = getCentreRequiredBuilding(owner->getTechLevel());
    if (needed != 0 && owner->getTypeCount(needed) == 0 && resources->getBuildingValue(needed) == 0)
        resources->requestBuildBuilding(needed, 1);
    resources->noteWaiting(resourceTable::kUpgrades, kCommandCentre);
    resources->cancelBuildRequest(resourceTable::kUpgrades, kCommandCentre);
}

// ---- defence ----------------------------------------------------------------------------------

void aiRequestManager::requestDefendBuilding(commandObj* building) {
    // The force has two parts: a few random armed units chosen here, then one counter for each
    // enemy composeForceAround finds near the building. The battalion starts only at the end of
    // that second step.
    battalion* b = owner ? owner->createBattalionAroundUnit(AP_ACTION_DEFEND, AP_CTYPE_BUILDING,
                                                            building, 0, 0)
                         : nullptr;
    if (!b)
        return;
    // The gameplay generator: the second one moves with the menus and differs between machines.
    const auto n = int32_t(gameRandom.get(1.0f, 5.0f));
    // A player below tech level 2 picks as if at level 2.
    const int32_t level = owner->getTechLevel() < 2 ? 2 : owner->getTechLevel();
    const bool seaFactory =
        objectInfo::getBuildingClassOf(building->objType) == objectInfo::BUILDING_CLASS_SEA_FACTORY;
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t type = 0;
        for (int tries = 0; !type && tries < kPickTries; ++tries) {
            // Around a sea factory, sea units come first once the level allows them. If that pick
            // fails, the same try goes on to ground vehicles, or to ground robots while vehicles
            // are out of reach.
            if (seaFactory &&
                level >= objectInfo::getMinUnitClassTechLevel(objectInfo::UNIT_CLASS_SEA))
                type =
                    objectInfo::pickRandomArmedUnit(gameRandom, objectInfo::UNIT_CLASS_SEA, level);
            if (!type) {
                const int cls = level >= objectInfo::getMinUnitClassTechLevel(
                                             objectInfo::UNIT_CLASS_GROUND_VEHICLE)
                                    ? objectInfo::UNIT_CLASS_GROUND_VEHICLE
                                    : objectInfo::UNIT_CLASS_GROUND_ROBOT;
                type = objectInfo::pickRandomArmedUnit(gameRandom, cls, level);
            }
        }
        // A slot for which no type was found stays empty, so the force can be smaller than n and
        // last can remain 0.
        if (!isUnitType(type))
            continue;
        b->addUnitCount(type, 1);
        last = type;
    }
    b->leaderType = last;
    composeForceAround(b, building->position, kDefenceRadius);
}

// ---- the archive ------------------------------------------------------------------------------

void aiRequestManager::serialize(poCArchive& archive, bool loading) {
    // The order is fixed: the count, that many packets, the packet being served, the owner, the
    // home territory's index. The count is checked before use so that a damaged one cannot make
    // the list huge.
    int32_t count = loading ? 0 : queued();
    archive.serialize(count, loading);
    if (loading && !archive.isFailed() &&
        (count < 0 || !archive.checkCount(uint64_t(count), 2, "aiRequestManager's queue")))
        return;
    std::vector<aiRequestPacket*> packets;
    if (!loading)
        for (node* at = head; at; at = at->next)
            packets.push_back(at->packet);
    // When loading, this makes the empty entries the loop fills; when saving, the size is already
    // right.
    packets.resize(size_t(count));
    for (aiRequestPacket*& p : packets)
        archive.serialize(p, loading);
    aiRequestPacket* running = current;
    archive.serialize(running, loading);
    player* self = owner;
    archive.serialize(self, loading);
    int32_t home = loading ? -1 : territory::indexOf(homeTerritory);
    archive.serialize(home, loading);
    if (!loading || archive.isFailed())
        return;
    owner = self;
    // Saving has to happen outside process, when no request is being served. An archive with one
    // under way fails, as there would be no queue node for it.
    if (running || !territory::readNumber(archive, home, homeTerritory)) {
        archive.fail("aiRequestManager: a request under way, or home territory %d is none",
                     int(home));
        return;
    }
    // All packets are checked before the first is queued, so a failed load adds nothing to the
    // queue. A packet listed twice, or claimed by another holder, would otherwise be deleted
    // twice.
    std::set<const aiRequestPacket*> seen;
    for (aiRequestPacket* p : packets)
        if (!p || !seen.insert(p).second || archive.isClaimed(p)) {
            archive.fail("aiRequestManager: a request missing or queued twice");
            return;
        }
    for (aiRequestPacket* p : packets) {
        // Claiming marks the packet as taken, so another holder that makes the same check refuses
        // it. Appending in list order keeps the saved order of service.
        archive.claim(p);
        append(p);
    }
    ownsQueue = true;
}
