// The player, count, time and variable conditions.
#include "mission/conditions.h"

#include "dString.h"
#include "eaCuewire.h"
#include "mission/comparisons.h"
#include "mission/eventaction.h"
#include "mission/missionitems.h"
#include "mission/objectives.h"
#include "mission/objectsearch.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/objectmap.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<eaCOwnsTerritory> f1("eaCOwnsTerritory");
poNDynCreate::factory<eaCHasObject> f2("eaCHasObject");
poNDynCreate::factory<eaCHasPercentTerritories> f3("eaCHasPercentTerritories");
poNDynCreate::factory<eaCHasNumTerritories> f4("eaCHasNumTerritories");
poNDynCreate::factory<eaCHasCredits> f5("eaCHasCredits");
poNDynCreate::factory<eaCDeaths> f6("eaCDeaths");
poNDynCreate::factory<eaCDeathsAtZone> f7("eaCDeathsAtZone");
poNDynCreate::factory<eaCDestroy> f8("eaCDestroy");
poNDynCreate::factory<eaCBelong> f9("eaCBelong");
poNDynCreate::factory<eaCElapsedTime> f10("eaCElapsedTime");
poNDynCreate::factory<eaCCountdownReached> f11("eaCCountdownReached");
poNDynCreate::factory<eaCExist> f12("eaCExist");
poNDynCreate::factory<eaCExistFor> f13("eaCExistFor");
poNDynCreate::factory<eaCAlways> f14("eaCAlways");
poNDynCreate::factory<eaCTestCounter> f15("eaCTestCounter");
poNDynCreate::factory<eaCTestFlag> f16("eaCTestFlag");
poNDynCreate::factory<eaCCheckObjective> f17("eaCCheckObjective");
poNDynCreate::factory<eaCPlayersActive> f18("eaCPlayersActive");

// The per-type tables of a player hold every object type 0..168.
constexpr int32_t kObjectTypes = 169;
// Kills are kept of types 0..74, zone deaths of types 0..69.
constexpr int32_t kKilledTypes = 75;
// This is also the row length of a zone's death table: the row of slot p starts at p * 70.
constexpr int32_t kZoneDeathTypes = 70;

// Guards every index into a per-type table: with a count of 75, type 74 passes, while 75 and -1
// fail.
bool typeIn(int32_t type, int32_t count) {
    return type >= 0 && type < count;
}

// For conditions whose script sentence names no group of players to test, so that they still have
// one.
void setCurrentPlayer(jxGameCondition& c) {
    c.setGroup(dCString("current player"));
}

void serializeType(poCArchive& archive, bool loading, int32_t& type) {
    archive.serialize(&type, 4, 1, loading);
}

// The player's command objects (types 1..70 and 76) that the area's own walk yields; in a zone
// also every object of the exact type asked for.
int32_t countInArea(int32_t area, player* owner, int32_t objectType) {
    // The search serves only to turn owner and type into the kind, type and category of the
    // filter. The walks below are the zone's and the territory's own.
    objectSearch search;
    search.area = area;
    search.setFilter(owner, objectType);
    if (!theObjectMap)
        return 0;
    // An area code holds its sort in the high bits and an index in the bits of AREA_INDEX_MASK. A
    // code that is neither zone nor territory runs through both branches and counts 0.
    const uint32_t code = uint32_t(area);
    const int32_t index = int32_t(code & AREA_INDEX_MASK);
    int32_t count = 0;
    if ((code & ~AREA_INDEX_MASK) == AREA_ZONE) {
        CZone* zone = theZoneList ? theZoneList->getZone(index) : nullptr;
        if (!zone)
            return 0;
        // nextObject takes no arguments, so the zone itself keeps the place of the walk: starting
        // another walk of the same zone inside this loop would disturb it. The two tests below are
        // joined by "or", so an object that meets both still counts once.
        zone->firstObject(search.kind, search.type, search.category);
        while (game_object* o = zone->nextObject())
            if ((o->owner == owner && game_object::isCommandType(o->objType)) ||
                (search.kind == 1 && o->objType == search.type))
                ++count;
    } else if ((code & ~AREA_INDEX_MASK) == AREA_TERRITORY) {
        // Joined territories are numbered after the plain ones, hence the sum. Both bounds are
        // checked before the array is read, and an empty slot counts as no territory.
        if (index >= numTerritories + numJoinedTerritories || index >= MAX_TERRITORIES ||
            !territories[index])
            return 0;
        territory* t = territories[index];
        t->firstObject(search.kind, search.type, search.category);
        while (game_object* o = t->nextObject())
            if (o->owner == owner && game_object::isCommandType(o->objType))
                ++count;
    }
    return count;
}

} // namespace

