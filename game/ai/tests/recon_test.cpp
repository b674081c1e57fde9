// The recon manager on the shipped catalogue, over a 64 x 64 level of four territories (2 x 2):
// what a scan records (enemies, neutrals, cloaked objects within sight only, the radars' reach),
// the queries, the expiry of old and gone sightings, the visits of the recon battalion and where a
// scout is sent, the radar sites' limits and requests, the territory priorities, the measure of
// the map and the archive.
#include "ai/recon.h"

#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "ai/tests/aiworld.h"
#include "catalogue/options.h"
#include "mission/errorsinks.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/landmap.h"
#include "tests/support/reconsightings.h"
#include "world/cloak.h"

#include "oxfile.h"
#include "testutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using aitest::kTank;
using aitest::unit;

// Catalogue type numbers. They index objectInfoTable in sight() and are passed to make() and
// plantSighting(), so they have to match the tuning that SetUp loads.
constexpr int kScout = 16;
constexpr int kMobileRadar = 17;
constexpr int kRadarStation = 32;
constexpr int kWeaponsFactory = 33;
constexpr int kAirFactory = 34;
constexpr int kRobotFactory = 35;
constexpr int kCommandCentre = 36;
constexpr int kFlag = 138;

// Sightings, radar sites and orders name a unit by this number, not by pointer, so the
// expectations compare it with their handle and unit fields.
int h(const commandObj* o) {
    return o->handleRecord.handle;
}

// SetUp gives red an AI, a bolt-on list and a recon manager whose grid is already laid, so most
// tests can scan or plant sightings at once. The catalogue, territory grid size, game type and
// zone grid are globals, so whatever a test changes there has to be put back before the next one.
class recon : public aitest::worldOn<oxtest::GameRootTest> {
  protected:
    void SetUp() override {
        worldOn::SetUp();
        // ASSERT_TRUE leaves SetUp at once when the tuning does not load, since the lines below
        // read the catalogue, for example the highest tech level.
        ASSERT_TRUE(aitest::loadShippedTuning());
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        // One region everywhere.
        for (int x = 0; x < aitest::kSide; ++x)
            for (int z = 0; z < aitest::kSide; ++z)
                attributeMap::zoneGrid[x * attributeMap::kGridSide + z] = 1;
        savedColumns = territoryGridColumns;
        savedRows = territoryGridRows;
        // Set before giveRecon(), so the manager is created with the 2 x 2 arrangement already in
        // force; the priority test relies on it for which entries are neighbours.
        territoryGridColumns = territoryGridRows = 2;
        savedGameType = gameType;
        giveAi(red);
        red->setBoltOns(new aiBoltOnManagerManager);
        // The highest tech level and a limit of 100 for types 1 to 70 leave room for the radar
        // stations and factories the tests want; the request test reads the allowance of the radar
        // station, type 32.
        red->setTechLevel(objectInfo::getMaxTechLevel());
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
        manager = jxtest::giveRecon(red);
    }
    // The ground goes before the base class tears the world down, and the tuning goes after it.
    // The pointer is cleared so that nothing later reads the deleted catalogue.
    void TearDown() override {
        gameType = savedGameType;
        territoryGridColumns = savedColumns;
        territoryGridRows = savedRows;
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        ground.reset();
        worldOn::TearDown();
        delete theTuning;
        theTuning = nullptr;
    }
    // The player's command centre, live.
    unit* centreAt(const objpos& at) {
        unit* centre = make(red, kCommandCentre, at);
        // Making the building is not enough: the player's command centre is set by handle. The
        // tests that need a full run of process() call this first.
        red->setCommandCentreHandle(h(centre));
        return centre;
    }
    // A unit in its owner's object store.
    unit* stored(player* owner, int type, const objpos& at) {
        unit* u = make(owner, type, at);
        // Storing the unit lets getStoreSize() and getStored() find it under its type, which is
        // how the priority test later collects the factories it has to remove.
        owner->storeObject(u);
        return u;
    }
    int32_t sightingsAt(const objpos& at) {
        // The radius of 0.1 picks out a record at this very place, and both flags are true so that
        // no building or neutral is filtered away.
        return manager->findSightings(at, 0.1f, true, true).count;
    }
    // The type's sight for the test, given back when the test ends.
    void sight(int type, float range) {
        objectInfo* info = objectInfoTable[type];
        // The catalogue entry is shared by all units of the type, so the old range is saved before
        // it is overwritten. A test that calls this ends with restoreSights().
        savedSight.emplace_back(type, info->visibleRange);
        info->visibleRange = range;
    }
    void restoreSights() {
        // Undone last change first, so a type changed twice gets its first value back: 20 set to
        // 30 and then to 10 has saved 20 and 30, and is restored to 30 and then to 20.
        for (auto it = savedSight.rbegin(); it != savedSight.rend(); ++it)
            objectInfoTable[it->first]->visibleRange = it->second;
        savedSight.clear();
    }
    static std::vector<unsigned char> write(aiReconManager* m) { return aitest::archiveOut(m); }
    // Returns null when the archive is refused, with the reason in error if the caller passed one;
    // the hostile archive test depends on both.
    static std::unique_ptr<aiReconManager> read(const std::vector<unsigned char>& bytes,
                                                std::string* error = nullptr) {
        return aitest::archiveIn<aiReconManager>(bytes, error);
    }

    std::unique_ptr<jxtest::landMap> ground;
    aiReconManager* manager = nullptr;
    // Type and former sight, one entry for each call of sight(), in the order of the calls.
    std::vector<std::pair<int, float>> savedSight;
    int32_t savedColumns = 0, savedRows = 0, savedGameType = 0;
};

