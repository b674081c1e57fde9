// The resource tables: the five tables of a computer player's wishes, how each turns its largest
// open wish into a request, their debug pages and their archives, and the main table that serves
// them in the order of their free capacity.
#include "ai/resourcetables.h"

#include "ai/aiarchive.h"
#include "ai/requestmanager.h"
#include "ai/resourcemanager.h"
#include "catalogue/objinfo.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include "oxrendercontext.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <set>

#include "oxlockstep.h"

// Keeps the counts behind a computer player's wishes and picks which one becomes a request. Each
// table holds entries with a value, the number wanted, and pending, the number already asked for;
// issueRequest chooses an entry, raises pending and hands the order to the player's request
// manager. Buildings and repairs also keep linked lists that say where or on what, while flags
// wait in queues. The main table sorts the five by free capacity and stops at the first that
// reports a turn taken. valueTotal is changed by the manager, pendingTotal by both. This count of
// robots is shared by all tables.
int32_t resourceTable::freeConstructionRobots = 0;

namespace {

// The factories make these classes by name when an archive is read, so each string has to stay the
// name under which the class was saved.
poNDynCreate::factory<unitResourceTable> unitFactory("unitResourceTable");
poNDynCreate::factory<buildingResourceTable> buildingFactory("buildingResourceTable");
poNDynCreate::factory<repairResourceTable> repairFactory("repairResourceTable");
poNDynCreate::factory<upgradeResourceTable> upgradeFactory("upgradeResourceTable");
poNDynCreate::factory<flagResourceTable> flagFactory("flagResourceTable");
poNDynCreate::factory<mainResourceTable> mainFactory("mainResourceTable");

// The debug pages' layout on the 640x480 base.
constexpr int kPageX = 16;
// Tables start their columns three lines below this, at 24 + 3 * 9 = 51.
constexpr int kPageY = 24;
constexpr int kLine = 9;

void reportLoadingOnly() {
    // The default constructors leave an object half made, to be filled by serialize, so their use
    // while dyn is unset is reported.
    poCArchive::poErr.ignoreIf(!dyn, "%s", "Only for use by serialization.");
}

commandObj* live(int32_t handle) {
    // Handle 0 stands for no object and is answered without a lookup. Lists keep handles because
    // an object can be gone by the time its turn comes.
    return handle != 0 ? obj_index_list::getObject(handle) : nullptr;
}

// The entries of the table count, the territory table's at the time of making.
int32_t levelTerritoryCount() {
    // The clamp keeps the size within the level's territory array, which the row numbers index.
    // Saved tables are refused on loading when their count differs from this one.
    return std::clamp(numTerritories + numJoinedTerritories, 0, MAX_TERRITORIES);
}

terrFlag* ownFlagOf(int32_t index) {
    // An index outside the array and an empty slot both give null, so a row may be left without a
    // flag.
    territory* t = index >= 0 && index < MAX_TERRITORIES ? territories[index] : nullptr;
    return t ? t->homeFlag : nullptr;
}

// Each row takes the own flag of its territory in the level's table; in a saved game's read,
// once that table is filled.
template <class Row> void takeOwnFlags(std::vector<Row>& rows) {
    // The step holds the vector by reference and may run later, so the table owning it must still
    // exist then. It reads the size when it runs and pairs row i with territory i.
    territory::whenTableRead([&rows] {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].flag = ownFlagOf(int32_t(i));
    });
}

// The index of the best open entry: the larger key wins, then the larger priority, then the
// lower index; -1 when none takes part.
template <typename Entry, size_t N, typename Takes, typename Key>
int bestEntry(const Entry (&entries)[N], Takes takes, Key key) {
    int best = -1;
    for (int i = 0; i < int(N); ++i) {
        const Entry& e = entries[i];
        if (!takes(e))
            continue;
        // Strict comparisons let the earlier entry keep its place in a full tie. With keys 3, 5, 5
        // and priorities 9, 0, 1 the third entry wins: the key decides first and the priority just
        // between equal keys.
        if (best < 0 || key(e) > key(entries[best]) ||
            (key(e) == key(entries[best]) && e.priority > entries[best].priority))
            best = i;
    }
    return best;
}

void selectDebugFont(oxCRenderContext* context) {
    if (fonts[FONT8])
        context->selectFont(fonts[FONT8]);
}

const char* shortName(int32_t type) {
    const char* name = getObjectShortName(type);
    // A null name would be passed on to a %s conversion, so it becomes an empty text.
    return name ? name : "";
}

// Reads a list's count: not negative, and within what the archive can still hold.
bool readCount(poCArchive& archive, int32_t count, uint64_t bytesEach, const char* what) {
    if (archive.isFailed())
        return false;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. Callers
    // allocate by this count, so it has to be checked first.
    if (count < 0 || !archive.checkCount(uint64_t(count), bytesEach, what)) {
        archive.fail("%s: count %d", what, int(count));
        return false;
    }
    return true;
}

// A territory kept by its number in the level's table (-1 none).
bool readTerritory(poCArchive& archive, int32_t number, territory*& out) {
    // The caller must stop at false, as the archive has then been marked as failed.
    if (territory::readNumber(archive, number, out))
        return true;
    archive.fail("resource tables: territory %d is none of the level's", int(number));
    return false;
}

} // namespace

int32_t flagTerritoryNumber(const terrFlag* flag) {
    // Without a flag the result is -1, which the callers treat as having no record in the
    // territory tables.
    return flag ? territory::indexOf(flag->getTerritory()) : -1;
}

// ---- resourceTable --------------------------------------------------------------------------

resourceTable::resourceTable() {
    reportLoadingOnly();
}

resourceTable::resourceTable(int32_t kind, mainResourceTable* owner) : kind(kind), owner(owner) {
    // Making any table sets the shared robot count to 0 for all players, so tables have to be made
    // before robots are reported as free.
    freeConstructionRobots = 0;
}

aiRequestManager* resourceTable::requests() const {
    player* p = ownerPlayer();
    // Null without a player. The tables still count the request as pending in that case and just
    // skip the queueing.
    return p ? p->getRequestManager() : nullptr;
}

player* resourceTable::ownerPlayer() const {
    // The way goes from this table to the main table, its manager and the manager's player; a null
    // on the way ends it.
    aiResourceManager* manager = owner ? owner->getOwner() : nullptr;
    return manager ? manager->getPlayer() : nullptr;
}

void resourceTable::drawTotals(oxCRenderContext* context, const char* title) const {
    context->print(kPageX, kPageY, "%s", title);
    context->print(kPageX, kPageY + kLine, "Value %d  Pending %d", int(valueTotal),
                   int(pendingTotal));
}

void resourceTable::serialize(poCArchive& archive, bool loading) {
    // The robot count is static, so it is saved once per archive, with the first table written,
    // and not with each one.
    if (archive._isFirstSerialize("resourceTable"))
        archive.serialize(freeConstructionRobots, loading);
    archive.serialize(reserved, loading);
    // A loading constructor has already set the kind of its class; it is noted before the archive
    // overwrites it, so that a table read from another kind's data is refused below.
    const int32_t made = kind;
    aiArchive::word(archive, kind, loading);
    archive.serialize(valueTotal, loading);
    archive.serialize(pendingTotal, loading);
    archive.serialize(floor, loading);
    archive.serialize(owner, loading);
    if (loading && !archive.isFailed() && made != 0 && kind != made)
        archive.fail("resourceTable: a table of kind %d reads kind %d", int(made), int(kind));
}

// ---- units ------------------------------------------------------------------------------------

unitResourceTable::unitResourceTable() {
    // Set here because this constructor does not pass a kind to the base; serialize compares it
    // with the kind in the archive.
    kind = kUnits;
}

unitResourceTable::unitResourceTable(mainResourceTable* owner) : resourceTable(kUnits, owner) {}

