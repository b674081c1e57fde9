// The recon manager: sightings in a grid over the map, remembered command centres, territory
// priorities, radar sites, the recon battalion's scouting and the measure of the map.
#include "ai/recon.h"
#include "ai/skirmish.h"

#include "ai/aiarchive.h"
#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/buildsites.h"
#include "world/cloak.h"
#include "world/formation.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include "oxrandom.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>
#include <functional>

#include "oxlockstep.h"

namespace {

// Keeps a computer player's picture of the map and acts on it. A run in process first fixes the
// cell size, lists the standing radar stations once and may order a radar, which ends the run.
// Otherwise it sends idle scouts out, then lets one radar site and one unit per scanned type look
// around. What scanAround sees is filed in sightingGrid, which owns the records, and
// updateTerritoryPriorities then grades the territories from those sightings. The scouts' number
// and the grading also read the shared mapStats, which stay at their defaults until evaluateMap
// has filled them.
constexpr int32_t kScoutVehicle = 16;
constexpr int32_t kMobileRadar = 17;
constexpr int32_t kScoutHelicopter = 20;
constexpr int32_t kSpy = 7;
constexpr int32_t kRadarStation = 32;
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kAirFactory = 34;
constexpr int32_t kRobotFactory = 35;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kFlag = 138;
constexpr int32_t kTimeBomb = 76;
constexpr float kStationRange = 50.0f;
constexpr float kMobileRadarRange = 22.0f;
// A new radar site lies nearly 100 from some site and no nearer to any.
constexpr float kSiteSpacing = 100.0f;
// Limit for the summed shortfalls below kSiteSpacing over the listed sites. One site 96 away adds
// 4 and passes; two sites 97 away add 6 and fail.
constexpr double kMaxCrowding = 5.000000074505806;
constexpr int32_t kPriorities = 256;
constexpr int32_t kStoreSlots = 100;

poNDynCreate::factory<aiReconManager> reconFactory("aiReconManager");

aiBoltOnManager* makeReconManager(aiBoltOnManagerManager* owner) {
    return new aiReconManager(owner);
}
aiBoltOnManagerManager::registration reconClass(aiBoltOnManager::kRecon, makeReconManager);

uint32_t now() {
    return uint32_t(gameClock.getTime());
}

// Records and radar sites keep handles, not pointers, because the object may vanish between runs.
// A null here means no such object, and 0 stands for no handle.
commandObj* live(int32_t handle) {
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

// The type number alone decides the class: 1 to 31 are units, with aircraft at 20 to 26 among
// them, and 32 to 70 are buildings. The time bomb (76) and the flag (138) are neither, so code
// that filters by these ranges has to name them itself.
bool isUnitType(int32_t type) {
    return type >= 1 && type <= 31;
}
bool isBuildingType(int32_t type) {
    return type >= 32 && type <= 70;
}
bool isAircraft(int32_t type) {
    return type >= 20 && type <= 26;
}

objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

float sightOf(int32_t type) {
    objectInfo* info = recordOf(type);
    return info ? info->visibleRange : 0.0f;
}

int32_t techLevelOf(int32_t type) {
    return int32_t(objectInfo::getTechLevelOf(OBJ_TYPE(type)));
}

bool owns(const player* p, int32_t type) {
    return p->findFirstObjectOfType(type) != nullptr;
}

// An object without an owner counts as player 0, the same as a neutral one.
int32_t numberOf(const player* p) {
    return p ? p->getPlayerNumber() : 0;
}

// Joined territories are counted with the plain ones, and the sum is held within 0 and
// MAX_TERRITORIES, so a loop up to this number stays inside the table. Entries may still be null.
int32_t tableEntries() {
    const int32_t n = numTerritories + numJoinedTerritories;
    return n < 0 ? 0 : (n > MAX_TERRITORIES ? MAX_TERRITORIES : n);
}

// The lower borders belong to the box and the upper ones do not, so a point on the line between
// two adjoining territories falls into just one of them.
bool inBox(const territory* t, const objpos& at) {
    return at.x >= t->getMinX() && at.x < t->getMaxX() && at.z >= t->getMinZ() &&
           at.z < t->getMaxZ();
}

const territory* entryAt(int32_t index) {
    return index >= 0 && index < tableEntries() ? territories[index] : nullptr;
}

// A fraction of the statistics' table (0 outside it).
float fractionAt(const std::vector<float>& table, int32_t index) {
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : 0.0f;
}

} // namespace

// One measure of the map for the whole program, not one per manager: a new evaluateMap replaces it
// for each computer player at once.
aiReconManager::mapStatistics aiReconManager::mapStats;

// ---- life ---------------------------------------------------------------------------------------

aiReconManager::aiReconManager() {
    // A low number means a more wanted territory; 5 is the weakest grade and the one used when
    // nothing is known.
    for (int32_t& priority : territoryPriority)
        priority = 5;
}

aiReconManager::aiReconManager(aiBoltOnManagerManager* owner) : aiBoltOnManager(owner, kRecon) {
    for (int32_t& priority : territoryPriority)
        priority = 5;
}

aiReconManager::~aiReconManager() {
    deleteSightings();
}

// The grid owns the records, while resultList merely borrows pointers to them, so the list is
// emptied without deleting. sightingCount is left alone here; the loading path reads it from the
// archive afterwards.
void aiReconManager::deleteSightings() {
    for (oxCList<reconDataStruct*>& cell : sightingGrid) {
        for (int i = 0; i < cell.count; ++i)
            delete cell[i];
        cell.count = 0;
    }
    resultList.count = 0;
}

void aiReconManager::restartTimer() {
    startTimer(1000);
}

void aiReconManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        scouting = value != 0;
        break;
    case 1:
        buildRadars = value != 0;
        break;
    case 2:
        useTerritoryMarks = value != 0;
        break;
    default:
        break;
    }
}

