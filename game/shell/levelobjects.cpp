// The level script's objects, bridges and walls: object entries read into records, the
// placement pass that makes their objects once the whole script is read, and the wall posts,
// walls and gates built after it.
#include "shell/levelloader.h"

#include "buildings/bridge.h"
#include "buildings/commandcent.h"
#include "buildings/powerup.h"
#include "buildings/terrfeat.h"
#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelreader.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/drawnobj.h"
#include "world/shot.h"
#include "world/sob.h"

#include "oxnode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "oxlockstep.h"

using namespace levelread;

namespace {

constexpr int kStringSize = oxCScript::kStringSize;
// Object type numbers. They are compared with record.type, which getObjectTypeByName fills while
// the script is read, and some are passed to makeObject.
constexpr int32_t kTypeCommandCentre = 36;
constexpr int32_t kTypeBridge = 43;
constexpr int32_t kTypeShipyard = 51;
constexpr int32_t kTypeWallTower = 39;
constexpr int32_t kTypeWallPiece = 41;
constexpr int32_t kTypeWallGate = 42;
constexpr int32_t kTypeTerritoryFlag = 138;
constexpr int32_t kTypeHeroModelUnit = 2;
constexpr int kHeroModelSlot = 248;

// In these two game types the tech level comes from lobbyTechLevel, objects above it are left out,
// and passengers whose carrier was not placed are dropped.
bool isGameTypeWithSetUp() {
    return gameType == 0 || gameType == 2;
}

// Types 32 to 70 inclusive, plus 138. applyLevel uses this to decide whose levelByte is written.
bool isBuildingType(int32_t type) {
    return (type >= 32 && type <= 70) || type == kTypeTerritoryFlag;
}

// Null until an attribute has started a record. The attribute readers still consume their tokens
// then and drop the values, so the reading stays in step. The index is checked against the vector
// on each call.
mapCommObj* currentRecord() {
    ReadState& s = state();
    if (s.current < 0 || s.current >= int32_t(s.records.size()))
        return nullptr;
    return s.records[size_t(s.current)].get();
}

// The running id is a default that a later SYM_OBJECTID attribute can replace. The record also
// takes the cargo leader in force at this moment, so readCargo must have set it before the nested
// entry is read. It stays current until the enclosing readEntry restores the previous index.
mapCommObj* newRecord() {
    ReadState& s = state();
    auto record = std::make_unique<mapCommObj>();
    record->id = s.nextId++;
    record->cargoLeader = s.cargoLeader;
    s.records.push_back(std::move(record));
    s.current = int32_t(s.records.size()) - 1;
    return s.records.back().get();
}

// (string name, x, y, z [symbol 58]) of the three entries that start a record.
bool readNamedPosition(Tokens& t, char* name, objpos& position, bool& active) {
    if (!t.open() || !t.text(name, kStringSize) || !t.number(position.x) || !t.number(position.y) ||
        !t.number(position.z))
        return false;
    active = true;
    oxTokenType kind = t.next();
    // The inactive symbol is optional and must come directly after z. Any token other than the
    // closing one after it fails the read.
    if (kind == oxTOKEN_SYMBOL && t.lastSymbol() == SYM_INACTIVE) {
        active = false;
        kind = t.next();
    }
    return kind == oxTOKEN_CLOSE;
}

// Pickups and mines are made at once; any other name is terrain scenery.
void makeSceneryNow(mapCommObj* record, const char* name) {
    static const struct {
        const char* name;
        int32_t type;
    } kPickups[] = {
        {"Flight Recorder", 71}, {"PCB", 72}, {"Video Tape", 73}, {"Hard Disk", 74}, {"Case", 75}};
    // Clearing this flag sends the record to placeSceneryRecord in the placement pass instead of
    // makeObject, so nothing made here is made a second time. Mines and pickups leave
    // record->scenery null, and that pass then skips them.
    record->deferred = 0;
    if (std::strcmp(name, "Land Mine") == 0) {
        layMine(record->position);
        return;
    }
    for (const auto& p : kPickups) {
        if (std::strcmp(name, p.name) == 0) {
            new powerup(record->position, p.type, cJxGamePlayers::getPlayer(0));
            return;
        }
    }
    // The feature is made before its rotation, depth, scale and mark have been read, because those
    // are later attributes of the same entry. placeSceneryRecord applies them once the script is
    // complete.
    record->scenery = new CTerrFeat(record->position, record->active != 0, 0, name);
    // Only a feature with a model joins the live-object list, which owns it; one without would
    // be owned by nobody.
    if (!record->scenery->getNode()) {
        trace("level objects: no model \"%s\" for scenery", name);
        delete record->scenery;
        record->scenery = nullptr;
    }
}

// Declared ahead because entries and attributes recurse into each other: readEntry calls
// readAttribute, which returns to readEntry for nested objects and for cargo.
bool readAttribute(Tokens& t, int id);

// One object entry's attributes up to its ")".
bool readEntry(Tokens& t) {
    ReadState& s = state();
    // The check comes before the increment, so 32 nested entries are accepted and the 33rd fails,
    // with the depth left unchanged.
    if (s.depth >= levelLoader::kMaxNesting)
        return false;
    ++s.depth;
    const int32_t saved = s.current;
    bool ok = t.open();
    while (ok) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            break;
        ok = kind == oxTOKEN_SYMBOL && readAttribute(t, t.lastSymbol());
    }
    --s.depth;
    // Restores the outer entry's record, so attributes that follow a nested object apply to the
    // outer one again. Both the depth and the index are put back on failure too.
    s.current = saved;
    return ok;
}