unitResourceTable::entry* unitResourceTable::find(int32_t type) {
    // Types count from 1 and entries from 0, so type 1 is entry 0. A type outside the table gives
    // null, which the methods below take as nothing to do.
    return type >= 1 && type <= kEntries ? &entries[type - 1] : nullptr;
}

const unitResourceTable::entry* unitResourceTable::entryOf(int32_t type) const {
    return type >= 1 && type <= kEntries ? &entries[type - 1] : nullptr;
}

bool unitResourceTable::issueRequest() {
    if (freeCapacity() <= 0)
        return false;
    // The key is the gap between wanted and asked for, so the unit with most still missing comes
    // first: value 3 with pending 0 beats value 5 with pending 3. Units waiting for a factory or a
    // tech level take no part.
    const int best = bestEntry(
        entries,
        [](const entry& e) {
            return !e.waitingForFactory && !e.waitingForTechLevel && e.value - e.pending > 0;
        },
        [](const entry& e) { return e.value - e.pending; });
    if (best < 0)
        return false;
    // Counted before the request is queued, so the next turn sees a gap smaller by one and does
    // not ask for the same unit again.
    ++entries[best].pending;
    ++pendingTotal;
    if (aiRequestManager* r = requests())
        r->queueRequest(RP_CONSTRUCT, 1, best + 1);
    return true;
}

void unitResourceTable::noteWaiting(int32_t type) {
    if (entry* e = find(type))
        e->waitingForFactory = true;
}

void unitResourceTable::cancelPending(int32_t type) {
    if (entry* e = find(type))
        --e->pending;
}

void unitResourceTable::addPending(int32_t type) {
    if (entry* e = find(type)) {
        ++e->pending;
        ++pendingTotal;
    }
}

void unitResourceTable::clearPending() {
    for (entry& e : entries)
        e.pending = 0;
}

void unitResourceTable::addValue(int32_t type, int32_t n) {
    entry* e = find(type);
    if (!e)
        return;
    e->value += n;
    // Taking away means that something asked for has ended, so pending and its total fall with the
    // value. With value 4 and pending 2, an n of -1 gives 3 and 1 and the gap stays 2. A new wish
    // raises the value alone and so widens the gap.
    if (n < 0) {
        e->pending += n;
        pendingTotal += n;
    }
    const int32_t unitClass = objectInfo::getUnitClassOf(type);
    // The class sum follows the value; a class outside the array is skipped rather than written
    // past its end.
    if (unitClass >= 0 && unitClass < kClasses)
        classValues[unitClass] += n;
}

void unitResourceTable::setFactoryWaiting(int32_t buildingClass, bool waiting) {
    // The factory's building class is first translated into the unit class it makes, and then all
    // units of that class get the mark. A building that is no factory ends in the default case
    // with no mark changed.
    int32_t unitClass = 0;
    switch (buildingClass) {
    case objectInfo::BUILDING_CLASS_AIR_FACTORY:
        unitClass = objectInfo::UNIT_CLASS_AIR;
        break;
    case objectInfo::BUILDING_CLASS_GROUND_FACTORY:
        unitClass = objectInfo::UNIT_CLASS_GROUND;
        break;
    case objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY:
        unitClass = objectInfo::UNIT_CLASS_GROUND_ROBOT;
        break;
    case objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY:
        unitClass = objectInfo::UNIT_CLASS_GROUND_VEHICLE;
        break;
    case objectInfo::BUILDING_CLASS_SEA_FACTORY:
        unitClass = objectInfo::UNIT_CLASS_SEA;
        break;
    default:
        return;
    }
    for (int32_t type = 1; type <= kEntries; ++type) {
        bool made = objectInfo::getUnitClassOf(type) == unitClass;
        // A unit can belong to further classes besides its main one, so the four subclasses are
        // searched too; a ground robot listed under ground as a subclass also answers to the
        // ground factory.
        for (int n = 1; n <= 4 && !made; ++n)
            made = objectInfo::getUnitSubClassOf(type, n) == unitClass;
        if (made)
            entries[type - 1].waitingForFactory = waiting;
    }
}

void unitResourceTable::factoryAvailable(int32_t buildingClass) {
    setFactoryWaiting(buildingClass, false);
}

void unitResourceTable::factoryLost(int32_t buildingClass) {
    setFactoryWaiting(buildingClass, true);
}

void unitResourceTable::clearTechWaiting() {
    // The factory marks are separate and stay, so a unit may still wait after this.
    for (entry& e : entries)
        e.waitingForTechLevel = false;
}

void unitResourceTable::markAboveTechLevel(int32_t level) {
    // Marks are added and not removed, so a lower level can be applied at once but a higher one
    // needs clearTechWaiting first. At level 2 a type of level 2 stays open and one of level 3 is
    // marked.
    for (int32_t type = 1; type <= kEntries; ++type)
        if (objectInfo::getTechLevelOf(type) > level)
            entries[type - 1].waitingForTechLevel = true;
}

int32_t unitResourceTable::getValue(int32_t type) {
    const entry* e = entryOf(type);
    return e ? e->value : 0;
}

int32_t unitResourceTable::getClassValue(int32_t unitClass) {
    return unitClass >= 0 && unitClass < kClasses ? classValues[unitClass] : 0;
}

int32_t unitResourceTable::sumOfValues() const {
    // Adds up the entries themselves, independently of valueTotal, which the manager keeps.
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.value;
    return sum;
}

int32_t unitResourceTable::sumOfPending() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.pending;
    return sum;
}

void unitResourceTable::debugDraw(oxCRenderContext* context) {
    selectDebugFont(context);
    drawTotals(context, "Units :");
    const int y = kPageY + 3 * kLine;
    context->print(kPageX, y, "%-10s %6s %8s %9s %9s %9s", "", "Value", "Pending", "Waiting",
                   "Waiting", "Priority");
    context->print(kPageX, y + kLine, "%-10s %6s %8s %9s %9s", "", "", "", "Building", "Upgrade");
    for (int32_t type = 1; type <= kEntries; ++type) {
        const entry& e = entries[type - 1];
        // Two heading lines come first, so type 1 stands at 51 + 2 * 9 = 69. The .10 cuts long
        // names to keep the columns aligned.
        context->print(kPageX, y + (type + 1) * kLine, "%-10.10s %6d %8d %9d %9d %9d",
                       shortName(type), int(e.value), int(e.pending), int(e.waitingForFactory),
                       int(e.waitingForTechLevel), int(e.priority));
    }
}

void unitResourceTable::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    resourceTable::serialize(archive, loading);
    // The entries go as one block of 16 bytes each: three numbers of 4 bytes, two marks of one
    // byte and 2 bytes of padding. Writing and reading must keep the same field order.
    aiArchive::block entriesBlock;
    aiArchive::block classBlock;
    if (!loading) {
        for (const entry& e : entries) {
            entriesBlock.put(e.priority);
            entriesBlock.put(e.value);
            entriesBlock.put(e.pending);
            entriesBlock.put(e.waitingForFactory);
            entriesBlock.put(e.waitingForTechLevel);
            entriesBlock.pad(2);
        }
        entriesBlock.write(archive);
        for (int32_t v : classValues)
            classBlock.put(v);
        classBlock.write(archive);
        return;
    }
    // The size is fixed by the number of entries, so a change of kEntries or of the fields also
    // changes the saved form.
    if (!entriesBlock.read(archive, kEntries * 16))
        return;
    for (entry& e : entries) {
        entriesBlock.take(archive, e.priority);
        entriesBlock.take(archive, e.value);
        entriesBlock.take(archive, e.pending);
        entriesBlock.take(archive, e.waitingForFactory);
        entriesBlock.take(archive, e.waitingForTechLevel);
        entriesBlock.skip(archive, 2);
    }
    if (!classBlock.read(archive, kClasses * 4))
        return;
    // The class sums are read back as stored and not worked out again from the entries.
    for (int32_t& v : classValues)
        classBlock.take(archive, v);
}

// ---- buildings ------------------------------------------------------------------------------

