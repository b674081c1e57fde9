// The level attribute map: cells from the terrain, the route manager kept in step, zones and the
// bridges between them, the ground test of movers, and the map's archive form.
#include "shell/attributemap.h"

#include "catalogue/objsize.h"
#include "oxmap.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/objpos.h"
#include "world/waysmith.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "oxlockstep.h"

int32_t attributeMap::version = 0;
uint32_t* attributeMap::cells = nullptr;
oxCBox2d attributeMap::playArea;
rfCRouteManager attributeMap::routeManager;
int32_t attributeMap::screenWidth = 0;
int32_t attributeMap::screenHeight = 0;
int32_t attributeMap::levelWidth = 0;
int32_t attributeMap::levelHeight = 0;
uint16_t attributeMap::secondaryGrid[kGridSide * kGridSide] = {};
uint16_t attributeMap::zoneGrid[kGridSide * kGridSide] = {};
uint16_t attributeMap::zoneCount = 0;
oxCList<zoneInfo*> attributeMap::zones;
oxCList<bridgeZoneInfo*> attributeMap::bridgeZones;
int32_t attributeMap::mapSide = 0;
bool attributeMap::live = false;

// Defined after the static members, so within this file it is constructed last and destroyed
// first; its destructor can still use the lists.
attributeMap theAttributeMap;

namespace {

// Zones start only this far from the map's edges.
constexpr int kZoneMargin = 3;
// The end is excluded: with a grid of 256 and a margin of 3 it is 253, so 252 is the last cell
// where a zone can start.
constexpr int kZoneLimit = attributeMap::kGridSide - kZoneMargin;
// Heights beyond the ten bits of the height level are kept at its largest value.
constexpr int64_t kMaxHeightSteps = (int64_t(1) << 12) - 1;
// Slope units above 45 degrees (units x 90 / 255 > 45) block a cell.
constexpr int kSteepSlopeUnits = 45 * 255;

// A zone record of the archive.
struct zoneRecord {
    int32_t cells;
    uint8_t water;
    uint8_t bridgeEnd;
    uint8_t coastal;
    uint8_t filler;
};
// The records go to the archive as raw bytes, so a change of this size changes the saved form.
static_assert(sizeof(zoneRecord) == 8);

// A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64 and
// is refused.
bool validSide(int side) {
    return side >= 1 && side <= attributeMap::kGridSide && (side & (side - 1)) == 0;
}

// The terrain's side in cells: map scale x grid dimension (0 without an engine; any side too
// large for the grid is 0, which no map accepts).
int terrainSide() {
    if (!the3dEngine)
        return 0;
    const float side = the3dEngine->mapSide();
    // The upper bound keeps the conversion to int in range, and a NaN fails both comparisons and
    // gives 0. A side such as 300 still comes through as 300.
    return side >= 0.0f && side <= float(attributeMap::kGridSide) * 2.0f ? int(side) : 0;
}

// The first cell of a scan window that starts at the value (at least floor).
int windowStart(float value, int floor) {
    // Written as a negated comparison so that a NaN also gives the floor. Otherwise the value is
    // rounded up: 4.2 gives 5, since cell 4 begins before the edge.
    if (!(value > float(floor)))
        return floor;
    return value >= float(attributeMap::kGridSide) ? attributeMap::kGridSide
                                                   : int(std::ceil(value));
}

// The end (excluded) of a scan window that ends before the value (at most ceiling).
int windowEnd(float value, int ceiling) {
    // Rounding up suits an excluded end: for 251.5 it is 252, so cell 251 is still scanned, just
    // as terrainWord counts it inside because 251 < 251.5.
    if (!(value < float(ceiling)))
        return ceiling;
    return value <= 0.0f ? 0 : int(std::ceil(value));
}

// A bridge with a repair pending still counts as standing when its state is GS_WORK. A handle
// without an object does not stand.
bool bridgeStands(int32_t handle) {
    const commandObj* bridge = obj_index_list::getObject(handle);
    return bridge && bridge->health > 0.0f &&
           (bridge->pendingState != GS_UNDER_BRIDGE_REPAIR || bridge->state == GS_WORK);
}

// This is not the plain opposite of bridgeStands: a handle without an object neither stands nor is
// down.
bool bridgeIsDown(int32_t handle) {
    const commandObj* bridge = obj_index_list::getObject(handle);
    return bridge && (bridge->pendingState == GS_UNDER_BRIDGE_REPAIR || bridge->health <= 0.0f);
}

// The zone must be one of the bridge's two ends; for any other value the answer is simply zoneA.
int otherZone(const bridgeZoneInfo& bridge, int zone) {
    return bridge.zoneA == zone ? bridge.zoneB : bridge.zoneA;
}

} // namespace