// Each case has one scanner at x 5 and one target straight along x, so the distance in the row is
// the true distance. Even the farthest target, at 5 + 50.5 = 55.5, is on the map of 64, so reach
// alone decides whether it is recorded.
TEST_F(recon, AScanRecordsWhatItsScannerMaySee) {
    struct Case {
        const char* what;
        int scanner;
        float ownSight;
        // This indexes owners[] below; it happens to follow the player numbers but is looked up as
        // a position in the array.
        int targetOwner; // 0 neutral, 1 red (own), 2 blue (enemy)
        float distance;
        bool cloaked;
        bool recorded;
    } cases[] = {
        {"a radar station sees an enemy 30 away", kRadarStation, 20, 2, 30, false, true},
        {"but not a cloaked one beyond its own sight", kRadarStation, 20, 2, 30, true, false},
        {"a cloaked enemy within its own sight", kRadarStation, 20, 2, 15, true, true},
        {"the station's reach ends at 50", kRadarStation, 20, 2, 50.5f, false, false},
        {"a mobile radar reaches 22", kMobileRadar, 10, 2, 21.5f, false, true},
        {"and no further", kMobileRadar, 10, 2, 22.5f, false, false},
        {"a scout sees a neutral unit", kScout, 10, 0, 8, false, true},
        {"a cloaked neutral within sight", kScout, 10, 0, 8, true, true},
        {"a scout does not record its own side", kScout, 10, 1, 5, false, false},
        {"a tank sees only as far as its sight", kTank, 10, 2, 10.5f, false, false},
    };
    player* owners[] = {neutral, red, blue};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sight is set for each row so that the result does not hang on the catalogue's value.
        // For the radars it is lower than their reach: a station with sight 20 still sees a plain
        // tank 30 away, while a cloaked one has to be within the 20.
        sight(c.scanner, c.ownSight);
        unit* scanner = make(red, c.scanner, objpos(5, 0, 10));
        unit* target = make(owners[c.targetOwner], kTank, objpos(5 + c.distance, 0, 10));
        if (c.cloaked) {
            // The flag is set directly on the record, creating one if the unit has none, so that
            // the target is cloaked at once without any game time passing.
            if (!target->cloakRecord)
                target->cloakRecord = new cloak(target);
            target->cloakRecord->cloaked = true;
        }
        manager->scanAround(scanner);
        EXPECT_EQ(sightingsAt(target->position), c.recorded ? 1 : 0);
        // The total is checked besides the place, so a record filed under another position, or a
        // second record, would fail the case.
        EXPECT_EQ(manager->sightingCount, c.recorded ? 1 : 0);
        if (c.recorded) {
            const reconDataStruct* s =
                manager->findSightings(target->position, 0.1f, true, true)[0];
            EXPECT_EQ(s->handle, h(target));
            EXPECT_EQ(s->type, kTank);
            EXPECT_EQ(s->owner, owners[c.targetOwner]->getPlayerNumber());
        }
        // Both units and the record go before the next row; a target left behind would be seen by
        // the next scanner and spoil the total.
        jxtest::clearSightings(manager);
        removeUnit(target);
        removeUnit(scanner);
        restoreSights();
    }
}

TEST_F(recon, ScanningWaitsForTheFirstRunToLayTheGrid) {
    // The fixture's manager already has its grid, so the test replaces it by one that has never
    // run, and works with fresh from here on.
    red->getBoltOns()->removeBoltOn(aiBoltOnManager::kRecon);
    auto* fresh =
        static_cast<aiReconManager*>(red->getBoltOns()->addBoltOn(aiBoltOnManager::kRecon, 0, 0));
    // A cell width of 1 is the state before the grid is laid. The first run changes it to the
    // map's side over eight cells, 64 / 8 = 8.
    EXPECT_EQ(fresh->cellWidth, 1.0f);
    sight(kScout, 10);
    unit* scout = make(red, kScout, objpos(5, 0, 5));
    make(blue, kTank, objpos(8, 0, 5));
    fresh->scanAround(scout);
    // The tank is 3 away and the sight is 10, so it is only the grid not yet laid that keeps it
    // from being recorded.
    EXPECT_EQ(fresh->sightingCount, 0);
    // The first run lays the grid even without a command centre; then the scan records.
    fresh->process(red);
    EXPECT_EQ(fresh->cellWidth, 8.0f);
    EXPECT_EQ(fresh->cellDepth, 8.0f);
    fresh->scanAround(scout);
    EXPECT_EQ(fresh->sightingCount, 1);
    restoreSights();
}

TEST_F(recon, ARescanMovesTheRecordAndAnObjectOffTheMapIsForgotten) {
    sight(kScout, 30);
    unit* scout = make(red, kScout, objpos(20, 0, 20));
    unit* tank = make(blue, kTank, objpos(25, 0, 20));
    runTo(1000);
    manager->scanAround(scout);
    ASSERT_EQ(sightingsAt(objpos(25, 0, 20)), 1);
    // It moved into the next cell: one record, moved and stamped again.
    tank->position = objpos(42, 0, 20);
    // The position was written directly, so the object map has to be told of the move to stay in
    // step with it.
    theObjectMap->move(tank);
    runTo(5000);
    manager->scanAround(scout);
    // With cells of 8, x 25 lies in cell 3 and x 42 in cell 5, so the record has to leave one
    // cell's list and enter another's. The tank is now 22 from the scout, within its sight of 30.
    EXPECT_EQ(sightingsAt(objpos(25, 0, 20)), 0);
    ASSERT_EQ(sightingsAt(objpos(42, 0, 20)), 1);
    EXPECT_EQ(manager->findSightings(objpos(42, 0, 20), 0.1f, true, true)[0]->seenAt,
              uint32_t(gameClock.getTime()));
    EXPECT_EQ(manager->sightingCount, 1);
    // Past the map's edge (still within sight): the record goes.
    tank->position = objpos(20, 0, -5);
    theObjectMap->move(tank);
    manager->scanAround(scout);
    // countSightings() and the kept sightingCount are both checked: dropping the record has to
    // lower the counter along with the grid.
    EXPECT_EQ(manager->countSightings(), 0);
    EXPECT_EQ(manager->sightingCount, 0);
    restoreSights();
}