buildingResourceTable::buildingResourceTable() {
    kind = kBuildings;
}

buildingResourceTable::buildingResourceTable(mainResourceTable* owner)
    : resourceTable(kBuildings, owner) {}

buildingResourceTable::~buildingResourceTable() {
    // The table owns its sites; they are deleted here and wherever a withdrawal removes them.
    for (entry& e : entries)
        freeSites(e);
}

void buildingResourceTable::freeSites(entry& e) {
    // first moves on before the site is deleted, and ends as null. The other two pointers are
    // reset afterwards, so the entry can be filled again.
    while (site* s = e.first) {
        e.first = s->next;
        delete s;
    }
    e.current = e.last = nullptr;
}

buildingResourceTable::entry* buildingResourceTable::find(int32_t type) {
    // Entries start at kFirstType, so the index is the type less that number; types below or past
    // the table give null.
    return type >= kFirstType && type < kFirstType + kEntries ? &entries[type - kFirstType]
                                                              : nullptr;
}

const buildingResourceTable::entry* buildingResourceTable::entryOf(int32_t type) const {
    return type >= kFirstType && type < kFirstType + kEntries ? &entries[type - kFirstType]
                                                              : nullptr;
}

int32_t buildingResourceTable::siteCount(int32_t type) const {
    const entry* e = entryOf(type);
    int32_t n = 0;
    for (const site* s = e ? e->first : nullptr; s; s = s->next)
        ++n;
    return n;
}

void buildingResourceTable::append(entry& e, site* s) {
    // New sites go to the end. If all sites have been served, current is null and the new one
    // becomes the next to serve: after A and B are used up, adding C makes C current.
    s->next = nullptr;
    s->prev = e.last;
    if (e.last)
        e.last->next = s;
    else
        e.first = s;
    e.last = s;
    if (!e.current)
        e.current = s;
}

void buildingResourceTable::unlink(entry& e, site* s) {
    // A current site passes its turn to the one after it. The site is taken out but not deleted:
    // the caller either frees it or appends it again, for which its links are cleared.
    if (e.current == s)
        e.current = s->next;
    if (s->prev)
        s->prev->next = s->next;
    else
        e.first = s->next;
    if (s->next)
        s->next->prev = s->prev;
    else
        e.last = s->prev;
    s->prev = s->next = nullptr;
}

bool buildingResourceTable::issueRequest() {
    if (freeCapacity() <= 0)
        return false;
    // The floor is copied to a local so that the test can capture it by value.
    const int32_t floorValue = floor;
    const int best = bestEntry(
        entries,
        [floorValue](const entry& e) {
            // A value must lie above the floor as well as above pending: with a floor of 2, an
            // entry with value 2 is not served even if nothing is pending.
            return !e.waitingForTechLevel && e.pending < e.value && e.value > floorValue;
        },
        [](const entry& e) { return e.value; });
    if (best < 0)
        return false;
    entry& e = entries[best];
    const int32_t type = best + kFirstType;
    ++e.pending;
    ++pendingTotal;
    // current marks the next site not yet used. It moves on before the request is queued, and the
    // used site stays in the list so that news of its building can still find it.
    site* s = e.current;
    if (!s)
        return true;
    e.current = s->next;
    aiRequestManager* r = requests();
    if (!r)
        return true;
    // A living builder is preferred. If it has died, the territory it stood in when the site was
    // added takes its place; a site without builder or territory uses its position. An x of 0
    // means that no position was set, so such a site queues nothing.
    if (s->builder != 0 && live(s->builder))
        r->queueRequestAtUnit(RP_CONSTRUCT, 2, type, uint32_t(s->builder));
    else if (s->builder != 0 || s->where)
        r->queueRequestInTerritory(RP_CONSTRUCT, 2, type, s->where);
    else if (s->position.x != 0.0f)
        r->queueRequestAtPosition(s->alternative ? RP_CONSTRUCT_EXACT_POS : RP_CONSTRUCT, 2, type,
                                  s->position);
    return true;
}

void buildingResourceTable::noteWaiting(int32_t type) {
    if (entry* e = find(type))
        ++e->waitingForBuilder;
}

// Puts a failed request's site back in line. Pending falls by one, and the first site that matches
// goes to the end, so that sites not yet tried can come before it. With A, B, C and C current, a
// failure of A gives B, C, A: C is served next and A after it.
template <typename Match> void buildingResourceTable::requeue(int32_t type, Match match) {
    entry* e = find(type);
    if (!e)
        return;
    // Lowered even if no site matches, since the request has failed either way; the manager lowers
    // pendingTotal.
    --e->pending;
    site* s = e->first;
    while (s && !match(*s))
        s = s->next;
    if (!s)
        return;
    // The last site has nowhere to move, so it just becomes current again below.
    const bool wasLast = s == e->last;
    if (!wasLast) {
        // Moved to the end; a current site stays current.
        site* current = e->current;
        unlink(*e, s);
        e->current = current == s ? nullptr : e->current;
        // append makes the site current if nothing is, which covers the case where all sites had
        // been served.
        append(*e, s);
        if (current == s)
            e->current = s;
    }
    if (wasLast || !e->current)
        e->current = s;
}

void buildingResourceTable::requeueAtPosition(int32_t type, const objpos& position) {
    requeue(type, [&](const site& s) {
        // The coordinates are compared exactly, so this finds a site just when the position is the
        // same copy that was stored.
        return s.position.x == position.x && s.position.y == position.y &&
               s.position.z == position.z;
    });
}

void buildingResourceTable::requeueForTerritory(int32_t type, territory* where) {
    requeue(type, [where](const site& s) { return s.where == where; });
}

void buildingResourceTable::requeueForBuilder(int32_t type, int32_t builder) {
    requeue(type, [builder](const site& s) { return s.builder == builder; });
}

// A failed request is open again (the pending total drops with it in the manager).
void buildingResourceTable::cancelPending(int32_t type) {
    if (entry* e = find(type))
        --e->pending;
}

void buildingResourceTable::addPending(int32_t type) {
    if (entry* e = find(type)) {
        ++e->pending;
        ++pendingTotal;
    }
}

bool buildingResourceTable::isClassWaiting(int32_t buildingClass) {
    for (int32_t type = kFirstType; type < kFirstType + kEntries; ++type)
        if (objectInfo::getBuildingClassOf(type) == buildingClass &&
            entries[type - kFirstType].waitingForBuilder > 0)
            return true;
    return false;
}

void buildingResourceTable::clearPending() {
    for (entry& e : entries)
        e.pending = 0;
}

void buildingResourceTable::addValue(int32_t type, int32_t n) {
    entry* e = find(type);
    if (!e)
        return;
    // The sites are not touched here. A caller that takes buildings away goes through
    // addValueRemoving when a site has to leave the list with the value.
    e->value += n;
    if (n < 0) {
        e->pending += n;
        pendingTotal += n;
    }
    const int32_t buildingClass = objectInfo::getBuildingClassOf(type);
    if (buildingClass >= 0 && buildingClass < kClasses)
        classValues[buildingClass] += n;
}

template <typename Match>
void buildingResourceTable::addValueRemoving(int32_t type, int32_t n, Match match) {
    entry* e = find(type);
    if (!e)
        return;
    addValue(type, n);
    // A positive n removes nothing, and a negative one at most that many sites, from the front.
    // With sites P, Q, P an n of -1 for P leaves Q, P; without a match the value has still fallen.
    int32_t toRemove = n < 0 ? -n : 0;
    site* s = e->first;
    while (s && toRemove > 0) {
        // The next site is noted first, because unlink clears the links and the site is then
        // deleted.
        site* following = s->next;
        if (match(*s)) {
            unlink(*e, s);
            delete s;
            --toRemove;
        }
        s = following;
    }
}

void buildingResourceTable::addValueAtPosition(int32_t type, int32_t n, const objpos& position) {
    addValueRemoving(type, n, [&](const site& s) {
        return s.position.x == position.x && s.position.y == position.y &&
               s.position.z == position.z;
    });
}

