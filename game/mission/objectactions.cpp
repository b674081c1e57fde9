// The object and unit actions and the order block.
#include "mission/objectactions.h"

#include "audio/sfxtable.h"
#include "buildings/powerup.h"
#include "dString.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "mission/objectsearch.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "rfroutemanager.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "world/building.h"
#include "world/cargobuilding.h"
#include "world/comandob.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objpos.h"
#include "world/shot.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <cstring>
#include <vector>

#include "oxlockstep.h"

namespace {
// One static factory for each concrete action and for the order block, given the class name as
// text. Their constructors run at program start and nothing below refers to f1 to f16 again, so a
// new action class needs its own entry here.
poNDynCreate::factory<eaCGiveCarryToNamed> f1("eaCGiveCarryToNamed");
poNDynCreate::factory<eaCDestroyTerrainFeaturesLocation> f2("eaCDestroyTerrainFeaturesLocation");
poNDynCreate::factory<eaCChangeNamedOwner> f3("eaCChangeNamedOwner");
poNDynCreate::factory<eaCChangeNamedTeamPallete> f4("eaCChangeNamedTeamPallete");
poNDynCreate::factory<eaCKillUnits> f5("eaCKillUnits");
poNDynCreate::factory<eaCCreateUnits> f6("eaCCreateUnits");
poNDynCreate::factory<eaCOrderNToAttackN> f7("eaCOrderNToAttackN");
poNDynCreate::factory<eaCOrderNToGuardN> f8("eaCOrderNToGuardN");
poNDynCreate::factory<eaCOrder> f9("eaCOrder");
poNDynCreate::factory<eaCDestroyNamedObject> f10("eaCDestroyNamedObject");
poNDynCreate::factory<eaCSetUnitOwner> f11("eaCSetUnitOwner");
poNDynCreate::factory<eaCDetMines> f12("eaCDetMines");
poNDynCreate::factory<eaCTeleport> f13("eaCTeleport");
poNDynCreate::factory<eaCEjectCargo> f14("eaCEjectCargo");
poNDynCreate::factory<eaCActivateOmega> f15("eaCActivateOmega");
poNDynCreate::factory<eaCOrderBlock> f16("eaCOrderBlock");

// The code a script uses for the whole building range. It lies outside 32..70, so
// isBuildingType(-7) is false and it has to be tested for separately.
constexpr int32_t kAnyBuilding = -7;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;

// Both ends count: 32 and 70 are buildings, 31 and 71 are not.
bool isBuildingType(int32_t type) {
    return type >= kFirstBuilding && type <= kLastBuilding;
}

// An area code packs two things in one number: the kind in the bits outside AREA_INDEX_MASK and
// the index in the bits inside. The kind is not shifted down, so it compares directly with
// AREA_ZONE, AREA_POSITION and AREA_TERRITORY.
uint32_t areaKind(int32_t area) {
    return uint32_t(area) & ~AREA_INDEX_MASK;
}

// Means something only together with areaKind, as the same index can name a zone, a position zone
// or a territory.
int32_t areaIndex(int32_t area) {
    return int32_t(uint32_t(area) & AREA_INDEX_MASK);
}

// Null for another kind of area or an index past the territories in use, own and joined together:
// with 10 and 2 of them, index 11 is looked up and 12 gives null. Callers must test the result.
territory* territoryOf(int32_t area) {
    const int32_t index = areaIndex(area);
    return areaKind(area) == AREA_TERRITORY && index < numTerritories + numJoinedTerritories &&
                   index < MAX_TERRITORIES
               ? territories[index]
               : nullptr;
}

// The position of an area; false for no area (or one whose index names nothing). A territory
// gives its flag's position, or with boxCentre the centre of its box at height 0.
bool positionOf(int32_t area, objpos& out, bool boxCentre) {
    // Set before anything can fail, so a false result still leaves the origin in out.
    // eaCOrder::orderUnit reads out without looking at the result.
    out = objpos(0, 0, 0);
    if (area == 0)
        return false;
    if (areaKind(area) == AREA_ZONE) {
        const CZone* zone = theZoneList ? theZoneList->getZone(areaIndex(area)) : nullptr;
        if (!zone)
            return false;
        oxCVector3d centre;
        zone->getCentre(centre);
        out = objpos(centre.x, centre.y, centre.z);
        return true;
    }
    if (areaKind(area) == AREA_POSITION) {
        // A position zone that names nothing stands at the origin.
        if (const positionZone* p =
                theZoneList ? theZoneList->getPositionZone(areaIndex(area)) : nullptr)
            out = objpos(p->getX(), 0, p->getZ());
        return true;
    }
    territory* t = territoryOf(area);
    if (!t)
        return false;
    // The teleport asks for the box centre: a box of x 10..30 and z 40..60 gives (20, 0, 50). Unit
    // creation and move orders ask for the flag instead, and then a territory without a current
    // flag has no position.
    if (boxCentre) {
        out = objpos((t->getMinX() + t->getMaxX()) / 2, 0, (t->getMinZ() + t->getMaxZ()) / 2);
    } else if (t->currentFlag) {
        out = t->currentFlag->updatePosition();
    } else {
        return false;
    }
    return true;
}

// The play area is a flat box, so its y is compared with the position's z and the height is
// ignored. Positions exactly on an edge are inside.
bool inPlayArea(const objpos& p) {
    const oxCBox2d& area = attributeMap::playArea;
    return p.x >= area.getMin().x && p.x <= area.getMax().x && p.z >= area.getMin().y &&
           p.z <= area.getMax().y;
}

// position goes in as the wanted spot and comes out as the one the callers use, so they pass a
// copy they can afford to lose.
void freeSpotFor(commandObj* unit, objpos& position) {
    findFreeSpaceAround(unit, position, nullptr, 0, true, 1.0f, true, nullptr);
}

// The area search's command objects owned by the player, collected before anyone acts on them.
std::vector<commandObj*> collect(int32_t area, player* owner, int32_t objectType) {
    // The pointers are borrowed from the world and meant for the loop of the current perform only.
    // What has to last longer, as in eaCOrderBlock, is kept as a handle.
    std::vector<commandObj*> found;
    objectSearch search;
    search.startInArea(area, owner, objectType);
    // An area of 0 after startInArea means there is nothing to walk. The empty list makes the
    // callers' loops do nothing, so they need no check of their own.
    if (search.area == 0 || !theObjectMap)
        return found;
    while (game_object* o = objectMapNextContaining(search)) {
        // The cast drops objects that take no commands. The owner is compared again although the
        // search was given it, so the list holds this player's objects whatever the search lets
        // through.
        auto* c = dynamic_cast<commandObj*>(o);
        if (c && c->owner == owner)
            found.push_back(c);
    }
    return found;
}

// The box of a zone or a territory; false for any other area.
bool boxOf(int32_t area, oxCBox2d& box) {
    // box is written only on success; on false the caller keeps what it had. A position zone has
    // no box here, which is why eaCDestroyTerrainFeaturesLocation builds one itself.
    if (areaKind(area) == AREA_ZONE) {
        const CZone* zone = theZoneList ? theZoneList->getZone(areaIndex(area)) : nullptr;
        if (!zone)
            return false;
        box = oxCBox2d(zone->getMinX(), zone->getMinZ(), zone->getMaxX(), zone->getMaxZ());
        return true;
    }
    if (territory* t = territoryOf(area)) {
        box = oxCBox2d(t->getMinX(), t->getMinZ(), t->getMaxX(), t->getMaxZ());
        return true;
    }
    return false;
}

} // namespace

