// The transport helicopter and the Bug: the landing search's tries against a computation of our
// own (the spiral from a start angle of the gameplay generator), its 19-cell footprint and its
// fall-back, who may board, the door over water and on land, the entry and exit points, and the
// unload order's flight, landing and unloading.
#include "catalogue/objinfo.h"
#include "units/tests/unitworld.h"
#include "units/thebug.h"
#include "units/tranheli.h"

#include "world/door.h"
#include "world/robot.h"

#include <cmath>
#include <set>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr float kPi = 3.14159265358979f;

// The gameplay generator as the game defines it: state = state x 43 + 1509 mod 65536, and a draw
// between a and b is a + state x (b - a) / 65535.
float drawBetween(uint32_t& state, float a, float b) {
    state = (state * 43u + 1509u) % 65536u;
    return a + float(state) * (b - a) / 65535.0f;
}

// The cell of try k from the spot with the start angle.
std::pair<int, int> tryCell(const objpos& spot, float startAngle, int k) {
    float angle = startAngle;
    for (int i = 0; i < k; ++i) {
        angle += 55.0f;
        if (angle >= 360.0f)
            angle -= 360.0f;
    }
    const float a = (angle - 180.0f) * kPi / 180.0f;
    const float r = 0.4f * float(k);
    return {int(std::floor(spot.x + std::sin(a) * r)), int(std::floor(spot.z + std::cos(a) * r))};
}

class transports : public unitWorld {
  protected:
    void block(int x, int z) { cells[size_t(z) * kSide + size_t(x)] = attributeMap::kBlocked; }
    void water(int x, int z) { cells[size_t(z) * kSide + size_t(x)] = attributeMap::kWater; }
    // Whether the 19 cells of the footprint around (cx, cz) are all land.
    bool footprintIsLand(int cx, int cz) {
        for (int j = -2; j <= 1; ++j)
            for (int i = -2; i <= 2; ++i)
                if (!(i == -2 && j == -2) &&
                    cells[size_t(cz + j) * kSide + size_t(cx + i)] != attributeMap::kLand)
                    return false;
        return true;
    }
};

TEST_F(transports, TheFootprintIsNineteenCellsWithoutTheFarRowAndOneCorner) {
    auto* h = make<tranheli>(red, tranheli::kType, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(h, nullptr);
    const uint16_t zone = attributeMap::getZone(20, 20);
    ASSERT_TRUE(h->footprintPasses(20, 20, zone));
    std::set<std::pair<int, int>> counted;
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i) {
            const uint32_t kept = cells[size_t(20 + j) * kSide + size_t(20 + i)];
            block(20 + i, 20 + j);
            if (!h->footprintPasses(20, 20, zone))
                counted.insert({i, j});
            cells[size_t(20 + j) * kSide + size_t(20 + i)] = kept;
        }
    EXPECT_EQ(counted.size(), 19u);
    EXPECT_FALSE(counted.count({-2, -2}));
    for (int i = -2; i <= 2; ++i)
        EXPECT_FALSE(counted.count({i, 2})) << i;
    // Water fails it as a block does.
    water(21, 19);
    EXPECT_FALSE(h->footprintPasses(20, 20, zone));
}

TEST_F(transports, TheLandingSearchTakesTheFirstClearTryOfItsSpiral) {
    // Walls of blocked cells make most of the first tries fail; a tank stands on the first try
    // whose footprint passes, so the search goes on to the next one.
    for (int z = 14; z < 30; ++z)
        if (z != 22)
            block(24, z);
    for (int x = 14; x < 30; ++x)
        block(x, 17);
    attributeMap::buildZones();
    const objpos spot(20.3f, 0, 20.7f);
    auto* h = make<tranheli>(red, tranheli::kType, objpos(5.5f, 0, 5.5f));
    ASSERT_NE(h, nullptr);
    for (int seed : {7, 1234, 40000}) {
        SCOPED_TRACE(seed);
        uint32_t state = uint32_t(seed);
        const float start = drawBetween(state, 0.0f, 359.99f);
        std::vector<std::pair<int, int>> passing;
        for (int k = 0; k < 40; ++k) {
            const auto cell = tryCell(spot, start, k);
            if (footprintIsLand(cell.first, cell.second))
                passing.push_back(cell);
        }
        ASSERT_GE(passing.size(), 2u);
        commandObj* tank = make(
            blue, 10, objpos(float(passing[0].first) + 0.5f, 0, float(passing[0].second) + 0.5f));
        ASSERT_NE(tank, nullptr);
        // The next passing try with no unit within 2.
        std::pair<int, int> expected = passing[0];
        for (const auto& c : passing)
            if (std::hypot(float(c.first - passing[0].first), float(c.second - passing[0].second)) >
                2.0f + 1e-3f) {
                expected = c;
                break;
            }
        ASSERT_NE(expected, passing[0]);
        gameRandom.setSeed(seed);
        objpos found = spot;
        ASSERT_TRUE(h->findLandingSpot(found));
        EXPECT_FLOAT_EQ(found.x, float(expected.first) + 0.5f);
        EXPECT_FLOAT_EQ(found.z, float(expected.second) + 0.5f);
        EXPECT_EQ(gameRandom.getSeed(), int(state)) << "one draw a search";
        theObjectHandler->deleteObject(tank);
    }
}