// The cast is unchecked and relies on kRecon being registered with makeReconManager. Another class
// under that type id would break it.
aiReconManager* aiBoltOnManagerManager::getReconManager() {
    return static_cast<aiReconManager*>(find(aiBoltOnManager::kRecon, 0));
}

// ---- the grid -----------------------------------------------------------------------------------

bool aiReconManager::cellOf(const objpos& at, int32_t& row, int32_t& column) const {
    // The ground box is two-dimensional, so its y is the world's z. Rows run along x and columns
    // along z: with minX 0 and cells 8 wide, x = 20 lies in row 2. The negated comparison also
    // turns away a position that is not a number.
    const oxCBox2d box = territory::groundBox();
    const float minX = box.getMin().x, minZ = box.getMin().y;
    if (!(at.x >= minX && at.x < box.getMax().x && at.z >= minZ && at.z < box.getMax().y))
        return false;
    if (!(cellWidth > 0.0f) || !(cellDepth > 0.0f))
        return false;
    row = int32_t((at.x - minX) / cellWidth);
    column = int32_t((at.z - minZ) / cellDepth);
    // Rounding in the division could reach the row count at the far border, so the result is
    // checked once more. Row and column have been written even when this answers false; callers
    // must not use them then.
    return row >= 0 && row < gridRows && column >= 0 && column < gridColumns;
}

int32_t aiReconManager::countSightings() const {
    int32_t n = 0;
    for (const oxCList<reconDataStruct*>& cell : sightingGrid)
        n += cell.count;
    return n;
}

// Takes the record out of its cell and hands its ownership to the caller, who must file it again
// or delete it. The whole grid is searched because the object may have moved since it was filed,
// so its present position does not tell the old cell. sightingCount is not changed.
reconDataStruct* aiReconManager::takeOut(int32_t handle) {
    for (oxCList<reconDataStruct*>& cell : sightingGrid)
        for (int i = 0; i < cell.count; ++i)
            if (cell[i]->handle == handle) {
                reconDataStruct* record = cell[i];
                cell.removeAt(i);
                return record;
            }
    return nullptr;
}

// Takes the old record out before filing it under the present cell, which keeps one record per
// handle however often an object is seen. The type is set once on creation; owner, position and
// time are renewed with each sighting.
void aiReconManager::recordSighting(commandObj* object) {
    const int32_t handle = object->handleRecord.handle;
    reconDataStruct* record = takeOut(handle);
    int32_t row = 0, column = 0;
    if (!cellOf(object->position, row, column)) {
        // Off the map: forgotten, its old record too.
        if (record) {
            delete record;
            // takeOut leaves the count alone, so a record that is not filed again must be
            // subtracted here, or the total would no longer match the grid.
            --sightingCount;
        }
        return;
    }
    if (!record) {
        record = new reconDataStruct;
        record->type = object->objType;
        record->handle = handle;
        ++sightingCount;
    }
    record->owner = numberOf(object->owner);
    record->position = object->position;
    record->seenAt = now();
    sightingGrid[row * gridColumns + column].add(record);
}

void aiReconManager::scanAround(commandObj* scanner) {
    // A cell size of exactly 1 by 1 marks a grid that process has not measured yet. Filing
    // sightings now would put them into cells that no longer fit once the real size is set.
    if (!scanner || !theObjectMap || (cellWidth == 1.0f && cellDepth == 1.0f))
        return;
    const int32_t type = scanner->objType;
    const float own = sightOf(type);
    // The two radars search farther than their own sight. For other types the search radius and
    // the sight are the same.
    const float reach =
        type == kRadarStation ? kStationRange : (type == kMobileRadar ? kMobileRadarRange : own);
    // Kept squared to match the distances the query returns. Within its own sight the scanner
    // records cloaked objects too; beyond it, in the part reached by radar alone, cloaked ones are
    // passed over. With a sight of 8, a cloaked tank 10 away gives 100 against 64 and is not
    // recorded.
    const float sightSq = own * own;
    const player* viewer = scanner->owner;
    // The query is drained before anything is recorded.
    std::vector<commandObj*> seen;
    // Runs parallel to seen: entry i is the squared distance of object i, so both must be filled
    // together.
    std::vector<float> distances;
    float sumX = 0.0f, sumZ = 0.0f;
    int32_t neutralUnits = 0;
    theObjectMap->beginRadiusQuery(scanner->position, reach, OBJMAP_ALL);
    float distSq = 0.0f;
    while (game_object* found = theObjectMap->nextInRadius(&distSq)) {
        const int32_t t = found->objType;
        if (!(isUnitType(t) || isBuildingType(t) || t == kTimeBomb))
            continue;
        auto* object = dynamic_cast<commandObj*>(found);
        if (!object)
            continue;
        const bool neutral = numberOf(object->owner) == 0;
        // Own and allied objects are left out, so the grid holds neutral and enemy sightings.
        if (neutral || (object->owner && object->owner->isEnemyOf(viewer))) {
            seen.push_back(object);
            distances.push_back(distSq);
        }
        if (neutral && isUnitType(t)) {
            sumX += object->position.x;
            sumZ += object->position.z;
            ++neutralUnits;
        }
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        commandObj* object = seen[i];
        const bool cloaked = object->cloakRecord && object->cloakRecord->cloaked;
        if (distances[i] <= sightSq || !cloaked)
            recordSighting(object);
        // The handle is noted whether or not the cloak test above let the sighting be filed. The
        // range check keeps the player number inside the array of nine.
        if (object->objType == kCommandCentre) {
            const int32_t number = numberOf(object->owner);
            if (number >= 0 && number < 9)
                enemyCommandCentre[number] = object->handleRecord.handle;
        }
    }
    // The mean position belongs to the largest neutral group a single scan has met. After a group
    // of 3, a scan finding 2 changes nothing, while one finding 4 replaces both the count and the
    // place. A scan without neutral units never gets as far as the division.
    if (neutralUnits > neutralUnitsSeen) {
        neutralUnitsMean.x = sumX / float(neutralUnits);
        neutralUnitsMean.z = sumZ / float(neutralUnits);
        neutralUnitsSeen = neutralUnits;
    }
}

