// The object store: first-free filing, removal, growth of a full block, the finders against a
// plain scan of the same objects, and the saved form.
#include "players/player.h"

#include "catalogue/objinfo.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/player3d.h"
#include "poArchive.h"
#include "tests/support/capturesink.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// A patrol link, shared by the patrolling objects of a test (the finders only test for one).
unitPatrolPath* patrolMark() {
    static unitPatrolPath link;
    return &link;
}

float distance(const objpos& a, const objpos& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

class objectStore : public ::testing::Test {
  protected:
    void SetUp() override { owner.reset(testPlayer()); }
    // A human player with the game's factory.
    static player* testPlayer() { return createPlayerOfKind(1, 1, nullptr, 0); }
    void TearDown() override {
        kept.clear();
        owner.reset();
    }
    // Made by the player's factory and kept by the test (there is no live-object list).
    commandObj* keep(commandObj* o) {
        kept.emplace_back(o);
        return o;
    }
    // An object of the type made by the player's factory (a laser for the units, a wall for the
    // buildings: only the type counts here), stored.
    commandObj* make(int32_t type, const objpos& at) {
        commandObj* o = keep(type <= 31 ? owner->getImplementation()->makeLaser(at, owner.get())
                                        : owner->getImplementation()->makeWall(at, owner.get()));
        owner->changeTypeCount(o->objType, -1);
        o->objType = type;
        owner->changeTypeCount(type, 1);
        owner->storeObject(o);
        return o;
    }
    void unstore(commandObj* o) {
        owner->removeObject(o);
        owner->changeTypeCount(o->objType, -1);
    }
    std::unique_ptr<player> owner;
    std::vector<std::unique_ptr<commandObj>> kept;
};

TEST_F(objectStore, SlotsFillFirstFreeAndTheFirstFoundFollowsRemoval) {
    commandObj* a = make(5, objpos(1, 0, 1));
    commandObj* b = make(5, objpos(2, 0, 2));
    EXPECT_EQ(owner->getStored(5, 0), a);
    EXPECT_EQ(owner->getStored(5, 1), b);
    EXPECT_EQ(owner->findFirstObjectOfType(5), a);
    unstore(a);
    EXPECT_EQ(owner->findFirstObjectOfType(5), b);
    commandObj* c = make(5, objpos(3, 0, 3));
    EXPECT_EQ(owner->getStored(5, 0), c); // the hole is filled first
    // A type whose count is 0 has no first object, whatever its block holds.
    owner->setTypeCount(5, 0);
    EXPECT_EQ(owner->findFirstObjectOfType(5), nullptr);
}

TEST_F(objectStore, AFullBlockGrowsInsteadOfLosingTheObject) {
    std::vector<commandObj*> made;
    for (int i = 0; i < player::kStoreSlots + 3; ++i)
        made.push_back(make(40, objpos(float(i), 0, 0)));
    EXPECT_EQ(owner->getStoreSize(40), 2 * player::kStoreSlots);
    for (int i = 0; i < player::kStoreSlots + 3; ++i)
        EXPECT_EQ(owner->getStored(40, i), made[size_t(i)]) << i;
    float d = 0;
    EXPECT_EQ(owner->findNearestOfType(objpos(102, 0, 0), 40, d), made.back());
}

TEST_F(objectStore, RemovingAnUnknownObjectIsReportedAndChangesNothing) {
    commandObj* kept = make(12, objpos());
    commandObj* stranger = keep(owner->getImplementation()->makeLaser(objpos(), owner.get()));
    owner->removeObject(stranger);
    EXPECT_EQ(owner->getStored(12, 0), kept);
    // Types outside 1..70 are not the store's to remove.
    stranger->objType = 0;
    owner->storeObject(stranger);
    owner->removeStoredObject(stranger);
    EXPECT_EQ(owner->getStored(0, 0), stranger);
}

// Random stores with holes and carried objects: every finder against a plain scan.
TEST_F(objectStore, FindersAgreeWithAPlainScan) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::uniform_int_distribution<int32_t> unitType(1, 31);
    for (int round = 0; round < 20; ++round) {
        kept.clear();
        owner.reset(testPlayer());
        std::vector<commandObj*> stored;
        for (int i = 0; i < 150; ++i)
            stored.push_back(
                make(unitType(random), objpos(coordinate(random), 0, coordinate(random))));
        // Holes: every third object leaves the store.
        std::vector<commandObj*> live;
        for (size_t i = 0; i < stored.size(); ++i) {
            if (i % 3 == 1)
                unstore(stored[i]);
            else
                live.push_back(stored[i]);
        }
        // Some are carried by another live object, some follow a patrol path, some units are
        // heroes, one of them hidden ("NS").
        const int32_t hidden = heroInfo::add("NSagent", 0, 0, 100, 0, 0);
        const int32_t shown = heroInfo::add("Nathan", 0, 0, 100, 0, 0);
        for (size_t i = 0; i < live.size(); i += 5)
            live[i]->inCargo = live[(i + 1) % live.size()]->handleRecord.handle;
        for (size_t i = 2; i < live.size(); i += 7)
            live[i]->patrolLink = patrolMark();
        for (size_t i = 3; i < live.size(); i += 4)
            static_cast<sob*>(live[i])->heroIndex = i % 8 == 3 ? hidden : shown;
        auto patrolling = [](const commandObj* o) { return o->patrolLink != nullptr; };
        auto collectable = [&](const commandObj* o) {
            return o->objType != 23 && !obj_index_list::isValidHandle(o->inCargo) &&
                   !patrolling(o) && static_cast<const sob*>(o)->heroIndex != hidden;
        };
        const objpos from(coordinate(random), 0, coordinate(random));

        auto scan = [&](int32_t first, int32_t last, commandObj*& second, float& secondD) {
            commandObj* best = nullptr;
            float bestD = std::numeric_limits<float>::max();
            second = nullptr;
            secondD = std::numeric_limits<float>::max();
            for (commandObj* o : live) {
                if (o->objType < first || o->objType > last || patrolling(o))
                    continue;
                const float d = distance(from, o->position);
                if (d < bestD) {
                    second = best, secondD = bestD;
                    best = o, bestD = d;
                } else if (d < secondD) {
                    second = o, secondD = d;
                }
            }
            return best;
        };
        commandObj* second = nullptr;
        float secondD = 0, d = 0;
        for (int32_t type = 1; type <= 31; ++type) {
            commandObj* expected = scan(type, type, second, secondD);
            EXPECT_EQ(owner->findNearestOfType(from, type, d), expected) << type;
        }
        EXPECT_EQ(owner->findNearestRobot(from, d), scan(1, 9, second, secondD));
        EXPECT_EQ(owner->findNearestVehicle(from, d), scan(10, 31, second, secondD));
        float found2 = 0, foundD = 0;
        commandObj* foundSecond = nullptr;
        commandObj* expected = scan(1, 9, second, secondD);
        EXPECT_EQ(owner->findNearestTwoRobots(from, foundD, foundSecond, found2), expected);
        EXPECT_EQ(foundSecond, second);
        EXPECT_FLOAT_EQ(found2, secondD);

        // The robots by distance, ascending, all of them.
        std::vector<player::objectDistance> list;
        owner->collectRobotsByDistance(from, list);
        size_t robots = 0;
        for (commandObj* o : live)
            robots += o->objType <= 9 && !patrolling(o);
        ASSERT_EQ(list.size(), robots);
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LE(list[i - 1].distance, list[i].distance);
        // A type's list leaves out the carried, the patrolling, the hidden heroes and the Bug.
        auto handlesOf = [](const std::vector<player::objectDistance>& entries) {
            std::multiset<int32_t> handles;
            for (const player::objectDistance& e : entries)
                handles.insert(e.handle);
            return handles;
        };
        for (int32_t type : {4, 23, 30}) {
            list.clear();
            owner->collectObjectsOfType(from, type, list);
            std::multiset<int32_t> wanted;
            for (commandObj* o : live)
                if (o->objType == type && collectable(o))
                    wanted.insert(o->handleRecord.handle);
            EXPECT_EQ(handlesOf(list), wanted) << type;
        }
        // The units whose unit-type bits meet the mask, but Bug, Stealth and Fighter.
        for (uint32_t mask : {0x1u, 0x6u, 0xFFFFFFFFu}) {
            list.clear();
            owner->collectUnitsByClass(from, mask, list);
            std::multiset<int32_t> wanted;
            for (commandObj* o : live)
                if (o->objType != 25 && o->objType != 26 && collectable(o) &&
                    (uint32_t(objectInfo::getUnitTypeBitsOf(o->objType)) & mask) != 0)
                    wanted.insert(o->handleRecord.handle);
            EXPECT_EQ(handlesOf(list), wanted) << mask;
            for (size_t i = 1; i < list.size(); ++i)
                EXPECT_LE(list[i - 1].distance, list[i].distance);
        }
        for (commandObj* o : live)
            o->patrolLink = nullptr;
        heroInfo::clearAll();
    }
}