void buildingResourceTable::addValueForTerritory(int32_t type, int32_t n, territory* where) {
    // Sites made for a builder match too if the builder stood in this territory when they were
    // added.
    addValueRemoving(type, n, [where](const site& s) { return s.where == where; });
}

void buildingResourceTable::addValueForBuilder(int32_t type, int32_t n, int32_t builder) {
    addValueRemoving(type, n, [builder](const site& s) { return s.builder == builder; });
}

void buildingResourceTable::clearTechWaiting() {
    // The count of entries waiting for a builder is separate and stays as it was.
    for (entry& e : entries)
        e.waitingForTechLevel = false;
}

void buildingResourceTable::markAboveTechLevel(int32_t level) {
    for (int32_t type = kFirstType; type < kFirstType + kEntries; ++type)
        if (objectInfo::getTechLevelOf(type) > level)
            entries[type - kFirstType].waitingForTechLevel = true;
}

int32_t buildingResourceTable::getValue(int32_t type) {
    const entry* e = entryOf(type);
    return e ? e->value : 0;
}

int32_t buildingResourceTable::getClassValue(int32_t buildingClass) {
    return buildingClass >= 0 && buildingClass < kClasses ? classValues[buildingClass] : 0;
}

template <typename Match>
int32_t buildingResourceTable::countSites(int32_t type, Match match) const {
    const entry* e = entryOf(type);
    int32_t n = 0;
    // Runs over the whole list, so sites whose request has already gone out count as well as those
    // still to be served.
    for (const site* s = e ? e->first : nullptr; s; s = s->next)
        if (match(*s))
            ++n;
    return n;
}

int32_t buildingResourceTable::countAtPosition(int32_t type, const objpos& position) {
    return countSites(type, [&](const site& s) {
        return s.position.x == position.x && s.position.y == position.y &&
               s.position.z == position.z;
    });
}

int32_t buildingResourceTable::countForBuilder(int32_t type, int32_t builder) {
    return countSites(type, [builder](const site& s) { return s.builder == builder; });
}

int32_t buildingResourceTable::territoryNumberOf(const site& s) {
    // A builder's site is where the builder stands now, not where it stood when the site was
    // added, and a dead builder gives -1. Without a builder the position counts, unless its x of 0
    // marks it as unset.
    if (s.builder != 0) {
        commandObj* builder = live(s.builder);
        return builder ? territory::findAt(builder->position) : -1;
    }
    return s.position.x != 0.0f ? territory::findAt(s.position) : -1;
}

int32_t buildingResourceTable::countInTerritory(int32_t type, territory* where) {
    const int32_t number = territory::indexOf(where);
    return countSites(type, [&](const site& s) {
        // A site counts if it was made for the territory or lies in it. The tests on where and
        // number keep two missing territories from passing as equal: a site without one has null
        // or -1 as well.
        return (where && s.where == where) || (number >= 0 && territoryNumberOf(s) == number);
    });
}

int32_t buildingResourceTable::countClassInTerritory(int32_t buildingClass, territory* where) {
    int32_t n = 0;
    for (int32_t type = kFirstType; type < kFirstType + kEntries; ++type) {
        // Several types can share the class, so their lists are counted one after another and
        // added up.
        if (objectInfo::getBuildingClassOf(type) != buildingClass)
            continue;
        n += countSites(type, [&](const site& s) {
            const int32_t number = territoryNumberOf(s);
            territory* found = number >= 0 ? territories[number] : nullptr;
            // found comes from the level's array by number, so a site given by position or builder
            // is compared with where as a pointer.
            return (where && s.where == where) || (where && found == where);
        });
    }
    return n;
}

void buildingResourceTable::addBuilder(int32_t type, int32_t builder) {
    entry* e = find(type);
    commandObj* unit = live(builder);
    // A builder that is already gone leaves no site. The value is not changed here, so a caller
    // has to book it separately.
    if (!e || !unit)
        return;
    auto* s = new site;
    s->builder = builder;
    const int32_t number = territory::findAt(unit->position);
    // Kept as the fallback for a builder that dies before its request goes out; issueRequest then
    // asks for this territory.
    s->where = number >= 0 ? territories[number] : nullptr;
    append(*e, s);
}

void buildingResourceTable::addTerritory(int32_t type, territory* where) {
    if (entry* e = find(type)) {
        // builder stays at its default, so issueRequest takes the territory branch for this site.
        auto* s = new site;
        s->where = where;
        append(*e, s);
    }
}

void buildingResourceTable::addPosition(int32_t type, const objpos& position, bool alternative) {
    if (entry* e = find(type)) {
        auto* s = new site;
        s->position = position;
        s->alternative = alternative;
        append(*e, s);
    }
}

void buildingResourceTable::movePosition(int32_t type, const objpos& from, const objpos& to) {
    entry* e = find(type);
    for (site* s = e ? e->first : nullptr; s; s = s->next)
        if (s->position.x == from.x && s->position.y == from.y && s->position.z == from.z) {
            // Just the first match moves, and the site keeps its place in the list and its turn.
            // Later calls for this building have to use the new position.
            s->position = to;
            return;
        }
}

int32_t buildingResourceTable::sumOfValues() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.value;
    return sum;
}

int32_t buildingResourceTable::sumOfPending() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.pending;
    return sum;
}

void buildingResourceTable::debugDraw(oxCRenderContext* context) {
    selectDebugFont(context);
    drawTotals(context, "Buildings :");
    const int y = kPageY + 3 * kLine;
    context->print(kPageX, y, "%-10s %6s %8s %9s %9s %9s", "", "Value", "Pending", "Waiting",
                   "Waiting", "Priority");
    context->print(kPageX, y + kLine, "%-10s %6s %8s %9s %9s", "", "", "", "ConstRob", "Upgrade");
    for (int32_t i = 0; i < kEntries; ++i) {
        // Row 0 sits two lines below the first heading line, at 51 + 2 * 9 = 69, the same as in
        // the unit table.
        const entry& e = entries[i];
        context->print(kPageX, y + (i + 2) * kLine, "%-10.10s %6d %8d %9d %9d %9d",
                       shortName(i + kFirstType), int(e.value), int(e.pending),
                       int(e.waitingForBuilder), int(e.waitingForTechLevel), int(e.priority));
    }
}

void buildingResourceTable::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    resourceTable::serialize(archive, loading);
    aiArchive::block classBlock;
    if (!loading) {
        for (int32_t v : classValues)
            classBlock.put(v);
        classBlock.write(archive);
    } else {
        if (!classBlock.read(archive, kClasses * 4))
            return;
        for (int32_t& v : classValues)
            classBlock.take(archive, v);
    }
    for (entry& e : entries) {
        archive.serialize(e.priority, loading);
        archive.serialize(e.value, loading);
        archive.serialize(e.pending, loading);
        archive.serialize(e.waitingForBuilder, loading);
        archive.serialize(e.waitingForTechLevel, loading);
        // The list is copied into a vector so that the current site can be saved as a place in it,
        // since a pointer would mean nothing in another run. When loading, the vector stays empty.
        std::vector<site*> sites;
        for (site* s = loading ? nullptr : e.first; s; s = s->next)
            sites.push_back(s);
        auto count = int32_t(sites.size());
        archive.serialize(count, loading);
        // The count is checked before a single site is made, so a damaged number cannot lead to a
        // long run of allocations.
        if (loading && !readCount(archive, count, 10, "buildingResourceTable: sites"))
            return;
        // An entry without sites ends here in both directions; the two places below are neither
        // written nor read for it.
        if (count == 0)
            continue;
        // Places count from 1 and 0 means that all sites have been served. Three sites with the
        // second one next give currentAt 2 and lastAt 3; the last place must equal the count,
        // which serves as a check.
        int32_t currentAt = 0;
        int32_t lastAt = count;
        for (int32_t i = 0; !loading && i < count; ++i)
            if (sites[size_t(i)] == e.current)
                currentAt = i + 1;
        archive.serialize(currentAt, loading);
        archive.serialize(lastAt, loading);
        if (loading && !archive.isFailed() &&
            (currentAt < 0 || currentAt > count || lastAt != count)) {
            archive.fail("buildingResourceTable: current site %d, last %d of %d", int(currentAt),
                         int(lastAt), int(count));
            return;
        }
        for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
            site* s = loading ? new site : sites[size_t(i)];
            archive.serialize(s->builder, loading);
            int32_t where = loading ? -1 : territory::indexOf(s->where);
            archive.serialize(where, loading);
            archive.serialize(s->position, loading);
            archive.serialize(s->alternative, loading);
            if (!loading)
                continue;
            // Appended before its territory is read, so that the list already owns the site if the
            // read fails and it can be freed with the others.
            append(e, s);
            // append made the first site current by itself; this moves the mark on to the saved
            // place.
            if (i + 1 == currentAt)
                e.current = s;
            if (!readTerritory(archive, where, s->where))
                break;
        }
        // Undoes what append did when all sites had been served; otherwise the loaded game would
        // send their requests again.
        if (loading && currentAt == 0)
            e.current = nullptr;
    }
    // A list cut short by a failed read is of no use, so the sites of all entries are dropped.
    if (loading && archive.isFailed())
        for (entry& e : entries)
            freeSites(e);
}