// Makes the current record the leader of the entries inside. If a carrier is record 4, its
// passengers 5 and 6 get cargoLeader 4; cargo inside 5 gets leader 5, and the saved value then
// brings back 4. A leader's index is therefore lower than its passengers', which placement in
// index order relies on.
bool readCargo(Tokens& t) {
    ReadState& s = state();
    const int32_t savedLeader = s.cargoLeader;
    s.cargoLeader = s.current;
    bool ok = t.open();
    while (ok) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            break;
        // Cargo may hold nothing but object entries; any other symbol fails the read instead of
        // being stepped over.
        ok = kind == oxTOKEN_SYMBOL && t.lastSymbol() == SYM_OBJECT && readEntry(t);
    }
    s.cargoLeader = savedLeader;
    return ok;
}

bool readHero(Tokens& t, mapCommObj* record) {
    char name[kStringSize];
    int id = 0;
    if (!t.open() || !t.text(name, sizeof name) || !t.symbol(id))
        return false;
    // The name is read first, then a symbol. With SYM_HERONAMED a second string follows and
    // overwrites the first in the same buffer; with any other symbol the first name stands.
    if (id == SYM_HERONAMED && !t.text(name, sizeof name))
        return false;
    if (!t.close())
        return false;
    // Checked after the closing token, so an entry without a record is still consumed whole.
    if (!record)
        return true;
    record->heroName = name;
    // The index is looked up while reading. A name that is not found is added to the hero table,
    // and the index add returns is kept for applyHero.
    record->hero = heroInfo::findIndex(name);
    if (record->hero < 0)
        record->hero = heroInfo::add(name, 0, 0, 0, 0, 1);
    return true;
}

