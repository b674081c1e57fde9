// The AI debug page on the recording context: the unit chosen (the one under the pointer, the
// one shown last until it dies), the unit, state and order lines, the battalion block of a
// battalion member, a pooled unit and a record without battalion, the owner's lines and the map
// cell under the pointer with and without a recon manager.
#include "ingame/aidebug.h"

#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/tests/aiworld.h"
#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "tests/support/frontend.h"
#include "tests/support/reconsightings.h"
#include "tests/support/testpointer.h"
#include "units/tests/unitworld.h"
#include "world/comandob.h"
#include "world/robot.h"
#include "world/selectunit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "oxlockstep.h"

namespace {

// Draws the AI debug page into a recording context and compares the text found at exact screen
// places. Each test sets up units, points hoverHandle at one of them and calls page(), which draws
// once and returns the printed lines keyed by x and y. The drawing code remembers the unit shown
// in the global aiDebugShownHandle, so successive draws within a test depend on one another and
// the fixtures reset both handles between tests. Expected texts are mostly built from the live
// objects, so the tests fix layout and wording rather than tuning values.
constexpr int kTank = 12;
constexpr int kFactory = 33;

using place = std::pair<int, int>;

// Fixture for the tests that set up their own players, battalions and map zones. Its page() also
// fails when two lines land on the same place.
class aiDebugPage : public aitest::frontWorld {
  protected:
    // The base world must exist before the team can be named. The two handles are globals, so a
    // unit left from an earlier test would otherwise still count as shown.
    void SetUp() override {
        aitest::frontWorld::SetUp();
        redTeam.setName("Reds");
        hoverHandle = 0;
        aiDebugShownHandle = 0;
    }
    void TearDown() override {
        hoverHandle = 0;
        aiDebugShownHandle = 0;
        // Drops the zones a test added; the owner's-lines test asserts that it starts with none
        // and relies on the indices its own zones get.
        attributeMap::clear();
        aitest::frontWorld::TearDown();
    }
    // The texts printed by one draw of the page, by their place.
    std::map<place, std::string> page() {
        // Without this the log would still hold earlier draws, and their lines would show up as
        // duplicates.
        context()->log().clear();
        drawAiDebugPage();
        std::map<place, std::string> lines;
        for (const oxtest::Call* call : context()->log().all("print")) {
            int x = 0, y = 0, used = 0;
            // A recorded call reads "x,y,text". %n does not count as a conversion, so 2 means both
            // numbers were read, and used is where the text begins: 6 for "10,60,Brisa's". Commas
            // inside the text are therefore harmless.
            if (std::sscanf(call->args.c_str(), "%d,%d,%n", &x, &y, &used) == 2) {
                // The map would silently keep only the later of two overlapping lines, so the
                // collision is reported before the assignment.
                EXPECT_EQ(lines.count({x, y}), 0u) << "two lines at " << x << "," << y;
                lines[{x, y}] = call->args.substr(size_t(used));
            }
        }
        return lines;
    }
    static std::string at(const std::map<place, std::string>& lines, int x, int y) {
        auto it = lines.find({x, y});
        return it == lines.end() ? "<none>" : it->second;
    }
    static int32_t handleOf(const commandObj* o) { return o->handleRecord.handle; }
};

// The line at 10,100 carries the unit's handle and serves as proof of which unit the page chose.
TEST_F(aiDebugPage, ThePageFollowsThePointerAndKeepsTheLastUnitUntilItDies) {
    // Nothing under the pointer and nothing shown before: the header alone.
    auto lines = page();
    // The count matters as much as the text: it shows that no unit, owner or map line was drawn.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(at(lines, 10, 60), "Brisa's additional unit debug info");

    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* other = make(red, kTank, objpos(20.5f, 0, 10.5f));
    hoverHandle = handleOf(tank);
    lines = page();
    EXPECT_EQ(at(lines, 10, 100), "ID: " + std::to_string(handleOf(tank)));
    // Off the unit: the page keeps it.
    hoverHandle = 0;
    lines = page();
    EXPECT_EQ(at(lines, 10, 100), "ID: " + std::to_string(handleOf(tank)));
    // Another unit under the pointer replaces it, and stays after the pointer leaves.
    hoverHandle = handleOf(other);
    // Called for its effect alone: the draw under the pointer is what makes the page switch to the
    // second unit. Without it the next draw would still show the first.
    page();
    hoverHandle = 0;
    lines = page();
    EXPECT_EQ(at(lines, 10, 100), "ID: " + std::to_string(handleOf(other)));
    // The unit shown dies: the header alone again.
    removeUnit(other);
    lines = page();
    // The pointer was already off the unit, so this checks that the remembered handle alone no
    // longer brings up a page for a removed unit.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(at(lines, 10, 60), "Brisa's additional unit debug info");
}

// Gives the tank a distinct value for each line that can be set by hand, then draws a building to
// see which of those lines vanish.
TEST_F(aiDebugPage, AUnitShowsItsUnitStateAndOrderLinesAndABuildingLacksTheUnitsOwn) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* factory = make(red, kFactory, objpos(30.5f, 0, 30.5f));
    commandObj* target = make(blue, kTank, objpos(40.5f, 0, 40.5f));
    // Printed back as a bare number at 10,190; the test makes no carrier to go with it.
    tank->carrierHandle = 77;
    tank->guardHandle = handleOf(factory);
    tank->repairersSent = 2;
    tank->jobType = kFactory;
    // The three orders cover three ways an order line ends: with the target's handle, with the
    // name of the type in value, and with OT_NULL for a value of 0.
    orderPacket attack(ORDER_ATTACK_NME, handleOf(target));
    tank->orders.append(attack);
    orderPacket build(ORDER_BUILD_NOW);
    build.value = kTank;
    tank->orders.append(build);
    orderPacket plain(ORDER_STOP);
    plain.value = 0;
    tank->orders.append(plain);

