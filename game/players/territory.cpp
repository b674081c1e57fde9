// The territory table: territories and their flags, the default grids, look-ups, the change of
// owner, the level's territory section, income and percentages, and the saved form.
#include "players/territory.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "ingame/levelfiles.h"
#include "ingame/minimap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelreader.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "shell/wininit.h"
#include "world/building.h"
#include "world/objecthandler.h"
#include "world/tflag.h"

#include "oxscript.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "oxlockstep.h"

// Keeps the level's map divided into box-shaped territories held in one fixed table, where the
// index is a territory's number in level entries and saved references. Ownership sits on the flag,
// not on the territory: joined territories share one current flag, so a change of its owner moves
// them all, and the players' counts are adjusted alongside. The table is filled by a grid layout,
// then altered by the level's section, or replaced whole by a saved game. Each income update
// counts the entries by owner and turns them into percentages, credits and minimap colours.
territory* territories[MAX_TERRITORIES] = {};
// Counts the territories that keep their own flag; numJoinedTerritories counts those living under
// another's flag. Their sum is the end of the used table range, so both must change together with
// the table.
int32_t numTerritories = 0;
int32_t numJoinedTerritories = 0;
int32_t levelTerritoryCredits = 0;
int32_t showTerritories = 0;
int32_t territoryGridColumns = 5;
int32_t territoryGridRows = 5;
// Indexed by side 1 to 4, with index 0 a filler: side 1 faces 3 and side 2 faces 4. Applying the
// table twice gives the starting side back.
int32_t oppositeSide[5] = {0, 3, 4, 1, 2};

