// The computer-player actions.
#include "mission/aiactions.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/requestmanager.h"
#include "ai/resourcemanager.h"
#include "dString.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "players/patrol.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include <cstring>

#include "oxlockstep.h"

namespace {
// Each object pairs an action class with a string that spells the same class name. The f names are
// not used again here, so the objects matter only for what their construction does during static
// initialization.
poNDynCreate::factory<eaCStartBuildManager> f1("eaCStartBuildManager");
poNDynCreate::factory<eaCActivateObjTypeAttackManager> f2("eaCActivateObjTypeAttackManager");
poNDynCreate::factory<eaCActivateTerrTakeProgManager> f3("eaCActivateTerrTakeProgManager");
poNDynCreate::factory<eaCActivateTerrAttackManager> f4("eaCActivateTerrAttackManager");
poNDynCreate::factory<eaCActivateTerrRaidManager> f5("eaCActivateTerrRaidManager");
poNDynCreate::factory<eaCActivateTerrDefManagerSpawner> f6("eaCActivateTerrDefManagerSpawner");
poNDynCreate::factory<eaCActivateTerrDefenceManager> f7("eaCActivateTerrDefenceManager");
poNDynCreate::factory<eaCActivateUpgradeManager> f8("eaCActivateUpgradeManager");
poNDynCreate::factory<eaCActivateSkirmishManager> f9("eaCActivateSkirmishManager");
poNDynCreate::factory<eaCSetReconSettings> f10("eaCSetReconSettings");
poNDynCreate::factory<eaCExecuteScript> f11("eaCExecuteScript");
poNDynCreate::factory<eaCEndScript> f12("eaCEndScript");
poNDynCreate::factory<eaCSetAIStance> f13("eaCSetAIStance");
poNDynCreate::factory<eaCSetSkirmishPreference> f14("eaCSetSkirmishPreference");
poNDynCreate::factory<eaCAIon> f15("eaCAIon");
poNDynCreate::factory<eaCAttackNamedObject> f16("eaCAttackNamedObject");
poNDynCreate::factory<eaCBuildObject> f17("eaCBuildObject");
poNDynCreate::factory<eaCConstruct> f18("eaCConstruct");
poNDynCreate::factory<eaCCreateAtFactory> f19("eaCCreateAtFactory");
poNDynCreate::factory<eaCAssignToPath> f20("eaCAssignToPath");
poNDynCreate::factory<eaCStartPatrolPath> f21("eaCStartPatrolPath");
poNDynCreate::factory<eaCStopPatrolPath> f22("eaCStopPatrolPath");
poNDynCreate::factory<eaCJoinPatrolPath> f23("eaCJoinPatrolPath");

// Lies outside the building range 32..70, so isBuildingOrFlag has to test for it separately.
constexpr int32_t kFlagType = 138;
constexpr int32_t kNoRequestValue = -1;

// Both ends of the range count: 32, 70 and 138 pass, while 31, 71 and 137 fail. The build manager
// and the build request use this test before they touch anything of the player's.
bool isBuildingOrFlag(int32_t type) {
    return (type >= 32 && type <= 70) || type == kFlagType;
}
// Type 0 fails. The range ends at 31, right below the first building type, so no type passes both
// this test and isBuildingOrFlag.
bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}

// Takes one parameter per call. The constructors therefore fix the script's parameter order by the
// order of their statements, and swapping two of them makes each read the other's value.
int32_t number(missionParams& params) {
    return eventaction::parseInt(params.next());
}
bool truth(missionParams& params) {
    return eventaction::parseBool(params.next());
}

// Null when no player answers to p, so callers test the result or go through boltOnsOf or
// resourcesOf, which do it for them.
player* acting(unsigned p) {
    return missionPlayer(int64_t(p));
}
aiBoltOnManagerManager* boltOnsOf(unsigned p) {
    player* who = acting(p);
    return who ? who->getBoltOns() : nullptr;
}
// A non-null result also proves that player p exists. The request actions rely on this when they
// later dereference acting(p) without a test of their own.
aiResourceManager* resourcesOf(unsigned p) {
    player* who = acting(p);
    return who ? who->getResourceManager() : nullptr;
}