// ---- the shared shape ---------------------------------------------------------------------------

eaCObjectAction::eaCObjectAction() {
    // Reached through the defaulted constructors of the actions. The constructors that take script
    // parameters pass a bool to the other overload, whose value is never read and which only
    // serves to skip this report.
    reportDefaultConstruction();
}

// The base part comes before the fields of the derived action, when saving and loading alike.
// False means the archive refused or failed, and the derived serialize must then stop before
// touching its own fields.
bool eaCObjectAction::serializeBase(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return false;
    eaCGameAction::serialize(archive, loading);
    return !archive.isFailed();
}

// ---- "GIVE" --------------------------------------------------------------------------------------

eaCGiveCarryToNamed::eaCGiveCarryToNamed(missionParams& params) : eaCObjectAction(true) {
    // Each next() takes the following script parameter, so the order of these lines is the order
    // of the script's arguments. This holds for every constructor of this kind below.
    itemType = eventaction::parseObjectType(params.next());
    recipient = eventaction::parseHeroName(params.next());
}

void eaCGiveCarryToNamed::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The same calls save and load, so their order is the saved layout: moving or inserting one
    // makes existing data load into the wrong fields.
    archive.serialize(itemType, loading);
    archive.serialize(recipient, loading);
}

// The result does not tell success from refusal: each perform in this file returns false on every
// path.
bool eaCGiveCarryToNamed::perform(eaCActionQueue*, unsigned p) {
    player* owner = missionPlayer(p);
    // Only pickups and mission objects can be given.
    const bool item = (itemType >= 141 && itemType <= 162) || (itemType >= 71 && itemType <= 75);
    // Item types 71, 75, 141 and 162 go on; 76 and 140 are refused before anything is made.
    if (!owner || !item)
        return false;
    commandObj* to = missionObject(recipient);
    if (!to)
        return false;
    // A building, or a carrier of type 138, does not take the item itself but passes it to its
    // passenger at index 0. Without a passenger the action ends here, before the item exists.
    // Carriers of other types collect it themselves.
    if (to->isCarrier() && (isBuildingType(to->objType) || to->objType == 138)) {
        if (to->getCargoCount() < 1)
            return false;
        auto* holder = dynamic_cast<cargoBuilding*>(to);
        to = holder ? holder->getCargo(0) : nullptr;
    }
    // The origin is only a placeholder, since the item is collected at once. If the holder cast or
    // the passenger lookup gave null, the item is deleted again so that none is left lying in the
    // world.
    auto* made = new powerup(objpos(0, 0, 0), itemType, owner);
    if (to)
        made->collect(to, true);
    else
        delete made;
    return false;
}

