// The building manager: its places and parameters, the survey of standing, destroyed and missing
// buildings, the requests per run under the standing limit, the random pick, suspension, and
// its archive form.
#include "ai/buildingmanager.h"

#include "ai/tests/aiworld.h"
#include "players/zones.h"

#include "oxvector.h"
#include "poArchive.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using aitest::unit;

constexpr int kTower = 40;
constexpr int32_t kZone = aiBuildingManager::kZoneRef;
constexpr int32_t kPosition = aiBuildingManager::kPositionRef;

class buildingManager : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        resources = giveAi(red);
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
        for (int i = 0; i < 4; ++i)
            territories[i]->currentFlag->owner = red;
        previousZones = theZoneList;
        theZoneList = new CZoneList(nullptr, 1);
        // Four zones of 8 x 8, one in each territory, and two named positions.
        for (float at : {4.0f, 36.0f})
            theZoneList->addZone(new CZone(nullptr, at, 0, 4, 0, 8, 0, 8, "zone"));
        theZoneList->addZone(new CZone(nullptr, 44, 0, 44, 0, 8, 0, 8, "zone"));
        theZoneList->addZone(new CZone(nullptr, 4, 0, 36, 0, 8, 0, 8, "zone"));
        theZoneList->addPositionZone(new positionZone(nullptr, 20, 0, 20, "gate"));
        theZoneList->addPositionZone(new positionZone(nullptr, 50, 0, 12, "yard"));
    }
    void TearDown() override {
        delete theZoneList;
        theZoneList = previousZones;
        aitest::world::TearDown();
    }
    // A manager started as "ACBM" starts it, the places in order (the rest empty).
    aiBuildingManager* start(int32_t maxCount, int32_t perRun, bool random, bool rebuild,
                             std::vector<int32_t> refs) {
        auto* m =
            dynamic_cast<aiBuildingManager*>(managers->addBoltOn(aiBoltOnManager::kBuilding, 0, 0));
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        const int32_t values[] = {maxCount, kTower, perRun, 10, random ? 1 : 0, rebuild ? 1 : 0};
        for (int32_t i = 0; i < 6; ++i)
            m->setParameter(i, values[i]);
        refs.resize(aiBuildingManager::kPlaces, 0);
        for (int32_t i = 0; i < aiBuildingManager::kPlaces; ++i)
            m->setParameter(6 + i, refs[size_t(i)]);
        return m;
    }
    static objpos centreOfZone(int32_t index) {
        oxCVector3d c;
        theZoneList->getZone(index)->getCentre(c);
        return objpos(c.x, c.y, c.z);
    }
    // The zones whose centre the resource manager holds a tower wish at.
    std::vector<int32_t> wishedZones() {
        std::vector<int32_t> out;
        for (int32_t z = 0; z < theZoneList->getZoneCount(); ++z)
            if (resources->countBuildingsAtPosition(kTower, centreOfZone(z)) > 0)
                out.push_back(z);
        return out;
    }
    // A place already dealt with at the zone: its site known, the building's handle or 0.
    static void dealtWith(aiBuildingManager::place& at, int32_t zone, int32_t handle) {
        at.target = kZone | zone;
        at.done = true;
        at.site = centreOfZone(zone);
        at.handle = handle;
    }
    aiResourceManager* resources = nullptr;
    aiBoltOnManagerManager* managers = nullptr;
    CZoneList* previousZones = nullptr;
};

TEST_F(buildingManager, PlacesAreZonesOrPositionsOfTheLevelAndEverythingElseIsEmpty) {
    aiBuildingManager* m =
        start(6, 1, false, true,
              {kZone | 1, kPosition | 1, kZone | 7, kPosition | 9, int32_t(0x80000000u) | 3, 0});
    ASSERT_NE(m, nullptr);
    const struct {
        int32_t target;
        bool done;
    } expected[] = {{kZone | 1, false}, {kPosition | 1, false}, {-1, true}, {-1, true}, {-1, true},
                    {-1, true}};
    for (int i = 0; i < aiBuildingManager::kPlaces; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m->places[i].target, expected[i].target);
        EXPECT_EQ(m->places[i].done, expected[i].done);
        EXPECT_EQ(m->places[i].handle, 0);
    }
    EXPECT_EQ(m->placeCount, 2);
    // The territory of the first place: zone 1 lies in territory 1.
    EXPECT_EQ(m->where, territories[territory::findAtXZ(40, 8)]);
    // The period: seconds, and 1000 ms when not above 0.
    for (int32_t seconds : {10, 0, -3}) {
        m->setParameter(3, seconds);
        EXPECT_EQ(m->timer.getPeriod(), seconds > 0 ? seconds * 1000 : 1000) << seconds;
    }
}