// A new manager of the type (even beside one that runs), its timing its own; then the
// parameters in the given order. Null when the player has no list or the type cannot be made.
aiBoltOnManager* startManager(unsigned p, int32_t type) {
    // The two zeros stand where eaCExecuteScript passes its period and its key. Managers started
    // here thus have key 0, which is the key eaCActivateSkirmishManager and eaCSetReconSettings
    // search with.
    aiBoltOnManagerManager* list = boltOnsOf(p);
    return list ? list->addBoltOn(type, 0, 0) : nullptr;
}

// The position in the braces is the parameter index: {period, objectType, target, mode} fills 0,
// 1, 2 and 3. Each perform lists the values in its manager's order, which often differs from the
// script's order, so the braces must not be rearranged to match the constructor.
void setAll(aiBoltOnManager* m, std::initializer_list<int32_t> values) {
    int32_t index = 0;
    for (int32_t v : values)
        m->setParameter(index++, v);
}

void serializeBool(poCArchive& archive, bool loading, bool& value) {
    archive.serialize(value, loading);
}

// A reference to one of the level's paths, which the game saves with the level.
void serializePath(poCArchive& archive, bool loading, patrolPath*& path) {
    // The pointer is taken by reference and its address handed on, so loading can fill in the
    // action's own path member.
    archive.serialize(&path, 1, loading);
}
} // namespace

// ---- the managers ---------------------------------------------------------------------------

eaCStartBuildManager::eaCStartBuildManager(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    maximum = number(params);
    buildingType = eventaction::parseObjectType(params.next());
    // Takes as many consecutive parameters as the array has elements; perPass is read only after
    // the last of them.
    for (int32_t& place : places)
        place = eventaction::parseArea(params.next());
    perPass = number(params);
    period = number(params);
    randomOrder = number(params);
    rebuild = number(params);
}

// One function serves both saving and loading, so the two always agree on the order of the fields.
// Reordering, adding or removing a field changes the saved layout. The same holds for the other
// serialize methods below.
void eaCStartBuildManager::serialize(poCArchive& archive, bool loading) {
    // When the base part reports failure, none of this class's own fields are read or written, and
    // on loading they keep the values they had.
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(maximum, loading);
    archive.serialize(buildingType, loading);
    for (int32_t& place : places)
        archive.serialize(place, loading);
    archive.serialize(perPass, loading);
    archive.serialize(period, loading);
    archive.serialize(randomOrder, loading);
    archive.serialize(rebuild, loading);
}

// Returns false on every path, whether or not a manager was started, as do all the perform methods
// here.
bool eaCStartBuildManager::perform(eaCActionQueue*, unsigned p) {
    // Tested before startManager, so an unsuitable type leaves the player's list unchanged instead
    // of adding a manager with nothing valid to build.
    if (!isBuildingOrFlag(buildingType))
        return false;
    aiBoltOnManager* m = startManager(p, aiBoltOnManager::kBuilding);
    if (!m)
        return false;
    setAll(m, {maximum, buildingType, perPass, period, randomOrder, rebuild});
    // The six values above took indexes 0 to 5, so place i goes to 6 + i and the first place to 6.
    // If a value is added to that list, this offset has to grow with it.
    for (int32_t i = 0; i < kPlaces; ++i)
        m->setParameter(6 + i, places[i]);
    return false;
}

eaCActivateObjTypeAttackManager::eaCActivateObjTypeAttackManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    // The script gives the target player before the object type, while both the archive and the
    // manager take the type first.
    target = number(params);
    objectType = eventaction::parseObjectType(params.next());
    period = number(params);
    mode = number(params);
}

void eaCActivateObjTypeAttackManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(objectType, loading);
    archive.serialize(target, loading);
    archive.serialize(period, loading);
    archive.serialize(mode, loading);
}

bool eaCActivateObjTypeAttackManager::perform(eaCActionQueue*, unsigned p) {
    // Only a slot 0..8 that holds a player can be a target.
    if (!missionPlayer(target))
        return false;
    // Script values target 3, type 40, period 60 and mode 1 reach the manager as 60, 40, 3, 1.
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kObjTypeAttack))
        setAll(m, {period, objectType, target, mode});
    return false;
}

eaCActivateTerrTakeProgManager::eaCActivateTerrTakeProgManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    share = number(params);
    flagsPerStep = number(params);
    wait = number(params);
    period = number(params);
}

void eaCActivateTerrTakeProgManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(share, loading);
    archive.serialize(flagsPerStep, loading);
    archive.serialize(wait, loading);
    archive.serialize(period, loading);
}

bool eaCActivateTerrTakeProgManager::perform(eaCActionQueue*, unsigned p) {
    // Here the parameters keep the script's order, so the period ends up at index 3. The territory
    // attack, raid and defence managers take theirs at index 0.
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kTerritoryStartup))
        setAll(m, {share, flagsPerStep, wait, period});
    return false;
}

eaCActivateTerrAttackManager::eaCActivateTerrAttackManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    flagsPerPass = number(params);
    period = number(params);
    selection = truth(params);
}

void eaCActivateTerrAttackManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(flagsPerPass, loading);
    archive.serialize(period, loading);
    serializeBool(archive, loading, selection);
}

bool eaCActivateTerrAttackManager::perform(eaCActionQueue*, unsigned p) {
    // Manager parameters are integers, so the truth value is passed as 1 or 0. The period moves to
    // the front, although the script gives it after flagsPerPass.
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kTerritoryAttack))
        setAll(m, {period, flagsPerPass, selection ? 1 : 0});
    return false;
}

eaCActivateTerrRaidManager::eaCActivateTerrRaidManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    mode = number(params);
    flag = truth(params);
    value = number(params);
    period = number(params);
}

void eaCActivateTerrRaidManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(mode, loading);
    serializeBool(archive, loading, flag);
    archive.serialize(value, loading);
    archive.serialize(period, loading);
}

bool eaCActivateTerrRaidManager::perform(eaCActionQueue*, unsigned p) {
    // The script's last value becomes the manager's first: mode 2, flag true, value 5 and period
    // 30 are set as 30, 2, 1, 5.
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kTerritoryRaid))
        setAll(m, {period, mode, flag ? 1 : 0, value});
    return false;
}

eaCActivateTerrDefManagerSpawner::eaCActivateTerrDefManagerSpawner(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    filter = number(params);
    filterFlag = truth(params);
    period = number(params);
    defencePeriod = number(params);
}

void eaCActivateTerrDefManagerSpawner::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The saved order is not the script's order: filterFlag, read second by the constructor, is
    // stored last.
    archive.serialize(filter, loading);
    archive.serialize(period, loading);
    archive.serialize(defencePeriod, loading);
    serializeBool(archive, loading, filterFlag);
}

bool eaCActivateTerrDefManagerSpawner::perform(eaCActionQueue*, unsigned p) {
    // Two periods are passed side by side, period at index 0 and defencePeriod at index 1. Both
    // are plain integers, so the compiler would not notice if they were swapped.
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kTerritoryDefenceSpawner))
        setAll(m, {period, defencePeriod, filter, filterFlag ? 1 : 0});
    return false;
}

eaCActivateTerrDefenceManager::eaCActivateTerrDefenceManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
    period = number(params);
}

void eaCActivateTerrDefenceManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(area, loading);
    archive.serialize(period, loading);
}

bool eaCActivateTerrDefenceManager::perform(eaCActionQueue*, unsigned p) {
    // Only an existing territory is defended.
    territory* where = scriptarea::territoryOf(area);
    // The action keeps only the area number and looks up the territory each time it is performed.
    // Testing the result before startManager means that no manager is added without a territory to
    // defend.
    if (!where)
        return false;
    if (aiBoltOnManager* m = startManager(p, aiBoltOnManager::kTerritoryDefence)) {
        // Only the period goes in as a numbered parameter. The territory is a pointer and has its
        // own setter, so the manager needs both calls to be fully set up.
        m->setParameter(0, period);
        m->setTerritory(where);
    }
    return false;
}

eaCActivateUpgradeManager::eaCActivateUpgradeManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    // Fills the whole array from consecutive parameters, so the period comes after all the waits
    // in the script, though the manager takes it first.
    for (int32_t& w : waits)
        w = number(params);
    period = number(params);
}

void eaCActivateUpgradeManager::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    for (int32_t& w : waits)
        archive.serialize(w, loading);
    archive.serialize(period, loading);
}

