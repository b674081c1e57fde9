// objectSearch: the filter from an object-type code, the area's box and the query.
#include "mission/objectsearch.h"

#include "players/territory.h"
#include "players/zones.h"
#include "world/objectmap.h"

#include "oxlockstep.h"

namespace {

// The map's filter kinds for the category codes; any other code is an exact type (kind 1).
struct CodeFilter {
    int32_t code;
    int32_t kind;
    int32_t type; // 0: the code itself
};

constexpr CodeFilter kCodeFilters[] = {
    {-3, 2, 1},   // any air unit
    {-5, 2, 3},   // any ground vehicle
    {-6, 2, 4},   // any (ground) robot
    {-4, 2, 5},   // any sea unit
    {-44, 4, 0},  // any armed unit
    {-7, 6, 0},   // any building
    {-47, 7, 0},  // any armed building
    {-48, 8, 0},  // any unit, all
    {-49, 9, 0},  // any unit or building
    {-50, 10, 0}, // any armed unit or armed building
    {-51, 11, 0}, // any unit, building or flag
    {-10, 11, 0}, // any allied unit
    {-11, 11, 0}, // any neutral unit
    {-12, 11, 0}, // any enemy unit
    {-13, 11, 0}, // any unowned unit
};

constexpr int32_t kDebrisType = 61;

} // namespace

void objectSearch::setFilter(player*, int32_t objectType) {
    kind = 1;
    type = objectType;
    for (const CodeFilter& f : kCodeFilters) {
        if (f.code == objectType) {
            kind = f.kind;
            type = f.type ? f.type : objectType;
            break;
        }
    }
    category = type == kDebrisType ? OBJMAP_TERRAIN_FEATURE : OBJMAP_ALL;
}

void objectSearch::startInArea(int32_t areaCode, player* p, int32_t objectType) {
    area = areaCode;
    setFilter(p, objectType);
    beginQuery();
}

void objectSearch::startInTerritory(territory* t, player* p, int32_t objectType) {
    const int index = territory::indexOf(t);
    startInArea(index >= 0 ? int32_t(uint32_t(index) | AREA_TERRITORY) : 0, p, objectType);
}

bool objectSearch::beginQuery() {
    if (!theObjectMap)
        return false;
    const uint32_t code = uint32_t(area);
    const int32_t index = int32_t(code & AREA_INDEX_MASK);
    oxCBox2d box;
    bool found = false;
    if ((code & ~AREA_INDEX_MASK) == AREA_ZONE) {
        if (const CZone* zone = theZoneList ? theZoneList->getZone(index) : nullptr) {
            box = oxCBox2d(zone->getMinX(), zone->getMinZ(), zone->getMaxX(), zone->getMaxZ());
            found = true;
        }
    } else if ((code & ~AREA_INDEX_MASK) == AREA_TERRITORY) {
        if (index < numTerritories + numJoinedTerritories && index < MAX_TERRITORIES &&
            territories[index]) {
            const territory* t = territories[index];
            box = oxCBox2d(t->getMinX(), t->getMinZ(), t->getMaxX(), t->getMaxZ());
            found = true;
        }
    }
    if (!found) {
        // Nothing of an earlier query may be handed out as this one's.
        theObjectMap->endQuery();
        return false;
    }
    theObjectMap->beginBoxQuery(box, category);
    return true;
}

game_object* objectMapNextContaining(objectSearch& search) {
    if (!theObjectMap)
        return nullptr;
    const objectFilter filter{search.kind, search.type};
    return theObjectMap->nextInBoxMatching(&filter);
}