TEST_F(recon, EnemyCommandCentresAreRememberedAndTheLargestNeutralCrowdMeasured) {
    sight(kScout, 30);
    unit* scout = make(red, kScout, objpos(30, 0, 30));
    unit* centre = make(blue, kCommandCentre, objpos(40, 0, 30));
    make(neutral, kTank, objpos(20, 0, 30));
    make(neutral, kTank, objpos(24, 0, 34));
    make(neutral, kTank, objpos(26, 0, 20));
    manager->scanAround(scout);
    // The array is indexed by player number, and blue is player 2.
    EXPECT_EQ(manager->enemyCommandCentre[2], h(centre));
    EXPECT_EQ(manager->neutralUnitsSeen, 3);
    // The mean place of the three tanks: x is (20 + 24 + 26) / 3 = 23.33 and z is (30 + 34 + 20) /
    // 3 = 28.
    EXPECT_FLOAT_EQ(manager->neutralUnitsMean.x, 70.0f / 3.0f);
    EXPECT_FLOAT_EQ(manager->neutralUnitsMean.z, 28.0f);
    // A smaller crowd later changes neither.
    removeUnit(scout);
    unit* second = make(red, kScout, objpos(10, 0, 50));
    make(neutral, kTank, objpos(10, 0, 55));
    manager->scanAround(second);
    // From (10, 50) the tanks at (20, 30) and (24, 34) are about 22 and 21 away, also within the
    // sight of 30, while the one at (26, 20) is 34 away. With the new tank that makes three, and a
    // count that does not exceed the recorded one leaves the mean alone.
    EXPECT_EQ(manager->neutralUnitsSeen, 3);
    EXPECT_FLOAT_EQ(manager->neutralUnitsMean.z, 28.0f);
    restoreSights();
}

TEST_F(recon, TheQueriesFilterBuildingsNeutralsAndDistance) {
    const objpos at(20, 0, 20);
    // The radius is inclusive: 901 at exactly 5 is found, 902 at 5.01 is not.
    jxtest::plantSighting(manager, kTank, 901, objpos(25, 0, 20), 2);     // exactly 5 away
    jxtest::plantSighting(manager, kTank, 902, objpos(25.01f, 0, 20), 2); // just beyond
    jxtest::plantSighting(manager, kWeaponsFactory, 903, objpos(20, 0, 23), 2);
    // The flag stands 9 up but only 1 away on the ground. It is found within 5, so the distance
    // leaves height out; counted in three dimensions it would be about 9.06.
    jxtest::plantSighting(manager, kFlag, 904, objpos(21, 9, 20), 2);
    // Owner 0 is the neutral player, so this is the record that the neutrals flag drops; the
    // buildings flag drops the factory 903 and the flag 904.
    jxtest::plantSighting(manager, kTank, 905, objpos(18, 0, 18), 0);
    // Sorted, so that the expected lists do not depend on the order in which the search walks the
    // cells.
    auto handles = [](oxCList<reconDataStruct*>& list) {
        std::vector<int32_t> out;
        for (int i = 0; i < list.count; ++i)
            out.push_back(list[i]->handle);
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        bool buildings, neutrals;
        std::vector<int32_t> found;
    } cases[] = {
        {true, true, {901, 903, 904, 905}},
        {false, true, {901, 905}},
        {true, false, {901, 903, 904}},
        {false, false, {901}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handles(manager->findSightings(at, 5.0f, c.buildings, c.neutrals)), c.found)
            << c.buildings << c.neutrals;
    // By territory box: entry 0 is x and z below 32.
    jxtest::plantSighting(manager, kCommandCentre, 906, objpos(40, 0, 10), 2);
    // The territory query has no radius, so 902, just out of reach before, is now in the list. The
    // command centre 906 at x 40 belongs to another entry.
    EXPECT_EQ(handles(manager->findSightingsInTerritory(0, true, true)),
              (std::vector<int32_t>{901, 902, 903, 904, 905}));
    EXPECT_TRUE(manager->hasSightingOfType(kCommandCentre, territory::findAtXZ(40, 10)));
    EXPECT_FALSE(manager->hasSightingOfType(kCommandCentre, 0));
    // Four territories have the indexes 0 to 3; an index past them gives an empty list.
    EXPECT_TRUE(manager->findSightingsInTerritory(4, true, true).count == 0);
}

TEST_F(recon, OldAndGoneSightingsExpireWhileTheReconBattalionScouts) {
    centreAt(objpos(10, 0, 10));
    manager->buildRadars = false;
    // The first run makes the recon battalion and stops there.
    manager->process(red);
    ASSERT_NE(red->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr), nullptr);
    // Late enough that the greatest age below, 190000 ms, can be subtracted from the unsigned time
    // without wrapping round.
    runTo(200000);
    const auto t = uint32_t(gameClock.getTime());
    struct Case {
        const char* what;
        int type;
        uint32_t age;
        bool live, stays;
    } cases[] = {
        {"a unit seen 30 s ago", kTank, 30000, true, true},
        {"a unit seen longer ago", kTank, 30001, true, false},
        {"a building seen 120 s ago", kWeaponsFactory, 120000, true, true},
        {"a building seen longer ago", kWeaponsFactory, 120001, true, false},
        {"a command centre stays while it stands", kCommandCentre, 190000, true, true},
        {"a command centre that is gone", kCommandCentre, 10, false, false},
        {"a unit that is gone", kTank, 10, false, false},
    };
    // The second pass turns scouting off and expects every record to stay, the old and the gone
    // alike: sightings expire only in a run that scouts.
    for (bool scouting : {true, false}) {
        manager->scouting = scouting;
        std::vector<unit*> made;
        for (const Case& c : cases) {
            // The units stand 4 apart, at z 10, 14, 18 and so on, so the query of radius 0.1 below
            // finds the record of one case and no other.
            unit* u = make(blue, c.type, objpos(50, 0, float(10 + 4 * made.size())));
            made.push_back(u);
            jxtest::plantSighting(manager, c.type, h(u), u->position, 2, t - c.age);
        }
        // Removed only after the sightings are planted, because the handle has to be read from the
        // unit while it exists. From here the record names an object that is gone.
        for (size_t i = 0; i < made.size(); ++i)
            if (!cases[i].live)
                removeUnit(made[i]);
        // Makes the manager due again at the present time, so that the next process() does its
        // work instead of waiting for its period.
        manager->timer.start(0);
        manager->process(red);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(
                manager->findSightings(objpos(50, 0, float(10 + 4 * i)), 0.1f, true, true).count,
                (cases[i].stays || !scouting) ? 1 : 0)
                << cases[i].what << (scouting ? "" : ", not scouting");
        // Expiry takes records out of the grid one by one, and sightingCount has to have followed
        // each of them.
        EXPECT_TRUE(manager->countsAgree());
        jxtest::clearSightings(manager);
        for (size_t i = 0; i < made.size(); ++i)
            if (cases[i].live)
                removeUnit(made[i]);
    }
}