// Drops records whose object is gone or whose sighting is too old, with separate time limits for
// units and buildings. Command centres and time bombs do not age and leave only with their object.
// scout calls this as its last step, so a run that stops earlier, such as the one creating the
// battalion, expires nothing.
void aiReconManager::expireSightings() {
    const uint32_t t = now();
    for (oxCList<reconDataStruct*>& cell : sightingGrid) {
        // The index advances only when a record stays, since a removal puts another record into
        // the place i, which must be looked at as well.
        for (int i = 0; i < cell.count;) {
            reconDataStruct* s = cell[i];
            const uint32_t age = t - s->seenAt;
            const bool gone = !live(s->handle);
            const bool old =
                (isUnitType(s->type) && age > kUnitMemoryMs) ||
                (isBuildingType(s->type) && s->type != kCommandCentre && age > kBuildingMemoryMs);
            if (gone || old) {
                cell.removeAt(i);
                delete s;
                --sightingCount;
                continue;
            }
            ++i;
        }
    }
}

// ---- the queries --------------------------------------------------------------------------------

oxCList<reconDataStruct*>& aiReconManager::findSightings(const objpos& centre, float radius,
                                                         bool withBuildings, bool withNeutral) {
    // Compares squared distances to spare a root per record. The radius itself still counts as
    // inside.
    const float radiusSq = radius * radius;
    return collect(withBuildings, withNeutral, [&](const reconDataStruct& s) {
        return s.position.distanceSquaredXZ(centre) <= radiusSq;
    });
}

oxCList<reconDataStruct*>&
aiReconManager::findSightingsInTerritory(int32_t index, bool withBuildings, bool withNeutral) {
    const territory* t = entryAt(index);
    if (!t) {
        resultList.count = 0;
        return resultList;
    }
    return collect(withBuildings, withNeutral,
                   [t](const reconDataStruct& s) { return inBox(t, s.position); });
}

// Shared walk of the area queries. It refills the one resultList, so an answer is valid until the
// next query and must not be held across one. The pointers in it still belong to the grid and die
// when a record expires or is replaced by a load.
oxCList<reconDataStruct*>&
aiReconManager::collect(bool withBuildings, bool withNeutral,
                        const std::function<bool(const reconDataStruct&)>& where) {
    resultList.count = 0;
    for (oxCList<reconDataStruct*>& cell : sightingGrid)
        for (int i = 0; i < cell.count; ++i) {
            reconDataStruct* s = cell[i];
            // Leaving out buildings leaves out flags too, although the flag type lies outside the
            // building range.
            if (!withBuildings && (isBuildingType(s->type) || s->type == kFlag))
                continue;
            if (!withNeutral && s->owner == 0)
                continue;
            if (where(*s))
                resultList.add(s);
        }
    return resultList;
}

// Walks the grid itself instead of calling collect, so a list handed out earlier stays intact.
bool aiReconManager::hasSightingOfType(int32_t type, int32_t index) {
    const territory* t = entryAt(index);
    if (!t)
        return false;
    for (const oxCList<reconDataStruct*>& cell : sightingGrid)
        for (int i = 0; i < cell.count; ++i)
            if (cell.items[i]->type == type && inBox(t, cell.items[i]->position))
                return true;
    return false;
}

int32_t aiReconManager::getTerritoryPriority(int32_t index) const {
    return index >= 0 && index < kPriorities ? territoryPriority[index] : 5;
}

// A flag can serve several territories, and the strongest grade among them counts, which is the
// lowest number: 4 and 2 give 2. A null flag, or one on no territory, gives 5.
int32_t aiReconManager::getBestTerritoryPriority(terrFlag* flag) {
    int32_t best = 5;
    const int32_t n = tableEntries();
    for (int32_t i = 0; flag && i < n; ++i)
        if (territories[i] && territories[i]->currentFlag == flag && territoryPriority[i] < best)
            best = territoryPriority[i];
    return best;
}

// The average over the territories sharing the flag, kept as a fraction: 4 and 3 give 3.5. The
// count is tested before dividing, and without a match the answer is 5.
float aiReconManager::getMeanTerritoryPriority(terrFlag* flag) {
    int32_t sum = 0, count = 0;
    const int32_t n = tableEntries();
    for (int32_t i = 0; flag && i < n; ++i)
        if (territories[i] && territories[i]->currentFlag == flag) {
            sum += territoryPriority[i];
            ++count;
        }
    return count > 0 ? float(sum) / float(count) : 5.0f;
}

// ---- visits and radar sites ---------------------------------------------------------------------

void aiReconManager::recordUnitLost(sob* unit) {
    player* p = unit ? unit->owner : nullptr;
    if (!p || !unit->battalion)
        return;
    battalion* recon = p->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr);
    if (!recon || unit->battalion->owner != recon)
        return;
    int32_t row = 0, column = 0;
    if (!cellOf(unit->position, row, column))
        return;
    cellVisit& visit = cellVisits[row * gridColumns + column];
    ++visit.visits;
    visit.lastVisit = now();
}

// A planned site has no handle yet, so the finished station is matched to it by place, within a
// distance of 1.
void aiReconManager::radarBuilt(int32_t handle, const objpos& where) {
    for (int32_t i = 0; i < radarSiteCount; ++i)
        if (radarSites[i].position.distanceSquaredXZ(where) < 1.0f)
            radarSites[i].handle = handle;
}