    hoverHandle = handleOf(tank);
    auto lines = page();
    const std::string typeName = objTypeNames[kTank];
    const struct {
        int x, y;
        std::string text;
    } expected[] = {
        {10, 70, "Type: " + typeName + " (1 of " + std::to_string(red->getTypeCount(kTank)) + ")"},
        {10, 80, "Num can order: " + std::to_string(red->getAllowance(kTank))},
        {10, 110, "Hero ID: 0"},
        {10, 140, "Destination: "},
        {10, 160, std::string("Object building: ") + objTypeNames[kFactory]},
        {10, 170, "Cloaked: 0"},
        {10, 180, "Invisible: 0"},
        {10, 190, "Object boarding ID: 77"},
        {10, 200, "Object guarding ID: " + std::to_string(handleOf(factory))},
        {10, 210, "Number sent to repair me: 2"},
        {10, 220, "Guard patrol timer: 0"},
        {180, 60, std::string("Current state: ") + commandObj::getStateName(tank->state)},
        {180, 70, "State changed at line: " + std::to_string(tank->stateLine)},
        {180, 80, std::string("State changed in file: ") + tank->stateFile},
        {180, 90, "No. of orders: 3"},
        {190, 100,
         std::string(orderPacket::getOrderName(ORDER_ATTACK_NME)) + " " +
             std::to_string(handleOf(target))},
        {190, 110, std::string(orderPacket::getOrderName(ORDER_BUILD_NOW)) + " " + typeName},
        {190, 120, std::string(orderPacket::getOrderName(ORDER_STOP)) + " OT_NULL"},
        {10, 260, "Owner: Player 1"},
        {10, 270, "Colour: " + std::to_string(red->getColourIndex())},
        {10, 280, "Team: Reds"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(at(lines, e.x, e.y), e.text) << e.x << "," << e.y;
    // Only the prefix is compared, leaving the rest of this line unchecked.
    EXPECT_EQ(at(lines, 10, 230).rfind("SG: ", 0), 0u) << at(lines, 10, 230);
    // Three orders fill 100, 110 and 120, so a line at 130 would mean the page ran past the queue.
    EXPECT_EQ(lines.count({190, 130}), 0u) << "one line per queued order";
    EXPECT_EQ(lines.count({450, 60}) + lines.count({450, 70}), 0u) << "no battalion record";

    // A building: the block ends with the repair line; the owner's lines stay where they are.
    hoverHandle = handleOf(factory);
    lines = page();
    EXPECT_EQ(at(lines, 10, 70).rfind("Type: " + std::string(objTypeNames[kFactory]), 0), 0u);
    EXPECT_EQ(at(lines, 10, 210), "Number sent to repair me: 0");
    // These rows stay empty for a building instead of closing up, which is why the owner is still
    // expected at 260.
    for (int y : {220, 230, 240, 250})
        EXPECT_EQ(lines.count({10, y}), 0u) << y;
    EXPECT_EQ(at(lines, 10, 260), "Owner: Player 1");
    EXPECT_EQ(at(lines, 180, 90), "No. of orders: 0");
}

// Three tanks, one for each form of the block at x 450; the forms differ in their first lines and
// so in the rows that follow.
TEST_F(aiDebugPage, TheBattalionBlockOfAMemberAPooledUnitAndARecordWithoutBattalion) {
    giveAi(red);
    commandObj* member = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* pooled = make(red, kTank, objpos(12.5f, 0, 10.5f));
    commandObj* loose = make(red, kTank, objpos(14.5f, 0, 10.5f));
    // The position comes back on the target line as "(30.00, 40.00)", which is x and z; the height
    // is not printed.
    battalion* b = red->createBattalionAtPosition(AP_ACTION_DEFEND, AP_CTYPE_POSITION,
                                                  objpos(30, 0, 40), 0, 0);
    ASSERT_NE(b, nullptr);
    b->addUnitCount(kTank, 2);
    // The expected texts read through member->battalion, so a unit that was not taken has to stop
    // the test here.
    ASSERT_EQ(b->takeUnit(dynamic_cast<sob*>(member)), 1);
    ASSERT_NE(member->battalion, nullptr);
    red->getNullBattalion()->addUnit(pooled);
    ASSERT_NE(pooled->battalion, nullptr);

    hoverHandle = handleOf(member);
    auto lines = page();
    const std::string id = std::to_string(handleOf(member));
    const struct {
        int y;
        std::string text;
    } memberLines[] = {
        {60, "My battalion details, ID: " + std::to_string(b->getId())},
        {70, std::string("Action type: ") + apActionName(AP_ACTION_DEFEND)},
        {80, std::string("Class type: ") + apContextTypeName(AP_CTYPE_POSITION)},
        {90, std::string("Object type: ") + objTypeNames[kTank]},
        {100, "Object ID: " + id},
        {110, "I am one of " + std::to_string(b->getHave(kTank)) +
                  " (Wanted: " + std::to_string(b->getWanted(kTank)) + ")"},
        {120, std::string("I've reached my recce point: ") +
                  (member->battalion->arrived ? "True" : "False")},
        {130, "Battalion target ID: " + std::to_string(b->targetHandle) + " (30.00, 40.00)"},
        {140, "Battalion persistence: " + std::to_string(b->persistent)},
        {150, "Activated: True"},
    };
    for (const auto& e : memberLines)
        EXPECT_EQ(at(lines, 450, e.y), e.text) << e.y;

    // The pool's member: its own first line, the block one row lower, the pool's count.
    hoverHandle = handleOf(pooled);
    lines = page();
    EXPECT_EQ(at(lines, 450, 60), "My battalion: NULL battalion");
    // One row below the member's 100, because the pool's block has an extra line near the top; for
    // the same reason Activated moves from 150 to 160.
    EXPECT_EQ(at(lines, 450, 110), "Object ID: " + std::to_string(handleOf(pooled)));
    EXPECT_EQ(at(lines, 450, 120), "I am one of " +
                                       std::to_string(red->getNullBattalion()->countOfType(kTank)) +
                                       " (Wanted: 0)");
    EXPECT_EQ(at(lines, 450, 160), "Activated: True");

    // A record whose battalion is gone, naming another unit: the warning and the mismatch.
    auto* record = new battalionObject(loose);
    // The record belongs to loose but carries the handle of pooled, which is what the mismatch
    // line at 80 reports.
    record->handle = handleOf(pooled);
    hoverHandle = handleOf(loose);
    lines = page();
    EXPECT_EQ(at(lines, 450, 60), "WARNING - battalion object and no battalion!");
    EXPECT_EQ(at(lines, 450, 70), std::string("Object type: ") + objTypeNames[kTank]);
    EXPECT_EQ(at(lines, 450, 80),
              "ERROR - ID " + std::to_string(handleOf(pooled)) + " doesn't match");
    // The block stops after the mismatch line when there is no battalion to describe.
    EXPECT_EQ(lines.count({450, 90}), 0u);
    // Unhooked before the delete, so the unit is not left with a dangling pointer for the world's
    // teardown.
    loose->battalion = nullptr;
    delete record;
}

TEST_F(aiDebugPage, TheOwnersLinesAndTheMapCellUnderThePointerWithAndWithoutARecon) {
    jxtest::testPointer pointer;
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    // The fraction shows that the page rounds: 1234.6 is expected as 1235, where cutting it off
    // would give 1234.
    red->credits.amount = 1234.6f;
    red->credits.max = 5000.0f;
    // A land zone of 7 cells with a bridge end and no coast under the pointer.
    ASSERT_EQ(attributeMap::zones.count, 0);
    // A filler for index 0, so that the zone under test gets index 1 and can be told from the zone
    // 0 reported off the map.
    attributeMap::zones.add(new zoneInfo());
    auto* info = new zoneInfo();
    info->cells = 7;
    info->bridgeEnd = 1;
    attributeMap::zones.add(info);
    // The grid is indexed by x times the side plus z: the picked point 20.5, 12.5 falls into cell
    // 20, 12.
    attributeMap::zoneGrid[20 * attributeMap::kGridSide + 12] = 1;
    pointer.pickedPoint = objpos(20.5f, 0, 12.5f);
    const int index = territory::findAt(pointer.pickedPoint);
    // The index goes straight into territories[] below, so a point without a territory must end
    // the test first.
    ASSERT_GE(index, 0);
    territories[index]->priority = 4;

    hoverHandle = handleOf(tank);
    auto lines = page();
    // With a team d = 280, so the map block counts from 340.
    const struct {
        int y;
        std::string text;
    } expected[] = {
        {290, "Player tech level: " + std::to_string(red->getTechLevel())},
        {300, "Number units: " + std::to_string(red->getUnitCount())},
        {310, "Number buildings: " + std::to_string(red->getBuildingCount())},
        {320, "Total ordered+owned: " + std::to_string(red->getPendingObjects())},
        {330, "Player resources: 1235 / 5000"},
        {340, "Credit rating: POOR"},
        {350, "Credits IN: 0.00, OUT: 0.00"},
        {360, "Zone ID: 1"},
        {370, "Connected by bridge: true"},
        {380, "Has beach          : false"},
        {390, "Area               : 7"},
        {400, "Is water           : false"},
        {420, "Territory : " + std::to_string(index)},
        {430, "User priority : 4"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(at(lines, 10, e.y), e.text) << e.y;
    EXPECT_EQ(lines.count({10, 440}), 0u) << "no recon manager, no AI priority";

    // A recon manager adds the territory's AI priority.
    aiReconManager* recon = jxtest::giveRecon(red);
    // Set for the same territory as the user priority but to 2 instead of 4, so the two lines
    // cannot be mistaken for each other.
    recon->territoryPriority[index] = 2;
    lines = page();
    EXPECT_EQ(at(lines, 10, 440), "AI priority : 2");

    // Without a team the owner's lines move up a row; off the map: zone 0, no territory.
    redTeam.removePlayer(red);
    ASSERT_EQ(red->getTeam(), nullptr);
    // A negative x lies outside the map, so the page has to cope with a cell that has neither zone
    // nor territory and print its defaults.
    pointer.pickedPoint = objpos(-5.0f, 0, 300.0f);
    lines = page();
    EXPECT_EQ(at(lines, 10, 280), "Player tech level: " + std::to_string(red->getTechLevel()));
    EXPECT_EQ(at(lines, 10, 320), "Player resources: 1235 / 5000");
    EXPECT_EQ(at(lines, 10, 350), "Zone ID: 0");
    EXPECT_EQ(at(lines, 10, 360), "Connected by bridge: false");
    EXPECT_EQ(at(lines, 10, 410), "Territory : -1");
    EXPECT_EQ(at(lines, 10, 420), "User priority : 0");
    // Restores the membership the test began with before teardown; the failing EXPECTs above do
    // not return, so this line is still reached after them.
    redTeam.addPlayer(red);
}

} // namespace

namespace {

// Real units of the shipped tuning: a robot's own lines and the scene node's place.
class aiDebugPageUnits : public unittest::unitWorld {
  protected:
    // Clears the same two globals as the other fixture, while the base's world still exists.
    void TearDown() override {
        hoverHandle = 0;
        aiDebugShownHandle = 0;
        unitWorld::TearDown();
    }
    // Reads the log in the same way as the other fixture's page() but without the check for two
    // lines at one place.
    std::map<place, std::string> page() {
        context()->log().clear();
        drawAiDebugPage();
        std::map<place, std::string> lines;
        for (const oxtest::Call* call : context()->log().all("print")) {
            int x = 0, y = 0, used = 0;
            if (std::sscanf(call->args.c_str(), "%d,%d,%n", &x, &y, &used) == 2)
                lines[{x, y}] = call->args.substr(size_t(used));
        }
        return lines;
    }
    static std::string lineAt(const std::map<place, std::string>& lines, int x, int y) {
        auto it = lines.find({x, y});
        return it == lines.end() ? "<none>" : it->second;
    }
};

// Compares a robot with a tank: the rows 240 and 250 must hold the robot's own lines and stay
// empty for the tank.
TEST_F(aiDebugPageUnits, ARobotAddsItsBoredomAndAnimationLinesAndEveryUnitItsNodesPlace) {
    constexpr int kLaser = 1;
    // The cast gives null if the type made is not a robot; the assertion below stops the test
    // before its timer and sequence are read.
    auto* laser = dynamic_cast<robot*>(make(red, kLaser, objpos(10.5f, 0, 10.5f)));
    commandObj* tank = make(red, kTank, objpos(20.5f, 0, 10.5f));
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(tank, nullptr);
    frames(3);
    hoverHandle = laser->handleRecord.handle;
    auto lines = page();
    // The expected number is read from the robot itself, cut to whole units as the page prints it.
    // No frames run between the draw and this reading.
    EXPECT_EQ(lineAt(lines, 10, 240),
              "Boredom timer: " + std::to_string(int(laser->idleTimer.getElapsed())));
    EXPECT_EQ(lineAt(lines, 10, 250), "Anim sequence: " + std::to_string(laser->getSequence()));
    ASSERT_NE(laser->getNode(), nullptr);
    char where[96];
    const oxCVector3d& t = laser->getNode()->getTranslation();
    std::snprintf(where, sizeof where, "Position: %0.2f, %0.2f, %0.2f", t.x, t.y, t.z);
    EXPECT_EQ(lineAt(lines, 10, 120), where);
    // Guards the comparison above: a node left at the origin would print the same zeros on both
    // sides and pass unnoticed.
    EXPECT_NE(t.x, 0.0f) << "the node stands where the robot was made";

    hoverHandle = tank->handleRecord.handle;
    lines = page();
    EXPECT_EQ(lines.count({10, 230}), 1u);
    EXPECT_EQ(lines.count({10, 240}), 0u);
    EXPECT_EQ(lines.count({10, 250}), 0u);
}

} // namespace
