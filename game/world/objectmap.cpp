// The spatial object grid: filing, moving and removal of entries, and the box and radius
// queries with their draining operations and filters.
#include "world/objectmap.h"

#include "buildings/bridge.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/gameobject.h"
#include "world/gridorder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oxlockstep.h"

ObjectMap* theObjectMap = nullptr;

#ifdef JX_CHECKING
bool ObjectMap::checking = true;
#else
bool ObjectMap::checking = false;
#endif

namespace {

poNDynCreate::factory<ObjectMapEntry> entryFactory("ObjectMapEntry");
poNDynCreate::factory<ObjectMapArea> areaFactory("ObjectMapArea");

// Counts the appends to the cells' lists: an entry's stamp orders it within its lists.
uint64_t filings = 0;

// The sight index's buckets are about this many world units wide and deep. A query reads the
// buckets of its box row by row, each row one run of records tested four at a time: narrow
// columns waste few records at a run's ends, deep rows make few runs.
constexpr float kUnitsPerColumn = 2.0f;
constexpr float kUnitsPerRow = 16.0f;
constexpr int kMostBucketsPerSide = 1024;

void reportQueryProblem(const char* text) {
    gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
    eCError::handle("%s", text);
}

// Projectiles, ghosts and terrain features stay out of list 0.
bool inListZero(int32_t category) {
    return category != OBJMAP_SHOT && category != OBJMAP_GHOST &&
           category != OBJMAP_TERRAIN_FEATURE;
}

bool validCategory(int32_t category) {
    return category >= 0 && category < ObjectMapArea::kLists;
}

bool inRange(int32_t type, int32_t first, int32_t last) {
    return type >= first && type <= last;
}

bool isArmed(game_object* object) {
    auto* commanded = dynamic_cast<commandObj*>(object);
    return commanded && commanded->combat && commanded->combat->getWeaponType() != 0;
}

int32_t catalogueClass(game_object* object) {
    const int32_t type = object->objType;
    objectInfo* record = type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    return record ? record->getUnitClassType() : 0;
}

bool isEnemy(game_object* object, player* owner) {
    return !owner ||
           (object->owner != owner && !(object->owner && owner->isFriendOf(object->owner)));
}

} // namespace

// ---- the sight index's layout ------------------------------------------------------------

// The buckets: columns x rows over the level, row by row, each a run of records
// (firstInBucket[i] .. firstInBucket[i + 1]). A record's fields lie in arrays of their own, so
// that the scan tests four positions and cells at once and reads the rest only for those that
// pass.
struct ObjectMap::sightIndex {
    int32_t columns = 1, rows = 1;
    float columnsPerUnit = 0.0f, rowsPerUnit = 0.0f;
    std::vector<int32_t> firstInBucket;
    // Where each object stood when the index was made (it has not moved since): what its refresh
    // writes into its position.
    std::vector<float> xs, ys, zs;
    // The entry's cell as column | row << 16 (two 16-bit lanes for the range test).
    std::vector<int32_t> cellOf;
    // The object's owner as its place in owners: the scan passes over a spotter's own without
    // reading them (an owner's change drops the index).
    std::vector<int32_t> ownerOf;
    std::vector<const player*> owners;
    // The last owner a query asked for and its place (-1: none of the records').
    const player* askedOwner = nullptr;
    int32_t askedPlace = -1;
    // The radius query's order of the record: cell << 32 | rank, the rank following the stamps
    // of the cell's entries (a record filed anew while the index holds ranks after all).
    std::vector<uint64_t> orderOf;
    std::vector<game_object*> objects;
    // The entry's stamp, which names the record of a move with the object.
    std::vector<uint64_t> stamps;
    uint64_t nextRank = 0;
    // The working lists, kept between frames so that making the index allocates nothing once the
    // level's units are counted.
    struct filedRecord {
        float x, y, z;
        int32_t bucket, cell, owner;
        ObjectMapEntry* entry;
    };
    std::vector<filedRecord> filed;
    std::vector<int32_t> nextInBucket;
    // An answer before its sort into the radius query's order.
    struct answer {
        uint64_t order;
        sighting seen;
    };
    std::vector<answer> answers;
    // The records a query found within its circle, before their owners are asked.
    std::vector<uint32_t> near;
    // The entries of objects whose preparation does not refresh their position (flags, bridges):
    // the radius query refreshed every enemy it passed in its cells, and they keep what it left.
    std::vector<ObjectMapEntry*> unrefreshed;