// Reads one attribute whose symbol has already been consumed. A false result travels up through
// each enclosing readEntry and ends the read.
bool readAttribute(Tokens& t, int id) {
    mapCommObj* record = currentRecord();
    char name[kStringSize];
    switch (id) {
    case SYM_OBJECTTYPE:
    case SYM_SPECIAL:
    case SYM_SCENERY: {
        objpos position;
        bool active = true;
        if (!readNamedPosition(t, name, position, active))
            return false;
        // The record is made after the name and position have parsed, so a malformed entry leaves
        // no half-filled record behind.
        record = newRecord();
        record->position = position;
        record->active = active ? 1 : 0;
        if (id == SYM_SCENERY) {
            makeSceneryNow(record, name);
            loadEditorSymbols();
            return true;
        }
        if (id == SYM_SPECIAL)
            record->specialKind = CTerrSpecial::findFeatureType(name);
        // The type is looked up for specials as well. placeRecord turns to specialKind when the
        // type is 0, so a name that gives another type is placed as an ordinary object.
        record->type = objectInfo::getObjectTypeByName(name);
        return true;
    }
    case SYM_PLAYER:
    case SYM_UNITLEVEL:
    case SYM_HEALTH:
    case SYM_OBJECTID: {
        int32_t value = 0;
        if (!t.open() || !t.integer(value) || !t.close())
            return false;
        // Levels are stored one higher than written: 0 becomes 1 and 2 becomes 3, while an absent
        // level stays at -1. INT32_MAX is kept as it is, since adding one would overflow.
        if (record) {
            if (id == SYM_PLAYER)
                record->playerNumber = value;
            else if (id == SYM_UNITLEVEL)
                record->level = value < INT32_MAX ? value + 1 : value;
            else if (id == SYM_HEALTH)
                record->healthPercent = value;
            else
                record->id = value;
        }
        return true;
    }
    case SYM_ROTATION: {
        float a = 0, b = 0, c = 0;
        if (!t.open() || !t.number(a) || !t.number(b) || !t.number(c) || !t.close())
            return false;
        // Of the three angles the second is kept, the one placeSceneryRecord applies about the Y
        // axis.
        if (record)
            record->heading = b;
        return true;
    }
    case SYM_DEPTH:
    case SYM_SCALE: {
        float value = 0;
        if (!t.open() || !t.number(value) || !t.close())
            return false;
        if (record)
            (id == SYM_DEPTH ? record->depth : record->scale) = value;
        return true;
    }
    case SYM_HERO:
        return readHero(t, record);
    case SYM_CARGO:
        return readCargo(t);
    case SYM_MARKED:
    case SYM_NEUTRAL:
        if (!t.open() || !t.close())
            return false;
        // These attributes carry no value; their presence with empty brackets sets the flag.
        if (record)
            (id == SYM_MARKED ? record->marked : record->neutral) = 1;
        return true;
    case SYM_OBJECT:
        // A directly nested object keeps the cargo leader already in force; it does not become a
        // passenger of the entry around it.
        return readEntry(t);
    default:
        // Other attributes are not read by the game.
        return t.stepOver();
    }
}

// ---- placement ---------------------------------------------------------------------------------

void placeSceneryRecord(mapCommObj& record) {
    // Null for mines, pickups and features without a model, which need no further placement.
    oxCNode* node = record.scenery ? record.scenery->getNode() : nullptr;
    if (!node)
        return;
    node->setRotation(OX_AXIS_Y, record.heading, OX_TRANSFORM_SET);
    // Depth counts downwards: a depth of 2 gives an altitude of -2.
    node->setAltitude(-record.depth);
    if (record.position.y == 0.0f)
        node->setOption(0x8000);
    else
        node->clearOption(0x8000);
    node->setScale(oxCVector3d(record.scale, record.scale, record.scale), OX_TRANSFORM_SET);
    node->update();
    // For scenery the marked attribute means that the feature can burn.
    record.scenery->setFlammable(record.marked != 0);
}

// The comparison is strict: at tech level 3 an object of level 3 is placed and one of level 4 is
// not. Command centres and territory flags are exempt, as are types without a catalogue entry.
// Outside the set-up game types nothing is held back.
bool isAboveTechLevel(const mapCommObj& record) {
    if (!isGameTypeWithSetUp() || record.type == kTypeCommandCentre ||
        record.type == kTypeTerritoryFlag)
        return false;
    if (record.type < 0 || record.type >= kObjectTypes || !objectInfoTable[record.type])
        return false;
    return objectInfoTable[record.type]->getTechLevel() > state().techLevel;
}

// The first hero, placed as a Psycho, wears a model of its own: a fresh instance that takes over
// the old node's options, host data, collision masks and rotation; the old node goes back.
void giveHeroModel(sob* object, int32_t colourIndex) {
    oxCNode* old = object->getNode();
    if (!old || !the3dEngine)
        return;
    const oxCVector3d& at = old->getTranslation();
    oxCNode* fresh = the3dEngine->createModel(at.x, at.y, at.z, kHeroModelSlot,
                                              drawnObj::teamColour(colourIndex));
    // Without a new model the object simply keeps its old node.
    if (!fresh)
        return;
    // The new node's own options are cleared first, so it ends with the old node's set and not a
    // mixture of both.
    fresh->clearOption(fresh->getOptions());
    fresh->setOption(old->getOptions());
    for (int i = 0; i < 3; ++i)
        fresh->setData(old->getData(i), i);
    fresh->setCollisionObjectMask(old->getCollisionObjectMask());
    fresh->setCollisionTargetMask(old->getCollisionTargetMask());
    fresh->setRotation(old->getRotation(), OX_TRANSFORM_SET);
    // The object is switched to the new node before the old one is freed, so it never points at a
    // released model. Everything needed from the old node has been copied by then.
    object->setNode(fresh);
    the3dEngine->freeModel(old, 0);
}