// ---- the shared parts --------------------------------------------------------------------------

bool eaCCountCondition::holds(int64_t value) const {
    // Without a comparison nothing holds, whatever the value, not even a "not".
    if (!comparison)
        return false;
    // Clamped and not simply cast: 3,000,000,000 becomes 2,147,483,647, where a bare cast would
    // turn it into -1,294,967,296 and make "more than 5" false.
    const auto measured =
        int32_t(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
    return comparison->compare(measured, reference);
}

// One body writes and reads, so the order of the two fields is the record's layout. Swapping them
// changes it for every condition that calls this.
void eaCCountCondition::serializeComparison(poCArchive& archive, bool loading) {
    archive.serialize(comparison, loading);
    archive.serialize(reference, loading);
}

// ---- "PCTE" ------------------------------------------------------------------------------------

eaCOwnsTerritory::eaCOwnsTerritory() {
    reportDefaultConstruction();
}

// Each next() takes the following parameter of the script sentence, so the order of these
// statements is the order of the words. This goes for the parameter constructors below as well.
eaCOwnsTerritory::eaCOwnsTerritory(missionParams& params) {
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCOwnsTerritory::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(area, loading);
}

bool eaCOwnsTerritory::test(unsigned p) {
    const uint32_t code = uint32_t(area);
    // An area without the territory flag cannot be owned, so the condition is false for it.
    if ((code & AREA_TERRITORY) == 0)
        return false;
    const int32_t index = int32_t(code & ~AREA_TERRITORY);
    if (index >= numTerritories + numJoinedTerritories || index >= MAX_TERRITORIES ||
        !territories[index])
        return false;
    player* who = missionPlayer(p);
    // A missing player is turned away before the pointers are compared. Otherwise a territory with
    // a null owner would seem to belong to a player who is not there.
    return who && territories[index]->getOwner() == who;
}

// ---- "HSOB" ------------------------------------------------------------------------------------

eaCHasObject::eaCHasObject() {
    reportDefaultConstruction();
}

eaCHasObject::eaCHasObject(missionParams& params) {
    setGroup(params.next());
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    // Fills either the type or the hero; the test takes a type of 0 to mean that the hero is asked
    // for.
    eventaction::parseObjectTypeOrHero(params.next(), objectType, hero);
}

void eaCHasObject::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
    archive.serialize(hero, loading);
}

bool eaCHasObject::test(unsigned p) {
    player* who = missionPlayer(p);
    // A missing player fails the condition outright, so even "exactly 0" is false for one.
    if (!who)
        return false;
    // A hero is measured as 1 when it exists and this player owns it, otherwise as 0. So "exactly
    // 0" holds both when the hero is gone and when another player has it.
    if (objectType == 0) {
        commandObj* o = missionObject(hero);
        return holds(o && o->owner == who ? 1 : 0);
    }
    return typeIn(objectType, kObjectTypes) && holds(who->getTypeCount(objectType));
}

// ---- "PERC", "HSNT", "HSCD" --------------------------------------------------------------------

#define JX_PLAYER_MEASURE(Name, measure)                                                           \
    Name::Name() {                                                                                 \
        reportDefaultConstruction();                                                               \
    }                                                                                              \
    Name::Name(missionParams& params) {                                                            \
        setGroup(params.next());                                                                   \
        comparison = eventaction::parseComparison(params.next());                                  \
        reference = eventaction::parseInt(params.next());                                          \
    }                                                                                              \
    void Name::serialize(poCArchive& archive, bool loading) {                                      \
        jxGameCondition::serialize(archive, loading);                                              \
        serializeComparison(archive, loading);                                                     \
    }                                                                                              \
    bool Name::test(unsigned p) {                                                                  \
        player* who = missionPlayer(p);                                                            \
        return who && holds(measure);                                                              \
    }