// ---- repairs ----------------------------------------------------------------------------------

repairResourceTable::repairResourceTable() {
    kind = kRepairs;
}

repairResourceTable::repairResourceTable(mainResourceTable* owner)
    : resourceTable(kRepairs, owner) {}

repairResourceTable::~repairResourceTable() {
    // The table owns its nodes; the buildings they name by handle are not touched.
    for (entry& e : entries)
        while (node* n = e.first) {
            e.first = n->next;
            delete n;
        }
}

repairResourceTable::entry* repairResourceTable::find(int32_t type) {
    // The same offset as in the building table: the entry is the type less kFirstType, and null
    // outside the table.
    return type >= kFirstType && type < kFirstType + kEntries ? &entries[type - kFirstType]
                                                              : nullptr;
}

const repairResourceTable::entry* repairResourceTable::entryOf(int32_t type) const {
    return type >= kFirstType && type < kFirstType + kEntries ? &entries[type - kFirstType]
                                                              : nullptr;
}

int32_t repairResourceTable::nodeCount(int32_t type) const {
    const entry* e = entryOf(type);
    int32_t count = 0;
    for (const node* n = e ? e->first : nullptr; n; n = n->next)
        ++count;
    return count;
}

void repairResourceTable::append(entry& e, node* n) {
    // The same rule as for building sites: the newest repair goes last and becomes current if all
    // before it have been served.
    n->next = nullptr;
    n->prev = e.last;
    if (e.last)
        e.last->next = n;
    else
        e.first = n;
    e.last = n;
    if (!e.current)
        e.current = n;
}

void repairResourceTable::unlink(entry& e, node* n) {
    // The turn passes to the next node. The caller still holds the node and either deletes it or
    // appends it again.
    if (e.current == n)
        e.current = n->next;
    if (n->prev)
        n->prev->next = n->next;
    else
        e.first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        e.last = n->prev;
    n->prev = n->next = nullptr;
}

bool repairResourceTable::issueRequest() {
    if (freeCapacity() <= 0)
        return false;
    const int32_t floorValue = floor;
    const int best = bestEntry(
        entries,
        [floorValue](const entry& e) {
            // An entry that waits for a builder takes part just while a free robot exists; the
            // others need no robot. Value must also lie above pending and above the floor.
            return (e.waitingForBuilder == 0 || freeConstructionRobots > 0) &&
                   e.pending < e.value && e.value > floorValue;
        },
        [](const entry& e) { return e.value; });
    if (best < 0)
        return false;
    entry& e = entries[best];
    // One waiting repair is matched with one free robot: 2 waiting and 1 free become 1 and 0, and
    // the entry is then passed over until another robot is reported.
    if (e.waitingForBuilder > 0) {
        --e.waitingForBuilder;
        --freeConstructionRobots;
    }
    node* n = e.current;
    // With no repair left to serve, false lets the main table offer the turn to the next table.
    if (!n)
        return false;
    e.current = n->next;
    // A building that has gone since the wish was made gets no request and no pending count, but
    // its node has been passed and the turn counts as used.
    if (live(n->handle)) {
        ++e.pending;
        ++pendingTotal;
        if (aiRequestManager* r = requests())
            r->queueTargetRequest(RP_REPAIR, 2, uint32_t(n->handle), -2);
    }
    return true;
}

void repairResourceTable::noteWaiting(int32_t type) {
    if (entry* e = find(type))
        ++e->waitingForBuilder;
}

void repairResourceTable::requeueRepair(commandObj* building) {
    entry* e = building ? find(building->objType) : nullptr;
    if (!e)
        return;
    // The manager's other requeue methods lower pendingTotal themselves; this one likewise changes
    // just the entry's count.
    --e->pending;
    const int32_t handle = building->handleRecord.handle;
    node* n = e->first;
    while (n && n->handle != handle)
        n = n->next;
    if (!n)
        return;
    const bool wasLast = n == e->last;
    // The node goes to the end so that repairs not yet tried can come first. With A, B, C and C
    // current, a failed A gives B, C, A and C is still next. A node that was current keeps its
    // turn after the move.
    if (!wasLast) {
        node* current = e->current;
        unlink(*e, n);
        append(*e, n);
        if (current == n)
            e->current = n;
    }
    // When all repairs had been served, or the failed one was already last, it becomes the next to
    // serve.
    if (wasLast || !e->current)
        e->current = n;
}

// A failed repair request is open again (the pending total drops with it in the manager).
void repairResourceTable::cancelPending(int32_t type) {
    if (entry* e = find(type))
        --e->pending;
}

void repairResourceTable::clearPending() {
    for (entry& e : entries)
        e.pending = 0;
}

void repairResourceTable::addRepair(commandObj* building, int32_t n) {
    entry* e = building ? find(building->objType) : nullptr;
    if (!e)
        return;
    // Nodes store the handle and not the pointer, so a building may die while its repair waits.
    // The type and handle are read from the object here, so this call needs it to exist still.
    const int32_t handle = building->handleRecord.handle;
    e->value += n;
    if (n >= 0) {
        // One node per call, placed at the end of the list for the building's type.
        append(*e, new node{handle});
        return;
    }
    // Taking repairs back works as for buildings: pending and its total fall with the value, and
    // up to -n nodes with this handle go, counted from the front.
    e->pending += n;
    pendingTotal += n;
    int32_t toRemove = -n;
    node* at = e->first;
    while (at && toRemove > 0) {
        // Noted before unlink clears the links and the node is deleted.
        node* following = at->next;
        if (at->handle == handle) {
            unlink(*e, at);
            delete at;
            --toRemove;
        }
        at = following;
    }
}

int32_t repairResourceTable::sumOfValues() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.value;
    return sum;
}

int32_t repairResourceTable::sumOfPending() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.pending;
    return sum;
}

void repairResourceTable::debugDraw(oxCRenderContext* context) {
    selectDebugFont(context);
    drawTotals(context, "Repairs");
    const int y = kPageY + 3 * kLine;
    context->print(kPageX, y, "%-10s %6s %8s %9s %9s", "", "Value", "Pending", "Waiting",
                   "Priority");
    for (int32_t i = 0; i < kEntries; ++i) {
        const entry& e = entries[i];
        // This table has a single heading line, so the first row is one line below it, at 51 + 9 =
        // 60.
        context->print(kPageX, y + (i + 1) * kLine, "%-10.10s %6d %8d %9d %9d",
                       shortName(i + kFirstType), int(e.value), int(e.pending),
                       int(e.waitingForBuilder), int(e.priority));
    }
}