    static int place(float coordinate, float perUnit, int32_t count) {
        const float c = coordinate * perUnit;
        if (!std::isfinite(c) || c <= 0.0f)
            return 0;
        const float last = float(count - 1);
        return int(c >= last ? last : c);
    }
    size_t bucketOf(float x, float z) const {
        return size_t(place(z, rowsPerUnit, rows)) * size_t(columns) +
               size_t(place(x, columnsPerUnit, columns));
    }
    // The owner's place in owners, -1 when no record has it.
    int32_t placeOf(const player* owner) const {
        const auto found = std::find(owners.begin(), owners.end(), owner);
        return found == owners.end() ? -1 : int32_t(found - owners.begin());
    }
};

namespace {

// The scan's loads of four records may pass the last one.
constexpr size_t kLanes = 4;

int32_t packedCell(int32_t column, int32_t row) {
    return column | row << 16;
}

// Four coordinates each on a grid of its own, perUnit places a world unit and last its last
// place, as ObjectMap::clampedCell places one: a product that is not a finite number or not above
// 0 gives 0, one past the last place the last. (The grid's queries place four corners each time.)
void clampedPlaces(const float (&coordinates)[4], const float (&perUnit)[4], const float (&last)[4],
                   float (&out)[4]) {
#if defined(__SSE2__)
    const __m128 c = _mm_mul_ps(_mm_loadu_ps(coordinates), _mm_loadu_ps(perUnit));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), c);
    const __m128 finite = _mm_cmplt_ps(magnitude, _mm_set1_ps(HUGE_VALF));
    const __m128 above = _mm_cmpgt_ps(c, _mm_setzero_ps());
    const __m128 clamped = _mm_min_ps(c, _mm_loadu_ps(last));
    _mm_storeu_ps(out, _mm_and_ps(_mm_and_ps(finite, above), clamped));
#else
    for (int i = 0; i < 4; ++i) {
        const float c = coordinates[i] * perUnit[i];
        out[i] = !std::isfinite(c) || c <= 0.0f ? 0.0f : c >= last[i] ? last[i] : c;
    }
#endif
}

// Four coordinates on one grid of side places a side.
void clampedPlaces(const float (&coordinates)[4], float perUnit, int side, float (&out)[4]) {
    const float last = float(side - 1);
    clampedPlaces(coordinates, {perUnit, perUnit, perUnit, perUnit}, {last, last, last, last}, out);
}

// The lanes of records from..from + 3 that stand within the circle (the distance as the radius
// query measures it: dx * dx + dz * dz, single precision, no fused multiply-add), whose cell
// lies in the range lo..hi (packed as packedCell) and whose owner is not the place own.
unsigned passingLanes(const float* xs, const float* zs, const int32_t* cells, const int32_t* owners,
                      size_t from, float x, float z, float radiusSquared, int32_t lo, int32_t hi,
                      int32_t own) {
#if defined(__SSE2__)
    const __m128 dx = _mm_sub_ps(_mm_set1_ps(x), _mm_loadu_ps(xs + from));
    const __m128 dz = _mm_sub_ps(_mm_set1_ps(z), _mm_loadu_ps(zs + from));
    const __m128 d = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
    const __m128 near = _mm_cmple_ps(d, _mm_set1_ps(radiusSquared));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + from));
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(_mm_set1_epi32(lo), c),
                                         _mm_cmpgt_epi16(c, _mm_set1_epi32(hi)));
    const __m128i mine = _mm_cmpeq_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(owners + from)), _mm_set1_epi32(own));
    const __m128i inside = _mm_andnot_si128(mine, _mm_cmpeq_epi32(outside, _mm_setzero_si128()));
    return unsigned(_mm_movemask_ps(_mm_and_ps(near, _mm_castsi128_ps(inside))));
#else
    unsigned lanes = 0;
    for (size_t i = 0; i < kLanes; ++i) {
        const float dx = x - xs[from + i];
        const float dz = z - zs[from + i];
        const int32_t c = cells[from + i];
        const int32_t column = int16_t(c & 0xFFFF), row = c >> 16;
        const bool inCells = column >= int16_t(lo & 0xFFFF) && column <= int16_t(hi & 0xFFFF) &&
                             row >= lo >> 16 && row <= hi >> 16;
        if (dx * dx + dz * dz <= radiusSquared && inCells && owners[from + i] != own)
            lanes |= 1u << i;
    }
    return lanes;
#endif
}

} // namespace

// ---- entries and cells --------------------------------------------------------------------

void ObjectMapEntry::serialize(poCArchive& archive, bool loading) {
    archive.serialize(object, loading);
    archive.serialize(holder, loading);
    archive.serialize(&category, sizeof category, 1, loading);
    // The cell is never used after loading (the owner files the entry again): written as none.
    ObjectMapArea* none = nullptr;
    archive.serialize(none, loading);
    uint32_t savedTag = uint32_t(tag);
    archive.serialize(savedTag, loading);
    if (loading) {
        tag = int32_t(savedTag);
        cell = nullptr;
        if (!validCategory(category) && !archive.isFailed())
            archive.fail("ObjectMapEntry: category %d outside 0..10", int(category));
    }
}