bool eaCActivateUpgradeManager::perform(eaCActionQueue*, unsigned p) {
    aiBoltOnManager* m = startManager(p, aiBoltOnManager::kUpgrade);
    if (!m)
        return false;
    // The period takes index 0, which is why the waits start at 1: wait i goes to 1 + i.
    m->setParameter(0, period);
    for (int32_t i = 0; i < kWaits; ++i)
        m->setParameter(1 + i, waits[i]);
    return false;
}

eaCActivateSkirmishManager::eaCActivateSkirmishManager(missionParams& params)
    : eaCScriptAction(true) {
    setGroup(params.next());
    territoryPlay = truth(params);
}

void eaCActivateSkirmishManager::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        serializeBool(archive, loading, territoryPlay);
}

bool eaCActivateSkirmishManager::perform(eaCActionQueue*, unsigned p) {
    aiBoltOnManagerManager* list = boltOnsOf(p);
    // Unlike the managers started through startManager, this one is not added a second time. If
    // one with key 0 already runs, it stays as it is, and its territoryPlay setting is not changed
    // either.
    if (!list || list->find(aiBoltOnManager::kSkirmish, 0))
        return false;
    if (aiBoltOnManager* m = list->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0))
        m->setParameter(0, territoryPlay ? 1 : 0);
    return false;
}

eaCSetReconSettings::eaCSetReconSettings(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    for (bool& f : flags)
        f = truth(params);
}

void eaCSetReconSettings::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    for (bool& f : flags)
        serializeBool(archive, loading, f);
}

// Only adjusts a recon manager that is already in the list under key 0, and never creates one.
// Performed before such a manager exists, the action has no effect, and the settings are not kept
// for later.
bool eaCSetReconSettings::perform(eaCActionQueue*, unsigned p) {
    aiBoltOnManagerManager* list = boltOnsOf(p);
    aiBoltOnManager* recon = list ? list->find(aiBoltOnManager::kRecon, 0) : nullptr;
    if (recon)
        setAll(recon, {flags[0] ? 1 : 0, flags[1] ? 1 : 0, flags[2] ? 1 : 0});
    return false;
}

// ---- scripts by type and key ----------------------------------------------------------------

eaCExecuteScript::eaCExecuteScript(missionParams& params) : eaCScriptAction(true) {
    // The manager type comes before the group here and in eaCEndScript, whereas the activate
    // actions above read the group first.
    managerType = eventaction::parseManagerType(params.next());
    setGroup(params.next());
    period = number(params);
    key = number(params);
    for (int32_t& v : values)
        v = number(params);
}

void eaCExecuteScript::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The values are stored first, although the constructor reads them last, after the period and
    // key.
    for (int32_t& v : values)
        archive.serialize(v, loading);
    archive.serialize(period, loading);
    archive.serialize(key, loading);
    archive.serialize(managerType, loading);
}

bool eaCExecuteScript::perform(eaCActionQueue*, unsigned p) {
    aiBoltOnManagerManager* list = boltOnsOf(p);
    // A managerType of 0 counts as no type, both here and in eaCEndScript, so such an action
    // leaves the list alone.
    if (!list || managerType == 0)
        return false;
    // Type and key together identify a running script. If the pair is found, that manager is
    // reused and only its values are replaced; the period matters just at creation. For example, a
    // script started with key 7 and period 10, then executed again with key 7 and period 20, gets
    // the new values, but the 20 is not passed on.
    aiBoltOnManager* m = list->find(managerType, key);
    // The list turns the period's seconds into milliseconds within its range.
    if (!m)
        m = list->addBoltOn(managerType, period, key);
    if (!m)
        return false;
    // Runs for a reused manager as well as for a new one, and overwrites all kValues parameters,
    // so nothing set by an earlier execution remains in these indexes.
    for (int32_t i = 0; i < kValues; ++i)
        m->setParameter(i, values[i]);
    return false;
}

eaCEndScript::eaCEndScript(missionParams& params) : eaCScriptAction(true) {
    managerType = eventaction::parseManagerType(params.next());
    setGroup(params.next());
    key = number(params);
}

void eaCEndScript::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(key, loading);
    archive.serialize(managerType, loading);
}

bool eaCEndScript::perform(eaCActionQueue*, unsigned p) {
    // Removes by the same pair of type and key that eaCExecuteScript searches with, so a script
    // must be ended with the key it was started under. The list is tested for null first, since
    // the player may be absent.
    if (aiBoltOnManagerManager* list = boltOnsOf(p); list && managerType != 0)
        list->removeByTypeAndKey(managerType, key);
    return false;
}