attributeMap::attributeMap() {
    version = kVersion;
    playArea = oxCBox2d(0.0f, 0.0f, 128.0f, 128.0f);
    std::memset(secondaryGrid, 0, sizeof secondaryGrid);
    rfCQuadTreeNode::setBridgeMasks(kBridge, kBridgeEnd);
}

attributeMap::~attributeMap() {
    deleteZones();
    deleteBridgeZones();
    delete[] cells;
    cells = nullptr;
    mapSide = 0;
    live = false;
}

int attributeMap::initRouteMap(int side) {
    // The route manager refuses what it cannot hold, and then has no map either.
    if (!routeManager.initMap(side, 0))
        return 0;
    return routeManager.getMapSize();
}

// Needs an engine, which the callers check first. A slope of -1 tells buildFromTerrain to leave
// the secondary grid alone for that cell.
uint32_t attributeMap::terrainWord(int x, int z, int& slope) {
    C3dEngine& engine = *the3dEngine;
    const uint32_t water = engine.isWaterCell(x, z) ? 1 : 0;
    const oxCVector2d& low = playArea.getMin();
    const oxCVector2d& high = playArea.getMax();
    const float fx = float(x), fz = float(z);
    if (!(fx >= low.x && fz >= low.y && fx < high.x && fz < high.y)) {
        slope = -1;
        return kOutside | kBlocked | (water ? kWater : kLand);
    }
    float steps = 0.0f;
    const float step = engine.map ? engine.map->getHeightScale() : 0.0f;
    // Without a map or with a height scale of 0 the steps stay 0, which also avoids a division by
    // zero. The height is sampled at the middle of the cell.
    if (step > 0.0f)
        steps = engine.getGroundHeight(fx + 0.5f, fz + 0.5f) / step;
    const int s = engine.getSlopeUnits(x, z);
    // 127 units give 11430, below the limit of 11475, and pass; 128 give 11520 and block. A steep
    // cell carries neither the land nor the water bit, which getGroundClass treats as a class of
    // its own.
    if (s * 90 > kSteepSlopeUnits) {
        slope = 0;
        return kBlocked;
    }
    slope = s;
    // The range is tested as a float before the conversion, so large heights cannot overflow and
    // negative ones become 0.
    const int64_t level = steps >= float(kMaxHeightSteps) ? kMaxHeightSteps
                          : steps > 0.0f                  ? int64_t(steps)
                                                          : 0;
    // Adding 1 turns the water flag into the class bit: 0 becomes kLand (1) and 1 becomes kWater
    // (2). Four height steps make one level: ground at 20 with a step of 0.25 is 80 steps, level
    // 20, so a land cell reads 0x01400001.
    return ((uint32_t(level >> 2) << kHeightShift) | water) + 1;
}

// The caller must have checked the coordinates and that cells exist. An unchanged word returns
// early, so it costs the route worker nothing.
void attributeMap::writeCell(int x, int z, uint32_t word) {
    uint32_t& cell = cells[x + mapSide * z];
    if (cell == word)
        return;
    cell = word;
    // The route worker applies it before its next search: the game never waits for one.
    if (live)
        waysmith::setAttribute(NewAttribute{x, z, word, 0});
}

bool attributeMap::buildFromTerrain() {
    // Must come before the first writeCell, or each cell of the build would be queued for the
    // route worker separately; pushAll hands the map over in one piece later.
    live = false;
    const int side = initRouteMap(terrainSide());
    delete[] cells;
    cells = nullptr;
    mapSide = 0;
    if (side == 0 || !the3dEngine)
        return false;
    // The parentheses zero the array, so the OR below yields just the terrain's word.
    cells = new uint32_t[size_t(side) * size_t(side)]();
    mapSide = side;
    std::memset(secondaryGrid, 0, sizeof secondaryGrid);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            int slope = -1;
            const uint32_t word = terrainWord(x, z, slope);
            writeCell(x, z, cells[x + side * z] | word);
            // The row length here is kGridSide even when the map is smaller, unlike the index into
            // cells.
            if (slope >= 0)
                secondaryGrid[z * kGridSide + x] = uint16_t(slope);
        }
    }
    return true;
}

