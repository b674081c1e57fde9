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
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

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

// The sight index's buckets are about this many world units a side.
constexpr float kUnitsPerBucket = 8.0f;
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
    bucketsPerSide = 1;
    if (measured) {
        const float wanted = std::ceil(levelSide / kUnitsPerBucket);
        bucketsPerSide = wanted >= float(kMostBucketsPerSide) ? kMostBucketsPerSide
                                                              : std::max(cellsPerSide, int(wanted));
        bucketsPerUnit = float(bucketsPerSide) / levelSide;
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
    minCellX = clampedCell(minX);
    minCellZ = clampedCell(minZ);
    maxCellX = clampedCell(maxX);
    maxCellZ = clampedCell(maxZ);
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
    if (cursorCell->lists[queryCategory].count > 0) {
        cursorCell->readList = queryCategory;
        cursorCell->readIndex = 0;
        cursorCell->readCategory = queryCategory;
    }
}

ObjectMapEntry* ObjectMap::nextEntry() {
    while (queryOpen) {
        const oxCList<ObjectMapEntry*>& list = cursorCell->lists[queryCategory];
        if (cursorIndex < list.count) {
            ++cursorCell->readIndex;
            return list.items[cursorIndex++];
        }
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
        ObjectMapArea* cell = cursorCell;
        const oxCList<ObjectMapEntry*>& list = cell->lists[queryCategory];
        while (cursorIndex < list.count) {
            ++cell->readIndex;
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

int ObjectMap::bucketIndex(float coordinate) const {
    const float c = coordinate * bucketsPerUnit;
    if (!std::isfinite(c) || c <= 0.0f)
        return 0;
    const float last = float(bucketsPerSide - 1);
    return int(c >= last ? last : c);
}

void ObjectMap::indexCommandObjects() {
    // Counted per bucket, then laid out bucket by bucket.
    const size_t buckets = size_t(bucketsPerSide) * size_t(bucketsPerSide);
    firstInBucket.assign(buckets + 1, 0);
    std::vector<int32_t>& bucketOf = bucketOfScratch;
    std::vector<bucketed>& filed = filedScratch;
    bucketOf.clear();
    filed.clear();
    unrefreshed.clear();
    const size_t cellCount = size_t(cellsPerSide) * size_t(cellsPerSide);
    for (size_t c = 0; c < cellCount; ++c) {
        const oxCList<ObjectMapEntry*>& list = cells[c].lists[OBJMAP_COMMAND];
        for (int i = 0; i < list.count; ++i) {
            ObjectMapEntry* entry = list.items[i];
            const objpos at = entry->object->livePosition();
            const int32_t b = bucketIndex(at.z) * bucketsPerSide + bucketIndex(at.x);
            bucketOf.push_back(b);
            const int32_t cell = int32_t(entry->cell - cells);
            filed.push_back({at.x, at.z, cell % cellsPerSide, cell / cellsPerSide, entry->object,
                             entry->filingOrder});
            ++firstInBucket[size_t(b) + 1];
            const int32_t type = entry->object->objType;
            if (type == game_object::kFlagType || type == game_object::kBridgeType)
                unrefreshed.push_back(entry);
        }
    }
    for (size_t b = 0; b < buckets; ++b)
        firstInBucket[b + 1] += firstInBucket[b];
    // Every place of the laid-out list is written once below.
    bucketedEntries.resize(filed.size());
    nextScratch.assign(firstInBucket.begin(), firstInBucket.end() - 1);
    for (size_t i = 0; i < filed.size(); ++i)
        bucketedEntries[size_t(nextScratch[size_t(bucketOf[i])]++)] = filed[i];
    indexed = true;
}

void ObjectMap::indexedMoved(const ObjectMapEntry* entry, uint64_t stamp, float x, float z) {
    const auto isIt = [&](const bucketed& e) {
        return e.object == entry->object && e.filingOrder == stamp;
    };
    // The object stands where it was indexed, so its record is in the bucket of its position.
    const size_t b = size_t(bucketIndex(z)) * size_t(bucketsPerSide) + size_t(bucketIndex(x));
    const auto first = bucketedEntries.begin();
    auto found = std::find_if(first + firstInBucket[b], first + firstInBucket[b + 1], isIt);
    if (found == first + firstInBucket[b + 1])
        found = std::find_if(first, bucketedEntries.end(), isIt);
    if (found == bucketedEntries.end()) {
        // Not the entry that was indexed: the cells must be asked.
        indexed = false;
        return;
    }
    const int32_t cell = int32_t(entry->cell - cells);
    found->column = cell % cellsPerSide;
    found->row = cell / cellsPerSide;
    found->filingOrder = entry->filingOrder;
}

void ObjectMap::enemiesInRadius(const objpos& at, float r, player* owner,
                                std::vector<sighting>& out) {
    out.clear();
    if (!indexed) {
        beginRadiusQuery(at, r, OBJMAP_COMMAND);
        float d = 0.0f;
        while (game_object* o = nextEnemyInRadius(&d, owner))
            out.push_back({o, d});
        return;
    }
    centre = at;
    radius = r;
    radiusSquared = r * r;
    queryBox = oxCBox2d(at.x - r, at.z - r, at.x + r, at.z + r);
    setQueryRange(at.x - r, at.z - r, at.x + r, at.z + r, OBJMAP_COMMAND);
    queryOpen = false;
    const int cx0 = int(minCellX), cx1 = int(maxCellX);
    const int cz0 = int(minCellZ), cz1 = int(maxCellZ);
    // A cell of the range is at most this many columns and rows past the first (a cell before
    // the first is far past it, unsigned).
    const uint32_t columns = uint32_t(cx1 - cx0), rows = uint32_t(cz1 - cz0);
    // The box a little wider: an object on the circle's edge may lie a rounding outside it.
    const float wider = r + 0.01f + (std::fabs(at.x) + std::fabs(at.z) + r) * 1e-5f;
    const int bx0 = bucketIndex(at.x - wider), bx1 = bucketIndex(at.x + wider);
    // No rows when the range has no cells or no columns of buckets (a negative radius).
    const bool empty = cx1 < cx0 || cz1 < cz0 || bx1 < bx0;
    const int bz0 = bucketIndex(at.z - wider);
    const int bz1 = empty ? bz0 - 1 : bucketIndex(at.z + wider);
    // The buckets of a row of the box lie side by side in the index: one run a row. The answers
    // are written in place, so the room for every object of the runs is made first.
    size_t most = 0;
    for (int bz = bz0; bz <= bz1; ++bz) {
        const size_t row = size_t(bz) * size_t(bucketsPerSide);
        most += size_t(firstInBucket[row + size_t(bx1) + 1] - firstInBucket[row + size_t(bx0)]);
    }
    if (indexAnswers.size() < most)
        indexAnswers.resize(most);
    indexAnswer* const answers = indexAnswers.data();
    size_t found = 0;
    // Whether an owner is an enemy's, asked once for each run of objects of one owner.
    bool ownerKnown = false;
    const player* knownOwner = nullptr;
    bool knownEnemy = false;
    for (int bz = bz0; bz <= bz1; ++bz) {
        const size_t row = size_t(bz) * size_t(bucketsPerSide);
        const bucketed* e = bucketedEntries.data() + firstInBucket[row + size_t(bx0)];
        const bucketed* const end = bucketedEntries.data() + firstInBucket[row + size_t(bx1) + 1];
        for (; e != end; ++e) {
            // The object stands where it was indexed: the distance the query measures. (at is
            // read again each time: the spotter may refresh its own position below.)
            const float dx = at.x - e->x;
            const float dz = at.z - e->z;
            if (!(dx * dx + dz * dz <= radiusSquared))
                continue;
            if (uint32_t(e->column - cx0) > columns || uint32_t(e->row - cz0) > rows)
                continue;
            game_object* object = e->object;
            if (!ownerKnown || object->owner != knownOwner) {
                ownerKnown = true;
                knownOwner = object->owner;
                knownEnemy = isEnemy(object, owner);
            }
            float d = 0.0f;
            if (knownEnemy && inRadius(object, &d))
                answers[found++] = {e->row * cellsPerSide + e->column, e->filingOrder, {object, d}};
        }
    }
    // Their cached positions as the radius query leaves them (what it refreshed in passing).
    for (ObjectMapEntry* e : unrefreshed) {
        const int32_t cell = int32_t(e->cell - cells);
        const int column = cell % cellsPerSide, row = cell / cellsPerSide;
        if (column >= cx0 && column <= cx1 && row >= cz0 && row <= cz1 && isEnemy(e->object, owner))
            e->object->updatePosition();
    }
    // The radius query reads the cells of its range in rows, each list in the order of filing:
    // the same objects come sorted by that (no two alike: an entry is stamped once a filing).
    const auto earlier = [](const indexAnswer& a, const indexAnswer& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.order < b.order;
    };
    // A spotter's few answers come nearly in order.
    constexpr size_t kFewAnswers = 32;
    if (found > kFewAnswers) {
        std::sort(answers, answers + found, earlier);
    } else {
        for (size_t i = 1; i < found; ++i) {
            if (!earlier(answers[i], answers[i - 1]))
                continue;
            const indexAnswer a = answers[i];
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
    beginRadiusQuery(at, r, OBJMAP_COMMAND);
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