namespace {
// The credits truncated toward zero, within the 32-bit range.
int64_t creditsOf(const player* who) {
    // Infinity and NaN cannot be converted to an integer, so they are settled first: plus infinity
    // gives the largest 32-bit value, minus infinity the smallest. NaN also gives the smallest,
    // since NaN > 0 is false.
    const float amount = who->credits.amount;
    if (!std::isfinite(amount))
        return amount > 0 ? INT32_MAX : INT32_MIN;
    // Fractions are dropped before the comparison: 99.9 credits count as 99, so "more than 99"
    // does not hold yet, and -2.7 counts as -2.
    return int64_t(std::trunc(double(amount)));
}
} // namespace

// The second argument is pasted into test() after "who &&", so it must name the player as who and
// may rely on it not being null. These three conditions differ in nothing but that measure.
JX_PLAYER_MEASURE(eaCHasPercentTerritories, who->getTerritoryPercent())
JX_PLAYER_MEASURE(eaCHasNumTerritories, who->getTerritoryCount())
JX_PLAYER_MEASURE(eaCHasCredits, creditsOf(who))
#undef JX_PLAYER_MEASURE

// ---- "DETH", "DETL" ----------------------------------------------------------------------------

eaCDeaths::eaCDeaths() {
    reportDefaultConstruction();
}

eaCDeaths::eaCDeaths(missionParams& params) {
    setGroup(params.next());
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
}

void eaCDeaths::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
}

bool eaCDeaths::test(unsigned p) {
    player* who = missionPlayer(p);
    // The type is checked before the losses are looked up, so a type outside 0..168 makes the
    // condition false and is not treated as a count of 0.
    return who && typeIn(objectType, kObjectTypes) && holds(who->getLosses(objectType));
}

eaCDeathsAtZone::eaCDeathsAtZone() {
    reportDefaultConstruction();
}

eaCDeathsAtZone::eaCDeathsAtZone(missionParams& params) {
    setGroup(params.next());
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    // The bits that give the sort of area are dropped and only the index is kept, since the test
    // hands it straight to theZoneList.
    zone = int32_t(uint32_t(eventaction::parseArea(params.next())) & AREA_INDEX_MASK);
}

void eaCDeathsAtZone::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
    archive.serialize(zone, loading);
}

bool eaCDeathsAtZone::test(unsigned p) {
    const CZone* z = theZoneList ? theZoneList->getZone(zone) : nullptr;
    // Both parts of the index must be in range, because a wrong one could still fall inside the
    // table: type 70 of slot 2 would be read as 2 * 70 + 70 = 210, which is type 0 of slot 3. Only
    // the slot number is used, so the count is read even when no player sits there.
    if (!z || p >= unsigned(cJxGamePlayers::kSlots) || !typeIn(objectType, kZoneDeathTypes))
        return false;
    // The deaths lie in one flat table, a row of 70 types for each slot: type 5 of slot 2 is entry
    // 145.
    return holds(z->getDeaths(int32_t(p) * kZoneDeathTypes + objectType));
}

// ---- "DEST" and its inner condition ------------------------------------------------------------

int32_t eaCBelong::total = 0;
// These two statics are how eaCDestroy and its inner condition talk: eaCDestroy sets the type and
// clears the total, and eaCBelong::test adds to it. The values mean something only within one
// eaCDestroy::test, since the next one overwrites them.
int32_t eaCBelong::countedType = 0;

void eaCBelong::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
}

// Called with a victim's slot, while the killer is the player for whom the outer condition is
// being tested. The result travels in total, and the return value is false whatever was added. An
// untracked type or a missing killer adds nothing.
bool eaCBelong::test(unsigned victim) {
    player* killer = missionPlayer(getConditionCurrentPlayer());
    if (killer && typeIn(countedType, kKilledTypes))
        total += killer->getKills(int(victim), countedType);
    return false;
}