bool attributeMap::rebuildFromTerrain(int side) {
    if (side != terrainSide())
        trace("attributeMap::rebuildFromTerrain - side %d differs from the terrain's %d", side,
              terrainSide());
    // The cells are the loaded ones: another side would run past them.
    if (!cells || side != mapSide || !the3dEngine)
        return false;
    // From here the map is no longer live, even if the route manager then refuses the side; the
    // loaded cells are kept in that case.
    live = false;
    if (initRouteMap(side) != side)
        return false;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            // The slope is computed but not stored, because the secondary grid came with the
            // loaded map.
            int slope = -1;
            const uint32_t word = terrainWord(x, z, slope);
            writeCell(x, z, cells[x + side * z] | word);
        }
    }
    return true;
}

// The whole copy goes first and live is set after it, so that later changes reach the route
// manager one by one on top of a complete map.
void attributeMap::pushAll() {
    routeManager.setAllAttributeData(cells);
    live = true;
}

// With keep 0 the word is replaced; with bits kBlocked and keep ~0u the cell is blocked and the
// rest stays; with bits 0 and keep ~kBlocked it is unblocked.
uint32_t attributeMap::setCell(int x, int z, uint32_t bits, uint32_t keep) {
    if (!cells || !insideMap(x, z))
        return 0;
    const uint32_t word = bits | (keep & cells[x + mapSide * z]);
    writeCell(x, z, word);
    return word;
}

uint32_t attributeMap::getCell(int x, int z) {
    return cells && insideMap(x, z) ? cells[x + mapSide * z] : kBlocked;
}

// The route worker's link cost reads the grid during its searches while the game changes it, so
// a cell is read and written whole (a search sees each cell before or after a change).
void attributeMap::setSecondary(int x, int z, uint32_t bits, uint32_t keep) {
    if (x < 0 || z < 0 || x >= kGridSide || z >= kGridSide)
        return;
    // The load and the store are two separate steps, so this is sound only while a single thread
    // writes the grid. Relaxed order is enough for a whole value, but it orders no other data.
    std::atomic_ref<uint16_t> word(secondaryGrid[z * kGridSide + x]);
    word.store(uint16_t(bits | (keep & word.load(std::memory_order_relaxed))),
               std::memory_order_relaxed);
}

uint16_t attributeMap::getSecondary(int x, int z) {
    if (x < 0 || z < 0 || x >= kGridSide || z >= kGridSide)
        return 0;
    return std::atomic_ref<uint16_t>(secondaryGrid[z * kGridSide + x])
        .load(std::memory_order_relaxed);
}

void attributeMap::setScreenSize(const objsize& size) {
    screenWidth = int32_t(size.x);
    screenHeight = int32_t(size.z);
}

// The list owns its records. This drops entry 0 as well, so code that fills the list again must
// first add the empty zone, as buildZones and serialize do.
void attributeMap::deleteZones() {
    for (int i = 0; i < zones.count; ++i)
        delete zones[i];
    zones.count = 0;
}

void attributeMap::deleteBridgeZones() {
    for (int i = 0; i < bridgeZones.count; ++i)
        delete bridgeZones[i];
    bridgeZones.count = 0;
}