// ---- "BOOM", "DMIN" ------------------------------------------------------------------------------

eaCDestroyTerrainFeaturesLocation::eaCDestroyTerrainFeaturesLocation(missionParams& params)
    : eaCObjectAction(true) {
    area = eventaction::parseArea(params.next());
}

void eaCDestroyTerrainFeaturesLocation::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCDestroyTerrainFeaturesLocation::perform(eaCActionQueue*, unsigned) {
    if (!theObjectMap)
        return false;
    oxCBox2d box(0, 0, 0, 0);
    // A position zone is a point, so it gets a box one unit wide: a point at (12, 7) covers 12..13
    // by 7..8.
    if (areaKind(area) == AREA_POSITION) {
        if (const positionZone* p =
                theZoneList ? theZoneList->getPositionZone(areaIndex(area)) : nullptr)
            box = oxCBox2d(p->getX(), p->getZ(), p->getX() + 1, p->getZ() + 1);
    } else {
        boxOf(area, box);
    }
    theObjectMap->beginBoxQuery(box, OBJMAP_TERRAIN_FEATURE);
    while (game_object* o = theObjectMap->nextInBox()) {
        // The features are only marked dead here, not removed, so the query being walked does not
        // change under the loop.
        o->flags |= game_object::kDeadFlag;
        o->health = 0;
    }
    return false;
}

eaCDetMines::eaCDetMines(missionParams& params) : eaCObjectAction(true) {
    area = eventaction::parseArea(params.next());
}

void eaCDetMines::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(area, loading);
}