eaCDestroy::eaCDestroy() {
    reportDefaultConstruction();
}

eaCDestroy::eaCDestroy(missionParams& params) {
    setGroup(params.next());
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    // The last parameter names the victims, so it becomes the group of the inner condition and not
    // of this one, whose own group, the killers, came first.
    owners = new eaCBelong();
    owners->setGroup(params.next());
}

eaCDestroy::~eaCDestroy() {
    // The inner condition is deleted here only while dyn is clear; with dyn set this destructor
    // leaves it alone.
    if (!dyn)
        delete owners;
}

void eaCDestroy::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    // The statics belong to the class and not to one object, so they go into the archive once,
    // with the first eaCDestroy. Later records start directly with the comparison, and reading has
    // to follow the same rule to stay in step.
    if (archive._isFirstSerialize("eaCDestroy")) {
        archive.serialize(eaCBelong::total, loading);
        archive.serialize(&eaCBelong::countedType, 4, 1, loading);
    }
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
    archive.serialize(owners, loading);
    // An eaCDestroy deletes its inner condition, so two of them must not share one. When reading
    // finds it already claimed by another object, the whole archive is failed.
    if (loading && owners && !archive.claim(owners))
        archive.fail("eaCDestroy: its owners' condition belongs to another");
}

bool eaCDestroy::test(unsigned) {
    // Cleared and set before testGroup runs, or the kills of the condition tested before would be
    // counted in, perhaps for another type.
    eaCBelong::total = 0;
    eaCBelong::countedType = objectType;
    if (!owners || !typeIn(objectType, kKilledTypes))
        return false;
    // Runs eaCBelong::test over the victims' group, with the current player as killer. If that
    // player has killed 4 of the type from slot 2 and 3 from slot 3, total ends at 7 and "more
    // than 5" holds.
    owners->testGroup(getConditionCurrentSystem(), getConditionCurrentPlayer());
    return holds(eaCBelong::total);
}

// ---- "EGTM" ------------------------------------------------------------------------------------

eaCElapsedTime::eaCElapsedTime() {
    reportDefaultConstruction();
}

// The script gives seconds, while the threshold is kept in milliseconds, the unit in which the
// test compares it with the game clock.
eaCElapsedTime::eaCElapsedTime(missionParams& params) {
    setGroup(params.next());
    comparison = eventaction::parseComparison(params.next());
    // In 64 bits: seconds past 2^31 / 1000 stay what they say.
    threshold = int64_t(eventaction::parseInt(params.next())) * 1000;
}

void eaCElapsedTime::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    // The shared reference field is not used here, so serializeComparison is not called: the
    // 64-bit threshold takes its place in the record.
    archive.serialize(comparison, loading);
    archive.serialize(threshold, loading);
}

bool eaCElapsedTime::test(unsigned) {
    // While the clock is not refreshed, its time is not judged at all and every comparison word
    // gives false.
    if (!comparison || !gameClock.isRefreshed())
        return false;
    int64_t now = gameClock.getTime();
    const int64_t frame = gameClock.getFrameTime();
    // Time moves in steps and would mostly jump over the exact threshold, so the first frame past
    // it counts as being on it. With a threshold of 5000 and frames of 40, a time of 5025 is taken
    // as 5000 and "exactly" holds. At 5065 the gap of 65 is no longer below 40, so "exactly" ends
    // and "more than" begins.
    if (now > threshold && now - threshold < frame)
        now = threshold;
    // The sign of the difference, kept whole (its low 32 bits would turn over after 24 days).
    const int64_t difference = now - threshold;
    // The sign is compared with 0 in place of the two times, which leaves each word its meaning:
    // past the threshold gives 1, and 1 > 0 satisfies "more than".
    return comparison->compare(difference > 0 ? 1 : (difference < 0 ? -1 : 0), 0);
}

// ---- "CNDN" ------------------------------------------------------------------------------------

eaCCountdownReached::eaCCountdownReached() {
    reportDefaultConstruction();
}

eaCCountdownReached::eaCCountdownReached(missionParams& params) {
    // created records whether this call had to make the countdown. It must stay paired with the
    // pointer, as both the destructor and the record pass the two on together.
    countdown = eaCCountdown::findOrCreate(params.next(), created);
    setCurrentPlayer(*this);
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
}