// The site keeps its place in the list. Clearing both the handle and the request is what lets
// planRadars order a new station on the same spot.
void aiReconManager::radarDestroyed(int32_t handle) {
    for (int32_t i = 0; i < radarSiteCount; ++i)
        if (radarSites[i].handle == handle) {
            radarSites[i].handle = 0;
            radarSites[i].requested = false;
        }
}

// The station already stands, so the site is entered as requested and planRadars does not order it
// again. When the list is full the station is left out.
void aiReconManager::addRadarSite(uint32_t handle, const objpos& where) {
    if (radarSiteCount >= kMaxRadarSites)
        return;
    radarSites[radarSiteCount++] = radarSite{int32_t(handle), where, true};
}

// Looks for a place for a further radar station and appends it to radarSites, neither requested
// nor built. It tries up to twelve points on the player's own land, starting from a listed site
// or, without any, from the command centre. False leaves the list as it was.
bool aiReconManager::findNewRadarPosition(player* p) {
    if (radarSiteCount >= kMaxRadarSites)
        return false;
    float step = 0.0f;
    objpos point;
    if (radarSiteCount > 0) {
        // Gives a step between 93.75 and 99.5, just under kSiteSpacing, so that the first point
        // lies slightly too near its starting site and can pass the crowding test below.
        step = kSiteSpacing - gameRandom.get(0.5f, 6.25f);
        const int32_t index = int32_t(gameRandom.get(0.0f, float(radarSiteCount - 1)));
        point = radarSites[index].position;
    } else {
        step = gameRandom.get(0.5f, 4.0f) + 4.0f;
        commandObj* centre = live(p->getCommandCentreHandle());
        if (!centre)
            return false;
        point = centre->position;
    }
    const float start = gameRandom.get(0.0f, 359.0f);
    objectInfo* radar = recordOf(kRadarStation);
    for (int k = 0; k < 12; ++k) {
        const double theta = double(float(k * 30) + start) * M_PI / 180.0;
        // The point is not set back between tries: each step starts at the last point, turned by
        // another 30 degrees, so the tries walk round a ring. With a start angle of 0 and a step
        // of 96 the first point is 96 further in z, the second another 48 in x and about 83 in z.
        point.x += float(std::sin(theta)) * step;
        point.z += float(std::cos(theta)) * step;
        if (!territory::isPositionOwnedBy(point, p))
            continue;
        if (radarSiteCount > 0) {
            double crowding = 0.0;
            for (int32_t i = 0; i < radarSiteCount; ++i) {
                const double d = std::sqrt(double(point.distanceSquaredXZ(radarSites[i].position)));
                if (d < double(kSiteSpacing))
                    crowding += double(kSiteSpacing) - d;
            }
            // Zero crowding means that no site lies within 100, which would leave a gap in the
            // cover, so it is refused just like too much. Sites at 96 and 99.5 add up to 4.5 and
            // pass; 96 and 98 add up to 6 and fail.
            if (!(crowding > 0.0 && crowding <= kMaxCrowding))
                continue;
        }
        const uint32_t allowed = radar ? radar->getCanGoOn() : 0;
        const uint32_t forbidden = radar ? radar->getCannotGoOn() : 0;
        uint8_t found = 0;
        if (!checkBuildingSite(kRadarStation, allowed, point, forbidden) ||
            !isBuildSiteFreeForType(point, kRadarStation, 0.5f, found, nullptr))
            continue;
        radarSites[radarSiteCount++] = radarSite{0, point, false};
        trace("aiReconManager::findNewRadarPosition");
        return true;
    }
    return false;
}

// Orders at most one radar station a run and answers true when it did, which makes process end the
// run there. It waits while three or more buildings are wanted, until a robot factory stands, and
// until the weapons and air factories stand as far as the tech level allows them.
bool aiReconManager::planRadars(player* p) {
    aiResourceManager* resources = p->getResourceManager();
    if (!buildRadars || !resources || resources->getBuildingsWanted() >= 3 ||
        !owns(p, kRobotFactory))
        return false;
    const int32_t level = p->getTechLevel();
    for (int32_t factory : {kWeaponsFactory, kAirFactory})
        if (!owns(p, factory) && level >= techLevelOf(factory))
            return false;
    // The allowance is lowered when the station is requested, not when it is finished, and the
    // mark on the site keeps later runs from requesting it twice.
    auto ask = [&](radarSite& site) {
        resources->requestBuildBuilding(kRadarStation, 1, site.position, true);
        p->changeAllowance(kRadarStation, -1);
        site.requested = true;
    };
    // Sites already known come first: those whose station was lost, and those found earlier but
    // never requested.
    for (int32_t i = 0; i < radarSiteCount; ++i)
        if (!live(radarSites[i].handle) && !radarSites[i].requested) {
            ask(radarSites[i]);
            return true;
        }
    // The limit is compared with the count less one: with a limit of 2 a search still starts at
    // two listed sites, so the third is the last. The search comes before the allowance test, so a
    // site found without allowance stays in the list unrequested.
    const int32_t limit = (gameType == 0 || gameType == 2) ? 2 : kMaxRadarSites;
    if (radarSiteCount - 1 < limit && findNewRadarPosition(p) &&
        p->getAllowance(kRadarStation) > 0) {
        ask(radarSites[radarSiteCount - 1]);
        return true;
    }
    return false;
}

// ---- scouting -----------------------------------------------------------------------------------