bool eaCDetMines::perform(eaCActionQueue*, unsigned) {
    oxCBox2d box;
    // Only a zone or a territory has a box, so a position zone ends the action here, unlike in
    // "BOOM". box is not read unless boxOf has filled it.
    if (!theObjectMap || !boxOf(area, box))
        return false;
    theObjectMap->beginBoxQuery(box, OBJMAP_SHOT);
    while (game_object* o = theObjectMap->nextInBox())
        if (o->objType == 97)
            if (auto* charge = dynamic_cast<shot*>(o))
                charge->markSpent();
    return false;
}

// ---- "CHNO", "CHTP", "DNOB", "ONAN", "ONGN", "EJCT" --------------------------------------------

eaCChangeNamedOwner::eaCChangeNamedOwner(missionParams& params) : eaCObjectAction(true) {
    object = eventaction::parseHeroName(params.next());
    newOwner = eventaction::parsePlayerNumber(params.next());
}

void eaCChangeNamedOwner::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(object, loading);
    archive.serialize(newOwner, loading);
}

bool eaCChangeNamedOwner::perform(eaCActionQueue*, unsigned) {
    // The handle is looked up when the action runs, not when the script is read, so an object that
    // has gone in the meantime gives null and the action does nothing. The other named-object
    // actions work the same way.
    commandObj* o = missionObject(object);
    player* to = missionPlayer(newOwner);
    if (o && to)
        o->transferTo(to);
    return false;
}

eaCChangeNamedTeamPallete::eaCChangeNamedTeamPallete(missionParams& params)
    : eaCObjectAction(true) {
    object = eventaction::parseHeroName(params.next());
    palettePlayer = eventaction::parsePlayerNumber(params.next());
}

void eaCChangeNamedTeamPallete::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(object, loading);
    archive.serialize(palettePlayer, loading);
}

bool eaCChangeNamedTeamPallete::perform(eaCActionQueue*, unsigned) {
    commandObj* o = missionObject(object);
    // Team palettes 0..7 are "player 1".."player 8".
    if (!o || palettePlayer < 1 || palettePlayer > 8 || !o->getNode())
        return false;
    // "Player 3" gets palette 2. A value of 0 is refused above, as it would ask for palette -1.
    o->getNode()->setPaletteOverride(palettePlayer - 1);
    return false;
}

eaCDestroyNamedObject::eaCDestroyNamedObject(missionParams& params) : eaCObjectAction(true) {
    object = eventaction::parseHeroName(params.next());
}

void eaCDestroyNamedObject::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(object, loading);
}

bool eaCDestroyNamedObject::perform(eaCActionQueue*, unsigned) {
    if (commandObj* o = missionObject(object))
        o->kill(0);
    return false;
}

eaCOrderNToAttackN::eaCOrderNToAttackN(missionParams& params) : eaCObjectAction(true) {
    attacker = eventaction::parseHeroName(params.next());
    target = eventaction::parseHeroName(params.next());
}

void eaCOrderNToAttackN::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(attacker, loading);
    archive.serialize(target, loading);
}

bool eaCOrderNToAttackN::perform(eaCActionQueue*, unsigned) {
    commandObj* a = missionObject(attacker);
    commandObj* t = missionObject(target);
    if (!a || !t)
        return false;
    // The order carries the target's handle and, for both position arguments, the place where it
    // stands now. Nothing on the attacker is changed here; that is left to the order.
    const objpos at = t->updatePosition();
    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, a, 2, 0, at, at, 0,
                                 int32_t(target));
    return false;
}

eaCOrderNToGuardN::eaCOrderNToGuardN(missionParams& params) : eaCObjectAction(true) {
    guard = eventaction::parseHeroName(params.next());
    guarded = eventaction::parseHeroName(params.next());
}

void eaCOrderNToGuardN::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(guard, loading);
    archive.serialize(guarded, loading);
}