// maxCount 2 with three places and one building standing: one request per run at most; the
// allowance of the type falls by each request.
TEST_F(buildingManager, NoMoreThanTheStandingLimitIsRequested) {
    unit* standing = make(red, kTower, centreOfZone(0));
    aiBuildingManager* m = start(2, 3, false, true, {kZone | 0, kZone | 1, kZone | 2});
    ASSERT_NE(m, nullptr);
    dealtWith(m->places[0], 0, standing->handleRecord.handle);
    red->setTypeLimit(kTower, 10);
    const int32_t allowance = red->getAllowance(kTower);
    m->process(red);
    EXPECT_EQ(wishedZones(), std::vector<int32_t>{1});
    EXPECT_EQ(red->getAllowance(kTower), allowance - 1);
    // The wish now counts as standing: the limit is reached.
    m->process(red);
    EXPECT_EQ(wishedZones(), std::vector<int32_t>{1});
    EXPECT_FALSE(m->places[2].done);
    EXPECT_FALSE(m->suspended);
}

// A destroyed building, a requested one still missing and one found standing, with rebuilding on
// and off.
TEST_F(buildingManager, DestroyedAndMissingBuildingsAreRequestedAgainOnlyWithRebuild) {
    const struct {
        const char* what;
        bool rebuild;
        bool destroyed; // the place's building was destroyed; else it was never found
        bool wished;
        bool suspended;
    } cases[] = {
        {"destroyed, rebuilt", true, true, true, false},
        {"destroyed, not rebuilt", false, true, false, true},
        {"missing, rebuilt", true, false, true, false},
        {"missing, not rebuilt", false, false, false, true},
    };
    // Each case at a zone of its own, so that the wishes of one do not count for another.
    int32_t zone = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        managers->removeBoltOn(aiBoltOnManager::kBuilding);
        aiBuildingManager* m = start(6, 1, false, c.rebuild, {kZone | zone});
        ASSERT_NE(m, nullptr);
        unit* gone = make(red, kTower, objpos(60, 0, 60));
        const int32_t handle = gone->handleRecord.handle;
        removeUnit(gone);
        dealtWith(m->places[0], zone, c.destroyed ? handle : 0);
        m->process(red);
        EXPECT_EQ(resources->countBuildingsAtPosition(kTower, centreOfZone(zone)),
                  c.wished ? 1 : 0);
        EXPECT_EQ(m->suspended, c.suspended);
        ++zone;
    }
}

TEST_F(buildingManager, ABuildingFoundAtAPlaceCountsAndIsKeptByItsHandle) {
    aiBuildingManager* m = start(1, 1, false, true, {kZone | 0, kZone | 1});
    ASSERT_NE(m, nullptr);
    dealtWith(m->places[0], 0, 0);
    unit* found = make(red, kTower, centreOfZone(0));
    // Another type in the other zone is not its building.
    dealtWith(m->places[1], 1, 0);
    make(red, kTower + 1, centreOfZone(1));
    m->process(red);
    EXPECT_EQ(m->places[0].handle, found->handleRecord.handle);
    EXPECT_EQ(m->places[1].handle, 0);
    // One standing is the limit: nothing is requested.
    EXPECT_TRUE(wishedZones().empty());
}

// A position place whose site the building does not fit is given up and does not count against
// the run's requests; a position place's missing building is not asked for again while its site
// is not free (nothing fits without the type's model here).
TEST_F(buildingManager, APositionThatTheBuildingDoesNotFitIsGivenUp) {
    aiBuildingManager* m = start(6, 1, false, true, {kPosition | 0, kZone | 2});
    ASSERT_NE(m, nullptr);
    m->process(red);
    EXPECT_EQ(m->places[0].target, -1);
    EXPECT_TRUE(m->places[0].done);
    EXPECT_EQ(wishedZones(), std::vector<int32_t>{2});

    managers->removeBoltOn(aiBoltOnManager::kBuilding);
    m = start(6, 1, false, true, {kPosition | 1});
    ASSERT_NE(m, nullptr);
    m->places[0].done = true;
    m->places[0].site = objpos(50, 0, 12);
    m->process(red);
    EXPECT_TRUE(m->places[0].done);
    EXPECT_EQ(resources->countBuildingsAtPosition(kTower, objpos(50, 0, 12)), 0);
}