// Calls recordUnitLost() directly and checks that it counts a visit only for a member of the recon
// battalion standing on the map; at x 70 a unit is outside the map of 64 and has no cell.
TEST_F(recon, AReconMemberArrivingCountsAVisitOfItsCell) {
    centreAt(objpos(10, 0, 10));
    manager->buildRadars = false;
    runTo(5000);
    enum { kRecon, kOther, kNone };
    struct Case {
        const char* what;
        int group;
        objpos at;
        bool counted;
    } cases[] = {
        {"a recon member", kRecon, objpos(20, 0, 44), true},
        {"a member of another battalion", kOther, objpos(20, 0, 44), false},
        {"a unit of none", kNone, objpos(20, 0, 44), false},
        {"a recon member off the map", kRecon, objpos(70, 0, 44), false},
    };
    for (const Case& c : cases) {
        // The recon battalion goes with its last member: each case has one.
        manager->timer.start(0);
        // This run makes the recon battalion anew if the last case's removal ended it, so the
        // lookup below can find one.
        manager->process(red);
        battalion* b =
            c.group == kRecon   ? red->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr)
            : c.group == kOther ? red->createBattalionAtPosition(AP_ACTION_ATTACK,
                                                                 AP_CTYPE_POSITION, objpos(), 0, 0)
                                : nullptr;
        ASSERT_TRUE(b || c.group == kNone) << c.what;
        unit* u = make(red, kScout, c.at);
        if (b)
            b->addUnit(u);
        manager->recordUnitLost(u);
        int32_t total = 0;
        // Summed over the whole grid, so that a visit booked to a wrong cell also shows.
        for (const auto& v : manager->cellVisits)
            total += v.visits;
        EXPECT_EQ(total, c.counted ? 1 : 0) << c.what;
        if (c.counted) {
            // The index is the x cell times 8 plus the z cell: 20 / 8 gives 2 and 44 / 8 gives 5,
            // so entry 21.
            const auto& v = manager->cellVisits[2 * 8 + 5];
            EXPECT_EQ(v.visits, 1);
            EXPECT_EQ(v.lastVisit, uint32_t(gameClock.getTime()));
        }
        // The visits are cleared and the unit removed, so that the next case counts from nothing.
        for (auto& v : manager->cellVisits)
            v = {};
        removeUnit(u);
    }
    jxtest::takeSentOrders();
}