TEST_F(objectStore, NothingFoundAnswersNullAndTheFarthestDistance) {
    float d = 0;
    EXPECT_EQ(owner->findNearestOfType(objpos(), 3, d), nullptr);
    EXPECT_EQ(d, std::numeric_limits<float>::max());
    EXPECT_EQ(owner->findNearestOfType(objpos(), 71, d), nullptr);
    EXPECT_EQ(owner->findNearestOfType(objpos(), -1, d), nullptr);
}

TEST(insertByDistance, KeepsAscendingOrderAndEqualsInArrival) {
    std::vector<player::objectDistance> list;
    for (float d : {5.0f, 1.0f, 5.0f, 3.0f, 9.0f, 1.0f})
        insertByDistance(nullptr, d, list);
    std::vector<float> order;
    for (const auto& e : list)
        order.push_back(e.distance);
    EXPECT_EQ(order, (std::vector<float>{1, 1, 3, 5, 5, 9}));
}

TEST_F(objectStore, TheStoreComesBackWithItsGrownBlocksAndHoles) {
    std::vector<commandObj*> made;
    for (int i = 0; i < player::kStoreSlots + 1; ++i)
        made.push_back(make(40, objpos(float(i), 0, 0)));
    unstore(made[3]);
    made[7]->perPlayer[0] = 2; // seen by the local player (index 0)
    made[8]->perPlayer[0] = 1;
    // The objects travel without their owner: only the store is under test.
    for (commandObj* o : made)
        o->owner = nullptr;
    poCArchive out;
    out.openMemory();
    for (commandObj* o : made)
        out.serialize(o, false);
    owner->serializeObjectStore(out, false);
    ASSERT_TRUE(out.close()) << out.getError();

    player::localPlayerIndex = 0;
    std::unique_ptr<player> back(createPlayerOfKind(1, 1, nullptr, 0));
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    std::vector<std::unique_ptr<commandObj>> read;
    for (size_t i = 0; i < made.size(); ++i) {
        commandObj* o = nullptr;
        ASSERT_TRUE(in.serialize(o, true)) << in.getError();
        in.claim(o);
        read.emplace_back(o);
    }
    back->serializeObjectStore(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(back->getStoreSize(40), 2 * player::kStoreSlots);
    EXPECT_EQ(back->getStored(40, 3), nullptr);
    EXPECT_EQ(back->getStored(40, 100), read[100].get());
    // The sightings are the saved game's: the loaded game plays on as the saved one.
    EXPECT_EQ(back->getStored(40, 7)->perPlayer[0], 2);
    EXPECT_EQ(back->getStored(40, 8)->perPlayer[0], 1);
    read.clear();
}

TEST_F(objectStore, AForgedBlockSizeFailsTheRead) {
    for (int32_t size : {-1, 0, 99, 1 << 30}) {
        poCArchive out;
        out.openMemory();
        out.serialize(size, false);
        ASSERT_TRUE(out.close());
        poCArchive in;
        ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
        owner->serializeObjectStore(in, true);
        EXPECT_TRUE(in.isFailed()) << size;
        in.close();
    }
}

} // namespace

namespace {

TEST_F(objectStore, ANewColourRecoloursEveryStoredObject) {
    commandObj* unit = make(3, objpos());
    commandObj* building = make(55, objpos());
    owner->setColourIndex(4);
    EXPECT_EQ(owner->getColourIndex(), 4);
    EXPECT_EQ(unit->colourMask, 0x1000 << 4);
    EXPECT_EQ(building->colourMask, 0x1000 << 4);
    EXPECT_EQ(owner->getColour(), player::teamColours[4].getARGB());
}

} // namespace