// Ties the object to its hero entry. An entry with a non-zero flag receives the object's handle
// and nothing more; model, lock flag, levels and health are for entries with flag 0.
void applyHero(mapCommObj& record, sob* object) {
    object->heroIndex = record.hero;
    heroInfo* hero = heroInfo::get(record.hero);
    if (!hero)
        return;
    hero->objectHandle = object->handleRecord.handle;
    if (hero->flag != 0)
        return;
    // getColourIndex gives -1 for a player outside its range, which is raised to 0 here. The model
    // is changed before the lock flag is set below, so the flag lands on the node that stays in
    // use.
    if (record.hero == 0 && record.type == kTypeHeroModelUnit)
        giveHeroModel(object, std::max(levelLoader::getColourIndex(record.playerNumber), 0));
    if (oxCNode* node = object->getNode())
        node->setLockFlag(2);
    object->experienceLevel = std::min(object->experienceLevel + hero->experienceBonus, 3);
    object->secondLevel = std::min(object->secondLevel + hero->secondLevelBonus, 3);
    // Health grows by 15 percent per experience level, counted after the bonus and the cap of 3. A
    // base of 200 at level 2 gives 200 * 1.3 = 260.
    object->maxHealth = float(hero->baseHealth) * (1.0f + 0.15f * float(object->experienceLevel));
    object->health = object->maxHealth;
}

// True for heroes whose health applyHero has set; placeRecord then ignores the script's health
// percentage for them.
bool isHeroWithRecord(const mapCommObj& record) {
    const heroInfo* hero = record.hero >= 0 ? heroInfo::get(record.hero) : nullptr;
    return hero && hero->flag == 0;
}

// A command centre also drives its owner's tech level. In set-up games that level is set outright
// from the lobby's choice. Otherwise it is only raised: a written level of 2 is stored as 3, which
// lifts an owner at 1 to 3 but leaves one at 4 alone. Without a level the centre gets 1, and so
// does the owner.
void applyLevel(mapCommObj& record, commandObj* object, sob* unit, player* owner) {
    if (record.type == kTypeCommandCentre) {
        int32_t level = isGameTypeWithSetUp() ? state().techLevel : record.level;
        if (isGameTypeWithSetUp() && owner)
            owner->setTechLevel(level);
        if (level < 0) {
            level = 1;
            if (owner)
                owner->setTechLevel(1);
        } else if (owner && owner->getTechLevel() < level) {
            owner->setTechLevel(level);
        }
        // The centre's own level: its parts shown and its guns mounted up to it (the plain
        // veteran level of a command object would leave the centre bare).
        if (auto* centre = dynamic_cast<commandCentre*>(object))
            centre->setLevel(level, false);
        return;
    }
    // Other buildings take the stored level directly, except for four types. Types 1 to 31 are
    // outside isBuildingType and are not touched.
    if (unit && isBuildingType(record.type) && record.type != 52 && record.type != 53 &&
        record.type != 54 && record.type != 56)
        unit->levelByte = uint8_t(record.level);
}

