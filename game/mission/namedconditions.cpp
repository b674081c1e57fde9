// The named-object, carrier and place conditions.
#include "mission/namedconditions.h"

#include "buildings/powerup.h"
#include "dString.h"
#include "mission/comparisons.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "mission/objectsearch.h"
#include "players/territory.h"
#include "players/zones.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<eaCNamedObjectExist> f1("eaCNamedObjectExist");
poNDynCreate::factory<eaCNamedObjectDestroyed> f2("eaCNamedObjectDestroyed");
poNDynCreate::factory<eaCNamedObjectExistPlayer> f3("eaCNamedObjectExistPlayer");
poNDynCreate::factory<eaCNamedObjectNotExistPlayer> f4("eaCNamedObjectNotExistPlayer");
poNDynCreate::factory<eaCNamedObjectExistLocn> f5("eaCNamedObjectExistLocn");
poNDynCreate::factory<eaCNamedObjectBeenSeen> f6("eaCNamedObjectBeenSeen");
poNDynCreate::factory<eaCUnitAboard> f7("eaCUnitAboard");
poNDynCreate::factory<eaCNotAboard> f8("eaCNotAboard");
poNDynCreate::factory<eaCAboard> f9("eaCAboard");
poNDynCreate::factory<eaCTerrainFeatureExists> f10("eaCTerrainFeatureExists");
poNDynCreate::factory<eaCTerrainFeatureNotExists> f11("eaCTerrainFeatureNotExists");
poNDynCreate::factory<eaCFogActive> f12("eaCFogActive");

// For conditions whose script parameters name no group. The classes that use it ignore the slot
// passed to test, so asking for several slots would only repeat the same answer.
void setCurrentPlayer(jxGameCondition& c) {
    c.setGroup(dCString("current player"));
}

// Whether the object's container handle names a live object.
bool insideSomething(const commandObj* o) {
    // A nonzero inCargo is not enough: a handle left from a container that is gone resolves to
    // null, and the object then counts as free.
    return missionObject(uint32_t(o->inCargo)) != nullptr;
}

} // namespace

eaCNamedObjectExist::eaCNamedObjectExist() {
    reportDefaultConstruction();
}
eaCNamedObjectExist::eaCNamedObjectExist(missionParams& params) {
    handle = eventaction::parseHeroName(params.next());
    setCurrentPlayer(*this);
}
// The base part comes first and the handle after it, for reading and writing alike. Changing the
// order would make existing archives unreadable.
void eaCNamedObjectExist::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(handle, loading);
}
bool eaCNamedObjectExist::test(unsigned) {
    // Only the handle's being live counts, not owner or place. Handles 0 and -1 resolve to null,
    // so they make this false and eaCNamedObjectDestroyed true.
    return missionObject(handle) != nullptr;
}

eaCNamedObjectDestroyed::eaCNamedObjectDestroyed() {
    reportDefaultConstruction();
}
eaCNamedObjectDestroyed::eaCNamedObjectDestroyed(missionParams& params) {
    handle = eventaction::parseHeroName(params.next());
    setCurrentPlayer(*this);
}
void eaCNamedObjectDestroyed::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(handle, loading);
}
bool eaCNamedObjectDestroyed::test(unsigned) {
    // Tests absence now, not the event of being destroyed, so it also holds for an object that has
    // not come into being yet.
    return missionObject(handle) == nullptr;
}

eaCNamedObjectExistPlayer::eaCNamedObjectExistPlayer() {
    reportDefaultConstruction();
}
eaCNamedObjectExistPlayer::eaCNamedObjectExistPlayer(missionParams& params) {
    handle = eventaction::parseHeroName(params.next());
    slot = eventaction::parsePlayerNumber(params.next());
}
void eaCNamedObjectExistPlayer::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(handle, loading);
    archive.serialize(slot, loading);
}
bool eaCNamedObjectExistPlayer::test(unsigned) {
    commandObj* o = missionObject(handle);
    player* who = missionPlayer(slot);
    // Needs a live object, an occupied slot and a matching owner. The slot is the one the script
    // named, not the one passed to test.
    return o && who && o->owner == who;
}
bool eaCNamedObjectNotExistPlayer::test(unsigned p) {
    // As a plain negation this also holds when the object is gone or the slot is empty, not only
    // when another player owns it. The qualified name is needed: a virtual call would come back to
    // this method and recurse without end.
    return !eaCNamedObjectExistPlayer::test(p);
}