void ObjectMapArea::addEntry(ObjectMapEntry* entry) {
    if (!validCategory(entry->category))
        return;
    entry->filingOrder = ++filings;
    lists[entry->category].add(entry);
    if (entry->category != OBJMAP_ALL && inListZero(entry->category))
        lists[OBJMAP_ALL].add(entry);
    if (grid && entry->category == OBJMAP_COMMAND)
        grid->commandFilingChanged();
}

void ObjectMapArea::removeEntry(ObjectMapEntry* entry) {
    if (!validCategory(entry->category))
        return;
    lists[entry->category].removeAll(entry);
    if (entry->category != OBJMAP_ALL && inListZero(entry->category))
        lists[OBJMAP_ALL].removeAll(entry);
    if (grid && entry->category == OBJMAP_COMMAND)
        grid->commandFilingChanged();
}

// ---- the grid -----------------------------------------------------------------------------

ObjectMap::ObjectMap(int cellsPerSide)
    : ObjectMap(cellsPerSide, the3dEngine ? the3dEngine->mapSide() : 0.0f) {}

ObjectMap::ObjectMap(int side, float levelSide) {
    cellsPerSide = side > 0 ? side : kCellsPerSide;
    const size_t count = size_t(cellsPerSide) * size_t(cellsPerSide);
    cells = new ObjectMapArea[count];
    for (size_t i = 0; i < count; ++i)
        cells[i].grid = this;
    const bool measured = levelSide > 0.0f && std::isfinite(levelSide);
    cellsPerUnit = measured ? float(cellsPerSide) / levelSide : 0.0f;
    sight = std::make_unique<sightIndex>();
    if (measured) {
        const auto count = [&](float unitsEach) {
            const float wanted = std::ceil(levelSide / unitsEach);
            return wanted >= float(kMostBucketsPerSide) ? kMostBucketsPerSide
                                                        : std::max(cellsPerSide, int(wanted));
        };
        sight->columns = count(kUnitsPerColumn);
        sight->rows = count(kUnitsPerRow);
        sight->columnsPerUnit = float(sight->columns) / levelSide;
        sight->rowsPerUnit = float(sight->rows) / levelSide;
    }
}

ObjectMap::~ObjectMap() {
    delete[] cells;
}

int ObjectMap::cellIndex(float coordinate) const {
    return int(clampedCell(coordinate));
}

float ObjectMap::clampedCell(float coordinate) const {
    const float c = coordinate * cellsPerUnit;
    if (!std::isfinite(c) || c <= 0.0f)
        return 0.0f;
    const float last = float(cellsPerSide - 1);
    return c >= last ? last : c;
}

void ObjectMap::fileEntry(ObjectMapEntry* entry, float x, float z) {
    ObjectMapArea* cell = cellAt(cellIndex(x), cellIndex(z));
    cell->addEntry(entry);
    entry->cell = cell;
}

void ObjectMap::unfile(ObjectMapEntry* entry) {
    ObjectMapArea* cell = entry->cell;
    entry->cell = nullptr;
    if (cell)
        cell->removeEntry(entry);
}

void ObjectMap::add(game_object* object) {
    const objpos& at = object->updatePosition();
    fileEntry(&object->mapEntry, at.x, at.z);
}

void ObjectMap::addEntry(ObjectMapEntry* entry, float x, float z) {
    fileEntry(entry, x, z);
}

void ObjectMap::remove(game_object* object) {
    unfile(&object->mapEntry);
}

void ObjectMap::removeEntry(ObjectMapEntry* entry) {
    unfile(entry);
}

void ObjectMap::move(game_object* object) {
    if (!object->mapEntry.cell)
        return;
    const objpos& at = object->updatePosition();
    moveEntry(&object->mapEntry, at.x, at.z);
}

void ObjectMap::moveEntry(ObjectMapEntry* entry, float x, float z) {
    if (!entry->cell || entry->cell == cellAt(cellIndex(x), cellIndex(z)))
        return;
    const uint64_t stamp = entry->filingOrder;
    moving = true;
    unfile(entry);
    fileEntry(entry, x, z);
    moving = false;
    if (indexed && entry->category == OBJMAP_COMMAND)
        indexedMoved(entry, stamp, x, z);
}

// ---- queries ------------------------------------------------------------------------------

void ObjectMap::setQueryRange(float minX, float minZ, float maxX, float maxZ, int category) {
    if (queryOpen && checking)
        reportQueryProblem("ObjectMap: a query was opened while another was being drained");
    queryCategory = category;
    float places[4];
    clampedPlaces({minX, minZ, maxX, maxZ}, cellsPerUnit, cellsPerSide, places);
    minCellX = places[0];
    minCellZ = places[1];
    maxCellX = places[2];
    maxCellZ = places[3];
    cursorX = int(minCellX);
    cursorZ = int(minCellZ);
}