namespace {

poNDynCreate::factory<territory> territoryFactory("territory");

// The counts the unused layouts keep, the spare reference and the second side table: saved with
// the statics, read by nothing.
int32_t layoutColumns = 0;
int32_t layoutRows = 0;
poCPersistence* spareStatic = nullptr;
int32_t oppositeSideCopy[5] = {0, 3, 4, 1, 2};

constexpr int kNeutralSlot = 0;
constexpr int32_t kRefinery = 48;
constexpr int32_t kFlagType = 138;
// Set on the hidden home flag of a joined territory after a load, and cleared from a flag when it
// is captured from the neutral player.
constexpr uint32_t kDeadMark = game_object::kKilledFlag;

int usedEntries() {
    return numTerritories + numJoinedTerritories;
}

player* slotPlayer(int slot) {
    return cJxGamePlayers::getPlayer(slot);
}

int sharesOf(const terrFlag* flag) {
    return flag ? flag->shareCount : 0;
}

// Joined parts a flag brings beyond its own territory (never below 0).
int32_t extraParts(const terrFlag* flag) {
    // The first share is the flag's own territory: a flag shared by 3 territories has 2 extra
    // parts, and an unshared or missing flag has 0.
    const int n = sharesOf(flag) - 1;
    return n < 0 ? 0 : n;
}

// Credits one territory plus the flag's extra parts. takeParts must see the same shareCount later,
// or the player's totals drift; change the count outside such a pair only with the totals in mind.
void giveParts(player* p, const terrFlag* flag) {
    if (!p)
        return;
    p->addTerritory();
    p->addJoinedParts(extraParts(flag));
}

void takeParts(player* p, const terrFlag* flag) {
    if (!p)
        return;
    p->removeTerritory();
    p->removeJoinedParts(extraParts(flag));
}

// Deletes a flag through the object handler when it is a live object, else directly.
void deleteFlag(terrFlag* flag) {
    if (!flag)
        return;
    // A false result from the handler ends the work here; the direct delete below runs on true, or
    // when there is no handler.
    if (theObjectHandler && !theObjectHandler->deleteObject(flag))
        return;
    delete flag;
}

// The range tests come before the array read, and an emptied slot inside the used range is refused
// as well.
bool validEntry(int index) {
    return index >= 0 && index < MAX_TERRITORIES && index < usedEntries() && territories[index];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the table

territory::territory() = default;

// The flag is placed from the box and belongs to the neutral player. Passing -1 skips the
// crediting step, so the neutral player's territory counts are not raised here.
territory::territory(const objpos& min, const objpos& max) : boxMin(min), boxMax(max) {
    homeFlag = currentFlag = new terrFlag(min, max, slotPlayer(kNeutralSlot));
    registerInTable(-1);
}

territory::territory(const objpos& min, const objpos& max, int ownerSlot, const objpos& flagAt)
    : boxMin(min), boxMax(max) {
    homeFlag = currentFlag = new terrFlag(flagAt, slotPlayer(ownerSlot));
    registerInTable(ownerSlot);
}

// Puts the fields into their starting state, then takes the next slot. A negative ownerSlot
// registers without crediting anyone; otherwise the player in that slot gets the counts and the
// flag.
void territory::registerInTable(int ownerSlot) {
    if (currentFlag) {
        // Counted before giveParts runs below, because giveParts works out the extra parts from
        // shareCount.
        ++currentFlag->shareCount;
        currentFlag->attachedTerritory = this;
    }
    spare = nullptr;
    std::memset(borderFlags, 0, sizeof borderFlags);
    // Sides are numbered from 1, as in oppositeSide, so element 0 stays 0.
    for (int side = 1; side <= 4; ++side)
        borderFlags[side] = 1;
    priority = 3;
    delete[] name;
    name = nullptr;
    edgeBits = -1;
    mapTeam = 0;
    joinedList.clear();
    adjacentGroups.clear();
    census.clear();
    // The sum matters as well as the first count, since joined territories take up table entries
    // too.
    if (numTerritories >= MAX_TERRITORIES || usedEntries() >= MAX_TERRITORIES) {
        theWininit.report_error(theWininit.getProgramName(), true,
                                "numTerritories >= MAX_TERRITORIES - Too many territories", nullptr,
                                nullptr);
        // Not stored: the flag holds no part of the table.
        if (currentFlag)
            --currentFlag->shareCount;
        return;
    }
    if (territories[numTerritories])
        trace(" territories[ numTerritories ]  != NULL");
    territories[numTerritories++] = this;
    if (ownerSlot >= 0) {
        if (player* p = slotPlayer(ownerSlot)) {
            giveParts(p, currentFlag);
            if (currentFlag)
                currentFlag->setOwner(p);
        }
    }
}

territory::~territory() {
    // Only an entry of the table counts and holds its flags: one the table refused or an
    // archive left unclaimed touches nothing.
    const int index = dyn ? -1 : indexOf(this);
    if (index >= 0) {
        // This test must come before shareCount is lowered. A lone territory has a count of 1;
        // after the decrement it would be 0 and the entry would be taken off the joined count
        // instead.
        if (keepsOwnFlag()) {
            if (player* owner = homeFlag->owner)
                owner->removeTerritory();
            --numTerritories;
        } else {
            --numJoinedTerritories;
        }
        if (currentFlag) {
            --currentFlag->shareCount;
            if (currentFlag->attachedTerritory == this)
                currentFlag->attachedTerritory = nullptr;
        }
        if (homeFlag && homeFlag->attachedTerritory == this)
            homeFlag->attachedTerritory = nullptr;
        // The slot becomes a hole and later entries are not moved down, so their numbers stay
        // valid; look-ups therefore have to test for null.
        territories[index] = nullptr;
    }
    delete[] name;
}

void territory::deleteAt(int index, bool deleteFlag) {
    if (index < 0 || index >= MAX_TERRITORIES || !territories[index])
        return;
    territory* t = territories[index];
    // Fetched before the delete, as the destructor lets go of the home flag without deleting it
    // and the pointer would be lost with the territory.
    terrFlag* home = t->homeFlag;
    delete t;
    // The destructor clears the slot only if it looked itself up, which it does not do while dyn
    // is set; this covers that case.
    territories[index] = nullptr;
    // A flag that other entries still use as their current flag stays.
    if (deleteFlag && home && home->shareCount <= 0)
        ::deleteFlag(home);
}

void territory::deleteAll(bool deleteFlags) {
    commandObj::deselectAll();
    // The territories first: a joined part's current flag is another entry's home flag. A
    // table entry that was never counted (a read that failed half-way) goes too.
    std::vector<terrFlag*> flags;
    for (int i = 0; i < MAX_TERRITORIES; ++i) {
        if (!territories[i])
            continue;
        if (territories[i]->homeFlag)
            flags.push_back(territories[i]->homeFlag);
        deleteAt(i, false);
    }
    // The destructors have already lowered the counts, but entries that were never counted would
    // push them below zero, so both are set outright.
    numTerritories = numJoinedTerritories = 0;
    if (deleteFlags)
        for (terrFlag* flag : flags)
            ::deleteFlag(flag);
}

// The second coordinate of the flat box is world z, not height. Without an engine the box has no
// size.
oxCBox2d territory::groundBox() {
    const float side = mapSize();
    return oxCBox2d(0.0f, 0.0f, side, side);
}

float territory::mapSize() {
    return the3dEngine ? the3dEngine->mapSide() : 0.0f;
}

void territory::layoutGrid(int columns, int rows) {
    layoutGrid(groundBox(), columns, rows);
}

// Adds cells behind the entries already present, one column after another. In an empty table with
// 5 rows, cell i = 2, j = 1 gets number 2 * 5 + 1 = 11, so swapping the loops would renumber what
// level entries refer to.
void territory::layoutGrid(const oxCBox2d& ground, int columns, int rows) {
    if (columns < 1 || rows < 1)
        return;
    const float stepX = (ground.getMax().x - ground.getMin().x) / float(columns);
    const float stepZ = (ground.getMax().y - ground.getMin().y) / float(rows);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            // Stops quietly at a full table; without this the constructor would report an error
            // for each cell left over.
            if (usedEntries() >= MAX_TERRITORIES)
                return;
            // On a ground of 1000 by 1000 with 5 columns and 5 rows the step is 200, so cell i =
            // 2, j = 1 runs from x 400, z 200 to x 600, z 400. Neighbours share their edge
            // exactly.
            const objpos min(ground.getMin().x + float(i) * stepX, 0.0f,
                             ground.getMin().y + float(j) * stepZ);
            new territory(min, objpos(min.x + stepX, 0.0f, min.z + stepZ));
        }
    }
}

