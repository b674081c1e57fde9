// The resource manager: every wish and every news of a computer player reaches its tables here,
// value total first, then the table's operation, then any sites; and its debug pages.
#include "ai/resourcemanager.h"

#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "buildings/commandcent.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "players/player.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Books a computer player's wishes as counts in five resource tables and takes them out again when
// news arrives. A wish passes a type check, for builds a tech check too, then raises the table's
// valueTotal here and the entry's value in the table; a building wish also leaves one site per
// piece. process lets the tables turn an open wish into a request, which counts as pending until a
// finish lowers value and pending together, or a failure lowers pending alone and so opens the
// wish again. Totals and entries are changed in separate steps, so both must be kept in line.
poNDynCreate::factory<aiResourceManager> managerFactory("aiResourceManager");

// Where a building wished near nobody goes: the middle of the map.
const objpos kMapMiddle(128.0f, 0.0f, 128.0f);

// Units and buildings share one row of type numbers: 31 is the last unit and 32 the first
// building, so a type passes at most one of the two tests, and 0 or 71 passes neither.
bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}

bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}

} // namespace

aiResourceManager::aiResourceManager() {
    poCArchive::poErr.ignoreIf(!dyn, "%s", "Only for use by serialization.");
}

// The tables get this manager as their way back to the player and look up the request manager when
// they issue a request, so it may be made after them. A player who already has a request manager
// keeps it.
aiResourceManager::aiResourceManager(player* owner) : owner(owner) {
    tables = new mainResourceTable(this);
    if (owner && !owner->getRequestManager())
        owner->setRequestManager(new aiRequestManager(owner));
}

aiResourceManager::~aiResourceManager() {
    // While dyn is set the tables are left alone; the main table's destructor makes the same
    // exception for its five.
    if (dyn)
        return;
    delete tables;
}

resourceTable* aiResourceManager::table(int32_t number) const {
    // Null comes back for a number outside 1 to 5 and while there are no tables. Methods that ask
    // for a fixed table use the result unchecked, so they need a manager whose tables are in
    // place.
    return tables ? tables->getTable(number) : nullptr;
}

// Sites are the building table's: the other tables have none to withdraw or requeue.
resourceTable* aiResourceManager::buildingTable(int32_t number) const {
    return number == resourceTable::kBuildings ? table(number) : nullptr;
}

bool aiResourceManager::techAllows(int32_t type, const char* refusal) const {
    // A type exactly at the maximum level is allowed. The limit here is the game's, not the
    // player's current level, which merely marks entries as waiting.
    if (objectInfo::getTechLevelOf(type) <= objectInfo::getMaxTechLevel())
        return true;
    trace("%s", refusal);
    return false;
}

commandObj* aiResourceManager::commandCentre() const {
    return owner ? obj_index_list::getObject(owner->getCommandCentreHandle()) : nullptr;
}

// ---- upkeep ----------------------------------------------------------------------------------

void aiResourceManager::resetTable() {
    resourceTable::freeConstructionRobots = 0;
    for (int32_t n = 1; n <= mainResourceTable::kTables; ++n)
        if (resourceTable* t = table(n)) {
            // clearPending zeroes the entries but leaves the table's total, so the total is set to
            // 0 beside it. The values stay, which makes each wish open again.
            t->clearPending();
            t->pendingTotal = 0;
        }
}

void aiResourceManager::process() {
    if (tables)
        tables->update();
}

void aiResourceManager::noteUnitLost() {
    // The count is static and shared by the tables of all players; a repair entry that waits for a
    // builder takes one from it when its request goes out.
    ++resourceTable::freeConstructionRobots;
}

// ---- wishes ----------------------------------------------------------------------------------

bool aiResourceManager::requestBuildObject(int32_t type, int32_t count) {
    // The flag has no entry in the building table: nothing to want.
    if (!isUnitType(type) && !isBuildingType(type))
        return false;
    if (!techAllows(type, "aiResourceManager::requestBuildObject - _objectType techLevel too high"))
        return false;
    if (isUnitType(type)) {
        table(resourceTable::kUnits)->valueTotal += count;
        table(resourceTable::kUnits)->addValue(type, count);
    } else {
        // The two-argument form books nothing without a live command centre, yet true is still
        // returned: the result tells that the type was accepted, not that a wish was stored.
        requestBuildBuilding(type, count);
    }
    return true;
}