bool eaCOrderNToGuardN::perform(eaCActionQueue*, unsigned) {
    commandObj* g = missionObject(guard);
    // Unlike the attack, this writes the guard's field directly and sends no order. The handle is
    // stored, not the pointer, and only if the guarded object exists at this moment; otherwise the
    // guard keeps the handle it had.
    if (g && missionObject(guarded))
        g->guardHandle = int32_t(guarded);
    return false;
}

eaCEjectCargo::eaCEjectCargo(missionParams& params) : eaCObjectAction(true) {
    carrier = eventaction::parseHeroName(params.next());
}

void eaCEjectCargo::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(carrier, loading);
}

bool eaCEjectCargo::perform(eaCActionQueue*, unsigned) {
    commandObj* c = missionObject(carrier);
    // A building may always unload; any other carrier must be on the ground at this moment. One in
    // the air drops the action, which does not wait for it to land.
    if (!c || (!isBuildingType(c->objType) && !c->isOnGround()))
        return false;
    theJx.orders.sendUnitOrder(OM_O, ORDER_UNLOAD, c, 0);
    return false;
}

// ---- "KPUL", "SUOW", "CUAL" ----------------------------------------------------------------------

eaCKillUnits::eaCKillUnits(missionParams& params) : eaCObjectAction(true) {
    // The group is handed to the base class, so it is missing from the fields saved below.
    setGroup(params.next());
    objectType = eventaction::parseObjectType(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCKillUnits::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(objectType, loading);
    archive.serialize(area, loading);
}

bool eaCKillUnits::perform(eaCActionQueue*, unsigned p) {
    // The range expression is evaluated once, so the list is complete before the first object
    // dies. The neutral player's objects can be meant too, unlike in "GIVE" and "CUAL", which need
    // a real player.
    for (commandObj* c : collect(area, missionPlayerOrNeutral(p), objectType))
        c->kill(0);
    return false;
}

eaCSetUnitOwner::eaCSetUnitOwner(missionParams& params) : eaCObjectAction(true) {
    fromPlayer = eventaction::parsePlayerNumber(params.next());
    objectType = eventaction::parseObjectType(params.next());
    area = eventaction::parseArea(params.next());
    toPlayer = eventaction::parsePlayerNumber(params.next());
}

void eaCSetUnitOwner::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // The saved order differs from the script's: the script names the from player first, the
    // archive the type. Keep the two lists apart when adding a field.
    archive.serialize(objectType, loading);
    archive.serialize(area, loading);
    archive.serialize(fromPlayer, loading);
    archive.serialize(toPlayer, loading);
}

bool eaCSetUnitOwner::perform(eaCActionQueue*, unsigned) {
    player* to = missionPlayer(toPlayer);
    // Slots 0 and 8 pass, -1 and 9 stop here. toPlayer needs no range test of its own, because the
    // looked-up player is tested instead.
    if (!to || fromPlayer < 0 || fromPlayer > 8)
        return false;
    for (commandObj* c : collect(area, missionPlayerOrNeutral(fromPlayer), objectType))
        c->giveTo(to);
    return false;
}

eaCCreateUnits::eaCCreateUnits(missionParams& params) : eaCObjectAction(true) {
    count = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    area = eventaction::parseArea(params.next());
    setGroup(params.next());
}

void eaCCreateUnits::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(count, loading);
    archive.serialize(objectType, loading);
    archive.serialize(area, loading);
}

bool eaCCreateUnits::perform(eaCActionQueue*, unsigned p) {
    player* owner = missionPlayer(p);
    objpos at;
    // Owner and place are both settled before the first unit is made, so a refusal leaves nothing
    // half done.
    if (!owner || !positionOf(area, at, false))
        return false;
    // A refused unit still uses up its turn: a count of 5 with two refusals leaves three units. A
    // count of 0 or less makes none.
    for (int32_t i = 0; i < count; ++i) {
        // The search for a free spot takes the unit itself, so the unit has to exist before its
        // place is known. Until then it waits at height -1000, out of sight of the map.
        commandObj* made = owner->makeObject(objectType, objpos(0, -1000, 0), 0, 1, 1, 1);
        // The player's limit for the type is reached, or the type cannot be made.
        if (!made)
            continue;
        // Copied afresh for every unit, so each search starts from the area's position and not
        // from the last unit's spot. Outside the play area there is no search and all units are
        // put on the same point.
        objpos place = at;
        if (inPlayArea(place))
            freeSpotFor(made, place);
        made->setPositionFrom(place);
    }
    return false;
}