void ObjectMap::beginQuery(float minX, float minZ, float maxX, float maxZ, int category) {
    setQueryRange(minX, minZ, maxX, maxZ, category);
    // A category outside the cell's lists finds nothing.
    queryOpen = validCategory(category);
    if (queryOpen)
        enterCell();
}

void ObjectMap::beginBoxQuery(const oxCBox2d& box, int category) {
    queryBox = box;
    beginQuery(box.getMin().x, box.getMin().y, box.getMax().x, box.getMax().y, category);
}

void ObjectMap::beginRadiusQuery(const objpos& at, float r, int category) {
    centre = at;
    radius = r;
    radiusSquared = r * r;
    queryBox = oxCBox2d(at.x - r, at.z - r, at.x + r, at.z + r);
    beginQuery(at.x - r, at.z - r, at.x + r, at.z + r, category);
}

void ObjectMap::enterCell() {
    cursorIndex = 0;
    cursorCell = cellAt(cursorX, cursorZ);
}

ObjectMapEntry* ObjectMap::nextEntry() {
    while (queryOpen) {
        const oxCList<ObjectMapEntry*>& list = cursorCell->lists[queryCategory];
        if (cursorIndex < list.count)
            return list.items[cursorIndex++];
        if (++cursorX > int(maxCellX)) {
            cursorX = int(minCellX);
            if (++cursorZ > int(maxCellZ)) {
                queryOpen = false;
                return nullptr;
            }
        }
        enterCell();
    }
    return nullptr;
}

game_object* ObjectMap::nextInBox() {
    return nextInBoxTagged(nullptr);
}

game_object* ObjectMap::nextInBoxTagged(int* tagOut) {
    while (ObjectMapEntry* entry = nextEntry()) {
        const objpos& at = entry->object->updatePosition();
        if (queryBox.contains(oxCVector2d(at.x, at.z))) {
            if (tagOut)
                *tagOut = entry->tag;
            return entry->object;
        }
    }
    return nullptr;
}

game_object* ObjectMap::nextInBoxMatching(const objectFilter* filter) {
    while (ObjectMapEntry* entry = nextEntry()) {
        game_object* object = entry->object;
        if (filter && !boxFilterAccepts(*filter, object))
            continue;
        const objpos& at = object->updatePosition();
        if (queryBox.contains(oxCVector2d(at.x, at.z)))
            return object;
    }
    return nullptr;
}

bool ObjectMap::inRadius(game_object* object, float* distSqOut) {
    return inRadiusAt(object->updatePosition(), distSqOut);
}

bool ObjectMap::inRadiusAt(const objpos& at, float* distSqOut) {
    const float d = centre.distanceSquaredXZ(at);
    if (!(d <= radiusSquared))
        return false;
    if (distSqOut)
        *distSqOut = d;
    return true;
}

game_object* ObjectMap::nextInRadius(float* distSqOut) {
    while (queryOpen) {
        // The rest of the cell's list read in place, as nextEntry reads it.
        const oxCList<ObjectMapEntry*>& list = cursorCell->lists[queryCategory];
        while (cursorIndex < list.count) {
            game_object* object = list.items[cursorIndex++]->object;
            if (inRadius(object, distSqOut))
                return object;
        }
        ObjectMapEntry* entry = nextEntry();
        if (!entry)
            return nullptr;
        if (inRadius(entry->object, distSqOut))
            return entry->object;
    }
    return nullptr;
}

game_object* ObjectMap::nextInRadiusTagged(float* distSqOut, int* tagOut) {
    while (ObjectMapEntry* entry = nextEntry()) {
        // A bridge's far segment is measured where it lies, not where the bridge stands.
        objpos segment;
        const bool farSegment = entry->tag != 0 &&
                                entry->object->objType == game_object::kBridgeType &&
                                bridge::getSegmentPosition(entry->object, entry->tag, segment);
        const bool inside =
            farSegment ? inRadiusAt(segment, distSqOut) : inRadius(entry->object, distSqOut);
        if (inside) {
            if (tagOut)
                *tagOut = entry->tag;
            return entry->object;
        }
    }
    return nullptr;
}

game_object* ObjectMap::nextEnemyInRadius(float* distSqOut, player* owner) {
    while (ObjectMapEntry* entry = nextEntry()) {
        game_object* object = entry->object;
        if (isEnemy(object, owner) && inRadius(object, distSqOut))
            return object;
    }
    return nullptr;
}