void placeRecord(mapCommObj& record) {
    ReadState& s = state();
    // Set for each record before anything is made, so the heading of the previous record does not
    // carry over.
    creationHeading = record.heading;
    if (record.deferred == 0) {
        placeSceneryRecord(record);
        return;
    }
    if (record.type == 0) {
        if (record.specialKind >= 0)
            record.special = new CTerrSpecial(record.specialKind, record.position);
        return;
    }
    // Returning here leaves record.object null, which is how the passenger check below learns that
    // a carrier was not placed.
    if (isAboveTechLevel(record))
        return;
    // Works because the leader has a lower index and has already been through this function. In
    // other game types the passenger is placed on the map even without its carrier.
    if (isGameTypeWithSetUp() && record.cargoLeader >= 0 &&
        (record.cargoLeader >= int32_t(s.records.size()) ||
         !s.records[size_t(record.cargoLeader)]->object))
        return;
    // Units standing exactly on a cell centre move off it.
    if (record.type >= 1 && record.type <= 31 &&
        record.position.x - std::floor(record.position.x) == 0.5f &&
        record.position.z - std::floor(record.position.z) == 0.5f) {
        // For example, (12.5, 7.5) becomes (12.45, 7.55). The test is exact, so a unit slightly
        // off the centre is not moved.
        record.position.x = std::floor(record.position.x) + 0.45f;
        record.position.z = std::floor(record.position.z) + 0.55f;
    }
    // Players outside the table's nine slots place nothing.
    if (record.playerNumber < 0 || record.playerNumber > 8)
        return;
    player* owner = cJxGamePlayers::getPlayer(record.playerNumber);
    // The owner is the player the script names, and the maker is the player who creates the
    // object. They differ for an empty slot and for a neutral shipyard, where player 0 makes it.
    player* maker = owner;
    if (!owner) {
        // An empty slot has no command centre: nobody could play it.
        if (record.type == kTypeCommandCentre)
            return;
        maker = cJxGamePlayers::getPlayer(0);
    } else if (record.type == kTypeShipyard && record.neutral) {
        maker = cJxGamePlayers::getPlayer(0);
    }
    if (!maker)
        return;
    commandObj* made = maker->makeObject(record.type, record.position, 0, 1, 1, 1);
    if (!made)
        return;
    maker->countPlacedObject(record.type);
    record.object = made;
    // Objects of an empty slot belong to player 0 but show player 2's logo, when that player
    // exists.
    if (!owner) {
        if (player* second = cJxGamePlayers::getPlayer(2))
            second->applyTeamLogo(made->getNode());
    }
    made->setHeading(record.heading, false);
    if (record.type == kTypeCommandCentre && owner)
        owner->noteCommandCentre(made);
    // Heroes, passengers and the level byte are units' only.
    sob* unit = dynamic_cast<sob*>(made);
    if (unit && record.hero != -1)
        applyHero(record, unit);
    // The carrier may be a building or a vehicle, each with its own loadPassenger. With any other
    // kind of leader the object stays where it was placed.
    if (unit && record.cargoLeader >= 0 && record.cargoLeader < int32_t(s.records.size())) {
        const mapCommObj& leader = *s.records[size_t(record.cargoLeader)];
        if (leader.object) {
            const int32_t handle = made->handleRecord.handle;
            if (auto* building = dynamic_cast<cargoBuilding*>(leader.object))
                building->loadPassenger(handle, false);
            else if (auto* vehicle = dynamic_cast<cargoVehicle*>(leader.object))
                vehicle->loadPassenger(handle, false);
        }
    }
    // Runs after applyHero, so maxHealth is final: 50 percent of 400 gives 200. The default of -1
    // leaves the health as makeObject set it.
    if (record.healthPercent >= 0 && !isHeroWithRecord(record))
        made->health = made->maxHealth * float(record.healthPercent) * 0.01f;
    // A shipyard the level marks destroyed lies as the neutral player's wreck.
    if (record.type == kTypeShipyard && record.neutral) {
        // Comes after the percentage so that zero health wins, and before restoreAfterLoad, which
        // is called with the health already at zero.
        made->health = 0.0f;
        made->restoreAfterLoad();
    }
    applyLevel(record, made, unit, maker);
}

// ---- bridges and walls -------------------------------------------------------------------------

