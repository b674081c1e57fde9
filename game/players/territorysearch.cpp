// Walking the territory table and what stands in a territory: the six shared iterators, the
// object search over every joined part, and the census of units per player, one territory every
// 200 ms.
#include "players/territory.h"

#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/timers.h"
#include "world/gameobject.h"
#include "world/tflag.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

// Walks the territory table and the objects inside territories. The shared iterators filter table
// entries with a cursor held by the caller. An object search keeps its filter and current part in
// the territory, while the place within a box is held by theObjectMap, so searches must not be
// interleaved. The census runs on that same search and files handles by player number, which
// nextObjectOf later reads back through a separate iterator.
int32_t territoryScanIndex = 0;

namespace {

poNDynCreate::factory<territory::terrObjIter> iteratorFactory("terrObjIter");

// Milliseconds between censuses. One tick serves one territory, so 30 that keep their flags need
// about 6 seconds for a round.
constexpr int64_t kScanPeriod = 200;
tiCPeriodicTimer territoryScanTimer;
terrIterator* shared[terrIterator::kShared] = {};

int usedEntries() {
    const int n = numTerritories + numJoinedTerritories;
    return n < MAX_TERRITORIES ? n : MAX_TERRITORIES;
}

// The next entry after the cursor that keeps its own flag and passes the test.
template <class Test> territory* nextKeeping(int* cursor, Test&& test) {
    if (!cursor)
        return nullptr;
    const int n = usedEntries();
    // The cursor holds the entry returned last, so -1 starts at 0. Parts attached to another
    // entry's flag are passed over, so a joined group turns up once.
    while (++*cursor < n) {
        territory* t = territories[*cursor];
        if (t && t->keepsOwnFlag() && test(t))
            return t;
    }
    *cursor = n;
    return nullptr;
}

// A slot that holds a player other than a computer player.
bool isCensusSlot(int slot) {
    const player* p = cJxGamePlayers::getPlayer(slot);
    return p && !p->isComputer();
}

// Returns player::kPlayers when no slot is left, which nextObjectOf takes as the end. Starting
// from 0 leaves slot 0 out.
int nextCensusSlot(int slot) {
    while (++slot < player::kPlayers && !isCensusSlot(slot)) {
    }
    return slot;
}

} // namespace

void restartTerritoryScan() {
    territoryScanIndex = 0;
    territoryScanTimer.start(kScanPeriod);
}

// ---------------------------------------------------------------------------------------------
// Iterators

territory* terrIterator::first(int* cursor, player* p) {
    if (!cursor)
        return nullptr;
    *cursor = -1;
    return next(cursor, p);
}

territory* terrIterator::next(int*, player*) {
    return nullptr;
}

territory* tiAllTerritories::next(int* cursor, player*) {
    return nextKeeping(cursor, [](territory*) { return true; });
}

territory* tiMyTerritories::next(int* cursor, player* p) {
    return nextKeeping(cursor, [p](territory* t) { return t->getOwner() == p; });
}

// Neutral territories are included here; tiNotMyOwnedTerritories leaves them out.
territory* tiNotMyTerritories::next(int* cursor, player* p) {
    return nextKeeping(cursor, [p](territory* t) { return t->getOwner() != p; });
}

territory* tiUnownedTerritories::next(int* cursor, player*) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    return nextKeeping(cursor, [neutral](territory* t) { return t->getOwner() == neutral; });
}

territory* tiNotMyOwnedTerritories::next(int* cursor, player* p) {
    player* neutral = cJxGamePlayers::getPlayer(0);
    return nextKeeping(cursor, [p, neutral](territory* t) {
        return t->getOwner() != p && t->getOwner() != neutral;
    });
}

// The cursor is a position in the list, not a table index, and entries are returned untested, so a
// null in the list looks like the end. Set list and count before calling first.
territory* tiUseList::next(int* cursor, player*) {
    if (!cursor)
        return nullptr;
    if (*cursor + 1 < count && list) {
        ++*cursor;
        return list[*cursor];
    }
    return nullptr;
}

void terrIterator::createAll() {
    deleteAll();
    shared[ALL] = new tiAllTerritories;
    shared[MINE] = new tiMyTerritories;
    shared[NOT_MINE] = new tiNotMyTerritories;
    shared[UNOWNED] = new tiUnownedTerritories;
    shared[USE_LIST] = new tiUseList;
    shared[NOT_MINE_OWNED] = new tiNotMyOwnedTerritories;
}

void terrIterator::deleteAll() {
    for (terrIterator*& it : shared) {
        delete it;
        // Clearing the pointer makes get return null and lets deleteAll run again without harm.
        it = nullptr;
    }
}

