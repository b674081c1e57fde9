// The building manager: a mission's buildings at its named places, requested and rebuilt.
#include "ai/buildingmanager.h"

#include "ai/aiarchive.h"
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/buildsites.h"
#include "world/comandob.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include "oxbox.h"
#include "oxvector.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Keeps buildings of one type standing at up to kPlaces places, each a position or a zone of the
// level. Parameters set the type, the limits and the places. Each pass of process then sorts the
// places into present and waiting, and passes waiting ones to the player's resource manager as far
// as the limits allow. The state that ties the passes together sits in each place: done once it
// has been handed to request, site once resolved, and handle once a building has been found there.
// Saving writes that state out, and loading checks it against the level.
constexpr int32_t kObjectRef = int32_t(0x80000000u);
constexpr int32_t kIndexMask = 0x0FFFFFFF;
// The object map's filter of buildings (types 32..70).
constexpr int32_t kFilterBuildings = 6;

poNDynCreate::factory<aiBuildingManager> buildingManagerFactory("aiBuildingManager");

aiBoltOnManager* makeBuildingManager(aiBoltOnManagerManager* owner) {
    return new aiBuildingManager(owner);
}
aiBoltOnManagerManager::registration buildingManagerClass(aiBoltOnManager::kBuilding,
                                                          makeBuildingManager);

// A set top bit rules a value out whatever else it holds. So -1, the mark of a place that has been
// given up, is no reference, although its position and zone bits are set too.
bool isPlaceRef(int32_t value) {
    return !(value & kObjectRef) &&
           (value & (aiBuildingManager::kPositionRef | aiBuildingManager::kZoneRef));
}