game_object* ObjectMap::nextEnemyMatching(float* distSqOut, const objectFilter* filter,
                                          player* owner) {
    while (ObjectMapEntry* entry = nextEntry()) {
        game_object* object = entry->object;
        if (isEnemy(object, owner) && (!filter || enemyFilterAccepts(*filter, object)) &&
            inRadius(object, distSqOut))
            return object;
    }
    return nullptr;
}

// ---- the sight index ----------------------------------------------------------------------

void ObjectMap::indexCommandObjects() {
    sightIndex& s = *sight;
    // Packed cells must fit two 16-bit lanes: a grid too fine for that is read by its cells.
    indexed = false;
    if (cellsPerSide > 0x7FFF)
        return;
    // Counted per bucket, then laid out bucket by bucket.
    const size_t buckets = size_t(s.columns) * size_t(s.rows);
    s.firstInBucket.assign(buckets + 1, 0);
    s.filed.clear();
    s.unrefreshed.clear();
    s.owners.clear();
    s.askedOwner = nullptr;
    s.askedPlace = -1;
    const auto earlierFiled = [](const sightIndex::filedRecord& a,
                                 const sightIndex::filedRecord& b) {
        return a.entry->filingOrder < b.entry->filingOrder;
    };
    const player* lastOwner = nullptr;
    int32_t lastPlace = -1;
    const size_t cellCount = size_t(cellsPerSide) * size_t(cellsPerSide);
    for (size_t c = 0; c < cellCount; ++c) {
        const oxCList<ObjectMapEntry*>& list = cells[c].lists[OBJMAP_COMMAND];
        const size_t first = s.filed.size();
        bool stamped = true;
        for (int i = 0; i < list.count; ++i) {
            ObjectMapEntry* entry = list.items[i];
            const objpos at = entry->object->livePosition();
            const int32_t b = int32_t(s.bucketOf(at.x, at.z));
            // Neighbours are mostly of one owner: the last one's place is kept.
            const player* owner = entry->object->owner;
            if (owner != lastOwner || lastPlace < 0) {
                lastOwner = owner;
                lastPlace = s.placeOf(owner);
                if (lastPlace < 0) {
                    lastPlace = int32_t(s.owners.size());
                    s.owners.push_back(owner);
                }
            }
            s.filed.push_back(
                {at.x, at.y, at.z, b, int32_t(entry->cell - cells), lastPlace, entry});
            ++s.firstInBucket[size_t(b) + 1];
            stamped = stamped && (i == 0 || list.items[i - 1]->filingOrder < entry->filingOrder);
            const int32_t type = entry->object->objType;
            if (type == game_object::kFlagType || type == game_object::kBridgeType)
                s.unrefreshed.push_back(entry);
        }
        // The rank follows the stamps, whatever order the list holds.
        if (!stamped)
            std::stable_sort(s.filed.begin() + ptrdiff_t(first), s.filed.end(), earlierFiled);
    }
    for (size_t b = 0; b < buckets; ++b)
        s.firstInBucket[b + 1] += s.firstInBucket[b];
    // Every place of the laid-out arrays is written once below; the scan's last loads read the
    // padding.
    const size_t count = s.filed.size();
    for (auto* v : {&s.xs, &s.ys, &s.zs})
        v->resize(count + kLanes - 1);
    s.cellOf.resize(count + kLanes - 1);
    s.ownerOf.resize(count + kLanes - 1);
    s.orderOf.resize(count);
    s.objects.resize(count);
    s.stamps.resize(count);
    if (s.answers.size() < count) {
        s.answers.resize(count);
        s.near.resize(count);
    }
    s.nextInBucket.assign(s.firstInBucket.begin(), s.firstInBucket.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        const sightIndex::filedRecord& f = s.filed[i];
        const size_t k = size_t(s.nextInBucket[size_t(f.bucket)]++);
        s.xs[k] = f.x;
        s.ys[k] = f.y;
        s.zs[k] = f.z;
        s.cellOf[k] = packedCell(f.cell % cellsPerSide, f.cell / cellsPerSide);
        s.ownerOf[k] = f.owner;
        s.orderOf[k] = uint64_t(uint32_t(f.cell)) << 32 | uint64_t(i);
        s.objects[k] = f.entry->object;
        s.stamps[k] = f.entry->filingOrder;
    }
    s.nextRank = count;
    indexed = true;
}