void aiResourceManager::requestBuildUnit(int32_t type, int32_t count) {
    if (!isUnitType(type) ||
        !techAllows(type, "aiResourceManager::requestBuildUnit - _objectType techLevel too high"))
        return;
    // The table's addValue changes the entry and its class sum but not valueTotal, so every change
    // of a value here is paired with the same change of the total.
    table(resourceTable::kUnits)->valueTotal += count;
    table(resourceTable::kUnits)->addValue(type, count);
}

void aiResourceManager::noteUnitInProduction(int32_t type) {
    if (!isUnitType(type))
        return;
    // Value and pending rise together, so the gap that issueRequest looks at stays the same: an
    // entry with value 2 and pending 1 becomes 3 and 2, still one unit to ask for. Without the
    // pending step the unit would be ordered a second time.
    resourceTable* units = table(resourceTable::kUnits);
    units->valueTotal += 1;
    units->addValue(type, 1);
    units->addPending(type);
}

namespace {
constexpr const char* kBuildingRefusal =
    "aiResourceManager::requestBuildBuilding - _objectType techLevel too high";
}

void aiResourceManager::requestBuildBuilding(int32_t type, int32_t count) {
    if (!isBuildingType(type) || !techAllows(type, kBuildingRefusal))
        return;
    if (commandObj* centre = commandCentre())
        requestBuildBuilding(type, count, centre);
}

void aiResourceManager::requestBuildBuilding(int32_t type, int32_t count, commandObj* near) {
    if (!isBuildingType(type) || !techAllows(type, kBuildingRefusal))
        return;
    // The position is copied now, so the sites stay where the object stood even if it moves or
    // dies later. Without an object the middle of the map serves, whose x of 128 also counts as a
    // set position when the request is issued.
    const objpos at = near ? near->position : kMapMiddle;
    resourceTable* buildings = table(resourceTable::kBuildings);
    buildings->valueTotal += count;
    buildings->addValue(type, count);
    // One site per piece keeps the list as long as the value has grown: a count of 3 gives value 3
    // and three equal sites, of which each later request uses one.
    for (int32_t i = 0; i < count; ++i)
        buildings->addPosition(type, at, false);
}

void aiResourceManager::requestBuildBuilding(int32_t type, int32_t count, territory* where) {
    if (!isBuildingType(type) || !techAllows(type, kBuildingRefusal))
        return;
    resourceTable* buildings = table(resourceTable::kBuildings);
    buildings->valueTotal += count;
    buildings->addValue(type, count);
    // These sites carry a territory and no position, so the request goes out for the territory,
    // and a later withdrawal has to name the same territory to find them.
    for (int32_t i = 0; i < count; ++i)
        buildings->addTerritory(type, where);
}

void aiResourceManager::requestBuildBuilding(int32_t type, int32_t count, const objpos& position,
                                             bool alternative) {
    if (!isBuildingType(type) || !techAllows(type, kBuildingRefusal))
        return;
    resourceTable* buildings = table(resourceTable::kBuildings);
    buildings->valueTotal += count;
    buildings->addValue(type, count);
    // The alternative flag travels with the site and makes its request an exact-position one.
    // Withdrawing or requeueing compares all three coordinates for equality, so the caller must
    // keep the very position given here.
    for (int32_t i = 0; i < count; ++i)
        buildings->addPosition(type, position, alternative);
}

void aiResourceManager::noteBuildingOrdered(int32_t type) {
    // The flag has no entry in the building table.
    if (!isBuildingType(type))
        return;
    objpos at;
    if (activePointer)
        activePointer->getGroundPoint(at);
    resourceTable* buildings = table(resourceTable::kBuildings);
    buildings->valueTotal += 1;
    buildings->addValue(type, 1);
    // Counting the building as pending at once keeps the table from ordering it again, while the
    // site at the pointer's ground point lets news for that position find it later.
    buildings->addPending(type);
    buildings->addPosition(type, at, false);
}

void aiResourceManager::requestRepair(int32_t number, int32_t count, commandObj* building) {
    // A number other than the repair table's is ignored, as is a building without a type from 32
    // to 70. A negative count takes repairs back: the table then lowers value and pending and
    // removes nodes of this building.
    resourceTable* t = number == resourceTable::kRepairs ? table(number) : nullptr;
    if (!t || !building || !isBuildingType(building->objType))
        return;
    t->valueTotal += count;
    t->addRepair(building, count);
}

void aiResourceManager::requestUpgrade(int32_t type) {
    if (!isBuildingType(type))
        return;
    table(resourceTable::kUpgrades)->valueTotal += 1;
    table(resourceTable::kUpgrades)->addValue(type, 1);
}