TEST_F(transports, WithEveryClearTryTakenItFallsBackToTheFirstAndWithNoneItFails) {
    // Land only in a square of 9 x 9 cells around the spot; units on every second cell of it.
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            if (x < 26 || x > 34 || z < 26 || z > 34)
                water(x, z);
    attributeMap::buildZones();
    auto* h = make<tranheli>(red, tranheli::kType, objpos(30.5f, 0, 30.5f));
    ASSERT_NE(h, nullptr);
    for (int z = 26; z <= 34; z += 2)
        for (int x = 26; x <= 34; x += 2)
            ASSERT_NE(make(blue, 1, objpos(float(x) + 0.5f, 0, float(z) + 0.5f)), nullptr);
    const objpos spot(30.5f, 0, 30.5f);
    gameRandom.setSeed(99);
    uint32_t state = 99;
    const float start = drawBetween(state, 0.0f, 359.99f);
    std::pair<int, int> first{-1, -1};
    for (int k = 0; k < 40 && first.first < 0; ++k) {
        const auto cell = tryCell(spot, start, k);
        if (cell.first >= 2 && cell.second >= 2 && footprintIsLand(cell.first, cell.second))
            first = cell;
    }
    ASSERT_GE(first.first, 0);
    objpos found = spot;
    ASSERT_TRUE(h->findLandingSpot(found));
    EXPECT_FLOAT_EQ(found.x, float(first.first) + 0.5f);
    EXPECT_FLOAT_EQ(found.z, float(first.second) + 0.5f);
    // No land at all: no footprint passes, the spot stays.
    for (int z = 26; z <= 34; ++z)
        for (int x = 26; x <= 34; ++x)
            water(x, z);
    attributeMap::buildZones();
    objpos wet = spot;
    EXPECT_FALSE(h->findLandingSpot(wet));
    EXPECT_EQ(wet.x, spot.x);
    EXPECT_EQ(wet.z, spot.z);
}