void ObjectMap::indexedMoved(const ObjectMapEntry* entry, uint64_t stamp, float x, float z) {
    sightIndex& s = *sight;
    const auto isIt = [&](size_t k) {
        return s.objects[k] == entry->object && s.stamps[k] == stamp;
    };
    // The object stands where it was indexed, so its record is in the bucket of its position.
    const size_t b = s.bucketOf(x, z);
    const size_t count = s.objects.size();
    size_t found = count;
    for (size_t k = size_t(s.firstInBucket[b]); k < size_t(s.firstInBucket[b + 1]); ++k)
        if (isIt(k)) {
            found = k;
            break;
        }
    for (size_t k = 0; k < count && found == count; ++k)
        if (isIt(k))
            found = k;
    // Not the entry that was indexed, or more ranks than a key holds: the cells must be asked.
    if (found == count || s.nextRank > 0xFFFFFFFFu) {
        indexed = false;
        return;
    }
    const int32_t cell = int32_t(entry->cell - cells);
    s.cellOf[found] = packedCell(cell % cellsPerSide, cell / cellsPerSide);
    s.orderOf[found] = uint64_t(uint32_t(cell)) << 32 | s.nextRank++;
    s.stamps[found] = entry->filingOrder;
}

void ObjectMap::enemiesInRadius(const objpos& at, float r, player* owner,
                                std::vector<sighting>& out) {
    if (!indexed) {
        out.clear();
        beginRadiusQuery(at, r, OBJMAP_COMMAND);
        float d = 0.0f;
        while (game_object* o = nextEnemyInRadius(&d, owner))
            out.push_back({o, d});
        return;
    }
    sightIndex& s = *sight;
    // Measured from the centre as it was asked, as the radius query measures (the spotter's own
    // position may be the centre, and an answer's refresh may move it).
    centre = at;
    const float x = centre.x, z = centre.z;
    radius = r;
    radiusSquared = r * r;
    // The cells of the radius query's range; no query of the cells is opened.
    if (queryOpen && checking)
        reportQueryProblem("ObjectMap: a query was opened while another was being drained");
    queryOpen = false;
    // The cells of the range and the buckets of the box a little wider (an object on the
    // circle's edge may lie a rounding outside it), each corner placed as one place alone. A
    // negative radius measures as its length does: its box is that of the length.
    float cellPlaces[4], bucketPlaces[4];
    clampedPlaces({x - r, x + r, z - r, z + r}, cellsPerUnit, cellsPerSide, cellPlaces);
    const float reach = std::fabs(r);
    const float wider = reach + 0.01f + (std::fabs(x) + std::fabs(z) + reach) * 1e-5f;
    const float lastColumn = float(s.columns - 1), lastRow = float(s.rows - 1);
    clampedPlaces({x - wider, x + wider, z - wider, z + wider},
                  {s.columnsPerUnit, s.columnsPerUnit, s.rowsPerUnit, s.rowsPerUnit},
                  {lastColumn, lastColumn, lastRow, lastRow}, bucketPlaces);
    // The cells query reads from its first corner's cell on, and that cell at least when the
    // corners come the other way round (a negative radius).
    const int cx0 = int(cellPlaces[0]), cx1 = std::max(cx0, int(cellPlaces[1]));
    const int cz0 = int(cellPlaces[2]), cz1 = std::max(cz0, int(cellPlaces[3]));
    const int32_t firstCell = packedCell(cx0, cz0), lastCell = packedCell(cx1, cz1);
    const int bx0 = int(bucketPlaces[0]), bx1 = int(bucketPlaces[1]);
    const int bz0 = int(bucketPlaces[2]), bz1 = int(bucketPlaces[3]);
    // The records that stand within the circle in a cell of the range, then those of an enemy
    // (the index made room for all its records in both lists).
    const float* const xs = s.xs.data();
    const float* const zs = s.zs.data();
    const int32_t* const cellOf = s.cellOf.data();
    const int32_t* const ownerOf = s.ownerOf.data();
    // The spotter's own are its enemies only when it has no owner: else none of them passes.
    if (owner != s.askedOwner) {
        s.askedOwner = owner;
        s.askedPlace = s.placeOf(owner);
    }
    const int32_t own = owner ? s.askedPlace : -1;
    const int32_t* const first = s.firstInBucket.data();
    const size_t side = size_t(s.columns);
    const float reachSquared = radiusSquared;
    uint32_t* const near = s.near.data();
    size_t nearCount = 0;
    const auto take = [&](size_t i, unsigned lanes) {
        for (; lanes != 0; lanes &= lanes - 1)
            near[nearCount++] = uint32_t(i + unsigned(std::countr_zero(lanes)));
    };
    // The buckets of a row of the box lie side by side in the index: one run a row.
    for (int bz = bz0; bz <= bz1; ++bz) {
        const size_t end = size_t(first[size_t(bz) * side + size_t(bx1) + 1]);
        size_t i = size_t(first[size_t(bz) * side + size_t(bx0)]);
        for (; i + kLanes <= end; i += kLanes)
            take(i, passingLanes(xs, zs, cellOf, ownerOf, i, x, z, reachSquared, firstCell,
                                 lastCell, own));
        // The run's last records, fewer than four: the lanes past its end belong to the next.
        if (i < end)
            take(i, passingLanes(xs, zs, cellOf, ownerOf, i, x, z, reachSquared, firstCell,
                                 lastCell, own) &
                        ((1u << (end - i)) - 1));
    }
    sightIndex::answer* const answers = s.answers.data();
    size_t found = 0;
    // Whether an owner other than the spotter's is an enemy's, asked once for each run of
    // objects of one owner.
    const player* knownOwner = owner;
    bool knownEnemy = false;
    for (size_t n = 0; n < nearCount; ++n) {
        const uint32_t k = near[n];
        game_object* object = s.objects[k];
        const player* objectOwner = object->owner;
        if (objectOwner == owner) {
            // The spotter's own are its enemies only when it has no owner.
            if (owner)
                continue;
        } else {
            if (objectOwner != knownOwner) {
                knownOwner = objectOwner;
                knownEnemy = isEnemy(object, owner);
            }
            if (!knownEnemy)
                continue;
        }
        // A position that holds its record's bits is what the refresh would write again: it is
        // measured as it stands, without the call.
        float d = 0.0f;
        const objpos& held = object->position;
        const bool current = std::bit_cast<uint32_t>(held.x) == std::bit_cast<uint32_t>(xs[k]) &&
                             std::bit_cast<uint32_t>(held.y) == std::bit_cast<uint32_t>(s.ys[k]) &&
                             std::bit_cast<uint32_t>(held.z) == std::bit_cast<uint32_t>(zs[k]);
        if (current ? inRadiusAt(held, &d) : inRadius(object, &d))
            answers[found++] = {s.orderOf[k], {object, d}};
    }
    // Their cached positions as the radius query leaves them (what it refreshed in passing).
    for (ObjectMapEntry* e : s.unrefreshed) {
        const int32_t cell = int32_t(e->cell - cells);
        const int column = cell % cellsPerSide, row = cell / cellsPerSide;
        if (column >= cx0 && column <= cx1 && row >= cz0 && row <= cz1 && isEnemy(e->object, owner))
            e->object->updatePosition();
    }
    // The radius query reads the cells of its range in rows, each list in the order of filing:
    // the same objects come sorted by that (no two alike).
    const auto earlier = [](const sightIndex::answer& a, const sightIndex::answer& b) {
        return a.order < b.order;
    };
    // A spotter's few answers come nearly in order.
    constexpr size_t kFewAnswers = 32;
    if (found > kFewAnswers) {
        std::sort(answers, answers + found, earlier);
    } else {
        for (size_t i = 1; i < found; ++i) {
            if (!earlier(answers[i], answers[i - 1]))
                continue;
            const sightIndex::answer a = answers[i];
            size_t j = i;
            do {
                answers[j] = answers[j - 1];
                --j;
            } while (j > 0 && earlier(a, answers[j - 1]));
            answers[j] = a;
        }
    }
    out.resize(found);
    for (size_t i = 0; i < found; ++i)
        out[i] = answers[i].seen;
    if (!checking)
        return;
    // The checking build asks the radius query too: an object that moved while the index held
    // would show here.
    beginRadiusQuery(centre, r, OBJMAP_COMMAND);
    float d = 0.0f;
    size_t i = 0;
    bool same = true;
    while (game_object* o = nextEnemyInRadius(&d, owner)) {
        same = same && i < out.size() && out[i].object == o && out[i].distanceSquared == d;
        ++i;
    }
    if (!same || i != out.size())
        reportQueryProblem("ObjectMap: the sight index differs from the radius query");
}