// Numbers are given out anew in scan order, row by row, so zone ids kept from an earlier build no
// longer apply. The cells must be built first.
void attributeMap::buildZones() {
    std::memset(zoneGrid, 0, sizeof zoneGrid);
    zoneCount = 0;
    deleteZones();
    zones.add(new zoneInfo());

    // The window limits only where a fill may start. Once started, a fill spreads to any joined
    // cell inside the map, even in the margin or outside the window. A play area from 0 to 128
    // gives starts from 3 to 127.
    const int x0 = windowStart(playArea.getMin().x, kZoneMargin);
    const int x1 = windowEnd(playArea.getMax().x, kZoneLimit);
    const int z0 = windowStart(playArea.getMin().y, kZoneMargin);
    const int z1 = windowEnd(playArea.getMax().y, kZoneLimit);
    // Each taken cell pushes four and pops one: three per cell of the map, plus the start. Kept
    // between builds (only the game thread builds zones): fresh pages for a deep fill cost more
    // than the fill.
    static std::vector<std::pair<int16_t, int16_t>> stack;
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t start = getCell(x, z);
            // Stopping at UINT16_MAX keeps the 16-bit id from wrapping to 0, which means no zone.
            if ((start & kBlocked) || zoneGrid[x * kGridSide + z] || zoneCount == UINT16_MAX)
                continue;
            const uint16_t id = ++zoneCount;
            const bool water = (start & kWater) != 0;
            auto* zone = new zoneInfo();
            zone->water = water ? 1 : 0;
            stack.assign(1, {int16_t(x), int16_t(z)});
            while (!stack.empty()) {
                const auto [cx, cz] = stack.back();
                stack.pop_back();
                if (!insideMap(cx, cz))
                    continue;
                const uint32_t word = cells[cx + mapSide * cz];
                // Water ends a land fill but marks it coastal. The test comes before the one for
                // blocked cells, so blocked water counts as coast too.
                if (!water && (word & kWater)) {
                    zone->coastal = 1;
                    continue;
                }
                uint16_t& cellZone = zoneGrid[cx * kGridSide + cz];
                // Cells are tested when popped, not when pushed. One cell can therefore be on the
                // stack several times, and the later copies stop here because it already has an
                // id.
                if (cellZone || (word & kBlocked) || (water && !(word & kWater)))
                    continue;
                cellZone = id;
                ++zone->cells;
                // Pushed so that (x, z - 1) is taken next.
                stack.push_back({int16_t(cx + 1), cz});
                stack.push_back({int16_t(cx - 1), cz});
                stack.push_back({cx, int16_t(cz + 1)});
                stack.push_back({cx, int16_t(cz - 1)});
            }
            zones.add(zone);
        }
    }
}

uint16_t attributeMap::getZone(int x, int z) {
    if (x < 0 || z < 0 || x >= kGridSide || z >= kGridSide)
        return 0;
    // Here x selects the row, the other way round from cells and the secondary grid.
    return zoneGrid[x * kGridSide + z];
}

// The list owns the new record until deleteBridgeZones frees it. Nothing checks for a bridge that
// is already listed.
int32_t attributeMap::addBridgeZone(int32_t bridge, int16_t zoneA, int16_t zoneB) {
    auto* info = new bridgeZoneInfo();
    info->bridge = bridge;
    info->zoneA = zoneA;
    info->zoneB = zoneB;
    return bridgeZones.add(info);
}

oxCList<bridgeZoneInfo*>& attributeMap::getBridgeZones() {
    return bridgeZones;
}