void aiResourceManager::noteUpgradeStarted(int32_t type) {
    if (!isBuildingType(type))
        return;
    // The wish is booked first and then marked as pending, so the upgrade under way leaves no open
    // wish behind: 0 and 0 become 1 and 1, and upgradeDone brings both back to 0.
    requestUpgrade(type);
    table(resourceTable::kUpgrades)->addPending(type);
}

void aiResourceManager::upgradeDone(int32_t type) {
    if (!isBuildingType(type))
        return;
    // With -1 the table lowers the entry's value, its pending count and pendingTotal in one go;
    // valueTotal is the part left to do here.
    table(resourceTable::kUpgrades)->valueTotal -= 1;
    table(resourceTable::kUpgrades)->addValue(type, -1);
}

void aiResourceManager::requestFlagUpgrade(terrFlag* flag) {
    if (!flag || !flag->canUpgrade() || flagTerritoryNumber(flag) < 0)
        return;
    // Flag upgrades are counted by addObject, which keeps them per territory as well; the upgrade
    // table's addValue ignores the flag type. This is why a flag without a territory number is
    // turned away first.
    table(resourceTable::kUpgrades)->valueTotal += 1;
    table(resourceTable::kUpgrades)->addObject(flag, 1);
    flag->aiUpgrade = 1;
}

void aiResourceManager::flagUpgradeDone(terrFlag* flag) {
    if (!flag || flagTerritoryNumber(flag) < 0)
        return;
    table(resourceTable::kUpgrades)->valueTotal -= 1;
    table(resourceTable::kUpgrades)->addObject(flag, -1);
}

int32_t aiResourceManager::getTerritoryUpgrades(terrFlag* flag) {
    return table(resourceTable::kUpgrades)->getTerritoryUpgrades(flag);
}

void aiResourceManager::requestCaptureFlag(terrFlag* flag, int32_t parameter) {
    if (!flag || flagTerritoryNumber(flag) < 0)
        return;
    if (owner && owner->isFriendOf(flag->owner)) {
        trace("aiResourceManager::requestCaptureFlag - flag already owned!!!");
        return;
    }
    resourceTable* flags = table(resourceTable::kFlags);
    // A flag already wanted is not booked again, which would count its single record twice in
    // valueTotal and in the table's wantedCaptures.
    if (flags->isCaptureWanted(flag))
        return;
    flags->valueTotal += 1;
    // The parameter doubles as a code in addObject: -1 withdraws and 0 means already ordered, so a
    // caller who wants -1 kept as the capture parameter passes -2.
    flags->addObject(flag, parameter);
}

void aiResourceManager::noteFlagCaptureOrdered(terrFlag* flag) {
    if (!flag || flagTerritoryNumber(flag) < 0)
        return;
    table(resourceTable::kFlags)->valueTotal += 1;
    // The 0 books the capture as wanted and requested in one step, so the flag does not enter the
    // queue and no request follows.
    table(resourceTable::kFlags)->addObject(flag, 0);
}

void aiResourceManager::withdrawFlagCapture(terrFlag* flag) {
    resourceTable* flags = table(resourceTable::kFlags);
    // The test for 0 keeps valueTotal from going negative when a unit reaches a flag whose capture
    // was not booked.
    if (!flag || flagTerritoryNumber(flag) < 0 || flags->valueTotal == 0)
        return;
    flags->valueTotal -= 1;
    flags->addObject(flag, -1);
}

void aiResourceManager::cancelFlagCapture(terrFlag* flag) {
    withdrawFlagCapture(flag);
}

bool aiResourceManager::isFlagCaptureRequested(terrFlag* flag) {
    return table(resourceTable::kFlags)->isCaptureWanted(flag);
}

int32_t aiResourceManager::getCapturesWanted() {
    return table(resourceTable::kFlags)->valueTotal;
}

// ---- news about wishes ---------------------------------------------------------------------

void aiResourceManager::unblockWhenNeeded(int32_t type) {
    // The command centre's upgrade can be held back until the building required at the player's
    // tech level stands; finishing that type lifts the block. Type 0 is ruled out so that it
    // cannot match a required type of 0.
    if (owner && type != 0 && type == getCentreRequiredBuilding(owner->getTechLevel()))
        table(resourceTable::kUpgrades)->unblockCommandCentreUpgrade();
}