bool readBridge(Tokens& t) {
    float x = 0, z = 0;
    int32_t length = 0, orientation = 0, extra = 0;
    if (!t.open() || !t.number(x) || !t.number(z) || !t.integer(length) || !t.integer(orientation))
        return false;
    // A fifth number is optional; without it extra stays 0.
    oxTokenType kind = t.next();
    if (kind == oxTOKEN_NUMBER) {
        extra = t.get()->readInt();
        kind = t.next();
    }
    if (kind != oxTOKEN_CLOSE)
        return false;
    // No span is longer than the largest map.
    length = std::clamp(length, 6, 256);
    if (length % 2)
        length += 2;
    // The bridge is moved one unit along x for orientation 0 and one unit along z for any other
    // value, before it is made.
    if (orientation == 0)
        x += 1.0f;
    else
        z += 1.0f;
    // Without player 0 the bridge is not built, but its entry has been consumed and the read
    // continues.
    if (player* neutral = cJxGamePlayers::getPlayer(0)) {
        if (commandObj* bridge = neutral->makeObject(kTypeBridge, objpos(x, 0.0f, z), 0, 1, 1, 0))
            buildBridgeSpan(bridge, length, orientation != 0, extra != 0);
    }
    loadEditorSymbols();
    return true;
}

bool readWallSegment(Tokens& t) {
    ReadState& s = state();
    float ax = 0, az = 0, bx = 0, bz = 0, unused = 0;
    int id = 0;
    if (!t.open() || !t.number(ax) || !t.number(az) || !t.number(bx) || !t.number(bz) ||
        !t.number(unused) || !t.symbol(id) || !t.close())
        return false;
    // Checked before any node is added, so a full segment table fails the read without touching
    // the node table.
    if (s.segmentCount >= levelLoader::kWallSegments)
        return false;
    const float ha = the3dEngine ? the3dEngine->getGroundHeight(ax, az) : 0.0f;
    const float hb = the3dEngine ? the3dEngine->getGroundHeight(bx, bz) : 0.0f;
    // Segments that meet at the same x and z get the same node index, so buildWalls makes one
    // tower for the shared corner. Either table lookup failing fails the read.
    const int32_t a = levelLoader::findWallNode(s.nodes, objpos(ax, ha, az), s.nodeCount);
    const int32_t b = levelLoader::findWallNode(s.nodes, objpos(bx, hb, bz), s.nodeCount);
    if (a < 0 || b < 0)
        return false;
    wallSegment& segment = s.segments[s.segmentCount++];
    // Clears whatever the slot held before, above all a gate mark that would otherwise put a gate
    // in the new wall.
    segment = wallSegment();
    segment.nodeA = a;
    segment.nodeB = b;
    return true;
}

// Reads a count and then that many pairs of symbol and number; the numbers are not kept. The
// pieces describe the segment read last, so this entry must follow its segment. If several pieces
// are gates, the last one decides the position, counted from 0.
bool readWallPieces(Tokens& t) {
    ReadState& s = state();
    int32_t n = 0;
    if (!t.open() || !t.integer(n))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        int id = 0;
        float value = 0;
        if (!t.symbol(id) || !t.number(value))
            return false;
        if (id == SYM_GATE && s.segmentCount > 0) {
            s.segments[s.segmentCount - 1].gate = 1;
            s.segments[s.segmentCount - 1].gatePosition = i;
        }
    }
    return t.close();
}

bool readWallGroup(Tokens& t, int32_t& firstNode, int32_t& firstSegment) {
    ReadState& s = state();
    if (!t.open())
        return false;
    for (;;) {
        const oxTokenType kind = t.next();
        if (kind == oxTOKEN_CLOSE)
            return true;
        if (kind != oxTOKEN_SYMBOL)
            return false;
        const int id = t.lastSymbol();
        bool ok = true;
        if (id == SYM_WALLNAME) {
            char name[kStringSize];
            // The name is read to keep the tokens in step and then dropped.
            ok = t.open() && t.text(name, sizeof name) && t.close();
        } else if (id == SYM_WALLSEGMENT) {
            ok = readWallSegment(t);
        } else if (id == SYM_WALLPIECES) {
            ok = readWallPieces(t);
        } else if (id == SYM_WALLOWNER) {
            int32_t owner = 0;
            ok = t.open() && t.integer(owner) && t.close();
            // Owners outside the player table build nothing.
            owner = owner >= -1 && owner < 8 ? owner + 1 : -1;
            // The owner covers the segments and nodes added since the previous owner entry. The
            // script counts players from -1, so -1 becomes 0, 7 becomes 8, and 8 becomes -1. A
            // node shared with an earlier range lies below firstNode and keeps its first owner.
            for (int32_t i = firstSegment; ok && i < s.segmentCount; ++i)
                s.segments[i].owner = owner;
            for (int32_t i = firstNode; ok && i < s.nodeCount; ++i)
                s.nodes[i].owner = owner;
            firstSegment = s.segmentCount;
            firstNode = s.nodeCount;
        } else if (id >= 129 && id <= 149) {
            // The group ends here; its remaining entries are passed over.
            return t.skipRest();
        } else {
            ok = t.stepOver();
        }
        if (!ok)
            return false;
    }
}

} // namespace