// ---- the filing order in a saved game -----------------------------------------------------

namespace {

// Every entry filed in the map's cells, each once (from the list of its category; list 0 only
// repeats some of them), cell by cell.
std::vector<ObjectMapEntry*> filedEntries(const ObjectMap& map) {
    std::vector<ObjectMapEntry*> entries;
    const int cellCount = map.cellsPerSide * map.cellsPerSide;
    for (int c = 0; c < cellCount; ++c)
        for (int list = 1; list < ObjectMapArea::kLists; ++list) {
            const oxCList<ObjectMapEntry*>& l = map.cells[c].lists[list];
            entries.insert(entries.end(), l.items, l.items + l.count);
        }
    return entries;
}

bool filedEarlier(const ObjectMapEntry* a, const ObjectMapEntry* b) {
    return a->filingOrder < b->filingOrder;
}

} // namespace

void serializeGridFilingOrder(const ObjectMap* map, poCArchive& archive, bool loading,
                              std::vector<gridFiling>& read) {
    if (!loading) {
        // Only the archive's objects: a reference to any other would write it.
        std::unordered_set<const poCPersistence*> written;
        for (size_t i = 0; i < archive.getNumObjects(); ++i)
            written.insert(archive.getObject(i));
        std::vector<ObjectMapEntry*> entries;
        if (map)
            for (ObjectMapEntry* e : filedEntries(*map))
                if (e->object && written.count(e->object))
                    entries.push_back(e);
        std::sort(entries.begin(), entries.end(), filedEarlier);
        int32_t count = int32_t(entries.size());
        archive.serialize(count, false);
        for (ObjectMapEntry* e : entries) {
            game_object* object = e->object;
            int32_t category = e->category, tag = e->tag;
            archive.serialize(object, false);
            archive.serialize(category, false);
            archive.serialize(tag, false);
        }
        return;
    }
    read.clear();
    int32_t count = 0;
    if (!archive.serialize(count, true))
        return;
    // An entry is at least a reference, a category and a tag of five bytes each.
    if (count < 0 || !archive.checkCount(uint64_t(count), 15, "object grid order")) {
        if (!archive.isFailed())
            archive.fail("object grid order: %d entries", int(count));
        return;
    }
    std::vector<gridFiling> named(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        gridFiling& f = named[size_t(i)];
        archive.serialize(f.object, true);
        archive.serialize(f.category, true);
        archive.serialize(f.tag, true);
        if (archive.isFailed())
            return;
        // Only the game's own objects, read (and claimed by their list) before.
        if (!f.object || !archive.isClaimed(f.object)) {
            archive.fail("object grid order: entry %d names no object of the game", int(i));
            return;
        }
    }
    read = std::move(named);
}