// ---- "AORD" and its block ------------------------------------------------------------------------

eaCOrder::eaCOrder(missionParams& params) : eaCObjectAction(true) {
    // The script does not give the order kind; orderKind keeps its initial 1, the kind that
    // orderUnit carries out.
    setGroup(params.next());
    objectType = eventaction::parseObjectType(params.next());
    searchArea = eventaction::parseArea(params.next());
    destination = eventaction::parseArea(params.next());
}

void eaCOrder::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(orderKind, loading);
    archive.serialize(searchArea, loading);
    archive.serialize(destination, loading);
    archive.serialize(objectType, loading);
}

bool eaCOrder::perform(eaCActionQueue* queue, unsigned p) {
    const std::vector<commandObj*> units =
        collect(searchArea, missionPlayerOrNeutral(p), objectType);
    // Made even when no unit was found, so the queue gets a block either way. With its wait switch
    // at 0 it is finished at the first poll.
    auto* block = new eaCOrderBlock();
    for (commandObj* unit : units)
        orderUnit(unit, block);
    // With a queue the block is handed over and not touched again here; without one nobody else
    // would own it, so it is deleted.
    if (queue)
        queue->blockActions(block);
    else
        delete block;
    return false;
}

void eaCOrder::orderUnit(commandObj* unit, eaCOrderBlock* block) {
    // orderKind is saved and loaded, so it can differ from 1 after a load; such an action orders
    // nothing and leaves its block empty.
    if (orderKind != 1 || !unit)
        return;
    objpos to;
    positionOf(destination, to, false);
    // The restricted move is used only when both ends lie in the play area. A unit that starts
    // outside it, or is sent out of it, gets the unrestricted one and the destination exactly as
    // given.
    int32_t type = ORDER_MOVE_UNRESTRICTED;
    if (inPlayArea(to) && inPlayArea(unit->updatePosition())) {
        type = ORDER_MOVE;
        // Only a target of ground class 0 is shifted to a free spot; with any other class the
        // order goes to the exact point.
        if (!attributeMap::getGroundClass(to, 0, 0, 1))
            freeSpotFor(unit, to);
    }
    theJx.orders.sendMove(OM_SENDMOVE, type, unit, 0, 0, to, to, to, 0, 0, 0, 0,
                          unit->handleRecord.handle);
    if (block) {
        // The two lists must grow together, since serialize reads both with the same index.
        block->units.add(unit->handleRecord.handle);
        block->values.add(1);
    }
}

void eaCOrderBlock::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(spareFlag, loading);
    archive.serialize(spare, loading);
    archive.serialize(waitSwitch, loading);
    // A separate count, because on loading it has to be checked before the lists are changed.
    int32_t n = units.count;
    archive.serialize(n, loading);
    if (!loading) {
        // Handle and value are written in turn, pair by pair, and the loading loop below reads
        // them in the same way.
        for (int i = 0; i < units.count; ++i) {
            archive.serialize(units[i], false);
            archive.serialize(values[i], false);
        }
        return;
    }
    // Each pair takes 8 bytes, two 32-bit numbers, so 3 units need 24. The sign is tested first,
    // since the cast would turn -1 into a huge count.
    if (n < 0 || !archive.checkCount(uint64_t(n), 8, "eaCOrderBlock")) {
        archive.fail("eaCOrderBlock: %d units", n);
        return;
    }
    // Entries from before the load are dropped, so loading replaces the lists instead of adding to
    // them.
    units.count = 0;
    values.count = 0;
    for (int32_t i = 0; i < n && !archive.isFailed(); ++i) {
        int32_t handle = 0, value = 0;
        archive.serialize(handle, true);
        archive.serialize(value, true);
        units.add(handle);
        values.add(value);
    }
}