// The repair lists are kept as handles, with the place of the current node, so that a loaded
// game serves the repairs it had.
void repairResourceTable::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    resourceTable::serialize(archive, loading);
    int32_t count = kEntries;
    archive.serialize(count, loading);
    // The number of entries is saved as well, so a file from a table of another size is refused
    // before its block is read.
    if (loading && !archive.isFailed() && count != kEntries) {
        archive.fail("repairResourceTable: %d entries, not %d", int(count), int(kEntries));
        return;
    }
    // Four numbers of 4 bytes make the 16 bytes per entry used as the read size below; no padding
    // is needed.
    aiArchive::block entriesBlock;
    if (!loading) {
        for (const entry& e : entries) {
            entriesBlock.put(e.priority);
            entriesBlock.put(e.value);
            entriesBlock.put(e.pending);
            entriesBlock.put(e.waitingForBuilder);
        }
        entriesBlock.write(archive);
    } else {
        if (!entriesBlock.read(archive, kEntries * 16))
            return;
        for (entry& e : entries) {
            entriesBlock.take(archive, e.priority);
            entriesBlock.take(archive, e.value);
            entriesBlock.take(archive, e.pending);
            entriesBlock.take(archive, e.waitingForBuilder);
        }
    }
    for (entry& e : entries) {
        std::vector<node*> nodes;
        for (node* n = loading ? nullptr : e.first; n; n = n->next)
            nodes.push_back(n);
        auto nodeTotal = int32_t(nodes.size());
        // As with the sites, the place counts from 1, and 0 means that no repair is left to serve.
        // Unlike there, both numbers are written even for an empty list.
        int32_t currentAt = 0;
        for (int32_t i = 0; !loading && i < nodeTotal; ++i)
            if (nodes[size_t(i)] == e.current)
                currentAt = i + 1;
        archive.serialize(nodeTotal, loading);
        archive.serialize(currentAt, loading);
        // The place may be 0 up to and including the total, so an empty list passes with 0 of 0.
        if (loading && (!readCount(archive, nodeTotal, 4, "repairResourceTable: repairs") ||
                        currentAt < 0 || currentAt > nodeTotal)) {
            archive.fail("repairResourceTable: current repair %d of %d", int(currentAt),
                         int(nodeTotal));
            return;
        }
        for (int32_t i = 0; i < nodeTotal && !archive.isFailed(); ++i) {
            node* n = loading ? new node : nodes[size_t(i)];
            archive.serialize(n->handle, loading);
            if (loading) {
                append(e, n);
                // Puts the mark on the saved place, since append gave it to the first node.
                if (i + 1 == currentAt)
                    e.current = n;
            }
        }
        // All repairs had been served when the game was saved, so the mark that append set is
        // taken back.
        if (loading && currentAt == 0)
            e.current = nullptr;
    }
}

// ---- upgrades ---------------------------------------------------------------------------------

upgradeResourceTable::upgradeResourceTable() {
    kind = kUpgrades;
}

upgradeResourceTable::upgradeResourceTable(mainResourceTable* owner)
    : resourceTable(kUpgrades, owner) {
    const int32_t count = levelTerritoryCount();
    // Inside this class the name territories means the table's own records, one per territory of
    // the level, and not the level's array of the same name. The level's counts must be known when
    // the table is made.
    territories.resize(size_t(count));
    takeOwnFlags(territories);
}

upgradeResourceTable::entry* upgradeResourceTable::find(int32_t type) {
    // The flag's type lies apart from the building types and has an entry of its own, so it is
    // tested before the range. The other entries are again the type less kFirstType.
    if (type == kFlagType)
        return &entries[kFlagEntry];
    return type >= kFirstType && type < kFirstType + kFlagEntry ? &entries[type - kFirstType]
                                                                : nullptr;
}

const upgradeResourceTable::entry* upgradeResourceTable::entryOf(int32_t type) const {
    // find changes nothing, so dropping const for the call is harmless and the mapping is written
    // once.
    return const_cast<upgradeResourceTable*>(this)->find(type);
}

upgradeResourceTable::territoryRecord* upgradeResourceTable::recordOf(terrFlag* flag) {
    const int32_t number = flagTerritoryNumber(flag);
    // The number is tested against the vector as well, so a flag outside the level's territories
    // has no record.
    return number >= 0 && number < int32_t(territories.size()) ? &territories[size_t(number)]
                                                               : nullptr;
}

bool upgradeResourceTable::issueRequest() {
    if (freeCapacity() <= 0)
        return false;
    const int32_t floorValue = floor;
    const int best = bestEntry(
        entries,
        [floorValue](const entry& e) {
            // waiting covers both a tech mark and the block on the command centre, so a blocked
            // upgrade keeps its value and is simply passed over.
            return !e.waiting && e.pending < e.value && e.value > floorValue;
        },
        [](const entry& e) { return e.value; });
    if (best < 0)
        return false;
    ++entries[best].pending;
    ++pendingTotal;
    aiRequestManager* r = requests();
    // A building upgrade is asked for by type alone; the flag entry needs to know which flag, and
    // that comes from the queue.
    if (best != kFlagEntry) {
        if (r)
            r->queueRequest(RP_UPGRADE, 2, best + kFirstType);
        return true;
    }
    if (flagQueue.empty())
        return true;
    // Flags are served in the order of their wishes. The handle leaves the queue before it is
    // looked up, so one whose flag has gone, or that now names something else, does not hold up
    // those behind it.
    const int32_t handle = flagQueue.front();
    flagQueue.erase(flagQueue.begin());
    auto* flag = dynamic_cast<terrFlag*>(live(handle));
    if (!flag)
        return true;
    // The territory's own count of requests rises beside the entry's, and addObject with a
    // negative n lowers both again.
    if (territoryRecord* record = recordOf(flag))
        ++record->requested;
    if (r)
        r->queueTargetRequest(RP_UPGRADE, 3, uint32_t(handle), -2);
    return true;
}

void upgradeResourceTable::noteWaiting(int32_t type) {
    if (entry* e = find(type))
        e->waiting = true;
}

void upgradeResourceTable::cancelPending(int32_t type) {
    if (entry* e = find(type))
        --e->pending;
}

void upgradeResourceTable::addPending(int32_t type) {
    // Flag upgrades are skipped, since they are booked per flag through addObject and a type alone
    // names no territory.
    if (type == kFlagType)
        return;
    if (entry* e = find(type)) {
        ++e->pending;
        ++pendingTotal;
    }
}

bool upgradeResourceTable::isClassWaiting(int32_t buildingClass) {
    // The loop stops before the flag entry, whose index does not stand for a building type.
    for (int32_t i = 0; i < kFlagEntry; ++i)
        if (objectInfo::getBuildingClassOf(i + kFirstType) == buildingClass && entries[i].waiting)
            return true;
    return false;
}

void upgradeResourceTable::clearPending() {
    for (entry& e : entries)
        e.pending = 0;
}

void upgradeResourceTable::addObject(terrFlag* flag, int32_t n) {
    // A flag marked as killed or without a record changes no count here.
    if (!flag || (flag->flags & game_object::kKilledFlag))
        return;
    territoryRecord* record = recordOf(flag);
    if (!record)
        return;
    entry& e = entries[kFlagEntry];
    // The entry counts flag upgrades for the whole level and the record those of one territory, so
    // both change together. A new wish also queues the flag's handle once.
    e.value += n;
    record->wanted += n;
    // An upgrade that ends lowers requests along with wishes: with one wanted and one requested,
    // an n of -1 brings the entry and the record back to 0.
    if (n < 0) {
        e.pending += n;
        pendingTotal += n;
        record->requested += n;
    } else {
        flagQueue.push_back(flag->handleRecord.handle);
    }
}

void upgradeResourceTable::addValue(int32_t type, int32_t n) {
    // The flag type is left to addObject, which keeps the entry and the territory records equal.
    if (type == kFlagType)
        return;
    entry* e = find(type);
    if (!e)
        return;
    e->value += n;
    if (n < 0) {
        e->pending += n;
        pendingTotal += n;
    }
}