TEST_F(transports, ItsOwnBodyAndPassengersDoNotTakeItsLandingSpot) {
    // Hovering over open ground with a robot aboard (riding at its position), it lands on its own
    // cell; another unit there sends it to a cell at least 2 away.
    const struct {
        const char* what;
        bool otherUnit;
    } cases[] = {{"only itself and its passenger", false}, {"another unit beside it", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const objpos at(20.5f, 0, 20.5f);
        auto* h = make<tranheli>(red, tranheli::kType, at);
        commandObj* robot = make(red, 1, at);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(robot, nullptr);
        h->passengers.add(uint32_t(robot->handleRecord.handle));
        commandObj* other = c.otherUnit ? make(blue, 10, objpos(21.0f, 0, 20.0f)) : nullptr;
        objpos spot = at;
        ASSERT_TRUE(h->findLandingSpot(spot));
        if (c.otherUnit) {
            EXPECT_GT(std::hypot(spot.x - 21.0f, spot.z - 20.0f), 2.0f);
        } else {
            EXPECT_EQ(spot.x, at.x);
            EXPECT_EQ(spot.z, at.z);
        }
        h->passengers.count = 0;
        for (commandObj* o : {other, robot, static_cast<commandObj*>(h)})
            if (o)
                theObjectHandler->deleteObject(o);
    }
}

TEST_F(transports, WhoMayBoard) {
    auto* transport = make<tranheli>(red, tranheli::kType, objpos(10.5f, 0, 10.5f));
    auto* bug = make<thebug>(red, thebug::kType, objpos(20.5f, 0, 10.5f));
    ASSERT_NE(transport, nullptr);
    ASSERT_NE(bug, nullptr);
    commandObj* robot = make(red, 1, objpos(30, 0, 30));
    commandObj* tank = make(red, 10, objpos(34, 0, 30));
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(tank, nullptr);
    const int robotSize = objectInfo::getCargoSize(1);
    const int tankSize = objectInfo::getCargoSize(10);
    const struct {
        const char* what;
        commandObj* unit;
        int32_t carrierHero, unitHero;
        bool transportTakes, bugTakes;
    } cases[] = {
        {"no unit", nullptr, -1, -1, false, false},
        {"a robot", robot, -1, -1, robotSize <= 8, false},
        {"a hero robot", robot, -1, 0, robotSize <= 8, true},
        {"hero 12", robot, -1, 12, robotSize <= 8, true},
        {"hero 13", robot, -1, 13, robotSize <= 8, false},
        {"a robot, hero transport", robot, 2, -1, false, false},
        {"a hero robot, hero transport", robot, 2, 3, robotSize <= 8, true},
        {"a tank", tank, -1, -1, tankSize <= 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transport->heroIndex = c.carrierHero;
        if (c.unit)
            c.unit->heroIndex = c.unitHero;
        EXPECT_EQ(transport->canCarry(c.unit), c.transportTakes);
        EXPECT_EQ(bug->canCarry(c.unit), c.bugTakes);
    }
    EXPECT_TRUE(transport->isCarrier());
    EXPECT_TRUE(bug->isCarrier());
}

TEST_F(transports, TheDoorOpensOnLandWithRoomAndStaysAsItIsOverWater) {
    auto* h = make<tranheli>(red, tranheli::kType, objpos(20.5f, 0, 20.5f));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->hatch, nullptr);
    EXPECT_FLOAT_EQ(h->hatch->openAngle, -60.0f);
    frames(2);
    ASSERT_TRUE(h->isOnGround());
    EXPECT_TRUE(h->hatch->isOpen());
    // Full: it closes.
    h->setCargoSpace(0);
    frame();
    EXPECT_FALSE(h->hatch->isOpen());
    // Over water, with room again, it stays closed; opened, it stays open.
    h->setCargoSpace(tranheli::kCapacity);
    water(20, 20);
    frame();
    EXPECT_FALSE(h->hatch->isOpen());
    h->hatch->open(h);
    frame();
    EXPECT_TRUE(h->hatch->isOpen());
}

TEST_F(transports, EntryAndExitPointsLieBehindOrBesideAlongTheHeading) {
    auto* transport = make<tranheli>(red, tranheli::kType, objpos(20, 0, 20));
    auto* bug = make<thebug>(red, thebug::kType, objpos(40, 0, 20));
    for (float heading : {0.0f, 90.0f, 215.0f}) {
        SCOPED_TRACE(heading);
        const float h = heading * kPi / 180.0f, side = (heading + 90.0f) * kPi / 180.0f;
        transport->getNode()->setRotation(OX_AXIS_Y, heading, OX_TRANSFORM_SET);
        bug->getNode()->setRotation(OX_AXIS_Y, heading, OX_TRANSFORM_SET);
        const objpos& in = transport->getEntryPoint();
        EXPECT_NEAR(in.x, 20.0f - std::sin(h) * 0.6f, 1e-4f);
        EXPECT_NEAR(in.z, 20.0f - std::cos(h) * 0.6f, 1e-4f);
        const objpos& out = transport->getExitPointFor(nullptr);
        EXPECT_NEAR(out.x, 20.0f - std::sin(h) * 1.9f, 1e-4f);
        EXPECT_NEAR(out.z, 20.0f - std::cos(h) * 1.9f, 1e-4f);
        // One answer for the class: the second call overwrote the first.
        EXPECT_EQ(&in, &out);
        const objpos& aside = bug->getExitPointFor(nullptr);
        EXPECT_NEAR(aside.x, 40.0f + std::sin(side) * 1.5f, 1e-4f);
        EXPECT_NEAR(aside.z, 20.0f + std::cos(side) * 1.5f, 1e-4f);
    }
}

TEST_F(transports, AnUnloadOrderFliesLandsAndOpensTheDoor) {
    auto* h = make<tranheli>(red, tranheli::kType, objpos(10.5f, 0, 10.5f));
    ASSERT_NE(h, nullptr);
    orderPacket unload(ORDER_UNLOAD, 0);
    unload.setPositionAt(0, objpos(30.5f, 0, 30.5f));
    h->orders.add(unload, 0);
    frame();
    EXPECT_FALSE(h->isLanded());
    EXPECT_TRUE(h->pendingState == GS_WAIT_FOR_PATH || h->state == GS_WAIT_FOR_PATH);
    ASSERT_NE(h->path, nullptr);
    // The arrival clears the destination and lands first.
    EXPECT_TRUE(h->onPathEnd());
    ASSERT_NE(h->orders.head, nullptr);
    EXPECT_EQ(h->orders.head->packet.type, ORDER_GO_UPDOWN);
    ASSERT_NE(h->orders.head->next, nullptr);
    const objpos cleared = h->orders.head->next->packet.getPosition();
    EXPECT_EQ(cleared.x, 0.0f);
    EXPECT_EQ(cleared.z, 0.0f);
    // Then the order runs again with no destination: it unloads.
    h->orders.nextOrder(0);
    h->cancelPath();
    h->executeOrder();
    EXPECT_TRUE(h->unloading);
    EXPECT_EQ(h->pendingState, GS_UNLOAD);
}

} // namespace