// ---- "TELP" --------------------------------------------------------------------------------------

eaCTeleport::eaCTeleport(missionParams& params) : eaCObjectAction(true) {
    // Here the type comes before the group, the reverse of "KPUL" and "AORD".
    objectType = eventaction::parseObjectType(params.next());
    setGroup(params.next());
    fromArea = eventaction::parseArea(params.next());
    toArea = eventaction::parseArea(params.next());
}

void eaCTeleport::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(objectType, loading);
    archive.serialize(fromArea, loading);
    archive.serialize(toArea, loading);
}

bool eaCTeleport::perform(eaCActionQueue*, unsigned p) {
    for (commandObj* c : collect(fromArea, missionPlayerOrNeutral(p), objectType))
        teleportUnit(c);
    return false;
}

void eaCTeleport::teleportUnit(commandObj* unit) {
    // Only a zone or a territory serves as a source. With any other kind of area the units stay
    // where they are, even if the search found some.
    if (areaKind(fromArea) != AREA_ZONE && areaKind(fromArea) != AREA_TERRITORY)
        return;
    objpos to;
    // Worked out again for each unit, since the free-spot search below changes it. Without a valid
    // destination the unit stays put.
    if (!positionOf(toArea, to, true))
        return;
    // Outside the play area the unit goes to the exact point, and the map cell there is set to 0
    // if it holds something else. (12.7, 3.2) is column 12, row 3. The bounds are tested before
    // getCell, as the point may lie off the map altogether.
    if (!inPlayArea(to)) {
        const int column = int(to.x);
        const int row = int(to.z);
        const int size = attributeMap::routeManager.getMapSize();
        if (column >= 0 && column < size && row >= 0 && row < size &&
            attributeMap::getCell(column, row) != 0)
            attributeMap::setCell(column, row, 0, 0);
    } else {
        freeSpotFor(unit, to);
    }
    unit->setPositionFrom(to);
}

// ---- "OMEG" --------------------------------------------------------------------------------------

eaCActivateOmega::eaCActivateOmega(missionParams& params) : eaCObjectAction(true) {
    const dCString* mode = params.next();
    // Case counts: only the exact text "Infect" infects. Any other text, or a missing parameter,
    // means cure.
    infect = mode && std::strcmp(mode->get(), "Infect") == 0;
    slot = eventaction::parsePlayerNumber(params.next());
    buildingType = eventaction::parseObjectType(params.next());
    seconds = eventaction::parseInt(params.next());
}

void eaCActivateOmega::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    // seconds is saved before buildingType, although the script gives them the other way round.
    archive.serialize(infect, loading);
    archive.serialize(slot, loading);
    archive.serialize(seconds, loading);
    archive.serialize(buildingType, loading);
}

bool eaCActivateOmega::perform(eaCActionQueue*, unsigned) {
    // Set before the checks, so it follows the mode of the last action run even if no building is
    // touched.
    omegaInfectActive = infect ? 1 : 0;
    player* owner = missionPlayer(slot);
    if (!owner || (buildingType != kAnyBuilding && !isBuildingType(buildingType)))
        return false;
    // A single type makes a range of one: 40 runs from 40 to 40, while -7 runs from 32 to 70.
    const int32_t first = buildingType == kAnyBuilding ? kFirstBuilding : buildingType;
    const int32_t last = buildingType == kAnyBuilding ? kLastBuilding : buildingType;
    for (int32_t type = first; type <= last; ++type) {
        for (int i = 0; i < player::kStoreSlots; ++i) {
            // An empty slot and an object that is no building both come out null. They are skipped
            // rather than ending the loop, as a later slot may still hold a building.
            auto* b = dynamic_cast<building*>(owner->getStored(type, i));
            if (!b)
                continue;
            if (infect)
                b->infect(seconds);
            else
                b->cure();
        }
    }
    return false;
}
