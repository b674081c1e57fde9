// The battalion actions.
#include "mission/battalionactions.h"

#include "ai/battalion.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {
// These objects are built during static initialisation, and each ties one action class to its name
// as text. The text is not checked against the class by the compiler, so renaming a class means
// changing both.
poNDynCreate::factory<eaCCreateBattalion> f1("eaCCreateBattalion");
poNDynCreate::factory<eaCDissolveBattalion> f2("eaCDissolveBattalion");
poNDynCreate::factory<eaCAddToBattalion> f3("eaCAddToBattalion");
poNDynCreate::factory<eaCBattAddUnits> f4("eaCBattAddUnits");
poNDynCreate::factory<eaCAddHeroToBatt> f5("eaCAddHeroToBatt");
poNDynCreate::factory<eaCRemoveFromBattalion> f6("eaCRemoveFromBattalion");
poNDynCreate::factory<eaCBattDefend> f7("eaCBattDefend");
poNDynCreate::factory<eaCCreateTerrDefenceBatt> f8("eaCCreateTerrDefenceBatt");
poNDynCreate::factory<eaCSetBattPersistance> f9("eaCSetBattPersistance");
poNDynCreate::factory<eaCSetBattReccePoint> f10("eaCSetBattReccePoint");
poNDynCreate::factory<eaCSetBattFormation> f11("eaCSetBattFormation");
poNDynCreate::factory<eaCSetBattFormationDir> f12("eaCSetBattFormationDir");
poNDynCreate::factory<eaCSetBattFormationArcAngle> f13("eaCSetBattFormationArcAngle");
poNDynCreate::factory<eaCSetBattFormationFirstRowNum> f14("eaCSetBattFormationFirstRowNum");
poNDynCreate::factory<eaCSetBattFormationRowMult> f15("eaCSetBattFormationRowMult");
poNDynCreate::factory<eaCSetBattFormationNumPoints> f16("eaCSetBattFormationNumPoints");
poNDynCreate::factory<eaCOrderBattalionRegroup> f17("eaCOrderBattalionRegroup");

constexpr int32_t kHighestFormation = 7;
constexpr int32_t kDefenceFormation = 5;
constexpr uint32_t kLow16 = 0xFFFFu;

// Takes the next script parameter, so where a constructor calls it fixes where the slot number
// stands in the script: first for the settings, last for the wanted units.
int32_t slotOf(missionParams& params) {
    return eventaction::parseBattalionNumber(params.next());
}

// The slot's battalion; null for an empty slot or a number outside 0..9.
battalion* battalionIn(int32_t slot) {
    return eventaction::getBattalion(slot);
}

// The actions that make a battalion ask this before making it, so a bad number ends them with
// nothing created. With ten slots, 0 and 9 pass, while -1 and 10 do not.
bool isSlot(int32_t slot) {
    return slot >= 0 && slot < eventaction::kBattalions;
}

// Caps a script's formation number at the highest kind: 12 becomes 7, and 3 stays 3.
int32_t formationOf(int32_t kind) {
    return std::min(kind, kHighestFormation);
}

// A battalion set to work by a script: its activation time is its first.
void activate(battalion* b) {
    // A second call finds the flag set and leaves the time alone, so the battalion keeps the
    // moment it was first activated.
    if (!b->actionQueued)
        b->actionQueuedTime = int32_t(gameClock.getTime());
    // Must follow the test above, which needs the flag's old value; set earlier, it would stop the
    // time from being stamped at all.
    b->actionQueued = true;
}

// A zone or position zone's point: the battalion's rally point; false for any other area.
bool rallyTo(battalion* b, int32_t area) {
    objpos p;
    if (!scriptarea::zoneOrPositionPoint(area, p))
        return false;
    // Written only once a point was found, so an area without one leaves the earlier rally point
    // standing.
    b->reccePoint = p;
    return true;
}

// The low 16 bits of an area value are the list index: 0x00020003 gives 3. The bits above are
// dropped unread, so callers first ask isTerritory on the whole value, and then test the result
// for null.
territory* territoryByLow16(int32_t area) {
    return scriptarea::territoryAt(int32_t(uint32_t(area) & kLow16));
}

// Cuts the index out as territoryByLow16 does, after the caller's isZone test. Null also while no
// zone list exists, so callers need no test of their own for that.
CZone* zoneByLow16(int32_t area) {
    return theZoneList ? theZoneList->getZone(int32_t(uint32_t(area) & kLow16)) : nullptr;
}
} // namespace