void upgradeResourceTable::clearTechWaiting() {
    // This includes the block on the command centre, which shares the same mark.
    for (entry& e : entries)
        e.waiting = false;
}

void upgradeResourceTable::blockCommandCentreUpgrade() {
    // Its upgrade wish stays booked, so isCommandCentreUpgradeWanted still answers true while it
    // is blocked.
    entries[kCommandCentre - kFirstType].waiting = true;
}

void upgradeResourceTable::unblockCommandCentreUpgrade() {
    entries[kCommandCentre - kFirstType].waiting = false;
}

int32_t upgradeResourceTable::getTerritoryUpgrades(terrFlag* flag) {
    territoryRecord* record = recordOf(flag);
    // Wanted upgrades are counted whether or not their request has gone out; a flag without a
    // record has 0.
    return record ? record->wanted : 0;
}

bool upgradeResourceTable::isCommandCentreUpgradeWanted() {
    return entries[kCommandCentre - kFirstType].value > 0;
}

int32_t upgradeResourceTable::sumOfValues() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.value;
    return sum;
}

int32_t upgradeResourceTable::sumOfPending() const {
    int32_t sum = 0;
    for (const entry& e : entries)
        sum += e.pending;
    return sum;
}

void upgradeResourceTable::debugDraw(oxCRenderContext* context) {
    selectDebugFont(context);
    drawTotals(context, "Upgrades :");
    const int y = kPageY + 3 * kLine;
    context->print(kPageX, y, "%-10s %6s %8s %9s %9s", "", "Value", "Pending", "Waiting",
                   "Priority");
    context->print(kPageX, y + kLine, "%-10s %6s %8s %9s", "", "", "", "Upgrade");
    for (int32_t i = 0; i < kEntries; ++i) {
        const entry& e = entries[i];
        // The flag's entry has to be turned back into the flag's own type for the name; the other
        // rows add kFirstType.
        const int32_t type = i == kFlagEntry ? kFlagType : i + kFirstType;
        context->print(kPageX, y + (i + 2) * kLine, "%-10.10s %6d %8d %9d %9d", shortName(type),
                       int(e.value), int(e.pending), int(e.waiting), int(e.priority));
    }
}

// The per-territory counts are kept too, so that a loaded game keeps its flag upgrades.
void upgradeResourceTable::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    resourceTable::serialize(archive, loading);
    int32_t count = kEntries;
    archive.serialize(count, loading);
    if (loading && !archive.isFailed() && count != kEntries) {
        archive.fail("upgradeResourceTable: %d entries, not %d", int(count), int(kEntries));
        return;
    }
    aiArchive::block entriesBlock;
    if (!loading) {
        for (const entry& e : entries) {
            entriesBlock.put(e.priority);
            entriesBlock.put(e.value);
            entriesBlock.put(e.pending);
            entriesBlock.put(e.waiting);
            // One byte for the mark and 3 of padding fill the entry up to the 16 bytes that the
            // read below expects.
            entriesBlock.pad(3);
        }
        entriesBlock.write(archive);
    } else {
        if (!entriesBlock.read(archive, kEntries * 16))
            return;
        for (entry& e : entries) {
            entriesBlock.take(archive, e.priority);
            entriesBlock.take(archive, e.value);
            entriesBlock.take(archive, e.pending);
            entriesBlock.take(archive, e.waiting);
            entriesBlock.skip(archive, 3);
        }
    }
    auto territoryCount = int32_t(territories.size());
    archive.serialize(territoryCount, loading);
    // Records are matched to territories by number alone, so a game saved with another number of
    // territories cannot be read into this level.
    if (loading && !archive.isFailed() && territoryCount != levelTerritoryCount()) {
        archive.fail("upgradeResourceTable: %d territories, the level has %d", int(territoryCount),
                     int(levelTerritoryCount()));
        return;
    }
    if (loading) {
        // Fresh records first, then their flags from the level's table, then the two counts from
        // the archive; the flags themselves are not saved.
        territories.assign(size_t(territoryCount), territoryRecord());
        takeOwnFlags(territories);
    }
    for (territoryRecord& record : territories) {
        archive.serialize(record.requested, loading);
        archive.serialize(record.wanted, loading);
    }
    auto queued = int32_t(flagQueue.size());
    archive.serialize(queued, loading);
    if (loading && !readCount(archive, queued, 4, "upgradeResourceTable: flag queue"))
        return;
    // The queue gets its length before the shared loop below, which writes the handles when saving
    // and fills them in when loading.
    if (loading)
        flagQueue.assign(size_t(queued), 0);
    for (int32_t& handle : flagQueue)
        archive.serialize(handle, loading);
}

// ---- flags ------------------------------------------------------------------------------------

flagResourceTable::flagResourceTable() {
    kind = kFlags;
}

flagResourceTable::flagResourceTable(mainResourceTable* owner) : resourceTable(kFlags, owner) {
    const int32_t count = levelTerritoryCount();
    // One record per territory, found by the number of the flag's territory, so a territory has at
    // most one capture booked at a time.
    records.resize(size_t(count));
    takeOwnFlags(records);
}

flagResourceTable::record* flagResourceTable::recordOf(terrFlag* flag) {
    const int32_t number = flagTerritoryNumber(flag);
    return number >= 0 && number < int32_t(records.size()) ? &records[size_t(number)] : nullptr;
}

bool flagResourceTable::issueRequest() {
    // Captures in progress may not exceed those wanted, and an empty queue has nothing to offer;
    // in both cases the turn goes to the next table.
    if (freeCapacity() <= 0 || capturesInProgress >= wantedCaptures || captureQueue.empty())
        return false;
    terrFlag* flag = captureQueue.front();
    captureQueue.erase(captureQueue.begin());
    record* r = recordOf(flag);
    // The queue can hold flags whose wish has since been withdrawn, or the same flag twice after
    // it was wanted again. They are sorted out here: the record decides, and an entry no longer
    // wanted or already requested is dropped.
    if (r && r->wanted && !r->requested) {
        r->requested = true;
        ++capturesInProgress;
        ++pendingTotal;
        if (aiRequestManager* requestQueue = requests())
            requestQueue->queueTargetRequest(RP_CAPTURE, 3, uint32_t(flag->handleRecord.handle),
                                             r->captureParameter);
    }
    return true;
}

void flagResourceTable::requeueCapture(terrFlag* flag) {
    record* r = recordOf(flag);
    if (!r)
        return;
    // The wish stays and just the request is taken back; the flag joins the end of the queue,
    // behind those not yet tried.
    r->requested = false;
    --capturesInProgress;
    captureQueue.push_back(flag);
}

bool flagResourceTable::isCaptureRequested(terrFlag* flag) {
    record* r = recordOf(flag);
    return r && r->requested;
}

bool flagResourceTable::isCaptureWanted(terrFlag* flag) {
    record* r = recordOf(flag);
    return r && r->wanted;
}

void flagResourceTable::noteCaptureAttempt(int32_t territoryNumber) {
    // Called with a territory number and not a flag, so the range is tested here; a number outside
    // the level is ignored.
    if (territoryNumber >= 0 && territoryNumber < int32_t(records.size()))
        ++records[size_t(territoryNumber)].attempts;
}

void flagResourceTable::addObject(terrFlag* flag, int32_t a) {
    if (!flag || (flag->flags & game_object::kKilledFlag))
        return;
    record* r = recordOf(flag);
    if (!r)
        return;
    // The second argument is a code: -1 withdraws, 0 books a capture that is already ordered, and
    // other values make an open wish. A withdrawn flag is not searched for in the queue;
    // issueRequest drops it when its turn comes.
    if (a == -1) {
        r->requested = false;
        if (r->wanted) {
            r->wanted = false;
            --wantedCaptures;
            --capturesInProgress;
        }
        --pendingTotal;
        return;
    }
    r->wanted = true;
    // Wanted, requested and in progress at once, and not queued, so no request is made for an
    // order already given.
    if (a == 0) {
        r->requested = true;
        ++wantedCaptures;
        ++capturesInProgress;
        ++pendingTotal;
        return;
    }
    ++wantedCaptures;
    captureQueue.push_back(flag);
    // Because -1 is taken by the withdrawal, -2 is the way to store -1 as the parameter; a value
    // such as 4 is stored unchanged.
    r->captureParameter = a == -2 ? -1 : a;
}