eaCNamedObjectExistLocn::eaCNamedObjectExistLocn() {
    reportDefaultConstruction();
}
// The script gives name, area and group in that order. The group comes from the script because
// this test, unlike the plain existence tests, depends on the player slot.
eaCNamedObjectExistLocn::eaCNamedObjectExistLocn(missionParams& params) {
    handle = eventaction::parseHeroName(params.next());
    area = eventaction::parseArea(params.next());
    setGroup(params.next());
}
void eaCNamedObjectExistLocn::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(handle, loading);
    archive.serialize(area, loading);
}
bool eaCNamedObjectExistLocn::test(unsigned p) {
    if (!missionObject(handle) || !theObjectMap)
        return false;
    // For an empty slot the question becomes whether the neutral player's object is there.
    player* owner = missionPlayerOrNeutral(p);
    // The area packs two things: the bits under AREA_INDEX_MASK are the index, and the remaining
    // bits say whether it indexes a zone or a territory.
    const uint32_t code = uint32_t(area);
    const int32_t index = int32_t(code & AREA_INDEX_MASK);
    // The order of the tests matters: the handle is looked up only once the type is known to be a
    // command type. Ownership is compared first, so the named object in another player's hands
    // does not match.
    auto matches = [&](game_object* o) {
        return o->owner == owner && game_object::isCommandType(o->objType) &&
               uint32_t(obj_index_list::handleOf(o)) == handle;
    };
    if ((code & ~AREA_INDEX_MASK) == AREA_ZONE) {
        CZone* zone = theZoneList ? theZoneList->getZone(index) : nullptr;
        if (!zone)
            return false;
        // firstObject starts the walk and nextObject continues it until null. The position is kept
        // outside this method, so the loop body should not start another walk of the same zone.
        zone->firstObject(9, 0, 0);
        while (game_object* o = zone->nextObject())
            if (matches(o))
                return true;
    } else if ((code & ~AREA_INDEX_MASK) == AREA_TERRITORY) {
        // The index must lie below the plain and joined territories together and within the array
        // before the entry is read. With 10 plain and 2 joined, index 11 goes on to the null check
        // and 12 is refused.
        if (index >= numTerritories + numJoinedTerritories || index >= MAX_TERRITORIES ||
            !territories[index])
            return false;
        territories[index]->firstObject(9, 0, 0);
        while (game_object* o = territories[index]->nextObject())
            if (matches(o))
                return true;
    }
    // Reached when the walk found no match, or when the area is neither a zone nor a territory.
    return false;
}

eaCNamedObjectBeenSeen::eaCNamedObjectBeenSeen() {
    reportDefaultConstruction();
}
eaCNamedObjectBeenSeen::eaCNamedObjectBeenSeen(missionParams& params) {
    handle = eventaction::parseHeroName(params.next());
}
void eaCNamedObjectBeenSeen::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(handle, loading);
}
bool eaCNamedObjectBeenSeen::test(unsigned) {
    commandObj* o = missionObject(handle);
    // Any nonzero seen will do; the slot passed in plays no part.
    return o && o->seen;
}