// ---- "CBAT", "DBAT" -------------------------------------------------------------------------

eaCCreateBattalion::eaCCreateBattalion(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
}

// One routine both saves and loads, as the flag says. When serializeBase returns false, the slot
// is neither written nor read.
void eaCCreateBattalion::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(slot, loading);
}

// The player number comes from the event host at run time and is not part of the action. Player
// and slot are both checked before anything is made, so no battalion is created that the script
// could not reach.
bool eaCCreateBattalion::perform(eaCActionQueue*, unsigned p) {
    player* owner = missionPlayer(int64_t(p));
    if (!owner || !isSlot(slot))
        return false;
    // A battalion the slot held stays with its player, out of the script's reach.
    battalion* made = owner->createBattalion(AP_ACTION_NULL, AP_CTYPE_NULL);
    eventaction::setBattalion(slot, made);
    made->primaryProcess();
    return false;
}

eaCDissolveBattalion::eaCDissolveBattalion(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
}

void eaCDissolveBattalion::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(slot, loading);
}

// The player number is left unnamed because the battalion's owner decides here, not the player the
// action runs for.
bool eaCDissolveBattalion::perform(eaCActionQueue*, unsigned) {
    // Through the battalion's own player: another player's list would not hold it, and its
    // owner would keep a pointer to a deleted battalion.
    battalion* b = battalionIn(slot);
    // An empty slot gives null, and a battalion without an owner has no list to be taken from;
    // both are passed over.
    if (b && b->owner)
        b->owner->removeBattalion(b, false);
    return false;
}

// ---- wanted units ---------------------------------------------------------------------------

eaCAddToBattalion::eaCAddToBattalion(missionParams& params) : eaCScriptAction(true) {
    // The script gives count, type, slot. Separate statements keep the reads in that order; as
    // arguments of one call, their order would be left to the compiler.
    count = eventaction::parseInt(params.next());
    type = eventaction::parseObjectType(params.next());
    slot = slotOf(params);
}

// The order slot, type, count is the saved format and differs from eaCBattAddUnits, which puts
// count before type. All are int32_t, so a swap would compile and load quietly: 3 units of type 40
// would come back as 40 units of type 3.
void eaCAddToBattalion::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(type, loading);
    archive.serialize(count, loading);
}

// Raises the number of units the battalion wants; no unit is made or moved here.
bool eaCAddToBattalion::perform(eaCActionQueue*, unsigned) {
    if (battalion* b = battalionIn(slot))
        b->addUnitCount(type, count);
    return false;
}

eaCBattAddUnits::eaCBattAddUnits(missionParams& params) : eaCScriptAction(true) {
    count = eventaction::parseInt(params.next());
    type = eventaction::parseObjectType(params.next());
    slot = slotOf(params);
}

void eaCBattAddUnits::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(count, loading);
    archive.serialize(type, loading);
}

// Does the same as eaCAddToBattalion::perform. The two classes stay apart through their registered
// names and the order of their saved fields.
bool eaCBattAddUnits::perform(eaCActionQueue*, unsigned) {
    if (battalion* b = battalionIn(slot))
        b->addUnitCount(type, count);
    return false;
}

// ---- "HBAT", "RBAT" -------------------------------------------------------------------------

eaCAddHeroToBatt::eaCAddHeroToBatt(missionParams& params) : eaCScriptAction(true) {
    hero = eventaction::parseHeroName(params.next());
    slot = slotOf(params);
}

void eaCAddHeroToBatt::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(hero, loading);
}

// The hero is looked up by handle when the action runs, not when the script is read. This only
// moves a hero between battalions: one that has no member record is left alone.
bool eaCAddHeroToBatt::perform(eaCActionQueue*, unsigned) {
    battalion* to = battalionIn(slot);
    commandObj* unit = missionObject(hero);
    if (!to || !unit || !unit->battalion)
        return false;
    // A unit's battalion field is its member record, and the record's owner is the battalion
    // itself.
    battalion* from = unit->battalion->owner;
    // A hero already in the slot's battalion stays put, instead of being taken out and handed back
    // to the same battalion.
    if (from && from != to)
        from->removeUnit(unit, to, false);
    return false;
}

eaCRemoveFromBattalion::eaCRemoveFromBattalion(missionParams& params) : eaCScriptAction(true) {
    type = eventaction::parseObjectType(params.next());
    slot = slotOf(params);
}

void eaCRemoveFromBattalion::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(type, loading);
}