void aiResourceManager::objectBuilt(int32_t number, int32_t type) {
    resourceTable* t = table(number);
    if (!t)
        return;
    // A finished object lowers value and pending by one each: value 3 with pending 1 becomes 2 and
    // 0, and the two wishes not yet asked for stay open.
    t->valueTotal -= 1;
    t->addValue(type, -1);
    unblockWhenNeeded(type);
}

void aiResourceManager::unitBuilt(int32_t type) {
    if (isUnitType(type))
        objectBuilt(resourceTable::kUnits, type);
}

void aiResourceManager::objectBuiltForBuilder(int32_t number, int32_t type, int32_t unitHandle) {
    // Finishing and withdrawing do the same to the table; a finish then also looks at the command
    // centre's block, even if the number or type made the withdrawal do nothing.
    withdrawBuildingForBuilder(number, type, unitHandle);
    unblockWhenNeeded(type);
}

void aiResourceManager::objectBuiltForTerritory(int32_t number, int32_t type, territory* where) {
    withdrawBuildingForTerritory(number, type, where);
    unblockWhenNeeded(type);
}

void aiResourceManager::objectBuiltAtPosition(int32_t number, int32_t type,
                                              const objpos& position) {
    withdrawBuildingAtPosition(number, type, position);
    unblockWhenNeeded(type);
}

void aiResourceManager::withdrawBuildingForBuilder(int32_t number, int32_t type,
                                                   int32_t unitHandle) {
    resourceTable* t = buildingTable(number);
    if (!t || !isBuildingType(type))
        return;
    // The total and the entry fall by one even when no site names this builder; the site list
    // merely loses its first match, if there is one.
    t->valueTotal -= 1;
    t->addValueForBuilder(type, -1, unitHandle);
}

void aiResourceManager::withdrawBuildingForTerritory(int32_t number, int32_t type,
                                                     territory* where) {
    resourceTable* t = buildingTable(number);
    if (!t || !isBuildingType(type))
        return;
    t->valueTotal -= 1;
    t->addValueForTerritory(type, -1, where);
}

void aiResourceManager::withdrawBuildingAtPosition(int32_t number, int32_t type,
                                                   const objpos& position) {
    resourceTable* t = buildingTable(number);
    if (!t || !isBuildingType(type))
        return;
    t->valueTotal -= 1;
    t->addValueAtPosition(type, -1, position);
}

void aiResourceManager::cancelBuildRequest(int32_t number, int32_t type) {
    resourceTable* t = table(number);
    if (!t || !t->hasEntry(type))
        return;
    // Value is left as it was, so the wish is open again: 2 wanted with 2 pending become 2 and 1.
    // The hasEntry test above keeps the total from falling for a type that has no entry to lower.
    t->cancelPending(type);
    t->pendingTotal -= 1;
}

void aiResourceManager::requeueForBuilder(int32_t number, int32_t type, int32_t unitHandle) {
    if (resourceTable* t = buildingTable(number); t && t->hasEntry(type)) {
        // The table lowers the entry's pending count and puts the site back in line, but leaves
        // pendingTotal to this method; both must fall by the same one.
        t->requeueForBuilder(type, unitHandle);
        t->pendingTotal -= 1;
    }
}

void aiResourceManager::requeueForTerritory(int32_t number, int32_t type, territory* where) {
    if (resourceTable* t = buildingTable(number); t && t->hasEntry(type)) {
        t->requeueForTerritory(type, where);
        t->pendingTotal -= 1;
    }
}

void aiResourceManager::requeueAtPosition(int32_t number, int32_t type, const objpos& position) {
    if (resourceTable* t = buildingTable(number); t && t->hasEntry(type)) {
        t->requeueAtPosition(type, position);
        t->pendingTotal -= 1;
    }
}

void aiResourceManager::noteWaiting(int32_t number, int32_t type) {
    if (resourceTable* t = table(number))
        t->noteWaiting(type);
}

bool aiResourceManager::isClassWaiting(int32_t number, int32_t buildingClass) {
    resourceTable* t = table(number);
    return t && t->isClassWaiting(buildingClass);
}

bool aiResourceManager::factoryAvailable(int32_t buildingClass) {
    table(resourceTable::kUnits)->factoryAvailable(buildingClass);
    // The comparison relies on the factory classes lying between the air and the sea factory in
    // the numbering; for a class outside them the table has changed nothing.
    return buildingClass < objectInfo::BUILDING_CLASS_AIR_FACTORY ||
           buildingClass > objectInfo::BUILDING_CLASS_SEA_FACTORY;
}

void aiResourceManager::factoryLost(int32_t buildingClass) {
    table(resourceTable::kUnits)->factoryLost(buildingClass);
}