// A cell qualifies when its visits do not exceed those of the scout's own cell and its last visit
// is more than a minute old. A time of 0, never visited, is treated like any other: at 59000 it is
// still within the minute, at 70000 it is not. With a last visit at 20000 only 50 seconds have
// passed.
TEST_F(recon, AScoutGoesToACellVisitedNoMoreThanItsOwnAndNotInTheLastMinute) {
    centreAt(objpos(10, 0, 10));
    manager->buildRadars = false;
    manager->process(red);
    battalion* scouts = red->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr);
    ASSERT_NE(scouts, nullptr);
    unit* scout = make(red, kScout, objpos(20.3f, 0, 44.8f));
    scouts->addUnit(scout);
    struct Case {
        const char* what;
        int64_t now;
        int32_t othersVisits;
        uint32_t othersLast;
        bool toOwnSpot;
    } cases[] = {
        {"within the first minute no cell qualifies", 59000, 0, 0, true},
        {"later, cells never visited", 70000, 0, 0, false},
        {"cells visited more often than its own", 70000, 1, 0, true},
        {"cells visited within the last minute", 70000, 0, 20000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runTo(c.now);
        for (int i = 0; i < 64; ++i)
            manager->cellVisits[i] = {c.othersVisits, c.othersLast};
        // The scout's own cell, from x 20.3 and z 44.8, is put back to no visits after the loop,
        // so one visit elsewhere is already more than its own.
        manager->cellVisits[2 * 8 + 5] = {0, 0};
        jxtest::takeSentOrders();
        manager->timer.start(0);
        manager->process(red);
        std::vector<aitest::order> moves;
        // The run may order other things as well, so just the moves of this scout are kept; there
        // has to be exactly one.
        for (const aitest::order& o : aitest::takeOrders())
            if (o.kind == OM_SENDMOVE && o.unit == h(scout))
                moves.push_back(o);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].flags, 0x20);
        const objpos to = moves[0].a;
        // The destination has the fractions 0.4 in x and 0.6 in z in both outcomes. Staying turns
        // (20.3, 44.8) into (20.4, 44.6), which is why that branch allows a small distance instead
        // of asking for equality.
        EXPECT_NEAR(to.x - std::trunc(to.x), 0.4f, 1e-4f) << to.x << " " << to.z;
        EXPECT_NEAR(to.z - std::trunc(to.z), 0.6f, 1e-4f);
        if (c.toOwnSpot) {
            EXPECT_LE(to.distanceSquaredXZ(scout->position), 4.0f);
        } else {
            // The centre of another cell (free, so unmoved), on the grid of 8.
            EXPECT_EQ(int(to.x) % 8, 4);
            EXPECT_EQ(int(to.z) % 8, 4);
            // The remainders alone would also accept the centre of the scout's own cell, (20, 44),
            // since both leave 4. The distance rules it out: a neighbouring centre is about 8
            // away, so its square is well above 16.
            EXPECT_GT(to.distanceSquaredXZ(scout->position), 16.0f);
        }
    }
}

// Game types 0 and 2 stop planning at three sites and type 1 at six. Each row sets the number of
// sites already there and looks whether the run searches for one more.
TEST_F(recon, RadarSitesStayWithinTheGameKindsLimitAndSix) {
    centreAt(objpos(10, 0, 10));
    for (int type : {kWeaponsFactory, kAirFactory, kRobotFactory})
        stored(red, type, objpos(float(type - 20), 0, 50));
    manager->radarsListed = true;
    manager->scouting = false;
    // The site search draws from the gameplay generator first: a search shows in its state.
    struct Case {
        const char* what;
        int32_t kind;
        int32_t sites;
        bool searched;
    } cases[] = {
        {"a skirmish plans a third site", 0, 2, true}, {"but no fourth", 0, 3, false},
        {"a network game likewise", 2, 3, false},      {"a mission plans a sixth", 1, 5, true},
        {"but never a seventh", 1, 6, false},
    };
    for (const Case& c : cases) {
        gameType = c.kind;
        manager->radarSiteCount = c.sites;
        // Every site is marked as requested, so the run has none left to ask for and goes on to
        // the question of a further one.
        for (int i = 0; i < c.sites; ++i)
            manager->radarSites[i] = {0, objpos(float(8 * i + 4), 0, 40), true};
        gameRandom.setSeed(777);
        manager->timer.start(0);
        manager->process(red);
        // Only the search is checked, not its success: a seed still at 777 means that nothing was
        // drawn, so the limit stopped the run before it looked for a place.
        EXPECT_EQ(gameRandom.getSeed() != 777, c.searched) << c.what;
        EXPECT_LE(manager->radarSiteCount, 6);
        jxtest::takeSentOrders();
    }
    // addRadarSite keeps within six as well.
    for (int i = 0; i < 3; ++i)
        manager->addRadarSite(uint32_t(700 + i), objpos(1, 0, 1));
    EXPECT_EQ(manager->radarSiteCount, 6);
}

TEST_F(recon, AnUnbuiltSiteIsRequestedOnceAndADestroyedStationAgain) {
    centreAt(objpos(10, 0, 10));
    for (int type : {kWeaponsFactory, kAirFactory, kRobotFactory})
        stored(red, type, objpos(float(type - 20), 0, 50));
    gameType = 1;
    aiResourceManager* resources = red->getResourceManager();
    resourceTable* buildings = resources->table(resourceTable::kBuildings);
    // A station the player owns at the first run becomes a site, requested.
    unit* station = stored(red, kRadarStation, objpos(40, 0, 40));
    manager->process(red);
    ASSERT_EQ(manager->radarSiteCount, 1);
    // The site takes the handle of the station that stands there, which is how radarDestroyed()
    // finds it below.
    EXPECT_EQ(manager->radarSites[0].handle, h(station));
    EXPECT_TRUE(manager->radarSites[0].requested);
    // Its destruction opens it again: the next run asks for a station there.
    manager->radarDestroyed(h(station));
    removeUnit(station);
    EXPECT_FALSE(manager->radarSites[0].requested);
    // Both values are read after the station is gone and before the next run, so the differences
    // below come from that run alone.
    const int32_t allowance = red->getAllowance(kRadarStation);
    const int32_t wanted = buildings->getValue(kRadarStation);
    manager->timer.start(0);
    manager->process(red);
    EXPECT_TRUE(manager->radarSites[0].requested);
    // One request shows in two places: the buildings table wants one station more, and the
    // player's allowance for the type falls by one.
    EXPECT_EQ(buildings->getValue(kRadarStation), wanted + 1);
    EXPECT_EQ(red->getAllowance(kRadarStation), allowance - 1);
    // Once asked for, it is not asked for again.
    manager->timer.start(0);
    gameRandom.setSeed(99);
    // Six sites fill the limit of game type 1, so the run cannot plan a new one. The other five
    // are already requested, and an unchanged table therefore shows that site 0 was not asked for
    // twice.
    manager->radarSiteCount = 6;
    for (int i = 1; i < 6; ++i)
        manager->radarSites[i] = {0, objpos(float(8 * i), 0, 20), true};
    manager->process(red);
    EXPECT_EQ(buildings->getValue(kRadarStation), wanted + 1);
    // A station built there takes the sites within 1 of it.
    manager->radarBuilt(4321, objpos(40.5f, 0, 40.5f));
    EXPECT_EQ(manager->radarSites[0].handle, 4321);
    EXPECT_EQ(manager->radarSites[1].handle, 0);
    jxtest::takeSentOrders();
}