// Walks the member records in list order and takes out the first one of the type that has a live
// unit. With types 4, 7 (no unit found), 7, 7 and a wanted type of 7, the third record's unit goes
// and the fourth stays.
bool eaCRemoveFromBattalion::perform(eaCActionQueue*, unsigned) {
    battalion* b = battalionIn(slot);
    if (!b)
        return false;
    for (battalionObject* record = b->firstMember; record; record = record->next) {
        // The type is compared first, so the handle is looked up only for matching records. A
        // record whose object is not found counts as no match, and the search goes on.
        commandObj* unit = record->type == type ? missionObject(uint32_t(record->handle)) : nullptr;
        if (!unit)
            continue;
        // May remove the whole battalion (its last member); the slot is then emptied.
        b->memberChanged(unit, true);
        // Leaves at once: the record may be gone after that call, so stepping to record->next
        // would read freed memory. It also limits the action to one unit.
        return false;
    }
    return false;
}

// ---- defence battalions ---------------------------------------------------------------------

eaCBattDefend::eaCBattDefend(missionParams& params) : eaCScriptAction(true) {
    // The group stands between the slot and the two areas in the script, so these four reads must
    // keep their order.
    slot = slotOf(params);
    setGroup(params.next());
    territoryArea = eventaction::parseArea(params.next());
    zoneArea = eventaction::parseArea(params.next());
}

// spare has no part in perform, but it holds a place in the saved format; dropping it would shift
// everything read after it in older saves.
void eaCBattDefend::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(territoryArea, loading);
    archive.serialize(zoneArea, loading);
    archive.serialize(spare, loading);
}

bool eaCBattDefend::perform(eaCActionQueue*, unsigned p) {
    player* owner = missionPlayer(int64_t(p));
    // Only an existing territory, rallying at an existing area zone.
    territory* where =
        scriptarea::isTerritory(territoryArea) ? territoryByLow16(territoryArea) : nullptr;
    // isZone comes first, because the low 16 bits alone cannot tell a zone from another kind of
    // area with the same index.
    const bool zone = scriptarea::isZone(zoneArea) && zoneByLow16(zoneArea);
    // All tests come before the creation, so a failed one leaves the slot with the battalion it
    // had.
    if (!owner || !isSlot(slot) || !where || !zone)
        return false;
    battalion* b = owner->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, where, 0, 0);
    eventaction::setBattalion(slot, b);
    rallyTo(b, zoneArea);
    // The formation is fixed for this action; the script cannot choose it, as it can with
    // eaCCreateTerrDefenceBatt. A later setting action on the same slot may still replace these
    // values.
    b->formationKind = kDefenceFormation;
    b->formationArcAngle = 120.0f;
    b->formationFirstRowNum = 5;
    b->formationRowMult = 3;
    b->formationDirection = 0.0f;
    // Comes last, so rally point and formation are in place when the battalion is marked as
    // queued.
    activate(b);
    return false;
}

eaCCreateTerrDefenceBatt::eaCCreateTerrDefenceBatt(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
    setGroup(params.next());
    defendedArea = eventaction::parseArea(params.next());
    rallyArea = eventaction::parseArea(params.next());
    // Capped while parsing, so the saved value is already in range at the top and loading does not
    // cap it again. The direction is read as a whole number: 90 becomes 90.0.
    formation = formationOf(eventaction::parseInt(params.next()));
    direction = float(eventaction::parseInt(params.next()));
}

// The rally area is saved before the defended area, the reverse of the script's order. Both are
// int32_t, so swapping them would load without an error and make the battalion defend its rally
// area.
void eaCCreateTerrDefenceBatt::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(rallyArea, loading);
    archive.serialize(defendedArea, loading);
    archive.serialize(spare, loading);
    archive.serialize(formation, loading);
    archive.serialize(direction, loading);
}

bool eaCCreateTerrDefenceBatt::perform(eaCActionQueue*, unsigned p) {
    player* owner = missionPlayer(int64_t(p));
    if (!owner || !isSlot(slot))
        return false;
    // Stays null when the area is neither a territory nor a zone, or when its index finds nothing.
    // The action then ends with the slot unchanged.
    battalion* b = nullptr;
    if (scriptarea::isTerritory(defendedArea)) {
        if (territory* where = territoryByLow16(defendedArea))
            b = owner->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, where, 0, 0);
    } else if (scriptarea::isZone(defendedArea)) {
        if (CZone* zone = zoneByLow16(defendedArea))
            b = owner->createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_ZONE, zone, 0, 0);
    }
    if (!b)
        return false;
    eventaction::setBattalion(slot, b);
    // Without a rally point the battalion keeps the formation kind it was made with; direction and
    // activation follow in either case.
    if (rallyTo(b, rallyArea))
        b->formationKind = formation;
    b->formationDirection = direction;
    activate(b);
    return false;
}