eaCUnitAboard::eaCUnitAboard() {
    reportDefaultConstruction();
}
// The script order is comparison, number, type, carrier, while serialize uses type, carrier,
// comparison, number. The two orders are independent, so neither should be rearranged to match the
// other.
eaCUnitAboard::eaCUnitAboard(missionParams& params) {
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    carrier = eventaction::parseHeroName(params.next());
    setCurrentPlayer(*this);
}
void eaCUnitAboard::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(&objectType, 4, 1, loading);
    archive.serialize(carrier, loading);
    archive.serialize(comparison, loading);
    archive.serialize(reference, loading);
}
bool eaCUnitAboard::test(unsigned) {
    // Without a comparison there is nothing to decide, so the condition is false whatever is
    // aboard.
    if (!comparison)
        return false;
    int32_t count = 0;
    commandObj* holder = missionObject(carrier);
    // A missing holder, or one that is not a carrier, is no early exit: the count stays 0 and
    // still goes to the comparison, so a test for zero units can hold without any carrier.
    if (holder && holder->isCarrier()) {
        if (auto* vehicle = dynamic_cast<cargoVehicle*>(holder)) {
            // The first cargo entry decides for the whole vehicle: if it is empty or not a sob,
            // nothing is counted.
            if (dynamic_cast<sob*>(vehicle->getCargo(0))) {
                for (int i = 0; i < vehicle->getCargoCount(); ++i) {
                    commandObj* passenger = vehicle->getCargo(i);
                    if (!passenger)
                        continue;
                    // A passenger also counts through the powerup it carries, but only once even
                    // if both match. For type 5, passengers of type 5, of type 7 carrying a 5, and
                    // of type 7 with nothing give a count of 2. An objectType of -1 counts every
                    // passenger.
                    const bool carries = passenger->carriedPowerup &&
                                         passenger->carriedPowerup->objType == objectType;
                    if (passenger->objType == objectType || objectType == -1 || carries)
                        ++count;
                }
            }
        } else if (auto* building = dynamic_cast<cargoBuilding*>(holder)) {
            // Counted by the passenger list itself: limit less space can be negative.
            if (dynamic_cast<sob*>(building->getCargo(0))) {
                // Buildings compare the passenger's own type only; a carried powerup is not looked
                // at here.
                for (int i = 0; i < building->getCargoCount(); ++i) {
                    commandObj* passenger = building->getCargo(i);
                    if (passenger && (passenger->objType == objectType || objectType == -1))
                        ++count;
                }
            }
        }
    }
    return comparison->compare(count, reference);
}

eaCNotAboard::eaCNotAboard() {
    reportDefaultConstruction();
}
eaCNotAboard::eaCNotAboard(missionParams& params) {
    unit = eventaction::parseHeroName(params.next());
    carrier = eventaction::parseHeroName(params.next());
    setCurrentPlayer(*this);
}
void eaCNotAboard::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(unit, loading);
    archive.serialize(carrier, loading);
}
// Not the exact opposite of eaCAboard: a unit that is gone makes both false. Only the direct
// container is compared here.
bool eaCNotAboard::test(unsigned) {
    commandObj* u = missionObject(unit);
    if (!u)
        return false;
    return !(insideSomething(u) && uint32_t(u->inCargo) == carrier);
}
// Looks up to two levels deep. With the unit in 8 and 8 in 12, a carrier of 8 matches at once and
// 12 matches through the container's own inCargo. A third level is not followed. Each container
// must be live to count.
bool eaCAboard::test(unsigned) {
    commandObj* u = missionObject(unit);
    if (!u || !insideSomething(u))
        return false;
    if (uint32_t(u->inCargo) == carrier)
        return true;
    commandObj* c = missionObject(uint32_t(u->inCargo));
    return c && insideSomething(c) && uint32_t(c->inCargo) == carrier;
}

eaCTerrainFeatureExists::eaCTerrainFeatureExists() {
    reportDefaultConstruction();
}
eaCTerrainFeatureExists::eaCTerrainFeatureExists(missionParams& params) {
    area = eventaction::parseArea(params.next());
}
void eaCTerrainFeatureExists::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(area, loading);
}
bool eaCTerrainFeatureExists::test(unsigned) {
    if (!theObjectMap || !theZoneList)
        return false;
    const CZone* zone = theZoneList->getZone(int32_t(uint32_t(area) & AREA_INDEX_MASK));
    if (!zone)
        return false;
    // The search covers the zone's bounding box, not its outline, so a feature inside the box but
    // beyond the zone's edge also counts.
    theObjectMap->beginBoxQuery(
        oxCBox2d(zone->getMinX(), zone->getMinZ(), zone->getMaxX(), zone->getMaxZ()),
        OBJMAP_TERRAIN_FEATURE);
    // One hit settles it. The answer is stored first so that endQuery runs on both outcomes; a
    // return between the two calls would leave the query open.
    const bool found = theObjectMap->nextInBox() != nullptr;
    theObjectMap->endQuery();
    return found;
}
bool eaCTerrainFeatureNotExists::test(unsigned p) {
    // Also holds when the object map, the zone list or the zone itself is missing, since the
    // negated test is false then.
    return !eaCTerrainFeatureExists::test(p);
}

eaCFogActive::eaCFogActive() {
    reportDefaultConstruction();
}
// The group comes before the area here, the reverse of eaCNamedObjectExistLocn, and the reads must
// follow the script's order.
eaCFogActive::eaCFogActive(missionParams& params) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}
void eaCFogActive::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(area, loading);
}
bool eaCFogActive::test(unsigned) {
    return false;
}