// With random order a place is drawn from the waiting ones by the gameplay generator, the draw
// kept inside the list; a single waiting place takes no draw.
TEST_F(buildingManager, RandomOrderDrawsAWaitingPlaceFromTheGameplayGenerator) {
    aiBuildingManager* m = start(6, 1, true, true, {kZone | 0, kZone | 1, kZone | 2});
    ASSERT_NE(m, nullptr);
    std::vector<int32_t> waiting = {0, 1, 2};
    std::vector<int32_t> order;
    for (int run = 0; run < 3; ++run) {
        const int seed = gameRandom.getSeed();
        oxCRandom draw = gameRandom;
        size_t pick = 0;
        if (waiting.size() > 1)
            pick = std::min(waiting.size() - 1, size_t(draw.get(float(waiting.size()))));
        const int32_t expected = waiting[pick];
        waiting.erase(waiting.begin() + std::ptrdiff_t(pick));
        const std::vector<int32_t> before = wishedZones();
        m->process(red);
        std::vector<int32_t> now = wishedZones();
        ASSERT_EQ(now.size(), before.size() + 1);
        EXPECT_EQ(resources->countBuildingsAtPosition(kTower, centreOfZone(expected)), 1) << run;
        EXPECT_EQ(gameRandom.getSeed() == seed, run == 2) << run;
    }
}

TEST_F(buildingManager, ItSuspendsOnlyWithoutRebuildOnceNothingWaits) {
    int32_t zone = 0;
    for (bool rebuild : {true, false}) {
        SCOPED_TRACE(rebuild);
        managers->removeBoltOn(aiBoltOnManager::kBuilding);
        aiBuildingManager* m = start(6, 2, false, rebuild, {kZone | zone});
        ASSERT_NE(m, nullptr);
        m->process(red);
        EXPECT_EQ(resources->countBuildingsAtPosition(kTower, centreOfZone(zone)), 1);
        EXPECT_FALSE(m->suspended);
        // The wish counts as standing; nothing waits.
        m->process(red);
        EXPECT_EQ(m->suspended, !rebuild);
        ++zone;
    }
}

// Through an archive of the player's AI and back in place: every field and place comes back,
// and a read naming a zone or territory the level lacks fails and keeps the manager.
TEST_F(buildingManager, ItComesBackThroughAnArchiveAndForeignPlacesFailTheRead) {
    unit* standing = make(red, kTower, centreOfZone(0));
    aiBuildingManager* m = start(3, 2, true, false, {kZone | 0, kZone | 1, kPosition | 1});
    ASSERT_NE(m, nullptr);
    dealtWith(m->places[0], 0, standing->handleRecord.handle);
    const auto write = [&] {
        poCArchive out;
        out.openMemory();
        out.addKnownObject(red);
        EXPECT_TRUE(red->serializeAiInPlace(out, false));
        EXPECT_TRUE(out.close());
        return out.getBytes();
    };
    const auto read = [&](const std::vector<unsigned char>& bytes, std::string* error) {
        poCArchive in;
        EXPECT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        in.addKnownObject(red);
        const bool sound = red->serializeAiInPlace(in, true) && in.close();
        *error = in.getError();
        return sound;
    };
    territory* firstTerritory = m->where;
    ASSERT_NE(firstTerritory, nullptr);
    const std::vector<unsigned char> bytes = write();
    std::string error;
    ASSERT_TRUE(read(bytes, &error)) << error;
    auto* back = dynamic_cast<aiBuildingManager*>(red->getBoltOns()->first());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->where, firstTerritory);
    EXPECT_EQ(back->maxCount, 3);
    EXPECT_EQ(back->buildingType, kTower);
    EXPECT_EQ(back->countPerPass, 2);
    EXPECT_EQ(back->periodSeconds, 10);
    EXPECT_EQ(back->placeCount, 3);
    EXPECT_TRUE(back->randomOrder);
    EXPECT_FALSE(back->rebuild);
    const objpos zoneCentre = centreOfZone(0);
    EXPECT_EQ(back->places[0].target, kZone | 0);
    EXPECT_TRUE(back->places[0].done);
    EXPECT_EQ(back->places[0].site.x, zoneCentre.x);
    EXPECT_EQ(back->places[0].site.z, zoneCentre.z);
    EXPECT_EQ(back->places[0].handle, standing->handleRecord.handle);
    EXPECT_EQ(back->places[2].target, kPosition | 1);
    EXPECT_FALSE(back->places[2].done);
    EXPECT_EQ(back->places[3].target, -1);

    // Read in a level of fewer zones or territories: the place or the territory is not found.
    const struct {
        const char* what;
        std::function<void()> shrink;
        const char* expected;
    } cases[] = {
        {"a level of one zone",
         [] {
             while (theZoneList->getZoneCount() > 1)
                 theZoneList->removeZone(theZoneList->getZoneCount() - 1);
         },
         "no zone or position"},
        {"a level of one territory",
         [] {
             resetTerritories();
             territory::layoutGrid(oxCBox2d(0, 0, float(aitest::kSide), float(aitest::kSide)), 1,
                                   1);
         },
         "territor"},
    };
    back->where = territories[3];
    const std::vector<unsigned char> farTerritory = write();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.shrink();
        aiBoltOnManager* kept = red->getBoltOns()->first();
        EXPECT_FALSE(read(farTerritory, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(red->getBoltOns()->first(), kept);
    }
}

} // namespace