// Uses the grid size last stored by a level's grid entry, or 5 by 5 if no level has set one.
void territory::resetToGrid() {
    deleteAll(true);
    layoutGrid(territoryGridColumns, territoryGridRows);
}

void territory::layoutDiamondGrid(int columns, int rows) {
    layoutColumns = columns;
    layoutRows = rows;
    if (columns < 1 || rows < 1)
        return;
    // The lattice spans columns + rows half-cells. With side 800 and 2 by 2 the cell is 200: r =
    // 0, c = 0 starts at x 200, z 0 and r = 1, c = 0 at x 0, z 200, each box two cells wide less
    // 1. Neighbouring boxes overlap, so a look-up there returns the lower number.
    const float cell = mapSize() / float(columns + rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (usedEntries() >= MAX_TERRITORIES)
                return;
            const float x = float(c + rows - 1 - r) * cell;
            const float z = float(r + c) * cell;
            new territory(objpos(x, 0, z), objpos(x + 2 * cell - 1, 0, z + 2 * cell - 1));
        }
    }
}

void territory::layoutStaggeredGrid(int columns, int rows) {
    layoutColumns = columns;
    layoutRows = rows;
    // The old flags are left alive, unlike in resetToGrid, which deletes them with their
    // territories.
    deleteAll(false);
    if (columns < 1)
        return;
    const float side = mapSize();
    const float d = side / float(columns);
    // Without an engine the side is 0, z would never grow and the row loop would not end by its
    // own test. Written as a negated comparison so that a NaN is turned away too.
    if (!(d > 0.0f))
        return;
    const float rowHeight = d / 2;
    for (int row = 0;; ++row) {
        // Rows advance by half their height and odd rows shift by half a width. With side 800 and
        // 4 columns, d is 200 and rows are 100 high: row 1 starts at z 50 with cells at x 100, 300
        // and 500, the next one being dropped as 700 + 200 passes the side. The rows argument does
        // not limit the loop.
        const float z = float(row) * d / 4;
        if (z + rowHeight > side)
            return;
        const float shift = (row % 2) ? d / 2 : 0.0f;
        for (int c = 0; c < columns; ++c) {
            const float x = shift + float(c) * d;
            if (x + d > side)
                break;
            if (usedEntries() >= MAX_TERRITORIES)
                return;
            new territory(objpos(x, 0, z), objpos(x + d - 1, 0, z + rowHeight - 1));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

bool territory::contains(float x, float z) const {
    // All four edges belong to the box, so a point on a shared edge lies in both neighbours;
    // findAtXZ settles that by table order.
    return getMinX() <= x && x <= getMaxX() && getMinZ() <= z && z <= getMaxZ();
}

int territory::findAt(const objpos& position) {
    return findAtXZ(position.x, position.z);
}

// Returns the lowest number whose box holds the point, or -1 when none does. Callers must test for
// -1 before indexing.
int territory::findAtXZ(float x, float z) {
    for (int i = 0; i < usedEntries() && i < MAX_TERRITORIES; ++i)
        if (territories[i] && territories[i]->contains(x, z))
            return i;
    return -1;
}

namespace {
// The saved territory table being read, and what was read inside it that waits for its entries.
bool tableBeingRead = false;
std::vector<std::function<void()>> waiting;

// Ends a read of the saved table however it ends: a failed read runs nothing that waits, as the
// objects it would set go with the failed load.
struct tableRead {
    tableRead() {
        tableBeingRead = true;
        waiting.clear();
    }
    ~tableRead() {
        tableBeingRead = false;
        waiting.clear();
    }
    tableRead(const tableRead&) = delete;
    tableRead& operator=(const tableRead&) = delete;
};
} // namespace

// Steps queued during a read run later, in the order they came, so whatever they capture by
// reference has to live until the table is filled. At other times the step runs before this
// returns.
void territory::whenTableRead(std::function<void()> step) {
    if (tableBeingRead)
        waiting.push_back(std::move(step));
    else
        step();
}

// Turns a saved territory number into a pointer, with -1 standing for none. With 20 own and 5
// joined territories it accepts -1 to 24. While the table is being read, true only means the
// number is in range: slot stays null until the queued step fills it, and an empty entry then
// fails the archive.
bool territory::readNumber(poCArchive& archive, int32_t number, territory*& slot) {
    slot = nullptr;
    if (number < -1 || number >= usedEntries() || number >= MAX_TERRITORIES)
        return false;
    if (number == -1)
        return true;
    if (!tableBeingRead) {
        slot = territories[number];
        return slot != nullptr;
    }
    // Both slot and the archive are held by reference, so the object containing slot must not move
    // or be deleted before the queue has run.
    waiting.emplace_back([&archive, number, &slot] {
        slot = territories[number];
        if (!slot)
            archive.fail("territory: entry %d is named but empty", int(number));
    });
    return true;
}

// Searches the whole table rather than the used range, so that uncounted entries are found too.
// Null is refused first, as it would otherwise match an empty slot.
int territory::indexOf(const territory* t) {
    if (!t)
        return -1;
    for (int i = 0; i < MAX_TERRITORIES; ++i)
        if (territories[i] == t)
            return i;
    return -1;
}

// The match is exact, including case, and the lowest number wins when names repeat.
int territory::findByName(const char* text) {
    if (!text)
        return -1;
    for (int i = 0; i < usedEntries() && i < MAX_TERRITORIES; ++i)
        if (territories[i] && territories[i]->name && std::strcmp(territories[i]->name, text) == 0)
            return i;
    return -1;
}

// A position outside every territory is owned by nobody, so the result is false even for a null
// player.
bool territory::isPositionOwnedBy(const objpos& position, const player* p) {
    const int i = findAt(position);
    return i >= 0 && territories[i]->getOwner() == p;
}

void territory::setCorners(const objpos& min, const objpos& max) {
    boxMin = min;
    boxMax = max;
}

// Reads the current flag, not the home flag, so a joined territory reports the owner of the flag
// it shares.
player* territory::getOwner() const {
    return currentFlag ? currentFlag->owner : nullptr;
}

// Tells an own territory from a joined one: joining moves the share to another flag and leaves the
// home flag with a count of 0.
bool territory::keepsOwnFlag() const {
    return homeFlag && homeFlag->shareCount > 0;
}

// ---------------------------------------------------------------------------------------------
// Ownership

void territory::changeOwner(player* newOwner, int, bool announce) {
    terrFlag* flag = currentFlag;
    if (!flag || !newOwner)
        return;
    player* oldOwner = flag->owner;
    if (announce) {
        player* local = getLocalPlayer();
        // Losing is tested before gaining, so a change from the local player to itself plays the
        // first sound. The test on local keeps an unowned flag from matching a missing local
        // player.
        if (local && oldOwner == local)
            playInterfaceSound(355);
        else if (local && newOwner == local)
            playSfxForObject(0x8047, nullptr, false);
    }
    // The old owner gives up the parts before the new one receives them, both by the same
    // shareCount; if they are the same player the totals come out unchanged.
    takeParts(oldOwner, flag);
    giveParts(newOwner, flag);
    flag->setOwner(newOwner);

    const player* neutral = slotPlayer(kNeutralSlot);
    // Objects change hands only when a territory leaves the neutral player. Between two other
    // players the flag and the counts move, while buildings stay with their owner.
    if (oldOwner != neutral || newOwner == neutral)
        return;
    if (flag->info)
        flag->health = flag->info->maxHealth;
    flag->flags &= ~kDeadMark;
    // Collected first: a transfer files objects again while the search runs over the grid.
    std::vector<commandObj*> passing;
    firstObject(0, 0, OBJMAP_COMMAND);
    while (game_object* object = nextObject()) {
        const int32_t type = object->objType;
        // Only neutral objects go on, with a type from 32 to 70 or the flag type. Types 43 and 46
        // are then left out, and 51 once it is destroyed.
        if (object->owner != neutral || !((type >= 32 && type <= 70) || type == kFlagType))
            continue;
        auto* command = dynamic_cast<commandObj*>(object);
        if (!command)
            continue;
        if ((type == 43 || type == 46) || (type == 51 && command->state == GS_DESTROYED))
            continue;
        // An object the search returns more than once is listed once, so it is transferred and
        // registered a single time.
        bool listed = false;
        for (commandObj* p : passing)
            listed = listed || p == command;
        if (!listed)
            passing.push_back(command);
    }
    for (commandObj* object : passing) {
        // A refused transfer skips the steps below, which would otherwise register an object the
        // new owner does not hold.
        if (!object->transferTo(newOwner))
            continue;
        if (auto* b = dynamic_cast<building*>(object))
            b->registerWithCommandCentre();
        if (object->objType == 32 && newOwner->getBoltOns()) {
            if (aiReconManager* recon = newOwner->getBoltOns()->getReconManager()) {
                // The position is refreshed first because the recon manager is given it on the
                // next line.
                object->updatePosition();
                recon->addRadarSite(uint32_t(object->handleRecord.handle), object->position);
            }
        }
    }
}

bool territory::isCaptureComplete() {
    return currentFlag && currentFlag->raised;
}

// The quiet form of changeOwner: counts and flag owner change, with no sound, no healing and no
// transfer of objects. With keepOldOwnersCounts set, the old owner's totals are left as they are.
void territory::setOwner(player* newOwner, bool keepOldOwnersCounts) {
    terrFlag* flag = currentFlag;
    if (!flag || !newOwner)
        return;
    if (!keepOldOwnersCounts)
        takeParts(flag->owner, flag);
    giveParts(newOwner, flag);
    flag->setOwner(newOwner);
}

// Gives away the territory at the position, or the next one met by a scan in half-unit steps along
// x and then z. The scan does not turn back to points before the start.
void territory::giveTerritoryAt(const objpos& position, player* p) {
    if (!p)
        return;
    const float side = mapSize();
    objpos at = position;
    int index = findAt(at);
    while (index < 0) {
        at.x += 0.5f;
        // Past the right edge the scan goes on at x 0 in the next line: with side 100, a start at
        // x 99.6, z 20 steps to 100.1 and so continues at x 0, z 20.5. With side 0 it gives up
        // after one step.
        if (!(at.x < side)) {
            at.x = 0.0f;
            at.z += 0.5f;
        }
        if (!(at.z < side)) {
            trace("territory::giveTerritoryAt: no territory");
            return;
        }
        index = findAt(at);
    }
    territories[index]->setOwner(p, false);
}

// ---------------------------------------------------------------------------------------------
// The level's territory section

namespace {

// Symbol numbers as the editor's symbol set yields them, so that set must be loaded while the
// section is read. Other symbols fall through readEntry untouched.
enum : int {
    SYM_SECTION = 90,
    SYM_GRID = 91,
    SYM_OWNER = 94,
    SYM_JOIN = 95,
    SYM_FLAGAT = 96,
    SYM_PRIORITY = 97,
    SYM_NAME = 98,
};

// The player of a level's player number (-1 for slot 0), null when there is none.
player* levelPlayer(int32_t number) {
    // The level's numbers are one below the slots: -1 is slot 0, 0 is slot 1 and 7 is slot 8.
    if (number < -1 || number > 7)
        return nullptr;
    return slotPlayer(number + 1);
}

// A number outside the table costs a trace message and that one entry's effect; the section is
// still read on.
territory* levelEntry(int32_t index, int symbol) {
    if (validEntry(index))
        return territories[index];
    trace("territory section: entry %d names territory %d, not in the table", symbol, int(index));
    return nullptr;
}

// One entry after its symbol; false when its tokens differ from the pattern.
bool readEntry(levelread::Tokens& t, int symbol) {
    int32_t index = 0;
    // Each case reads its whole entry up to the closing token before changing anything, so a
    // malformed entry ends the section without being half applied.
    switch (symbol) {
    case SYM_GRID: {
        int32_t columns = 0, rows = 0;
        if (!t.open() || !t.integer(columns) || !t.integer(rows) || !t.close())
            return false;
        // Stored for resetToGrid as well. A grid entry replaces the entire table, so it undoes the
        // owners, joins and names set by entries before it.
        territoryGridColumns = columns;
        territoryGridRows = rows;
        territory::deleteAll(true);
        territory::layoutGrid(columns, rows);
        return true;
    }
    case SYM_OWNER: {
        int32_t number = 0;
        if (!t.open() || !t.integer(index) || !t.integer(number) || !t.close())
            return false;
        territory* entry = levelEntry(index, symbol);
        player* p = levelPlayer(number);
        if (entry && !p)
            trace("territory section: no player %d", int(number));
        if (entry && p)
            entry->setOwner(p, false);
        return true;
    }
    case SYM_JOIN: {
        if (!t.open())
            return false;
        std::vector<int32_t> list;
        for (;;) {
            if (!t.integer(index))
                return false;
            if (index == -1)
                break;
            if (!validEntry(index))
                trace("territory section: join names territory %d, not in the table", int(index));
            else if (list.size() < size_t(MAX_TERRITORIES))
                list.push_back(index);
        }
        int32_t number = 0;
        if (!t.integer(number) || !t.close())
            return false;
        if (list.empty())
            return true;
        const int32_t first = list.front();
        // joinTerritories gets a bare pointer and finds the end by this -1. The numbers before it
        // passed validEntry, so none of them can be mistaken for it.
        list.push_back(-1);
        territory::joinTerritories(list.data());
        // A dummy model loaded the engine's symbols.
        if (the3dEngine && the3dEngine->scene)
            loadEditorSymbols();
        // A negative number here leaves the owner as the join made it, whereas in an owner entry
        // -1 means the neutral player. The tokens 3 4 -1 0 join territories 3 and 4 and give them
        // to slot 1.
        if (number >= 0) {
            player* p = levelPlayer(number);
            if (!p)
                trace("territory section: no player %d", int(number));
            else if (validEntry(first))
                territories[first]->setOwner(p, false);
        }
        return true;
    }
    case SYM_FLAGAT: {
        float x = 0, y = 0, z = 0;
        if (!t.open() || !t.integer(index) || !t.number(x) || !t.number(y) || !t.number(z) ||
            !t.close())
            return false;
        territory* entry = levelEntry(index, symbol);
        // Moves the home flag, even if the territory has been joined and now uses another's. The
        // object map is told last, once the new position is in place.
        if (entry && entry->homeFlag) {
            const oxCBox2d ground = territory::groundBox();
            const float fx = x + ground.getMin().x, fz = z + ground.getMin().y;
            terrFlag* flag = entry->homeFlag;
            flag->position = objpos(fx, y, fz);
            flag->setPosition(fx, y, fz);
            if (theObjectMap)
                theObjectMap->move(flag);
        }
        return true;
    }
    case SYM_PRIORITY: {
        int32_t value = 0;
        if (!t.open() || !t.integer(index) || !t.integer(value) || !t.close())
            return false;
        if (territory* entry = levelEntry(index, symbol))
            entry->priority = value;
        return true;
    }
    case SYM_NAME: {
        char text[oxCScript::kStringSize];
        if (!t.open() || !t.integer(index) || !t.text(text, sizeof text) || !t.close())
            return false;
        territory* entry = levelEntry(index, symbol);
        // Names are kept for territories with their own flag; for a joined one the entry is read
        // and dropped.
        if (entry && entry->keepsOwnFlag()) {
            delete[] entry->name;
            const size_t length = std::strlen(text);
            entry->name = new char[length + 1];
            std::memcpy(entry->name, text, length + 1);
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// Skips through the level script to the territory section, then hands each symbol in it to
// readEntry. False means the section was not found or broke off; entries applied before that stay
// applied.
bool territory::readSection(oxCScript* script) {
    levelread::Tokens t(script);
    int id = -1;
    if (!t.open() || !t.symbol(id) || id != levelread::SYM_LEVEL || !t.open())
        return false;
    for (;;) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_END || kind == oxTOKEN_UNKNOWN)
            return false;
        if (kind == oxTOKEN_SYMBOL && script->readSymbol() == SYM_SECTION)
            break;
    }
    if (!t.open())
        return false;
    // Counts the section's own opening token. readEntry consumes the brackets of the entries it
    // knows, so only those of other entries move the depth here, and 0 marks the section's end.
    long depth = 1;
    while (depth > 0) {
        switch (t.next()) {
        case oxTOKEN_END:
        case oxTOKEN_UNKNOWN:
            return false;
        case oxTOKEN_OPEN:
            ++depth;
            break;
        case oxTOKEN_CLOSE:
            --depth;
            break;
        case oxTOKEN_SYMBOL:
            if (!readEntry(t, script->readSymbol()))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

bool territory::loadFromLevel() {
    const char* fileName = getLevelFileName(LEVEL_FILE_SCRIPT, -1);
    if (!fileName)
        return false;
    bool result = false;
    {
        oxCScript script;
        // The order matters: the editor's symbols are loaded once the file is open, and
        // readSection can recognise its entries only with them.
        result = script.openRead(fileName, false) && loadEditorSymbols() && readSection(&script);
    }
    // The script took the editor's symbols (or none) with it: the engine's come back on every
    // path.
    loadEngineSymbols();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Income and percentages

void territory::updatePercentages() {
    int32_t counts[player::kPlayers] = {};
    int32_t entries = 0;
    for (int i = 0; i < usedEntries() && i < MAX_TERRITORIES; ++i) {
        const territory* t = territories[i];
        if (!t)
            continue;
        // Unowned entries count as well, so the players' shares need not add up to 100.
        ++entries;
        const player* owner = t->getOwner();
        const int32_t n = owner ? owner->getPlayerNumber() : -1;
        if (n >= 0 && n < player::kPlayers)
            ++counts[n];
    }
    for (int slot = 0; slot < player::kPlayers; ++slot) {
        player* p = slotPlayer(slot);
        if (!p)
            continue;
        // The tally is by player number while this loop runs over slots, so the number is asked
        // for again and checked before it is used as an index.
        const int32_t n = p->getPlayerNumber();
        const int32_t count = n >= 0 && n < player::kPlayers ? counts[n] : 0;
        // An empty table gives everyone 0. The share is a single-precision 100 / N times the
        // count, the product taken wider: 3 of 3 is 99, as the scripts' share conditions expect.
        const float share = entries > 0 ? float(100.0 / entries) : 0.0f;
        // The fraction is cut off, not rounded: 7 of 20 entries give 5 * 7 = 35, and 1 of 3 gives
        // 33.
        p->setTerritoryPercent(entries > 0 ? int32_t(static_cast<long double>(share) * count) : 0);
    }
}

namespace {

// The first refinery of the store that works, is not stunned and has no virus.
commandObj* firstWorkingRefinery(player* p) {
    const int32_t size = p->getStoreSize(kRefinery);
    for (int32_t slot = 0; slot < size; ++slot) {
        commandObj* r = p->getStored(kRefinery, slot);
        if (r && r->isOperational() && !r->getStun() && !r->isInfected())
            return r;
    }
    return nullptr;
}

} // namespace

// A level's own rate counts from 1 upwards; 0 or less falls back to the tuning value.
int32_t territory::creditInput() {
    return levelTerritoryCredits >= 1 ? levelTerritoryCredits : territoryCreditsPerMinute;
}

// One working refinery is enough and further ones add nothing. A 20 percent increase gives 1.2; no
// player, or no working refinery, gives 1.0.
double territory::incomeFactor(player* p) {
    double factor = 1.0;
    if (commandObj* refinery = p ? firstWorkingRefinery(p) : nullptr)
        if (refinery->info)
            factor += double(refinery->info->getCreditIncreasePercent()) / 100.0;
    return factor;
}

void territory::updateIncome() {
    updatePercentages();
    if (isTrackingCamDone()) {
        const int64_t frameMs = gameClock.getFrameTime();
        // Wraps round the ring of income entries, so each frame replaces the oldest one. A player
        // holding no territory still records 0, which pushes out old income.
        const int32_t ringIndex = gameClock.getFrameCount() % player::kRing;
        // Starts at 1, so the neutral player in slot 0 earns nothing.
        for (int slot = 1; slot < player::kPlayers; ++slot) {
            player* p = slotPlayer(slot);
            if (!p)
                continue;
            int32_t held = 0;
            for (int i = 0; i < usedEntries() && i < MAX_TERRITORIES; ++i)
                if (territories[i] && territories[i]->getOwner() == p)
                    ++held;
            const double rate = double(held) * double(creditInput());
            // Scales credits per minute to the frame's milliseconds: 6 territories at 100 credits
            // and a factor of 1.2 make 720 a minute, so a frame of 50 ms earns 0.6. Joined parts
            // count as full territories here.
            const double amount = double(frameMs) * (1.0 / 60000.0) * rate * incomeFactor(p);
            p->setIncomeEntry(ringIndex, amount, frameMs);
            p->credits.add(float(amount));
        }
    }
    showAllOnMinimap();
}

// Does nothing while territory display is off, there is no minimap or the slot is empty. An
// unowned territory is drawn with colour 0.
void territory::showOnMinimap(int index) {
    if (!showTerritories || !theMinimap || !validEntry(index))
        return;
    const player* owner = territories[index]->getOwner();
    theMinimap->showTerritory(index, owner ? owner->getColour() : 0);
}

void territory::showAllOnMinimap() {
    for (int i = 0; i < usedEntries() && i < MAX_TERRITORIES; ++i)
        showOnMinimap(i);
}

// ---------------------------------------------------------------------------------------------
// Saved form

void territory::serialize(poCArchive& archive, bool loading) {
    // The table is read through the first entry written, whose own fields (its flags among them)
    // come after the table: what waits for the table's entries runs once they are read too.
    std::optional<tableRead> reading;
    // Entered once for each archive, by the first territory to arrive. The entries serialized
    // inside it call this method again and go straight to their own fields.
    if (archive._isFirstSerialize("territory")) {
        archive.serialize(layoutColumns, loading);
        archive.serialize(layoutRows, loading);
        archive.serialize(spareStatic, loading);
        archive.serialize(showTerritories, loading);
        int32_t own = numTerritories, joined = numJoinedTerritories;
        archive.serialize(own, loading);
        archive.serialize(joined, loading);
        if (loading) {
            // Comparing joined with the room left avoids adding two unchecked numbers, which could
            // overflow. own has passed its range tests by then, so the subtraction cannot go
            // negative.
            if (own < 0 || joined < 0 || own > MAX_TERRITORIES || joined > MAX_TERRITORIES - own) {
                archive.fail("territory: %d own and %d joined territories", int(own), int(joined));
                return;
            }
            // A saved game replaces the running one's territories. The counts hold while the
            // entries are read: what they name (flags, their owners and the owners' computer
            // players) checks territory numbers against the level's count, and takes their
            // entries when the table is filled (readNumber).
            deleteAll(true);
            numTerritories = own;
            numJoinedTerritories = joined;
        }
        if (loading)
            reading.emplace();
        // Read into a table of its own: entries are claimed only when they fit the counts.
        territory* read[MAX_TERRITORIES] = {};
        // Every slot is written, empty ones as null, so an entry returns to the number it was
        // saved under.
        for (int i = 0; i < MAX_TERRITORIES && !archive.isFailed(); ++i) {
            territory* entry = loading ? nullptr : territories[i];
            archive.serialize(entry, loading);
            read[i] = entry;
        }
        archive.serialize(oppositeSide, sizeof oppositeSide[0], 5, loading);
        archive.serialize(oppositeSideCopy, sizeof oppositeSideCopy[0], 5, loading);
        archive.serialize(levelTerritoryCredits, loading);
        if (loading) {
            // Taken back to 0 until the entries are accepted, so that a failure below leaves an
            // empty table with matching counts.
            numTerritories = numJoinedTerritories = 0;
            if (archive.isFailed())
                return;
            int used = 0;
            for (territory* entry : read)
                used += entry ? 1 : 0;
            if (used != own + joined) {
                archive.fail("territory: %d entries for %d own and %d joined territories", used,
                             int(own), int(joined));
                return;
            }
            for (int i = 0; i < MAX_TERRITORIES; ++i) {
                // An entry listed twice must not reach the table, since deleteAll would delete it
                // once for each slot.
                if (read[i] && !archive.claim(read[i])) {
                    archive.fail("territory: entry %d listed twice", i);
                    return;
                }
            }
            std::copy(read, read + MAX_TERRITORIES, territories);
            numTerritories = own;
            numJoinedTerritories = joined;
        } else {
            territoryScanIndex = 0;
        }
    }
    // From here on come the fields of this one territory. Reading and writing share these calls,
    // so their order is the saved format.
    archive.serialize(borderFlags, 1, 5, loading);
    // Holds a place in the saved form: 0 is written, and the value read is dropped.
    int32_t unused = 0;
    archive.serialize(unused, loading);
    archive.serialize(boxMin, loading);
    archive.serialize(boxMax, loading);
    archive.serialize(currentFlag, loading);
    archive.serialize(homeFlag, loading);
    archive.serialize(spare, loading);
    // The neighbours, joined list and census are not part of the saved form, so they start empty
    // and must be worked out again after a load.
    if (loading) {
        joinedList.clear();
        adjacentGroups.clear();
        census.clear();
        censusTaken = 0;
        north = south = east = west = nullptr;
        northEast = northWest = southEast = southWest = nullptr;
        edgeNeighbourCount = cornerNeighbourCount = 0;
    }
    archive.serialize(searchCategory, loading);
    archive.serialize(searchFilter.kind, loading);
    archive.serialize(searchFilter.value, loading);
    archive.serialize(searchPart, loading);
    archive.serialize(priority, loading);
    int32_t groups = int32_t(adjacentGroups.size());
    archive.serialize(groups, loading);
    if (loading) {
        // Checked before the list is sized by it, so a damaged count ends the read instead of
        // setting the size.
        if (groups < 0 || groups > MAX_TERRITORIES) {
            archive.fail("territory: %d adjacent groups", int(groups));
            return;
        }
        adjacentGroups.assign(size_t(groups), nullptr);
    }
    for (int32_t i = 0; i < groups && !archive.isFailed(); ++i)
        archive.serialize(adjacentGroups[size_t(i)], loading);
    archive.serialize(name, loading);
    // True only in the call that read the table, and by now its own flags are read as well. Nested
    // calls for the other entries skip this.
    if (reading && !archive.isFailed()) {
        // A joined territory's home flag stays hidden with the dead mark, which its own record
        // does not bring back (a read object keeps only its kept flag): without it the computer
        // players, the minimap and the object searches would take it for a live flag.
        for (territory* entry : territories)
            if (entry && entry->homeFlag && entry->currentFlag != entry->homeFlag)
                entry->homeFlag->flags |= kDeadMark;
        // Runs with the queue still open, so a step must not queue another one: growing the vector
        // would break this loop.
        for (const auto& step : waiting)
            step();
        restartTerritoryScan();
    }
}