bool attributeMap::findZonePath(int from, int to, oxCList<int32_t>& out, bool& broken,
                                bool strict) {
    // This return and the one for an empty list leave out and broken untouched, so the caller has
    // to set broken beforehand.
    if (from == to)
        return true;
    const int n = std::min(bridgeZones.count, kMaxPathBridges);
    if (n <= 0)
        return false;

    // The candidates by their place in the bridge-zone list, in the order they are tried.
    int order[kMaxPathBridges];
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // Draws without replacement: each pick is removed by closing the gap. With 3 left the range 0
    // to 2.99 gives index 0, 1 or 2. Every search that gets here takes n numbers from gameRandom,
    // so a change in that count shifts all later draws.
    if (!strict) {
        int remaining[kMaxPathBridges];
        for (int i = 0; i < n; ++i)
            remaining[i] = i;
        for (int left = n, k = 0; left > 0; --left, ++k) {
            const int pick =
                std::clamp(int(gameRandom.get(0.0f, float(left) - 0.01f)), 0, left - 1);
            order[k] = remaining[pick];
            for (int i = pick; i + 1 < left; ++i)
                remaining[i] = remaining[i + 1];
        }
    }

    // These arrays and path are indexed by place in order, not by place in bridgeZones.
    bool visited[kMaxPathBridges] = {};
    bool excluded[kMaxPathBridges] = {};
    int path[kMaxPathBridges];
    int depth = 0, visitedCount = 0, current = from;
    bool ranOut = false;
    // A depth-first search that takes each bridge at most once. Take bridges 1-4, 1-2 and 2-3 in
    // that order, from zone 1 to 3: it crosses to 4, finds nothing, steps back to 1 and excludes
    // 1-4, then crosses to 2 and 3.
    while (visitedCount < n && !ranOut && current != to) {
        int found = -1;
        // The scan does not stop at the first match, so the first pass also counts all unusable
        // bridges as visited; without that the loop could not rely on visitedCount reaching n.
        for (int k = 0; k < n; ++k) {
            const bridgeZoneInfo& bridge = *bridgeZones[order[k]];
            const bool usable =
                bridge.zoneA != bridge.zoneB && (!strict || bridgeStands(bridge.bridge));
            if (!usable) {
                if (!visited[k]) {
                    visited[k] = excluded[k] = true;
                    ++visitedCount;
                }
            } else if (found < 0 && !visited[k] &&
                       (bridge.zoneA == current || bridge.zoneB == current)) {
                found = k;
            }
        }
        if (found >= 0) {
            visited[found] = true;
            ++visitedCount;
            path[depth++] = found;
            current = otherZone(*bridgeZones[order[found]], current);
        } else if (depth == 0) {
            ranOut = true;
        } else {
            // The bridge stays visited, so it is not tried again, and crossing it the other way
            // restores the zone before it.
            const int back = path[--depth];
            excluded[back] = true;
            current = otherZone(*bridgeZones[order[back]], current);
        }
    }

    broken = false;
    // Handles are added in the order of trial, not of travel, and also when the search ends
    // without reaching the target. The result, not the contents of out, tells whether there is a
    // path.
    for (int k = 0; k < n; ++k) {
        if (!visited[k] || excluded[k])
            continue;
        const int32_t handle = bridgeZones[order[k]]->bridge;
        out.add(handle);
        if (bridgeIsDown(handle))
            broken = true;
    }
    return current == to;
}

bool attributeMap::getGroundClass(const objpos& position, uint32_t allow, uint32_t deny,
                                  int32_t flags) {
    const float extent = the3dEngine ? the3dEngine->mapSide() : 0.0f;
    // Without an engine the extent is 0 and each position is refused, as is a NaN or a coordinate
    // of exactly 0.
    if (!(position.x > 0.0f && position.x < extent && position.z > 0.0f && position.z < extent))
        return false;
    const bool onGrid = position.x < float(kGridSide) && position.z < float(kGridSide);
    const uint32_t word = onGrid ? getCell(int(position.x), int(position.z)) : kBlocked;
    // Land becomes mask 1 and water mask 2. Anything else is 255, and 255 & 31 is 31, so its mask
    // is 0x80000000. An allow of 3 thus admits land and water but not a steep cell, whose word is
    // kBlocked alone.
    const uint32_t groundClass = (word & kLand) ? 0 : (word & kWater) ? 1 : 255;
    const uint32_t mask = 1u << (groundClass & 31);
    if (allow != 0 && !(allow & mask))
        return false;
    if (deny & mask)
        return false;
    if ((flags & 1) && (word & kBlocked))
        return false;
    return true;
}

// The cells and the secondary grid stay. The zone list is left without its entry 0 until zones are
// built or loaded again.
void attributeMap::clear() {
    deleteZones();
    deleteBridgeZones();
    // The zone ids would name records that are gone.
    zoneCount = 0;
    std::memset(zoneGrid, 0, sizeof zoneGrid);
}