objpos aiReconManager::chooseReconDestination(sob* member) {
    objpos answer(0, 0, 0);
    int32_t row = 0, column = 0;
    if (!cellOf(member->position, row, column))
        return answer;
    const int32_t own = row * gridColumns + column;
    // The member's own cell sets the bar: a cell with more visits than the one it stands in is not
    // worth the trip.
    int32_t best = cellVisits[own].visits;
    const oxCBox2d box = territory::groundBox();
    const int32_t region = regionNumberAt(member->position);
    const uint32_t t = now();
    for (int tries = 0; tries < 4; ++tries) {
        // The 0.1 keeps the truncated draw below the number of rows: with 10 rows the draw ends at
        // 9.9, which gives row 9.
        const auto r = int32_t(gameRandom.get(0.0f, float(gridRows) - 0.1f));
        const auto c = int32_t(gameRandom.get(0.0f, float(gridColumns) - 0.1f));
        const int32_t cell = r * gridColumns + c;
        const uint32_t last = cellVisits[cell].lastVisit;
        // The stamp is compared with the clock before subtracting, because the unsigned difference
        // would otherwise wrap to a huge age. A cell with stamp 0 is also refused until the game
        // has run longer than kRevisitMs.
        if (cell == own || cellVisits[cell].visits > best || !(last <= t && t - last > kRevisitMs))
            continue;
        const objpos point(box.getMin().x + (float(r) + 0.5f) * cellWidth, 0.0f,
                           box.getMin().y + (float(c) + 0.5f) * cellDepth);
        const int32_t to = regionNumberAt(point);
        if (to == 0)
            continue;
        // Ground units must be able to get there: another region needs a path between the zones.
        // Aircraft skip this test.
        if (!isAircraft(member->objType) && to != region) {
            oxCList<int32_t> bridges;
            bool broken = false;
            if (!attributeMap::findZonePath(region, to, bridges, broken, false))
                continue;
        }
        best = cellVisits[cell].visits;
        answer = point;
    }
    return answer;
}

// Keeps one recon battalion: the first run creates it, later runs add unit types as the tech level
// allows and send idle members to new places. In the skirmish manager's phase 2 the battalion is
// dissolved, even when scouting is switched off.
void aiReconManager::scout(player* p) {
    battalion* b = p->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr);
    bool removed = false;
    aiSkirmishManager* skirmish = p->getBoltOns() ? p->getBoltOns()->getSkirmishManager() : nullptr;
    if (skirmish && skirmish->phase == 2) {
        if (b)
            p->removeBattalion(b, false);
        b = nullptr;
        removed = true;
    }
    if (!scouting || removed)
        return;
    const float usable = mapStats.usable;
    if (!b) {
        b = p->createBattalion(AP_ACTION_RECON, AP_CTYPE_TERR);
        if (!b)
            return;
        b->leaderType = kScoutVehicle;
        // The drier and flatter the map, the more vehicles: a usable part of 0.7 asks for two, 0.4
        // for one and 0.2 for none.
        b->addUnitCount(kScoutVehicle, usable >= 0.6f ? 2 : (usable >= 0.3f ? 1 : 0));
        b->persistent = 0;
        b->primaryProcess();
        // The time is set only if the battalion was not yet queued, so a time it already has is
        // not overwritten. The flag must therefore be set after this test.
        if (!b->actionQueued)
            b->actionQueuedTime = int32_t(now());
        b->actionQueued = true;
        return;
    }
    const int32_t level = p->getTechLevel();
    const bool airMaker =
        owns(p, kAirFactory) || (owns(p, kRobotFactory) && owns(p, kWeaponsFactory));
    // Wanting none so far is the condition, so the helicopter is added once and not again on each
    // run. The mobile radar below follows the same rule.
    if (airMaker && level >= techLevelOf(kScoutHelicopter) && b->getWanted(kScoutHelicopter) == 0)
        b->addUnitCount(kScoutHelicopter, 1);
    if (level >= techLevelOf(kMobileRadar) && usable >= 0.6f && p->getCreditRating() > 1 &&
        b->getWanted(kMobileRadar) == 0)
        b->addUnitCount(kMobileRadar, 1);
    for (battalionObject* record = b->firstMember; record; record = record->next) {
        auto* member = dynamic_cast<sob*>(record->unit());
        // A member still carrying out orders is left alone; a new move would cut its trip short.
        if (!member || member->orders.count != 0)
            continue;
        objpos place = chooseReconDestination(member);
        // Without a destination the member's own position takes its place, and the search for free
        // space goes on from there.
        if (place.x == 0.0f)
            place = member->position;
        if (!findFreeSpaceAround(member, place, nullptr, 0.0f, !isAircraft(member->objType), 1.0f,
                                 true, nullptr))
            continue;
        // Sets the target to a fixed point within its map cell: x 37.9 becomes 37.4 and z 12.1
        // becomes 12.6.
        place.x = std::trunc(place.x) + 0.4f;
        place.z = std::trunc(place.z) + 0.6f;
        theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, member, 0x20, 0, place, place, place, 0,
                              member->handleRecord.handle, 1, 0, 0);
    }
    expireSightings();
}

// Gives one site a turn per run, going round the list from nextRadarScan. With three sites and the
// last turn at 2, the next is 0. Sites with neither a station nor a request are stepped over. The
// test for an empty list also keeps the remainder below from dividing by zero.
void aiReconManager::scanRadars(player* p) {
    if (radarSiteCount <= 0 || !owns(p, kRadarStation))
        return;
    int32_t at = nextRadarScan;
    for (int32_t step = 0; step < 2 * radarSiteCount; ++step) {
        at = (at + 1) % radarSiteCount;
        if (at < 0)
            at = 0;
        if (radarSites[at].handle == 0 && !radarSites[at].requested)
            continue;
        nextRadarScan = at;
        // A radar station is a building: it scans as it is.
        if (commandObj* station = live(radarSites[at].handle))
            scanAround(station);
        return;
    }
}