TEST_F(recon, TerritoriesArePrioritisedByCommandCentresFactoriesNeighboursAndMarks) {
    // Entries 0 (x, z below 32), 1 (z above), 2 (x above), 3: 0's grid neighbours are 1 and 2.
    centreAt(objpos(10, 0, 10));
    manager->buildRadars = false;
    manager->scouting = false;
    struct Case {
        const char* what;
        // Called once for each setting of the marks with no cleaning in between, so a factory or
        // sighting is there twice in the second pass. The expected priorities hold either way,
        // since they depend on its presence and not on the number.
        std::function<void()> set;
        std::vector<int32_t> priorities;
        // With the level's marks off, when they differ.
        std::vector<int32_t> unmarked = {};
    } cases[] = {
        {"home and the entries near it", [] {}, {1, 3, 3, 3}},
        {"an own factory near home",
         [this] { stored(red, kRobotFactory, objpos(10, 0, 40)); },
         {1, 2, 3, 3}},
        {"a sighted enemy command centre",
         [this] { jxtest::plantSighting(manager, kCommandCentre, 990, objpos(40, 0, 40), 2); },
         {1, 3, 3, 1}},
        {"an enemy's sighted factory counts as production",
         [this] { jxtest::plantSighting(manager, kAirFactory, 991, objpos(40, 0, 10), 2); },
         {1, 3, 2, 3}},
        {"home owned beside an enemy flag: a 2 drops to 1, 1 stays",
         [this] {
             // With the factory the priorities start as 1, 2, 3, 3. Entry 1 is red and borders the
             // blue entry 3, so its 2 becomes 1; entry 0 borders the blue entry 2 but is 1
             // already. Entries 2 and 3 are not red's and keep 3.
             stored(red, kRobotFactory, objpos(10, 0, 40));
             flagOf(0)->owner = red;
             flagOf(1)->owner = red;
             flagOf(2)->owner = blue;
             flagOf(3)->owner = blue;
         },
         {1, 1, 3, 3}},
        {"owned and among friends only: 1 becomes 3, below 4 rises",
         [this] {
             // With every flag red no entry has an enemy neighbour: home goes from 1 to 3, and the
             // others from 3 to 4.
             for (int i = 0; i < 4; ++i)
                 flagOf(i)->owner = red;
         },
         {3, 4, 4, 4}},
        {"a level mark 1", [] { territories[3]->priority = 1; }, {1, 3, 3, 1}, {1, 3, 3, 3}},
        {"a level mark 2 on a 3", [] { territories[2]->priority = 2; }, {1, 3, 2, 3}, {1, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        for (bool marks : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (marks ? "" : ", marks off"));
            c.set();
            manager->useTerritoryMarks = marks;
            manager->timer.start(0);
            manager->process(red);
            std::vector<int32_t> got(manager->territoryPriority, manager->territoryPriority + 4);
            // An empty unmarked list means that the marks make no difference in that case, so the
            // same priorities are expected in both passes.
            EXPECT_EQ(got, marks || c.unmarked.empty() ? c.priorities : c.unmarked);
        }
        jxtest::clearSightings(manager);
        // Neutral flags and a mark of 3 are the starting state that each case builds on; the
        // marked cases expect 3 for an entry that nothing raises.
        for (int i = 0; i < 4; ++i) {
            flagOf(i)->owner = neutral;
            territories[i]->priority = 3;
        }
        // A slot of the store can be empty, so the object is tested before it is removed.
        for (int slot = 0; slot < red->getStoreSize(kRobotFactory); ++slot)
            if (commandObj* f = red->getStored(kRobotFactory, slot))
                removeUnit(f);
    }
    // The flag's joined parts: the best and the mean of their priorities.
    territories[1]->currentFlag = flagOf(0);
    // Flag 0 now serves entries 0 and 1, whose priorities after the last run are 1 and 3: the best
    // is the lowest, 1, and the mean is (1 + 3) / 2 = 2. Without a flag the best is 5, behind
    // every priority in the table above.
    EXPECT_EQ(manager->getBestTerritoryPriority(flagOf(0)), 1);
    EXPECT_FLOAT_EQ(manager->getMeanTerritoryPriority(flagOf(0)), 2.0f);
    EXPECT_EQ(manager->getBestTerritoryPriority(nullptr), 5);
    territories[1]->currentFlag = flagOf(1);
}

TEST_F(recon, TheMapsMeasureCountsWaterUnusableAndSteepCells) {
    // Entry 0 (x, z below 32) all water; entry 2 (x 32 and above, z below 32): a quarter blocked,
    // a quarter too steep for use, a quarter steep but usable.
    jxtest::landMap map(aitest::kSide);
    for (int x = 0; x < 32; ++x)
        for (int z = 0; z < 32; ++z)
            map.set(x, z, attributeMap::kWater);
    // This test writes to the global secondary grid, so its contents are kept here and copied back
    // further down.
    std::vector<uint16_t> savedSecondary(std::begin(attributeMap::secondaryGrid),
                                         std::end(attributeMap::secondaryGrid));
    for (int x = 32; x < 64; ++x)
        for (int z = 0; z < 32; ++z) {
            // Strips of 8 in z across the 32 columns, so each quarter has 32 x 8 = 256 cells.
            const int quarter = (z / 8);
            if (quarter == 0)
                map.set(x, z, attributeMap::kLand | attributeMap::kBlocked);
            // This grid is indexed with z times the side plus x. A value of 128 makes a cell
            // unusable, 29 leaves it usable but not flat, and 28 counts as flat. The blocked
            // quarter also gets 28, so the block alone is what takes it out.
            attributeMap::secondaryGrid[z * attributeMap::kGridSide + x] = quarter == 1   ? 128
                                                                           : quarter == 2 ? 29
                                                                                          : 28;
        }
    aiReconManager::evaluateMap();
    const aiReconManager::mapStatistics& s = aiReconManager::statistics();
    EXPECT_EQ(s.totalCells, 4096);
    EXPECT_FLOAT_EQ(s.water, 0.25f);
    // The 1024 water cells, the 256 blocked and the 256 too steep are unusable: 1 - 1536 / 4096 =
    // 0.625. The quarter with 29 is not subtracted.
    EXPECT_FLOAT_EQ(s.usable, 1.0f - (1024.0f + 256.0f + 256.0f) / 4096.0f);
    const int32_t e2 = territory::findAtXZ(40, 10);
    ASSERT_EQ(s.territoryFlat.size(), 4u);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryWaterFraction(0), 1.0f);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryUsableFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryFlatFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryWaterFraction(e2), 0.0f);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryUsableFraction(e2), 0.5f);
    // Only the last of the four quarters is both usable and flat, hence 0.25, while the usable
    // fraction of 0.5 takes in the steep one as well.
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryFlatFraction(e2), 0.25f);
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryUsableFraction(3), 1.0f);
    // An index past the territories gives 0 instead of reading beyond the list.
    EXPECT_FLOAT_EQ(aiReconManager::getTerritoryFlatFraction(99), 0.0f);
    // No territories: the map's fractions only.
    resetTerritories();
    // The statistics are static and each evaluation replaces them, so the four territory entries
    // of the first run must not linger in the list.
    aiReconManager::evaluateMap();
    EXPECT_FLOAT_EQ(aiReconManager::statistics().water, 0.25f);
    EXPECT_TRUE(aiReconManager::statistics().territoryFlat.empty());
    std::copy(savedSecondary.begin(), savedSecondary.end(), attributeMap::secondaryGrid);
    territory::layoutGrid(oxCBox2d(0, 0, float(aitest::kSide), float(aitest::kSide)), 2, 2);
    // A box of no width: nothing to measure, and no grid cells.
    for (int& side : the3dEngine->gridSize)
        side = 0;
    aiReconManager::evaluateMap();
    EXPECT_EQ(aiReconManager::statistics().totalCells, 0);
    EXPECT_TRUE(aiReconManager::statistics().territoryFlat.empty());
    int32_t row = 0, column = 0;
    // The origin lies in the first cell of a normal map; with no extent to the map it is in none,
    // and the caller has to heed the false.
    EXPECT_FALSE(manager->cellOf(objpos(0, 0, 0), row, column));
    for (int& side : the3dEngine->gridSize)
        side = aitest::kSide;
}