namespace levelread {

bool readBridges(Tokens& t) {
    return t.entries(SYM_BRIDGE, true, [&t] { return readBridge(t); });
}

bool readWalls(Tokens& t) {
    // Both starts live outside the group reader, so a range with no owner entry yet carries on
    // into the next group. Beginning at the present counts leaves walls from earlier blocks alone.
    int32_t firstNode = state().nodeCount, firstSegment = state().segmentCount;
    return t.entries(SYM_WALLGROUP, true,
                     [&] { return readWallGroup(t, firstNode, firstSegment); });
}

// Towers come first because each wall is built between two of them. A node whose owner is missing
// gets a null tower, and the segments that touch it are skipped.
void buildWalls() {
    ReadState& s = state();
    for (int32_t i = 0; i < s.nodeCount; ++i) {
        wallNode& node = s.nodes[i];
        player* owner = cJxGamePlayers::getPlayer(node.owner);
        node.tower = owner ? owner->makeObject(kTypeWallTower, node.position, 0, 1, 0, 1) : nullptr;
    }
    for (int32_t i = 0; i < s.segmentCount; ++i) {
        const wallSegment& segment = s.segments[i];
        player* owner = cJxGamePlayers::getPlayer(segment.owner);
        commandObj* a = s.nodes[segment.nodeA].tower;
        commandObj* b = s.nodes[segment.nodeB].tower;
        if (!owner || !a || !b)
            continue;
        commandObj* piece = buildWallBetween(owner, a, b);
        if (!segment.gate)
            continue;
        // Walks along the chain from the first piece and counts only ordinary wall pieces; others
        // are passed without a step. Position 2 is thus the second ordinary piece after the start.
        // If the chain ends early, piece is null and no gate is made.
        for (int32_t steps = 0; piece && steps < segment.gatePosition;) {
            piece = wall::nextPiece(piece);
            if (piece && piece->objType == kTypeWallPiece)
                ++steps;
        }
        // Needed for position 0, where the loop does not run and the first piece has not had its
        // type checked.
        if (piece && piece->objType == kTypeWallPiece)
            wall::convertTo(piece, kTypeWallGate);
    }
}

} // namespace levelread

bool levelLoader::readObjects(oxCScript* script) {
    if (!script)
        return false;
    // Stored before the entries are read, so the lobby's choice is in place when placeObjects
    // compares tech levels and sets up the command centres.
    if (isGameTypeWithSetUp())
        state().techLevel = lobbyTechLevel;
    Tokens t(script);
    return readEntry(t);
}

// Places the records in reading order, which puts carriers before their passengers.
void levelLoader::placeObjects() {
    ReadState& s = state();
    const size_t count = s.records.size();
    for (size_t i = 0; i < count; ++i) {
        placeRecord(*s.records[i]);
        // The bar's last stretch, from 0.7 to 1.0, is moved after each sixteenth record: with 64
        // records, the 32nd gives 0.85.
        if ((i + 1) % 16 == 0)
            cJxGamePlayers::setLoadingBar(0.7f + 0.3f * float(i + 1) / float(count));
    }
}

int32_t levelLoader::findWallNode(wallNode* table, const objpos& position, int32_t& count) {
    for (int32_t i = 0; i < count; ++i) {
        // Height is ignored and the match is exact; a node found again keeps the height it was
        // first given.
        if (table[i].position.x == position.x && table[i].position.z == position.z)
            return i;
    }
    // Tested after the search, so a known position is still found in a full table.
    if (count >= kWallNodes)
        return -1;
    table[count] = wallNode();
    table[count].position = position;
    return count++;
}