// Lets one unit of each type scan per run and moves on to the next stored unit in the following
// run, which spreads the cost. Spies and the types used by the recon battalion are left out.
void aiReconManager::scanUnits(player* p) {
    for (int32_t type = 1; type <= 31; ++type) {
        if (type == kSpy || type == kScoutVehicle || type == kMobileRadar ||
            type == kScoutHelicopter || !owns(p, type))
            continue;
        int32_t& cursor = nextUnitScan[type - 1];
        // Starts behind the last scanned slot and wraps: from 98 it looks at 99, 0, 1 and so on.
        // The last step comes back to the cursor's own slot, so a type with a single unit is still
        // scanned on each run.
        for (int32_t step = 1; step <= kStoreSlots; ++step) {
            const int32_t slot = (cursor + step) % kStoreSlots;
            auto* unit = dynamic_cast<sob*>(p->getStored(type, slot));
            if (!unit)
                continue;
            cursor = slot;
            scanAround(unit);
            break;
        }
    }
}

// ---- territory priorities -----------------------------------------------------------------------

void aiReconManager::updateTerritoryPriorities(player* p) {
    const int32_t n = tableEntries();
    const int32_t w = territoryGridColumns, h = territoryGridRows;
    commandObj* centre = live(p->getCommandCentreHandle());
    const int32_t home = centre ? territory::findAt(centre->position) : -1;
    for (int32_t i = 0; i < n; ++i)
        territoryPriority[i] = hasSightingOfType(kCommandCentre, i) || i == home ? 1 : 5;
    // The entry test is needed besides the row and column tests, as a grid place may lie beyond
    // the number of entries.
    auto inGrid = [&](int32_t row, int32_t column) {
        return row >= 0 && row < h && column >= 0 && column < w && row * w + column < n;
    };
    // Own production buildings by entry.
    std::vector<bool> ownProduction(size_t(n), false);
    static constexpr int32_t kProduction[] = {33, 34, 35, 37, 47, 51};
    for (int32_t type : kProduction)
        for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot)
            if (commandObj* building = p->getStored(type, slot)) {
                const int32_t at = territory::findAt(building->position);
                if (at >= 0 && at < n)
                    ownProduction[size_t(at)] = true;
            }
    // Entries leave priority 1 only in the later steps, so the live table answers "near".
    for (int32_t i = 0; i < n; ++i) {
        if (territoryPriority[i] == 1)
            continue;
        bool near = false;
        if (w > 0)
            for (int32_t dr = -1; dr <= 1 && !near; ++dr)
                for (int32_t dc = -1; dc <= 1 && !near; ++dc) {
                    // The index is split by the grid's width: with 8 columns, entry 10 is row 1,
                    // column 2. The neighbours include the diagonals here, unlike in the ownership
                    // step further down.
                    const int32_t row = i / w + dr, column = i % w + dc;
                    near = inGrid(row, column) && territoryPriority[row * w + column] == 1;
                }
        bool production = ownProduction[size_t(i)];
        bool neutralProduction = false;
        if (!production) {
            // Asked only where the player has no production of its own. Neutral sightings are
            // included because they count separately, for the weaker grade 4.
            oxCList<reconDataStruct*>& seen = findSightingsInTerritory(i, true, true);
            for (int k = 0; k < seen.count; ++k)
                for (int32_t type : kProduction)
                    if (seen[k]->type == type)
                        (seen[k]->owner != 0 ? production : neutralProduction) = true;
        }
        const float flat = getTerritoryFlatFraction(i);
        int32_t& priority = territoryPriority[i];
        // The first matching case wins. An entry away from any command centre and without
        // production gets 3 at a flat part of 0.85, 4 at 0.6, and stays at 5 at 0.3.
        if (near && production)
            priority = 2;
        else if (near || production)
            priority = 3;
        else if (flat >= 0.8f)
            priority = 3;
        else if (neutralProduction || flat >= 0.5f)
            priority = 4;
    }
    // Adjusts the player's own territories by who holds the four sides. Only owners are read here,
    // not the neighbours' grades, so the order of the entries has no effect.
    for (int32_t i = 0; i < n && w > 0; ++i) {
        const territory* t = territories[i];
        if (!t || t->getOwner() != p)
            continue;
        const int32_t row = i / w, column = i % w;
        const int32_t around[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        bool enemyBeside = false, allFriendly = true;
        for (const auto& d : around) {
            const int32_t r = row + d[0], c = column + d[1];
            if (!inGrid(r, c))
                continue;
            const territory* other = territories[r * w + c];
            const player* holder = other ? other->getOwner() : nullptr;
            if (holder && p->isEnemyOf(holder))
                enemyBeside = true;
            // An unowned or neutral neighbour is no threat but no cover either: it prevents the
            // lowering below without causing a rise. Places off the grid were skipped and do not
            // count against a border territory.
            if (!holder || numberOf(holder) == 0 || p->isEnemyOf(holder))
                allFriendly = false;
        }
        int32_t& priority = territoryPriority[i];
        // Beside an enemy the grade rises one step, 3 to 2, but not past 1. Surrounded by friends
        // it falls: 1 and 2 become 3, 3 becomes 4, and 4 and 5 stay.
        if (enemyBeside) {
            if (priority > 1)
                --priority;
        } else if (allFriendly) {
            if (priority == 1)
                priority = 3;
            else if (priority < 4)
                ++priority;
        }
    }
    if (!useTerritoryMarks)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const territory* t = territories[i];
        if (!t)
            continue;
        // A mark of 2 lifts 5 and 4 to 3, and 3 to 2, and leaves better grades alone. A mark of 1
        // sets the top grade whatever the steps before found.
        if (t->priority == 2) {
            if (territoryPriority[i] > 3)
                territoryPriority[i] = 3;
            else if (territoryPriority[i] == 3)
                territoryPriority[i] = 2;
        } else if (t->priority == 1) {
            territoryPriority[i] = 1;
        }
    }
}

// ---- the run ------------------------------------------------------------------------------------