void aiResourceManager::clearUnitsWaiting(int32_t techLevel) {
    // The marks must be cleared first, since markAboveTechLevel sets them and does not remove old
    // ones; types that the new level has reached would otherwise stay blocked.
    table(resourceTable::kUnits)->clearTechWaiting();
    table(resourceTable::kUnits)->markAboveTechLevel(techLevel);
}

void aiResourceManager::markUnitsAboveTechLevel(int32_t level) {
    table(resourceTable::kUnits)->markAboveTechLevel(level);
}

void aiResourceManager::clearBuildingTechWaiting() {
    table(resourceTable::kUpgrades)->clearTechWaiting();
    table(resourceTable::kBuildings)->clearTechWaiting();
}

void aiResourceManager::markBuildingsAboveTechLevel(int32_t level) {
    table(resourceTable::kBuildings)->markAboveTechLevel(level);
}

void aiResourceManager::refreshTables() {
    // Clearing the upgrade table's marks also lifts a block on the command centre's upgrade.
    // Without an owner the marks stay cleared, as there is no level to set them by.
    clearBuildingTechWaiting();
    if (owner)
        markBuildingsAboveTechLevel(owner->getTechLevel());
}

bool aiResourceManager::isCommandCentreUpgradeWanted() {
    return table(resourceTable::kUpgrades)->isCommandCentreUpgradeWanted();
}

// ---- queries -----------------------------------------------------------------------------------

int32_t aiResourceManager::getUnitValue(int32_t type) {
    return table(resourceTable::kUnits)->getValue(type);
}

int32_t aiResourceManager::getBuildingValue(int32_t type) {
    return table(resourceTable::kBuildings)->getValue(type);
}

int32_t aiResourceManager::getBuildingClassValue(int32_t buildingClass) {
    return table(resourceTable::kBuildings)->getClassValue(buildingClass);
}

int32_t aiResourceManager::countBuildingsInTerritory(int32_t type, territory* where) {
    return table(resourceTable::kBuildings)->countInTerritory(type, where);
}

int32_t aiResourceManager::countBuildingsAtPosition(int32_t type, const objpos& position) {
    return table(resourceTable::kBuildings)->countAtPosition(type, position);
}

int32_t aiResourceManager::getBuildingsWanted() {
    return table(resourceTable::kBuildings)->valueTotal;
}

// ---- the debug pages -------------------------------------------------------------------------

void aiResourceManager::nextDebugPage() {
    // Page 6 wraps to 0, which draws nothing.
    debugPage = (debugPage + 1) % kDebugPages;
}

void aiResourceManager::debugDraw() {
    if (oxCRenderContext* context = oxCRenderDevice::getActiveContext())
        debugDraw(context);
}

void aiResourceManager::debugDraw(oxCRenderContext* context) {
    if (!context || debugPage <= 0 || debugPage >= kDebugPages)
        return;
    // Page 1 is the summary drawn below, and pages 2 to 6 belong to tables 1 to 5: page 3 shows
    // table 2, the buildings.
    if (debugPage > 1) {
        if (resourceTable* t = table(debugPage - 1))
            t->debugDraw(context);
        return;
    }
    if (fonts[FONT8])
        context->selectFont(fonts[FONT8]);
    static const char* const labels[mainResourceTable::kTables] = {
        "Units:", "Buildings:", "Repairs:", "Upgrades:", "Flags:"};
    for (int32_t n = 1; n <= mainResourceTable::kTables; ++n) {
        const resourceTable* t = table(n);
        context->print(16, 24 + 12 * n, "%-11s value %d pending %d", labels[n - 1],
                       int(t->valueTotal), int(t->pendingTotal));
    }
}

void aiResourceManager::serialize(poCArchive& archive, bool loading) {
    archive.serialize(debugPage, loading);
    // Loading goes through a local pointer, so tables keeps its old value if the archive fails or
    // the checks below refuse what was read.
    mainResourceTable* read = tables;
    archive.serialize(read, loading);
    archive.serialize(owner, loading);
    if (!loading || archive.isFailed())
        return;
    // The tables must point back to this manager, and the claim must succeed so that no other
    // object has taken them. The claim comes last because the tests before it decide whether there
    // is something valid to claim.
    if (debugPage < 0 || debugPage >= kDebugPages || !read || read->getOwner() != this ||
        !archive.claim(read)) {
        archive.fail("aiResourceManager: debug page %d, or its tables missing or taken",
                     int(debugPage));
        return;
    }
    tables = read;
}