TEST_F(recon, TheArchiveGivesBackTheManagerWhichRunsOnAlike) {
    centreAt(objpos(10, 0, 10));
    manager->buildRadars = false;
    manager->process(red);
    battalion* scouts = red->findBattalion(AP_ACTION_RECON, AP_CTYPE_TERR, nullptr);
    ASSERT_NE(scouts, nullptr);
    unit* scout = make(red, kScout, objpos(20.3f, 0, 44.8f));
    scouts->addUnit(scout);
    runTo(90000);
    unit* tank = make(blue, kTank, objpos(50, 0, 50));
    // Seen at 80000 with the clock at 90000, so this record is only 10 seconds old. It is also the
    // one planted record whose handle belongs to a live object.
    jxtest::plantSighting(manager, kTank, h(tank), tank->position, 2, 80000);
    jxtest::plantSighting(manager, kTank, 4444, objpos(3, 0, 60), 2, 80000); // gone
    jxtest::plantSighting(manager, kWeaponsFactory, 4445, objpos(60, 0, 3), 0, 1000);
    manager->radarSiteCount = 2;
    manager->radarSites[0] = {77, objpos(1.5f, 2, 3.25f), true};
    manager->radarSites[1] = {0, objpos(9, 0, 9), false};
    // The scan positions are set away from 0, so that a field left out of the archive would show
    // in the comparison.
    manager->nextRadarScan = 1;
    manager->cellVisits[9] = {3, 12345};
    manager->nextUnitScan[4] = 17;
    manager->enemyCommandCentre[2] = 555;
    manager->neutralUnitsSeen = 4;
    manager->neutralUnitsMean = objpos(11, 0, 12);
    manager->territoryPriority[2] = 2;
    manager->useTerritoryMarks = false;
    const std::vector<unsigned char> bytes = write(manager);
    std::string error;
    std::unique_ptr<aiReconManager> copy = read(bytes, &error);
    ASSERT_NE(copy, nullptr) << error;
    // Writing the copy again has to give the same bytes, which covers every archived field without
    // listing them here.
    EXPECT_EQ(write(copy.get()), bytes);
    EXPECT_EQ(copy->sightingCount, 3);
    EXPECT_EQ(copy->radarSites[0].position.z, 3.25f);
    EXPECT_FALSE(copy->useTerritoryMarks);
    // Run on from the same state, each gives the same orders and keeps the same sightings.
    std::vector<std::vector<aitest::order>> orders;
    std::vector<int32_t> counts;
    // Both managers run for the same player in the same world, one after the other. The seed, the
    // due time and the scout's orders are put back for each, so a difference can come only from
    // the state of the manager.
    for (aiReconManager* m : {manager, copy.get()}) {
        gameRandom.setSeed(4242);
        jxtest::takeSentOrders();
        m->timer.start(0);
        m->process(red);
        orders.push_back(aitest::takeOrders());
        counts.push_back(m->sightingCount);
        // Put back what the run changed outside the manager.
        scout->orders.clear();
    }
    // Without an order the loop below would compare nothing and pass.
    ASSERT_FALSE(orders[0].empty());
    ASSERT_EQ(orders[0].size(), orders[1].size());
    for (size_t i = 0; i < orders[0].size(); ++i) {
        EXPECT_EQ(orders[0][i].unit, orders[1][i].unit);
        EXPECT_EQ(orders[0][i].a.x, orders[1][i].a.x);
        EXPECT_EQ(orders[0][i].a.z, orders[1][i].a.z);
    }
    EXPECT_EQ(counts[0], counts[1]);
    // Of the three sightings the handles 4444 and 4445 name no object and are dropped, although
    // neither is old enough: the factory's 89 seconds are under its limit of 120. The live tank
    // remains.
    EXPECT_EQ(counts[0], 1) << "the records of handles no longer live expired";
    // Compares the complete state after the run, including what the run itself changed, such as
    // the timer and the cell visits.
    EXPECT_EQ(write(manager), write(copy.get()));
}

