// Object states: the request rule as one table, the route given up by a unit whose search
// failed, the take-over, the state tables' dispatch with the shared handlers, and the names.
#include "tests/support/journal.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A unit or building of a type whose state handlers write down what they were called for.
class stateObject : public jxtest::testSob {
  public:
    explicit stateObject(int t) : testSob(nullptr, t) {}
    int stand() {
        calls.push_back("stand");
        return 7;
    }
    int walk() {
        calls.push_back("walk");
        return 8;
    }
    std::vector<std::string> calls;
};

constexpr int kTank = 12;
constexpr int kFactory = 40;
constexpr int kBridge = 43;
constexpr int kShipyard = 51;

const char* const kOtherFile = "earlier.cpp";

TEST(objectStates, RequestsAreStoredOrRefusedByTheRule) {
    struct Case {
        int type;
        uint16_t current, pending, request;
        uint16_t expected;
    } cases[] = {
        {kTank, GS_STAND, 0, GS_WALK, GS_WALK},
        {kTank, GS_STAND, GS_WALK, GS_FIRE, GS_FIRE}, // the last request wins
        {kTank, GS_STAND, 0, GS_STAND, GS_STAND},     // stored, ignored at the take-over
        // A final-family request pending: nothing else is taken, except by a Shipyard or Bridge.
        {kTank, GS_STAND, GS_DIE, GS_STAND, GS_DIE},
        {kTank, GS_STAND, GS_LASER_DIE, GS_DIEXP1, GS_LASER_DIE},
        {kFactory, GS_WORK, GS_DIE, GS_STAND, GS_DIE},
        {kShipyard, GS_WORK, GS_DIE, GS_STAND, GS_STAND},
        {kBridge, GS_WORK, GS_DIE, GS_UNDER_BRIDGE_REPAIR, GS_UNDER_BRIDGE_REPAIR},
        // Dying: a unit only dies.
        {kTank, GS_DYING, 0, GS_DESTROYED, 0},
        {kTank, GS_DYING, 0, GS_UNDER_REPAIR, 0},
        {kTank, GS_DYING, 0, GS_DIE, GS_DIE},
        {kTank, GS_STAND, GS_DYING, GS_STAND, GS_DYING},
        {kTank, GS_STAND, GS_DYING, GS_DIE, GS_DIE},
        // A dying building is also repaired into a ruin and destroyed.
        {kFactory, GS_DYING, 0, GS_UNDER_REPAIR, GS_UNDER_REPAIR},
        {kFactory, GS_DYING, 0, GS_DESTROYED, GS_DESTROYED},
        {kFactory, GS_DYING, 0, GS_WORK, 0},
        {kFactory, GS_WORK, GS_DYING, GS_DESTROYED, GS_DESTROYED},
        {kFactory, GS_WORK, GS_DYING, GS_STAND, GS_DYING},
        {kFactory, GS_DYING, 0, GS_DIE, GS_DIE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " current " << c.current
                                          << " pending " << c.pending << " request " << c.request);
        stateObject object(c.type);
        object.state = c.current;
        object.pendingState = c.pending;
        object.stateFile = kOtherFile;
        object.stateLine = 1;
        object.setState(c.request, "requester.cpp", 321);
        EXPECT_EQ(object.pendingState, c.expected);
        EXPECT_EQ(object.state, c.current);
        // Refused or not, the request's place is kept.
        EXPECT_STREQ(object.stateFile, "requester.cpp");
        EXPECT_EQ(object.stateLine, 321);
    }
    EXPECT_STREQ(stateObject(kTank).stateFile, "NONE");
}

TEST(objectStates, AUnitWaitingForAFailedRouteLetsGoOfIt) {
    struct Case {
        int type;
        uint16_t current;
        uint8_t status;
        bool cancelled;
    } cases[] = {
        {kTank, GS_WAIT_FOR_PATH, 0x83, true},
        {kTank, GS_WAIT_FOR_PATH, 0x81, true},
        {kTank, GS_WAIT_FOR_PATH, 0x01, false},
        // Not finished: not ready, whatever else it says.
        {kTank, GS_WAIT_FOR_PATH, 0x82, false},
        {kTank, GS_STAND, 0x83, false},
        {kFactory, GS_WAIT_FOR_PATH, 0x83, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " status " << int(c.status));
        auto* route = new apath(objpos(2, 0, 2), objpos(5, 0, 5), rfCVehicle());
        route->status = c.status;
        stateObject object(c.type);
        object.state = c.current;
        object.path = route;
        object.setState(GS_STAND, "here.cpp", 5);
        EXPECT_EQ(object.path == nullptr, c.cancelled);
        // The request itself is taken either way.
        EXPECT_EQ(object.pendingState, GS_STAND);
        delete object.path;
        object.path = nullptr;
    }
}