void flagResourceTable::reset() {
    // The records are emptied one by one and not made anew, so they keep their flags. valueTotal
    // and pendingTotal are not changed here.
    for (record& r : records) {
        r.requested = false;
        r.reserved = 0;
        r.attempts = 0;
        r.wanted = false;
        r.captureParameter = 0;
    }
    floor = 0;
    wantedCaptures = 0;
    capturesInProgress = 0;
    captureQueue.clear();
}

int32_t flagResourceTable::sumOfValues() const {
    // A record is wanted or not, so this counts territories, where the other tables add up
    // numbers.
    return int32_t(
        std::count_if(records.begin(), records.end(), [](const record& r) { return r.wanted; }));
}

int32_t flagResourceTable::sumOfPending() const {
    return int32_t(
        std::count_if(records.begin(), records.end(), [](const record& r) { return r.requested; }));
}

void flagResourceTable::debugDraw(oxCRenderContext* context) {
    selectDebugFont(context);
    drawTotals(context, "Flags :");
}

// The records are the level's territories' (their flags found again from the level's table), and
// the capture queue keeps territory numbers: the archive holds nothing of the world.
void flagResourceTable::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    resourceTable::serialize(archive, loading);
    auto count = int32_t(records.size());
    archive.serialize(count, loading);
    // Refused before the records are made, because their numbers stand for this level's
    // territories.
    if (loading && !archive.isFailed() && count != levelTerritoryCount()) {
        archive.fail("flagResourceTable: %d territories, the level has %d", int(count),
                     int(levelTerritoryCount()));
        return;
    }
    if (loading) {
        records.assign(size_t(count), record());
        // Registered before the queue's own step further down, which relies on the flags being in
        // the records by then.
        takeOwnFlags(records);
    }
    for (record& r : records) {
        archive.serialize(r.requested, loading);
        archive.serialize(r.reserved, loading);
        archive.serialize(r.attempts, loading);
        archive.serialize(r.wanted, loading);
        archive.serialize(r.captureParameter, loading);
    }
    archive.serialize(wantedCaptures, loading);
    archive.serialize(capturesInProgress, loading);
    auto queued = int32_t(captureQueue.size());
    archive.serialize(queued, loading);
    if (loading && !readCount(archive, queued, 4, "flagResourceTable: capture queue"))
        return;
    std::vector<int32_t> numbers;
    for (terrFlag* flag : captureQueue)
        numbers.push_back(flagTerritoryNumber(flag));
    // Gives the list its length so that the same loop can read the numbers; when saving, it was
    // filled from the queue.
    if (loading)
        numbers.assign(size_t(queued), -1);
    for (int32_t& number : numbers)
        archive.serialize(number, loading);
    if (!loading || archive.isFailed())
        return;
    captureQueue.clear();
    for (int32_t number : numbers) {
        // Checked now, since the later step uses the numbers as indexes into the records.
        if (number < 0 || number >= count) {
            archive.fail("flagResourceTable: territory %d in the capture queue", int(number));
            return;
        }
    }
    // The queued flags are the records' own, which a saved game's read gives them only once the
    // territory table is read (after their own step).
    territory::whenTableRead([this, &archive, numbers] {
        // The numbers are captured by copy because the local list is gone if the step runs later;
        // this table and the archive are captured as they are and must still exist then.
        for (int32_t number : numbers) {
            terrFlag* flag = records[size_t(number)].flag;
            // A territory without a flag cannot have a capture waiting, so the load fails and the
            // queue is left empty rather than partly filled.
            if (!flag) {
                archive.fail("flagResourceTable: territory %d in the capture queue", int(number));
                captureQueue.clear();
                return;
            }
            captureQueue.push_back(flag);
        }
    });
}

// ---- mainResourceTable ------------------------------------------------------------------------

mainResourceTable::mainResourceTable() {
    reportLoadingOnly();
}

mainResourceTable::mainResourceTable(aiResourceManager* owner) : owner(owner) {
    // The place fixes the number: table n stands at n - 1 and has kind n, which getTable uses and
    // serialize checks. The service order starts out the same and is rearranged by update.
    tables[0] = new unitResourceTable(this);
    tables[1] = new buildingResourceTable(this);
    tables[2] = new repairResourceTable(this);
    tables[3] = new upgradeResourceTable(this);
    tables[4] = new flagResourceTable(this);
    for (int i = 0; i < kTables; ++i) {
        tables[i]->valueTotal = 0;
        tables[i]->pendingTotal = 0;
        order[i] = tables[i];
    }
}

mainResourceTable::~mainResourceTable() {
    if (dyn)
        return;
    // The order array points at the same five tables, so deleting through this one is enough.
    for (resourceTable*& t : tables) {
        delete t;
        t = nullptr;
    }
}

resourceTable* mainResourceTable::getTable(int32_t number) const {
    // Numbers start at 1, so 0 and 6 give null.
    return number >= 1 && number <= kTables ? tables[number - 1] : nullptr;
}

resourceTable* mainResourceTable::getServiceOrder(int32_t place) const {
    return place >= 0 && place < kTables ? order[place] : nullptr;
}

void mainResourceTable::update() {
    // Equal tables keep the order they had.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < kTables; ++i)
            if (order[i]->freeCapacity() < order[i + 1]->freeCapacity()) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
    }
    // The first table that returns true ends the frame, so at most one request goes out; a table
    // with nothing to serve returns false and the next one is asked.
    for (resourceTable* t : order)
        if (t->issueRequest())
            return;
}

void mainResourceTable::serialize(poCArchive& archive, bool loading) {
    int32_t count = kTables;
    archive.serialize(count, loading);
    if (loading && !archive.isFailed() && count != kTables) {
        archive.fail("mainResourceTable: %d tables, not %d", int(count), int(kTables));
        return;
    }
    // Read into local arrays, so that the members stay as they were if one of the checks fails.
    resourceTable* read[kTables] = {};
    resourceTable* readOrder[kTables] = {};
    for (int i = 0; i < kTables; ++i) {
        read[i] = tables[i];
        readOrder[i] = order[i];
        // A table and its place in the order are written in turn, as pointers to the same five
        // objects, and must be read in that same sequence.
        archive.serialize(read[i], loading);
        archive.serialize(readOrder[i], loading);
    }
    archive.serialize(owner, loading);
    if (!loading || archive.isFailed())
        return;
    // Each table once, of its kind, owned by this table; the order names each of them once.
    std::set<const resourceTable*> named;
    for (int i = 0; i < kTables; ++i) {
        resourceTable* t = read[i];
        // The null test comes first, as the others use the table. Kind i + 1 belongs at place i,
        // and insert reports a table that was already named at an earlier place.
        if (!t || t->getKind() != i + 1 || t->getOwner() != this || archive.isClaimed(t) ||
            !named.insert(t).second) {
            archive.fail("mainResourceTable: table %d is missing, of another kind or taken", i + 1);
            return;
        }
    }
    // Comparing as sets is enough to prove the order complete: if a table stood there twice, the
    // set would have four members and differ from the five named.
    std::set<const resourceTable*> ordered(readOrder, readOrder + kTables);
    if (ordered != named) {
        archive.fail("mainResourceTable: the service order does not name the five tables");
        return;
    }
    // Tables are claimed after all of them have passed, so a failed load claims none here.
    for (int i = 0; i < kTables; ++i) {
        archive.claim(read[i]);
        tables[i] = read[i];
        order[i] = readOrder[i];
    }
}