// The order of the calls is the archive's format, so the saving and the loading half must be
// changed together.
bool attributeMap::serialize(poCArchive& archive, bool loading) {
    constexpr uint32_t kGridWords = kGridSide * kGridSide;
    if (!loading) {
        int32_t side = cells ? mapSide : 0;
        archive.serialize(side, false);
        archive.serialize(cells, sizeof(uint32_t), uint32_t(side) * uint32_t(side), false);
        archive.serialize(zoneGrid, sizeof(uint16_t), kGridWords, false);
        archive.serialize(secondaryGrid, sizeof(uint16_t), kGridWords, false);
        archive.serialize(screenWidth, false);
        archive.serialize(screenHeight, false);
        archive.serialize(levelWidth, false);
        archive.serialize(levelHeight, false);
        float area[4] = {playArea.getMin().x, playArea.getMin().y, playArea.getMax().x,
                         playArea.getMax().y};
        for (float& v : area)
            archive.serialize(v, false);
        int32_t count = zoneCount;
        archive.serialize(count, false);
        std::vector<zoneRecord> records(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // Entry 0 is not saved, so record i holds zone i + 1. A zone without a record is
            // written as zeros, which keeps the number of records equal to the count.
            const zoneInfo* zone = i + 1 < zones.count ? zones[i + 1] : nullptr;
            records[size_t(i)] =
                zone ? zoneRecord{zone->cells, zone->water, zone->bridgeEnd, zone->coastal, 0}
                     : zoneRecord{};
        }
        archive.serialize(records.data(), sizeof(zoneRecord), uint32_t(count), false);
        int32_t v = version;
        archive.serialize(v, false);
        return !archive.isFailed();
    }

    // Read everything aside; the map changes only when all of it is sound.
    int32_t side = 0;
    // Checked at once, because the side decides how much is allocated and read next.
    if (!archive.serialize(side, true))
        return false;
    // A game without terrain (no engine) keeps no cells: side 0 on both sides.
    const int expected = terrainSide();
    if ((side != 0 && !validSide(side)) || side != expected) {
        archive.fail("attribute map of side %d where the terrain's is %d", side, expected);
        return false;
    }
    std::unique_ptr<uint32_t[]> newCells(new uint32_t[size_t(side) * size_t(side)]());
    std::vector<uint16_t> newZoneGrid(kGridWords), newSecondary(kGridWords);
    archive.serialize(newCells.get(), sizeof(uint32_t), uint32_t(side) * uint32_t(side), true);
    archive.serialize(newZoneGrid.data(), sizeof(uint16_t), kGridWords, true);
    archive.serialize(newSecondary.data(), sizeof(uint16_t), kGridWords, true);
    int32_t sizes[4] = {};
    for (int32_t& v : sizes)
        archive.serialize(v, true);
    float area[4] = {};
    for (float& v : area)
        archive.serialize(v, true);
    int32_t count = 0;
    if (!archive.serialize(count, true))
        return false;
    // Ids have 16 bits, and the count sizes the vector below, so it is bounded before use.
    if (count < 0 || count > UINT16_MAX) {
        archive.fail("attribute map with %d zones", count);
        return false;
    }
    std::vector<zoneRecord> records(static_cast<size_t>(count));
    archive.serialize(records.data(), sizeof(zoneRecord), uint32_t(count), true);
    int32_t newVersion = 0;
    if (!archive.serialize(newVersion, true))
        return false;
    for (float v : area) {
        if (!std::isfinite(v)) {
            archive.fail("attribute map with a play area that is not a number");
            return false;
        }
    }
    // An id equal to the count is valid, since entry 0 is added in front of the loaded records.
    for (uint16_t zone : newZoneGrid) {
        if (zone > count) {
            archive.fail("attribute map naming zone %u of %d", unsigned(zone), count);
            return false;
        }
    }

    // No check follows this point, so the map is replaced as a whole. The old cells are freed only
    // now.
    delete[] cells;
    cells = side > 0 ? newCells.release() : nullptr;
    mapSide = side;
    // The loaded cells have not reached the route manager yet; pushAll does that and makes the map
    // live again.
    live = false;
    std::copy(newZoneGrid.begin(), newZoneGrid.end(), zoneGrid);
    std::copy(newSecondary.begin(), newSecondary.end(), secondaryGrid);
    screenWidth = sizes[0];
    screenHeight = sizes[1];
    levelWidth = sizes[2];
    levelHeight = sizes[3];
    playArea = oxCBox2d(area[0], area[1], area[2], area[3]);
    deleteZones();
    // Bridge zones are not part of the archive, so they must be added again after a load.
    deleteBridgeZones();
    zones.add(new zoneInfo());
    for (const zoneRecord& record : records) {
        auto* zone = new zoneInfo();
        zone->cells = record.cells;
        zone->water = record.water;
        zone->bridgeEnd = record.bridgeEnd;
        zone->coastal = record.coastal;
        zones.add(zone);
    }
    zoneCount = uint16_t(count);
    version = newVersion;
    return true;
}