// Copies the bit pattern, not the value, so a site read back with bitsFloat is exactly the one
// saved.
int32_t floatBits(float f) {
    int32_t w = 0;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

float bitsFloat(int32_t w) {
    float f = 0.0f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

} // namespace

aiBuildingManager::aiBuildingManager() = default;

aiBuildingManager::aiBuildingManager(aiBoltOnManagerManager* owner)
    : aiBoltOnManager(owner, kBuilding) {}

// Uses one second, not the set period; process goes back to periodSeconds when it next starts.
void aiBuildingManager::restartTimer() {
    startTimer(1000);
}

// Resolves a reference to a point: a position gives its own coordinates, a zone its centre. The
// position bit is tested first, so it wins if both are set. On failure out is left untouched.
bool aiBuildingManager::pointOf(int32_t target, objpos& out) {
    if (!theZoneList || !isPlaceRef(target))
        return false;
    const int32_t index = target & kIndexMask;
    if (target & kPositionRef) {
        const positionZone* position = theZoneList->getPositionZone(index);
        if (!position)
            return false;
        out = objpos(position->getX(), position->getY(), position->getZ());
        return true;
    }
    const CZone* zone = theZoneList->getZone(index);
    if (!zone)
        return false;
    oxCVector3d centre;
    zone->getCentre(centre);
    out = objpos(centre.x, centre.y, centre.z);
    return true;
}

void aiBuildingManager::setParameter(int32_t index, int32_t value) {
    switch (index) {
    case 0:
        maxCount = value;
        return;
    case 1:
        buildingType = value;
        return;
    case 2:
        countPerPass = value;
        return;
    case 3: {
        periodSeconds = value;
        const int32_t ms = periodFromSeconds(value);
        trace("%s started, %d millisecs", getName(), int(ms));
        startTimer(ms);
        return;
    }
    case 4:
        randomOrder = value != 0;
        return;
    case 5:
        rebuild = value != 0;
        return;
    default:
        break;
    }
    // Places follow the six settings: index 6 fills places[0] and index 9 places[3]. An index
    // outside the range is ignored.
    if (index < 6 || index >= 6 + kPlaces)
        return;
    place& at = places[index - 6];
    objpos point;
    // A reference naming no zone or position of the level leaves the place empty.
    if (!pointOf(value, point)) {
        at = place();
        return;
    }
    at.target = value;
    // Not done and without a handle, the place goes straight to the waiting list on the next pass.
    at.done = false;
    at.handle = 0;
    ++placeCount;
    // The first place that lies in a territory decides it; later places leave it alone.
    if (!where) {
        const int found = territory::findAtXZ(point.x, point.z);
        where = found >= 0 ? territories[found] : nullptr;
    }
}

// Looks for a building of the wanted type already at the place and keeps its handle, so that later
// passes can tell when it is gone.
bool aiBuildingManager::findStanding(place& at) const {
    if (!theObjectMap)
        return false;
    objectFilter buildings;
    buildings.kind = kFilterBuildings;
    CZone* zone = nullptr;
    if (at.target & kPositionRef) {
        const objectInfo* info = buildingType > 0 && buildingType < kObjectTypes
                                     ? objectInfoTable[buildingType]
                                     : nullptr;
        // Half the building's size plus a margin of 0.5 on each side: a building 8 wide is
        // searched for from x - 4.5 to x + 4.5. An unknown type counts as size 0, which leaves a
        // box of 1 by 1.
        const float halfX = (info ? info->size.x : 0.0f) / 2 + 0.5f;
        const float halfZ = (info ? info->size.z : 0.0f) / 2 + 0.5f;
        theObjectMap->beginBoxQuery(
            oxCBox2d(at.site.x - halfX, at.site.z - halfZ, at.site.x + halfX, at.site.z + halfZ),
            OBJMAP_COMMAND);
    } else {
        zone = theZoneList ? theZoneList->getZone(at.target & kIndexMask) : nullptr;
        if (!zone)
            return false;
        zone->firstObject(buildings.kind, 0, OBJMAP_COMMAND);
    }
    // zone is null for a position, so it also selects which of the two queries started above is
    // read on.
    while (game_object* object =
               zone ? zone->nextObject() : theObjectMap->nextInBoxMatching(&buildings))
        if (object->objType == buildingType)
            if (auto* command = dynamic_cast<commandObj*>(object)) {
                at.handle = command->handleRecord.handle;
                return true;
            }
    return false;
}

bool aiBuildingManager::request(player* p, place& at) {
    aiResourceManager* resources = p->getResourceManager();
    const bool position = (at.target & kPositionRef) != 0;
    // An x of zero marks a site not resolved yet. Once it is set, a rebuild goes to the same site
    // without a new check here.
    if (at.site.x == 0.0f) {
        objpos point;
        if (!pointOf(at.target, point)) {
            // process has already set done, so with a target of -1 the place is skipped on all
            // later passes.
            at.target = -1;
            return false;
        }
        if (position) {
            objectInfo* info = buildingType > 0 && buildingType < kObjectTypes
                                   ? objectInfoTable[buildingType]
                                   : nullptr;
            const uint32_t allowed = info ? uint32_t(info->getCanGoOn()) : 0;
            const uint32_t forbidden = info ? uint32_t(info->getCannotGoOn()) : 0;
            if (!checkBuildingSite(buildingType, allowed, point, forbidden)) {
                at.target = -1;
                return false;
            }
        }
        at.site = point;
    }
    resources->requestBuildBuilding(buildingType, 1, at.site, position);
    if (buildingType != 0)
        p->changeAllowance(buildingType, -1);
    return true;
}

void aiBuildingManager::process(player* p) {
    // Set before the early returns, so a pass that finds nothing to do still leaves the timer
    // running.
    startTimer(periodFromSeconds(periodSeconds));
    aiResourceManager* resources = p ? p->getResourceManager() : nullptr;
    if (!resources)
        return;
    int32_t present = 0;
    std::vector<int32_t> waiting;
    for (int32_t i = 0; i < kPlaces; ++i) {
        place& at = places[i];
        if (!at.done) {
            waiting.push_back(i);
            continue;
        }
        if (at.target == -1)
            continue;
        if (resources->countBuildingsAtPosition(buildingType, at.site) > 0 ||
            (at.handle != 0 && obj_index_list::getObject(at.handle))) {
            ++present;
            continue;
        }
        // A handle is stored only when a building was found, so a handle without an object means a
        // loss. A handle of zero means that none has been seen yet.
        if (at.handle != 0) {
            // Destroyed.
            if (rebuild) {
                at.done = false;
                at.handle = 0;
                waiting.push_back(i);
            }
            continue;
        }
        if (findStanding(at)) {
            ++present;
            continue;
        }
        if (!rebuild)
            continue;
        uint8_t found = 0;
        // A blocked position stays done and is looked at again next pass; a zone has no single
        // spot to test and goes straight back to waiting.
        if ((at.target & kPositionRef) &&
            !isBuildSiteFreeForType(at.site, buildingType, 0.5f, found, nullptr))
            continue;
        at.done = false;
        waiting.push_back(i);
    }
    // Cuts the pass down to what maxCount leaves: with maxCount 5, countPerPass 2 and 4 present, n
    // becomes 1; with 5 present it becomes 0 and the pass ends.
    int32_t n = countPerPass;
    if (maxCount < n + present) {
        n = maxCount - present;
        if (n < 1)
            return;
    }
    if (waiting.empty()) {
        if (!rebuild)
            suspend();
        return;
    }
    // Only successful requests count towards n. A place that fails still leaves the list, so the
    // loop ends even if every request fails.
    for (int32_t taken = 0; taken < n && !waiting.empty();) {
        size_t pick = 0;
        if (randomOrder && waiting.size() > 1) {
            // The draw may reach the count itself: kept on the last entry.
            pick = size_t(std::trunc(gameRandom.get(float(waiting.size()))));
            if (pick >= waiting.size())
                pick = waiting.size() - 1;
        }
        place& at = places[waiting[pick]];
        waiting.erase(waiting.begin() + std::ptrdiff_t(pick));
        at.done = true;
        if (request(p, at))
            ++taken;
    }
}

// Reading and writing share one field order, so a change to it must be made in both branches of
// the place block.
void aiBuildingManager::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    aiBoltOnManager::serialize(archive, loading);
    // The territory by its place in the level's table, as the battalions keep theirs.
    int32_t territoryNumber = loading ? -1 : territory::indexOf(where);
    archive.serialize(territoryNumber, loading);
    archive.serialize(maxCount, loading);
    archive.serialize(&buildingType, sizeof buildingType, 1, loading);
    aiArchive::block block;
    if (!loading) {
        for (const place& at : places) {
            block.put(at.target);
            block.put(at.done);
            block.pad(3);
            // A word that carries no position data, then the site.
            block.put(int32_t(0));
            block.put(floatBits(at.site.x));
            block.put(floatBits(at.site.y));
            block.put(floatBits(at.site.z));
            block.put(at.handle);
        }
        block.write(archive);
    } else if (block.read(archive, kPlaces * kPlaceBytes)) {
        for (place& at : places) {
            int32_t x = 0, y = 0, z = 0;
            block.take(archive, at.target);
            block.take(archive, at.done);
            // Steps over the three padding bytes after done and the four-byte zero word, 7 bytes
            // in all, to reach the site.
            block.skip(archive, 3 + 4);
            block.take(archive, x);
            block.take(archive, y);
            block.take(archive, z);
            block.take(archive, at.handle);
            at.site = objpos(bitsFloat(x), bitsFloat(y), bitsFloat(z));
        }
    }
    archive.serialize(countPerPass, loading);
    archive.serialize(periodSeconds, loading);
    archive.serialize(placeCount, loading);
    archive.serialize(randomOrder, loading);
    archive.serialize(rebuild, loading);
    if (!loading || archive.isFailed())
        return;
    if (typeId != kBuilding) {
        archive.fail("aiBuildingManager: type id %d", int(typeId));
        return;
    }
    if (!territory::readNumber(archive, territoryNumber, where)) {
        archive.fail("aiBuildingManager: territory %d is none of the level's",
                     int(territoryNumber));
        return;
    }
    if (placeCount < 0 || placeCount > kPlaces) {
        archive.fail("aiBuildingManager: %d places", int(placeCount));
        return;
    }
    // A target of -1 is valid here, since given-up places are saved too. Any other must resolve,
    // so the level's zone list has to exist before such a manager is loaded.
    for (const place& at : places) {
        objpos point;
        if (at.target != -1 && !pointOf(at.target, point)) {
            archive.fail("aiBuildingManager: place %d names no zone or position of the level",
                         int(at.target));
            return;
        }
    }
}