// ---- stances, preference, the switch --------------------------------------------------------

eaCSetAIStance::eaCSetAIStance(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    first = number(params);
    second = number(params);
}

void eaCSetAIStance::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(first, loading);
    archive.serialize(second, loading);
}

bool eaCSetAIStance::perform(eaCActionQueue*, unsigned p) {
    // Both stances are replaced together; the script cannot change one and leave the other as it
    // was.
    if (player* who = acting(p)) {
        who->aiAttackStance = first;
        who->aiDefenceStance = second;
    }
    return false;
}

eaCSetSkirmishPreference::eaCSetSkirmishPreference(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    // The pointer is tested before strcmp reads through it. A missing word gives 1, the same as
    // any word other than "Raid".
    const dCString* word = params.next();
    // Only "Raid" as written raids; any other word, "raid" among them, takes progressively.
    preference = word && std::strcmp(word->get(), "Raid") == 0 ? 0 : 1;
}

void eaCSetSkirmishPreference::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(preference, loading);
}

bool eaCSetSkirmishPreference::perform(eaCActionQueue*, unsigned p) {
    if (player* who = acting(p))
        who->skirmishPreference = preference;
    return false;
}

eaCAIon::eaCAIon(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
}

// The action has no data of its own, so only the base part is stored and its result needs no
// check.
void eaCAIon::serialize(poCArchive& archive, bool loading) {
    serializeBase(archive, loading);
}

// Ignores which player it is performed for: aiEnabled is set without reference to a player index.
// Performing it again changes nothing.
bool eaCAIon::perform(eaCActionQueue*, unsigned) {
    aiEnabled = true;
    return false;
}

// ---- requests -------------------------------------------------------------------------------

eaCAttackNamedObject::eaCAttackNamedObject(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    target = eventaction::parseHeroName(params.next());
}

void eaCAttackNamedObject::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(target, loading);
}

// The target is kept as a number and looked up on each call, so the object has to exist at the
// moment the action is performed. If it does not, no request is queued.
bool eaCAttackNamedObject::perform(eaCActionQueue*, unsigned p) {
    commandObj* object = missionObject(target);
    player* who = acting(p);
    aiRequestManager* requests = who ? who->getRequestManager() : nullptr;
    if (!object || !requests)
        return false;
    // Selects the target class for the request: type 33 is attacked as a building, type 12 as a
    // unit. Every type outside 32..70 goes in as a unit.
    const bool building = object->objType >= 32 && object->objType <= 70;
    requests->queueTargetRequest(AP_ACTION_ATTACK, building ? AP_CTYPE_BUILDING : AP_CTYPE_UNIT,
                                 target, kNoRequestValue);
    return false;
}

eaCBuildObject::eaCBuildObject(missionParams& params) : eaCScriptAction(true) {
    buildingType = eventaction::parseObjectType(params.next());
    place = eventaction::parseArea(params.next());
    // The group is the last parameter here, not the first as in most of the other actions.
    setGroup(params.next());
}

void eaCBuildObject::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(buildingType, loading);
    archive.serialize(place, loading);
}

bool eaCBuildObject::perform(eaCActionQueue*, unsigned p) {
    aiResourceManager* resources = resourcesOf(p);
    objpos at;
    // The order of the tests matters. The place must pass isPosition before its point is fetched,
    // and the request below may use at only because zoneOrPositionPoint, the last test, reported
    // success.
    if (!resources || !isBuildingOrFlag(buildingType) || !scriptarea::isPosition(place) ||
        !scriptarea::zoneOrPositionPoint(place, at))
        return false;
    resources->requestBuildBuilding(buildingType, 1, at, true);
    // Lowered whether or not the request was taken; the player's table keeps the range.
    acting(p)->changeAllowance(buildingType, -1);
    return false;
}

eaCConstruct::eaCConstruct(missionParams& params) : eaCScriptAction(true) {
    setGroup(params.next());
    count = number(params);
    type = eventaction::parseObjectType(params.next());
}

void eaCConstruct::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(count, loading);
    archive.serialize(type, loading);
}