TEST(objectStates, TheTakeOverEntersADifferentPendingStateOnce) {
    stateObject object(kTank);
    std::vector<uint16_t> entered;
    auto entry = [&](uint16_t s) {
        entered.push_back(s);
        // The entry actions still see the state being left.
        EXPECT_EQ(object.state, GS_STAND);
    };
    object.state = GS_STAND;
    object.takeOverState(entry);
    EXPECT_TRUE(entered.empty());
    object.pendingState = GS_STAND;
    object.takeOverState(entry);
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(object.pendingState, GS_STAND) << "an equal request stays as it is";
    object.pendingState = GS_WALK;
    object.takeOverState(entry);
    EXPECT_EQ(entered, std::vector<uint16_t>{GS_WALK});
    EXPECT_EQ(object.state, GS_WALK);
    EXPECT_EQ(object.pendingState, 0);
    // Buildings take over without entry actions.
    object.pendingState = GS_WORK;
    object.takeOverState();
    EXPECT_EQ(object.state, GS_WORK);
    EXPECT_EQ(object.pendingState, 0);
}

TEST(objectStates, TheTableRunsTheHandlerOfTheCurrentState) {
    using handler = int (commandObj::*)();
    const commandObj::stateHandler table[] = {
        {static_cast<handler>(&stateObject::stand), GS_STAND},
        {static_cast<handler>(&stateObject::walk), GS_WALK},
        {&commandObj::dyingToDestroyed, GS_DYING},
        {&game_object::markDead, GS_DIE},
    };
    stateObject unit(kTank);
    unit.state = GS_WALK;
    EXPECT_EQ(unit.runStateHandler(table, 4), 8);
    unit.state = GS_STAND;
    EXPECT_EQ(unit.runStateHandler(table, 4), 7);
    EXPECT_EQ(unit.calls, (std::vector<std::string>{"walk", "stand"}));
    // No entry for the state: the count, nothing called; only the first count entries count.
    unit.state = GS_FIRE;
    EXPECT_EQ(unit.runStateHandler(table, 4), 4);
    unit.state = GS_WALK;
    EXPECT_EQ(unit.runStateHandler(table, 1), 1);
    EXPECT_EQ(unit.runStateHandler(table, 0), 0);
    EXPECT_EQ(unit.runStateHandler(table, -3), 0);
    EXPECT_EQ(unit.calls.size(), 2u);

    // The shared handlers: dying asks for GS_DESTROYED (a dying unit refuses it, a dying
    // building takes it); GS_DIE marks the object dead.
    unit.state = GS_DYING;
    unit.runStateHandler(table, 4);
    EXPECT_EQ(unit.pendingState, 0);
    stateObject building(kFactory);
    building.state = GS_DYING;
    building.runStateHandler(table, 4);
    EXPECT_EQ(building.pendingState, GS_DESTROYED);
    EXPECT_EQ(building.flags & 0x2, 0u);
    building.state = GS_DIE;
    building.runStateHandler(table, 4);
    EXPECT_EQ(building.flags & 0x2, 0x2u);
}

TEST(objectStates, Names) {
    struct Case {
        uint32_t value;
        const char* name;
    } cases[] = {
        {0, "GS_NO_STATE"},
        {1, "GS_WAIT_FOR_PATH"},
        {13, "GS_DRIVE"},
        {14, "unknown state"},
        {16, "unknown state"},
        {17, "GS_UNDER_REPAIR"},
        {19, "GS_DYING"},
        {26, "GS_MANUFACTURE_REPAIR"},
        {37, "GS_KICK"},
        {38, "unknown state"},
        {39, "GS_AWAIT_ALL_CLEAR"},
        {41, "GS_UNDER_BRIDGE_REPAIR"},
        {42, "unknown state"},
        {43, "GS_UNDER_SHIPYARD_REPAIR"},
        {44, "GS_INFECT"},
        {45, "unknown state"},
        {0x800E, "GS_DIE"},
        {0x800F, "GS_DIEXP1"},
        {0x8010, "GS_LASER_DIE"},
        {0x8011, "unknown state"},
        {0x10002, "GS_STAND"}, // taken as 16 bits
    };
    for (const Case& c : cases)
        EXPECT_STREQ(commandObj::getStateName(uint16_t(c.value)), c.name) << c.value;
}

} // namespace