terrIterator* terrIterator::get(int index) {
    return index >= 0 && index < kShared ? shared[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The object search

bool territory::beginPartQuery() {
    territory* part = getJoinedPart(searchPart);
    if (!part || !theObjectMap)
        return false;
    // The getters sort the corners, which may be stored in either order.
    theObjectMap->beginBoxQuery(
        oxCBox2d(part->getMinX(), part->getMinZ(), part->getMaxX(), part->getMaxZ()),
        searchCategory);
    return true;
}

// Returns no object; it only opens the query on the first part, and nextObject fetches the
// results. A search already running on this territory is lost.
void territory::firstObject(int32_t filterKind, int32_t filterValue, int32_t category) {
    searchFilter.kind = filterKind;
    searchFilter.value = filterValue;
    searchCategory = category;
    searchPart = 0;
    if (joinedList.empty())
        buildJoinedLists();
    beginPartQuery();
}

game_object* territory::nextObject() {
    if (!theObjectMap)
        return nullptr;
    for (;;) {
        if (!getJoinedPart(searchPart))
            return nullptr;
        // Kind 0 is no test at all: flags too.
        if (game_object* object =
                theObjectMap->nextInBoxMatching(searchFilter.kind ? &searchFilter : nullptr))
            return object;
        // When one part's box is exhausted the search goes on with the next; searchPart then stays
        // past the last part, so further calls keep returning null.
        ++searchPart;
        if (!beginPartQuery())
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The census

void territory::takeCensus() {
    firstObject(9, 0, OBJMAP_COMMAND);
    if (census.empty())
        census.resize(size_t(player::kPlayers));
    for (std::vector<uint32_t>& list : census)
        list.clear();
    while (game_object* object = nextObject()) {
        const player* owner = object->owner;
        // Objects without an owner get -1 and are left out by the range test below.
        const int32_t n = owner ? owner->getPlayerNumber() : -1;
        auto* command = dynamic_cast<commandObj*>(object);
        if (command && n >= 0 && size_t(n) < census.size())
            census[size_t(n)].push_back(uint32_t(command->handleRecord.handle));
    }
    censusTaken = 1;
}

// Points at the live list, which the next census clears and refills, so do not keep it across
// scans.
const std::vector<uint32_t>* territory::censusOf(int32_t playerNumber) const {
    if (playerNumber < 0 || size_t(playerNumber) >= census.size())
        return nullptr;
    return &census[size_t(playerNumber)];
}

void territory::scanNext() {
    if (!territoryScanTimer.isRunning())
        territoryScanTimer.start(kScanPeriod);
    if (!territoryScanTimer.hasTicked())
        return;
    const int n = usedEntries();
    // One pass at most: a table without a territory keeping its own flag takes no census.
    for (int step = 0; step < n; ++step) {
        // Wraps round at the end and also catches a cursor left too high by a shrunken table: with
        // n = 3, index 3 becomes 0.
        if (territoryScanIndex < 0 || territoryScanIndex >= n)
            territoryScanIndex = 0;
        territory* t = territories[territoryScanIndex++];
        if (t && t->keepsOwnFlag()) {
            t->takeCensus();
            return;
        }
    }
}

void territory::scanAll() {
    const int n = usedEntries();
    for (int i = 0; i < n; ++i)
        if (territories[i] && territories[i]->keepsOwnFlag())
            territories[i]->takeCensus();
    territoryScanIndex = 0;
}

// Guarantees that a census exists, not that it is recent.
void territory::scanIfNeeded() {
    if (!censusTaken)
        takeCensus();
}

territory::terrObjIter::terrObjIter() {
    if (dyn)
        return;
    slot = int8_t(nextCensusSlot(0));
}

void territory::terrObjIter::serialize(poCArchive& archive, bool loading) {
    // The order of the two fields is the saved layout; changing it would misread existing saves.
    archive.serialize(slot, loading);
    archive.serialize(position, loading);
}

// Hands out one handle per call and 0 at the end. If slot 1 has two handles and slot 3, the next
// that qualifies, has one, four calls give those three and then 0.
uint32_t territory::nextObjectOf(player*, terrObjIter& iterator) const {
    for (int steps = 0; steps < 1000; ++steps) {
        if (iterator.slot < 0 || iterator.slot >= player::kPlayers)
            return 0;
        const player* p = cJxGamePlayers::getPlayer(iterator.slot);
        const std::vector<uint32_t>* list = p ? censusOf(p->getPlayerNumber()) : nullptr;
        if (list && iterator.position >= 0 && size_t(iterator.position) < list->size())
            return (*list)[size_t(iterator.position++)];
        iterator.slot = int8_t(nextCensusSlot(iterator.slot));
        // The position belongs to one slot's list, so it starts over with each new slot.
        iterator.position = 0;
    }
    return 0;
}

void resetTerritories() {
    territory::deleteAll(true);
    terrIterator::deleteAll();
    levelTerritoryCredits = 0;
    showTerritories = 0;
    territoryGridColumns = territoryGridRows = 5;
    territoryScanIndex = 0;
    territoryScanTimer = tiCPeriodicTimer();
    // The flags went with their territories above, so the list and the hovered pointer must not
    // keep referring to them.
    terrFlag::flagList.clear();
    terrFlag::hoveredFlag = nullptr;
}