eaCCountdownReached::~eaCCountdownReached() {
    releaseVariable(countdown, created);
}

void eaCCountdownReached::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeVariable(archive, loading, countdown, created);
    serializeComparison(archive, loading);
}

bool eaCCountdownReached::test(unsigned) {
    // A countdown that is missing or not running makes the condition false for every word, so
    // "fewer than 10" does not hold before it starts.
    return countdown && countdown->isRunning() && holds(int32_t(countdown->getRemainingSeconds()));
}

// ---- "EXST", "EXSF" ----------------------------------------------------------------------------

eaCExist::eaCExist() {
    reportDefaultConstruction();
}

// The group is the fourth parameter here, after the count and the type, not the first as in most
// conditions above.
eaCExist::eaCExist(missionParams& params) {
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    setGroup(params.next());
    area = eventaction::parseArea(params.next());
}

void eaCExist::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
    archive.serialize(area, loading);
}

bool eaCExist::test(unsigned p) {
    // There is no test for a missing player. An area that cannot be found counts 0, so "exactly 0"
    // and "fewer than 1" hold for it.
    return holds(countInArea(area, missionPlayerOrNeutral(p), objectType));
}

eaCExistFor::eaCExistFor() {
    reportDefaultConstruction();
}

eaCExistFor::eaCExistFor(missionParams& params) {
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    objectType = eventaction::parseObjectType(params.next());
    setGroup(params.next());
}

void eaCExistFor::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    serializeComparison(archive, loading);
    serializeType(archive, loading, objectType);
}

bool eaCExistFor::test(unsigned p) {
    player* who = missionPlayer(p);
    // Reads the player's own count of the type, with no walk over an area, so it covers the whole
    // level. Unlike eaCExist, it is false for a missing player even when the script asks for
    // "exactly 0".
    return who && typeIn(objectType, kObjectTypes) && holds(who->getTypeCount(objectType));
}

// ---- "ALWY" ------------------------------------------------------------------------------------

eaCAlways::eaCAlways(missionParams& params) {
    setGroup(params.next());
}

bool eaCAlways::test(unsigned) {
    // Despite the name this can be false: it holds only when isTrackingCamDone() says so, and it
    // is the same for every player.
    return isTrackingCamDone();
}

// ---- "TCTR", "TFLG" ----------------------------------------------------------------------------

eaCTestCounter::eaCTestCounter() {
    reportDefaultConstruction();
}

eaCTestCounter::eaCTestCounter(missionParams& params) {
    counter = eaCCounter::findOrCreate(params.next(), created);
    setCurrentPlayer(*this);
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
}

eaCTestCounter::~eaCTestCounter() {
    releaseVariable(counter, created);
}

void eaCTestCounter::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    // The comparison comes before the variable here, the reverse of eaCCountdownReached. Each
    // order is that class's record layout, so the two cannot be brought into line without changing
    // what is read.
    serializeComparison(archive, loading);
    serializeVariable(archive, loading, counter, created);
}

bool eaCTestCounter::test(unsigned) {
    return counter && holds(counter->get());
}

eaCTestFlag::eaCTestFlag() {
    reportDefaultConstruction();
}

eaCTestFlag::eaCTestFlag(missionParams& params) {
    flag = eaCFlag::findOrCreate(params.next(), created);
    setCurrentPlayer(*this);
    wanted = eventaction::parseBool(params.next());
}

eaCTestFlag::~eaCTestFlag() {
    releaseVariable(flag, created);
}

void eaCTestFlag::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(wanted, loading);
    serializeVariable(archive, loading, flag, created);
}

bool eaCTestFlag::test(unsigned) {
    // A missing flag is not the same as a cleared one: it makes the condition false even when the
    // script waits for false.
    return flag && flag->get() == wanted;
}

// ---- "COBJ" ------------------------------------------------------------------------------------

eaCCheckObjective::eaCCheckObjective() {
    reportDefaultConstruction();
}