void aiReconManager::process(player* p) {
    if (!p)
        return;
    // Done once, while the size still has its starting value, and before anything is filed. Rows
    // divide x and columns divide z, as cellOf expects: 32 rows over a ground 256 wide give cells
    // of 8.
    if (cellWidth == 1.0f && cellDepth == 1.0f) {
        const oxCBox2d box = territory::groundBox();
        cellWidth = (box.getMax().x - box.getMin().x) / float(gridRows);
        cellDepth = (box.getMax().y - box.getMin().y) / float(gridColumns);
    }
    if (!live(p->getCommandCentreHandle()))
        return;
    // Stations that stood before the first run are taken over as sites, so that planRadars counts
    // them and spaces new ones from them. Later stations get in through findNewRadarPosition and
    // radarBuilt.
    if (!radarsListed) {
        for (int32_t slot = 0; slot < p->getStoreSize(kRadarStation); ++slot)
            if (commandObj* station = p->getStored(kRadarStation, slot))
                addRadarSite(uint32_t(station->handleRecord.handle), station->position);
        radarsListed = true;
    }
    if (planRadars(p))
        return;
    // This clears the switch itself and not just this run's scouting; setParameter can set it
    // again.
    if (scouting && p->getTechLevel() < techLevelOf(kScoutVehicle))
        scouting = false;
    // The scans come before the grading, so what they find already counts in this run's
    // priorities.
    scout(p);
    scanRadars(p);
    scanUnits(p);
    updateTerritoryPriorities(p);
}

// ---- the map's measure --------------------------------------------------------------------------

float aiReconManager::getTerritoryWaterFraction(int32_t index) {
    return fractionAt(mapStats.territoryWater, index);
}
float aiReconManager::getTerritoryUsableFraction(int32_t index) {
    return fractionAt(mapStats.territoryUsable, index);
}
float aiReconManager::getTerritoryFlatFraction(int32_t index) {
    return fractionAt(mapStats.territoryFlat, index);
}

// Measures the whole ground and then each territory cell by cell, and replaces the shared
// mapStats. The cost grows with the map's area, so it is kept out of process.
void aiReconManager::evaluateMap() {
    poCArchive::poErr.ignore("> recon evaluating map");
    mapStats = mapStatistics();
    const oxCBox2d box = territory::groundBox();
    const int32_t x0 = int32_t(box.getMin().x), x1 = int32_t(box.getMax().x);
    const int32_t z0 = int32_t(box.getMin().y), z1 = int32_t(box.getMax().y);
    const int32_t total = (x1 - x0) * (z1 - z0);
    mapStats.totalCells = total;
    struct cellKind {
        bool water, unusable, steep;
    };
    auto kindAt = [](int32_t x, int32_t z) {
        const auto v = int32_t(attributeMap::getCell(x, z));
        const float b = float(attributeMap::getSecondary(x, z) & attributeMap::kSlopeMask);
        const bool water = (uint32_t(v) & attributeMap::kWater) != 0;
        // Water and cells with a negative value count as unusable and as steep alike. The steep
        // limit is the lower one, so an unusable cell is also steep: a slope value of 60 is usable
        // but not flat.
        return cellKind{water, water || v < 0 || b > 127.5f, water || v < 0 || b > 28.333334f};
    };
    if (total > 0) {
        int32_t water = 0, unusable = 0;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t z = z0; z < z1; ++z) {
                const cellKind k = kindAt(x, z);
                water += k.water ? 1 : 0;
                unusable += k.unusable ? 1 : 0;
            }
        mapStats.water = float(water) / float(total);
        mapStats.usable = float(total - unusable) / float(total);
    }
    const int32_t n = tableEntries();
    // An equal part of the ground in whole cells, used as the divisor for each entry in place of
    // its own area. 65536 cells over 64 entries give 1024. With more entries than cells it is 0;
    // the tables then stay empty and the fractions read as 0.
    const int32_t share = n > 0 ? total / n : 0;
    // Without entries, or with entries larger than their share, there is nothing to measure.
    if (share > 0) {
        mapStats.territoryWater.assign(size_t(n), 0.0f);
        mapStats.territoryUsable.assign(size_t(n), 0.0f);
        mapStats.territoryFlat.assign(size_t(n), 0.0f);
        for (int32_t i = 0; i < n; ++i) {
            const territory* t = territories[i];
            if (!t)
                continue;
            int32_t water = 0, unusable = 0, rough = 0;
            for (auto x = int32_t(t->getMinX()); x < int32_t(t->getMaxX()); ++x)
                for (auto z = int32_t(t->getMinZ()); z < int32_t(t->getMaxZ()); ++z) {
                    const cellKind k = kindAt(x, z);
                    water += k.water ? 1 : 0;
                    unusable += k.unusable ? 1 : 0;
                    rough += k.steep ? 1 : 0;
                }
            mapStats.territoryWater[size_t(i)] = float(water) / float(share);
            mapStats.territoryUsable[size_t(i)] = float(share - unusable) / float(share);
            // With a share of 1024 and 256 rough cells the flat part is 0.75, enough for grade 4
            // in the priorities but not for 3.
            mapStats.territoryFlat[size_t(i)] = float(share - rough) / float(share);
        }
    }
    poCArchive::poErr.ignore("< recon evaluating map");
}

// ---- the archive --------------------------------------------------------------------------------

void aiReconManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    archive.serialize(scouting, loading);
    archive.serialize(buildRadars, loading);
    archive.serialize(useTerritoryMarks, loading);
    {
        aiArchive::block b;
        if (loading) {
            if (!b.read(archive, kPriorities * 4))
                return;
            for (int32_t& priority : territoryPriority)
                if (!b.take(archive, priority))
                    return;
        } else {
            for (int32_t priority : territoryPriority)
                b.put(priority);
            b.write(archive);
        }
    }
    archive.serialize(radarsListed, loading);
    {
        aiArchive::block b;
        if (loading) {
            if (!b.read(archive, kMaxRadarSites * kSiteBytes))
                return;
            for (radarSite& site : radarSites)
                if (!b.take(archive, site.handle) ||
                    !aiArchive::takePosition(archive, b, site.position) ||
                    !b.take(archive, site.requested) || !b.skip(archive, 3))
                    return;
        } else {
            for (const radarSite& site : radarSites) {
                b.put(site.handle);
                aiArchive::putPosition(b, site.position);
                b.put(site.requested);
                // The loading branch skips the same three bytes after the flag; both sides must
                // keep to kSiteBytes for each site.
                b.pad(3);
            }
            b.write(archive);
        }
    }
    archive.serialize(radarSiteCount, loading);
    archive.serialize(nextRadarScan, loading);
    archive.serialize(gridRows, loading);
    archive.serialize(gridColumns, loading);
    if (archive.isFailed())
        return;
    // Checked before the grid is read, because these values index fixed arrays: the row and column
    // counts select cells, and the two radar numbers select sites.
    if (loading &&
        (gridRows != kCells || gridColumns != kCells || radarSiteCount < 0 ||
         radarSiteCount > kMaxRadarSites || nextRadarScan < 0 || nextRadarScan >= kMaxRadarSites)) {
        archive.fail("aiReconManager: a grid of %d x %d, %d radar sites (next %d)", int(gridRows),
                     int(gridColumns), int(radarSiteCount), int(nextRadarScan));
        return;
    }
    // The old records must go before the loaded ones are added, or they would leak into the new
    // grid beside them.
    if (loading)
        deleteSightings();
    int32_t records = 0;
    for (oxCList<reconDataStruct*>& cell : sightingGrid) {
        int32_t n = cell.count;
        archive.serialize(n, loading);
        if (archive.isFailed())
            return;
        // An empty cell writes no block.
        aiArchive::block b;
        if (!loading) {
            if (cell.count == 0)
                continue;
            for (int i = 0; i < cell.count; ++i) {
                const reconDataStruct* s = cell[i];
                b.put(s->type);
                b.put(s->handle);
                aiArchive::putPosition(b, s->position);
                b.put(s->owner);
                b.put(int32_t(s->seenAt));
            }
            b.write(archive);
            continue;
        }
        // The count comes from the archive, so it is judged before it sizes the block. The test
        // for a negative number must stand first, as the conversion to unsigned would turn it into
        // a huge one.
        if (n < 0 || !archive.checkCount(uint64_t(n), kRecordBytes, "aiReconManager: sightings")) {
            archive.fail("aiReconManager: a cell of %d sightings", int(n));
            return;
        }
        if (n > 0 && !b.read(archive, size_t(n) * kRecordBytes))
            return;
        for (int32_t i = 0; i < n; ++i) {
            auto* s = new reconDataStruct;
            // Handed to the cell before its fields are read, so that on a failed read the grid
            // already owns the record and frees it later.
            cell.add(s);
            int32_t stamp = 0;
            if (!b.take(archive, s->type) || !b.take(archive, s->handle) ||
                !aiArchive::takePosition(archive, b, s->position) || !b.take(archive, s->owner) ||
                !b.take(archive, stamp))
                return;
            s->seenAt = uint32_t(stamp);
            // Players run from 0 to 8, the same range scanAround uses for its array of command
            // centres.
            if (s->owner < 0 || s->owner >= 9) {
                archive.fail("aiReconManager: a sighting of player %d", int(s->owner));
                return;
            }
        }
        records += n;
    }
    {
        aiArchive::block b;
        if (loading) {
            if (!b.read(archive, sizeof cellVisits))
                return;
            for (cellVisit& visit : cellVisits) {
                int32_t stamp = 0;
                if (!b.take(archive, visit.visits) || !b.take(archive, stamp))
                    return;
                // Times are unsigned in memory but stored as signed 32-bit numbers; the casts on
                // both sides bring the same value back.
                visit.lastVisit = uint32_t(stamp);
            }
        } else {
            for (const cellVisit& visit : cellVisits) {
                b.put(visit.visits);
                b.put(int32_t(visit.lastVisit));
            }
            b.write(archive);
        }
    }
    archive.serialize(cellWidth, loading);
    archive.serialize(cellDepth, loading);
    archive.serialize(sightingCount, loading);
    for (int32_t& cursor : nextUnitScan)
        archive.serialize(cursor, loading);
    for (int32_t& handle : enemyCommandCentre)
        archive.serialize(handle, loading);
    archive.serialize(neutralUnitsSeen, loading);
    archive.serialize(neutralUnitsMean, loading);
    if (!loading || archive.isFailed())
        return;
    // The stored total must equal the records actually read. Otherwise the running count would
    // stay wrong for the rest of the game, as later changes only add or subtract one.
    if (typeId != kRecon || sightingCount != records) {
        archive.fail("aiReconManager: type id %d, %d sightings counted of %d", int(typeId),
                     int(sightingCount), int(records));
        return;
    }
    // scanUnits takes a remainder of cursor plus step, which would come out negative for a cursor
    // far enough below 0 and ask for a slot that does not exist.
    for (int32_t& cursor : nextUnitScan)
        if (cursor < 0 || cursor >= kStoreSlots) {
            archive.fail("aiReconManager: a unit scan at slot %d", int(cursor));
            return;
        }
}

// ---- the checking build ---------------------------------------------------------------------

bool checkReconCounts(player* p) {
    aiBoltOnManagerManager* boltOns = p ? p->getBoltOns() : nullptr;
    aiReconManager* recon = boltOns ? boltOns->getReconManager() : nullptr;
    if (!recon || recon->countsAgree())
        return true;
    gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
    eCError::handle("aiReconManager: %d sightings in the grid, %d counted",
                    int(recon->countSightings()), int(recon->sightingCount));
    return false;
}