// ---- settings -------------------------------------------------------------------------------

eaCSetBattPersistance::eaCSetBattPersistance(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
    persistent = eventaction::parseBool(params.next());
}

void eaCSetBattPersistance::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(persistent, loading);
}

// The battalion holds this setting as a number, hence 1 or 0.
bool eaCSetBattPersistance::perform(eaCActionQueue*, unsigned) {
    if (battalion* b = battalionIn(slot))
        b->persistent = persistent ? 1 : 0;
    return false;
}

eaCSetBattReccePoint::eaCSetBattReccePoint(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
    area = eventaction::parseArea(params.next());
}

void eaCSetBattReccePoint::serialize(poCArchive& archive, bool loading) {
    if (!serializeBase(archive, loading))
        return;
    archive.serialize(slot, loading);
    archive.serialize(area, loading);
}

// The result of rallyTo is not needed: an area without a point simply leaves the old rally point
// in force.
bool eaCSetBattReccePoint::perform(eaCActionQueue*, unsigned) {
    if (battalion* b = battalionIn(slot))
        rallyTo(b, area);
    return false;
}

// The formation settings: each stores one value into the slot's battalion.
#define JX_FORMATION_SETTING(Class, field, member, parse, store)                                   \
    Class::Class(missionParams& params) : eaCScriptAction(true) {                                  \
        slot = slotOf(params);                                                                     \
        field = parse(params.next());                                                              \
    }                                                                                              \
    void Class::serialize(poCArchive& archive, bool loading) {                                     \
        if (!serializeBase(archive, loading))                                                      \
            return;                                                                                \
        archive.serialize(slot, loading);                                                          \
        archive.serialize(field, loading);                                                         \
    }                                                                                              \
    bool Class::perform(eaCActionQueue*, unsigned) {                                               \
        if (battalion* b = battalionIn(slot))                                                      \
            b->member = store;                                                                     \
        return false;                                                                              \
    }

namespace {
// Gives the capped parse the one-argument shape that the macro calls with params.next().
int32_t parseFormation(const dCString* text) {
    return formationOf(eventaction::parseInt(text));
}
float parseIntAsFloat(const dCString* text) {
    return float(eventaction::parseInt(text));
}
} // namespace

// Each use builds constructor, serialize and perform for one class. For the direction, the
// script's 90 is parsed to 90.0f, kept in the action's direction and stored in the battalion's
// formationDirection. A new setting also needs its class in the header, with a slot field, and a
// factory line at the top. A value reaches only the battalion in the slot at that moment, not one
// put there later.
JX_FORMATION_SETTING(eaCSetBattFormation, kind, formationKind, parseFormation, kind)
JX_FORMATION_SETTING(eaCSetBattFormationDir, direction, formationDirection, parseIntAsFloat,
                     direction)
JX_FORMATION_SETTING(eaCSetBattFormationArcAngle, angle, formationArcAngle, parseIntAsFloat, angle)
JX_FORMATION_SETTING(eaCSetBattFormationFirstRowNum, number, formationFirstRowNum,
                     eventaction::parseInt, number)
JX_FORMATION_SETTING(eaCSetBattFormationRowMult, multiplier, formationRowMult,
                     eventaction::parseInt, multiplier)
JX_FORMATION_SETTING(eaCSetBattFormationNumPoints, number, formationNumPoints,
                     eventaction::parseInt, number)

#undef JX_FORMATION_SETTING

// ---- "BORG" ---------------------------------------------------------------------------------

eaCOrderBattalionRegroup::eaCOrderBattalionRegroup(missionParams& params) : eaCScriptAction(true) {
    slot = slotOf(params);
}

void eaCOrderBattalionRegroup::serialize(poCArchive& archive, bool loading) {
    if (serializeBase(archive, loading))
        archive.serialize(slot, loading);
}

// The settings above only store values in the battalion; this action is the one that calls on it
// to act. It works on the slot's battalion whichever player owns it.
bool eaCOrderBattalionRegroup::perform(eaCActionQueue*, unsigned) {
    if (battalion* b = battalionIn(slot))
        b->regroup();
    return false;
}