eaCCheckObjective::eaCCheckObjective(missionParams& params) {
    number = eventaction::parseInt(params.next());
    complete = eventaction::parseComplete(params.next());
    setCurrentPlayer(*this);
}

void eaCCheckObjective::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(number, loading);
    archive.serialize(complete, loading);
}

bool eaCCheckObjective::test(unsigned) {
    // An objective that does not exist is neither complete nor incomplete, so both forms of the
    // condition are false for it.
    if (!gameObjectives || !gameObjectives->getEntry(number))
        return false;
    // The state must be exactly 1 for complete or exactly 0 for incomplete; any other state
    // satisfies neither.
    return gameObjectives->getState(number) == (complete ? 1 : 0);
}

// ---- "PLAC" ------------------------------------------------------------------------------------

int32_t eaCPlayersActive::parseGroupCode(const dCString* text) {
    // Codes 1 to 8 stand for single players by slot, 9 to 14 for the groups below, and 0 for text
    // that is not understood, which test() turns into false. Words must match in full and in lower
    // case.
    static const struct {
        const char* word;
        int32_t code;
    } kWords[] = {
        {"players", 9},
        {"allied players", 10},
        {"neutral players", 11},
        {"enemy players", 12},
        {"human controlled players", 13},
        {"computer controlled players", 14},
    };
    const char* t = text ? text->get() : nullptr;
    if (!t)
        return 0;
    for (const auto& w : kWords)
        if (std::strcmp(t, w.word) == 0)
            return w.code;
    // The checks run from left to right, so t[8] is read only once t[7] is known to be a digit.
    // "player 3" gives 3, while "player 10" fails because a further character follows the 1.
    if (std::strncmp(t, "player ", 7) == 0 && t[7] >= '1' && t[7] <= '8' && t[8] == '\0')
        return t[7] - '0';
    return 0;
}

eaCPlayersActive::eaCPlayersActive() {
    reportDefaultConstruction();
}

eaCPlayersActive::eaCPlayersActive(missionParams& params) {
    comparison = eventaction::parseComparison(params.next());
    reference = eventaction::parseInt(params.next());
    groupCode = parseGroupCode(params.next());
    setCurrentPlayer(*this);
}

void eaCPlayersActive::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    // This class has its own layout, with the group code between reference and comparison, so
    // serializeComparison would not fit here.
    archive.serialize(reference, loading);
    archive.serialize(&groupCode, 4, 1, loading);
    archive.serialize(comparison, loading);
}

bool eaCPlayersActive::test(unsigned p) {
    // Also catches a bad code read from an archive, so in the switch below the default case can
    // only be 14.
    if (groupCode <= 0 || groupCode > 14)
        return false;
    int32_t n = 0;
    if (groupCode <= 8) {
        n = missionPlayer(groupCode) ? 1 : 0;
    } else if (groupCode == 9) {
        // Counting starts at slot 1, so slot 0 is not one of the "players", although the loop for
        // codes 10 to 14 does look at it.
        for (int32_t i = 1; i < cJxGamePlayers::kSlots; ++i)
            n += missionPlayer(i) ? 1 : 0;
    } else {
        // May be null. The allied and enemy counts then stay 0, while the other groups do not
        // depend on it.
        player* self = missionPlayer(p);
        for (int32_t i = 0; i < cJxGamePlayers::kSlots; ++i) {
            player* other = missionPlayer(i);
            if (!other)
                continue;
            switch (groupCode) {
            case 10:
                // The conditional operator binds more loosely than &&, so the whole chain decides
                // between 1 and 0. The tested player's own slot is left out, so nobody counts as
                // their own ally.
                n += i != int32_t(p) && self && other->isFriendOf(self) ? 1 : 0;
                break;
            case 11:
                n += other->hasNoTeam() ? 1 : 0;
                break;
            case 12:
                n += self && other->isEnemyOf(self) ? 1 : 0;
                break;
            case 13:
                n += other->getKind() == 1 ? 1 : 0;
                break;
            default:
                n += other->getKind() == 2 ? 1 : 0;
                break;
            }
        }
    }
    // An empty group is compared like any other count, so "exactly 0" holds once no player of the
    // group is left.
    return holds(n);
}