bool eaCConstruct::perform(eaCActionQueue*, unsigned p) {
    aiResourceManager* resources = resourcesOf(p);
    // Counts below 1 are refused because the allowance is changed by -count. A count of 3 requests
    // three units and lowers the allowance by 3, but a count of -2 would raise it by 2.
    if (!resources || !isUnitType(type) || count < 1)
        return false;
    resources->requestBuildObject(type, count);
    acting(p)->changeAllowance(type, -count);
    return false;
}

eaCCreateAtFactory::eaCCreateAtFactory(missionParams& params) : eaCScriptAction(true) {
    // No group is read here, so the type is the first parameter. The patrol path actions below do
    // without a group parameter as well.
    type = eventaction::parseObjectType(params.next());
    factory = eventaction::parseHeroName(params.next());
}

void eaCCreateAtFactory::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(type, loading);
    archive.serialize(factory, loading);
}

bool eaCCreateAtFactory::perform(eaCActionQueue*, unsigned p) {
    aiResourceManager* resources = resourcesOf(p);
    if (!resources)
        return false;
    resources->requestBuildObject(type, 1);
    if (type != 0)
        acting(p)->changeAllowance(type, -1);
    return false;
}

// ---- patrol paths ---------------------------------------------------------------------------

eaCAssignToPath::eaCAssignToPath(missionParams& params) : eaCScriptAction(true) {
    unit = eventaction::parseHeroName(params.next());
    path = eventaction::parsePatrolPath(params.next());
}

void eaCAssignToPath::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The path reference is stored before the unit, the reverse of the order in which the script
    // names them.
    serializePath(archive, loading, path);
    archive.serialize(unit, loading);
}

bool eaCAssignToPath::perform(eaCActionQueue*, unsigned) {
    // The unit is found by its own number and the player index is ignored, so the action works on
    // the named unit whichever player it is performed for.
    commandObj* object = missionObject(unit);
    if (!object)
        return false;
    // Leaves the path it follows; with no path it follows none.
    object->joinPatrolPath(path, 0);
    // Must follow joinPatrolPath, because the link tested here belongs to the path just joined.
    // Having a path does not guarantee a link, hence the second test. The unit's current position
    // then decides at which point of the path it begins, instead of the 0 passed above.
    if (path && object->patrolLink)
        object->patrolLink->startAtNearest(object->updatePosition());
    return false;
}

eaCStartPatrolPath::eaCStartPatrolPath(missionParams& params) : eaCScriptAction(true) {
    path = eventaction::parsePatrolPath(params.next());
}

void eaCStartPatrolPath::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        serializePath(archive, loading, path);
}

bool eaCStartPatrolPath::perform(eaCActionQueue*, unsigned) {
    // Starts the path itself, not a single unit. The path may be null, in which case the action
    // does nothing.
    if (path)
        path->start();
    return false;
}

eaCStopPatrolPath::eaCStopPatrolPath(missionParams& params) : eaCScriptAction(true) {
    path = eventaction::parsePatrolPath(params.next());
}

void eaCStopPatrolPath::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        serializePath(archive, loading, path);
}

bool eaCStopPatrolPath::perform(eaCActionQueue*, unsigned) {
    // The counterpart of eaCStartPatrolPath, with the same null test. Both act on a path that
    // belongs to the level, so the action neither creates nor deletes it.
    if (path)
        path->stop();
    return false;
}

eaCJoinPatrolPath::eaCJoinPatrolPath(missionParams& params) : eaCScriptAction(true) {
    // The parameter is a battalion number, which is kept as a slot and turned into a battalion
    // only when the action is performed.
    slot = eventaction::parseBattalionNumber(params.next());
    path = eventaction::parsePatrolPath(params.next());
    start = number(params);
}

void eaCJoinPatrolPath::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The path is stored first, ahead of the slot that the script gives before it. Loading has to
    // follow this order.
    serializePath(archive, loading, path);
    archive.serialize(slot, loading);
    archive.serialize(start, loading);
}

bool eaCJoinPatrolPath::perform(eaCActionQueue*, unsigned) {
    // Only the pointer is stored in the battalion; unlike eaCAssignToPath, no unit is made to join
    // the path here. A null path is not filtered out, so it clears whatever path the battalion
    // had. A slot without a battalion is skipped.
    if (battalion* b = eventaction::getBattalion(slot))
        b->patrolPath = path;
    return false;
}