TEST_F(recon, HostileArchivesFailTheRead) {
    struct Case {
        const char* what;
        std::function<void(aiReconManager&)> spoil;
    } cases[] = {
        {"a grid of 9 rows", [](aiReconManager& m) { m.gridRows = 9; }},
        {"a grid of 0 columns", [](aiReconManager& m) { m.gridColumns = 0; }},
        {"seven radar sites", [](aiReconManager& m) { m.radarSiteCount = 7; }},
        {"a negative site count", [](aiReconManager& m) { m.radarSiteCount = -1; }},
        {"a radar scan past the sites", [](aiReconManager& m) { m.nextRadarScan = 6; }},
        {"a sighting count the grid does not hold", [](aiReconManager& m) { m.sightingCount = 2; }},
        {"a sighting of player 9",
         [](aiReconManager& m) { jxtest::plantSighting(&m, kTank, 1, objpos(5, 0, 5), 9); }},
        {"a unit scan past the store", [](aiReconManager& m) { m.nextUnitScan[0] = 100; }},
    };
    for (const Case& c : cases) {
        aiReconManager m(nullptr);
        // No run has laid the grid of this manager, so the cell sizes are given by hand; the
        // spoilt field is then the one thing wrong with the archive.
        m.cellWidth = m.cellDepth = 8.0f;
        c.spoil(m);
        // Writing does not check the values, so the spoilt manager can be archived; it is the read
        // that has to refuse it and give a reason.
        const std::vector<unsigned char> bytes = write(&m);
        std::string error;
        EXPECT_EQ(read(bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Cut anywhere, the archive fails cleanly.
    aiReconManager sound(nullptr);
    sound.cellWidth = sound.cellDepth = 8.0f;
    jxtest::plantSighting(&sound, kTank, 1, objpos(5, 0, 5), 2);
    const std::vector<unsigned char> bytes = write(&sound);
    // The whole archive has to read first, so that the failures below are due to the cut alone.
    ASSERT_NE(read(bytes), nullptr);
    // Every seventh length is tried, beginning with an empty archive and stopping short of the
    // full size.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(read(part), nullptr) << cut;
    }
}

TEST_F(recon, TheCheckingBuildReportsASightingCountThatDisagreesWithTheGrid) {
    auto* capture = new jxtest::CaptureSink;
    gameError.addSink(capture, true);
    jxtest::plantSighting(manager, kTank, 901, objpos(5, 0, 5), 2);
    EXPECT_TRUE(checkReconCounts(red));
    // With no recon manager there is nothing to disagree, so the check passes and reports nothing.
    EXPECT_TRUE(checkReconCounts(blue)) << "a player without a recon manager";
    // Changing the counter behind the grid's back is what makes the two disagree: one sighting is
    // in the grid, two are counted.
    manager->sightingCount = 2;
    EXPECT_FALSE(checkReconCounts(red));
    // Exactly one line shows that the two passing checks before it were silent. The text names
    // both numbers, the grid's first.
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("1 sightings in the grid, 2 counted"), std::string::npos);
    // The counter agrees with the grid again before the test ends, and the sink is removed so that
    // the global gameError does not go on writing to it.
    manager->sightingCount = 1;
    gameError.removeSink(capture);
}

} // namespace