void refileInOrder(ObjectMap& map, const std::vector<gridFiling>& order) {
    std::vector<ObjectMapEntry*> filed = filedEntries(map);
    using key = std::tuple<const game_object*, int32_t, int32_t>;
    std::map<key, size_t> places;
    for (size_t i = 0; i < filed.size(); ++i)
        places.emplace(key{filed[i]->object, filed[i]->category, filed[i]->tag}, i);
    std::vector<ObjectMapEntry*> named;
    named.reserve(order.size());
    for (const gridFiling& f : order) {
        const auto found = places.find(key{f.object, f.category, f.tag});
        if (found == places.end() || !filed[found->second])
            continue;
        named.push_back(filed[found->second]);
        filed[found->second] = nullptr;
    }
    // The others after the named, in the order they were filed in.
    std::vector<ObjectMapEntry*> rest;
    for (ObjectMapEntry* e : filed)
        if (e)
            rest.push_back(e);
    std::stable_sort(rest.begin(), rest.end(), filedEarlier);
    named.insert(named.end(), rest.begin(), rest.end());
    for (ObjectMapEntry* e : named)
        e->filingOrder = ++filings;
    const int cellCount = map.cellsPerSide * map.cellsPerSide;
    for (int c = 0; c < cellCount; ++c)
        for (oxCList<ObjectMapEntry*>& list : map.cells[c].lists)
            std::stable_sort(list.items, list.items + list.count, filedEarlier);
    map.dropIndex();
}

// ---- filters ------------------------------------------------------------------------------

namespace {

// The kinds both operations read alike (all but 2); kind 5 and unknown kinds pass everything.
bool commonKindAccepts(const objectFilter& filter, game_object* object) {
    const int32_t type = object->objType;
    switch (filter.kind) {
    case 1:
        return type == filter.value;
    case 3:
        return inRange(type, 32, 70) || type == 138;
    case 4:
        return inRange(type, 1, 31) && isArmed(object);
    case 6:
        return inRange(type, 32, 70);
    case 7:
        return inRange(type, 32, 70) && isArmed(object);
    case 8:
        return inRange(type, 1, 31);
    case 9:
        return inRange(type, 1, 70);
    case 10:
        return inRange(type, 1, 70) && isArmed(object);
    case 11:
        return (inRange(type, 1, 70) || type == 138) && !(object->flags & 0x8);
    case 12:
        return inRange(type, 1, 9);
    case 13:
        return inRange(type, 10, 31);
    default:
        return true;
    }
}

} // namespace

bool enemyFilterAccepts(const objectFilter& filter, game_object* object) {
    if (filter.kind == 2)
        return catalogueClass(object) == filter.value;
    return commonKindAccepts(filter, object);
}

bool boxFilterAccepts(const objectFilter& filter, game_object* object) {
    const int32_t type = object->objType;
    // Only command objects and flags are filtered; a flag passes only the not-killed kind.
    if (type == 138)
        return filter.kind == 11 && !(object->flags & 0x8);
    if (!inRange(type, 1, 70))
        return true;
    if (filter.kind == 2)
        return (inRange(type, 1, 31) && catalogueClass(object) == filter.value) ||
               (filter.value == 4 && type == 9);
    return commonKindAccepts(filter, object);
}
