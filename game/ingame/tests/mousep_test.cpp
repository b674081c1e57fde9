// The pointer logic over real units on a small ground world: the destination and target codes by
// unit, weapon, ground, object under the pointer, Shift, Ctrl, guard and rally; the cursor of
// each mode and code with its hot spot; the orders each click sends (read back from the order
// queue); the chord and the double release; the intro's hidden pointer; the attack cursor's colour
// by range; and a pointer session recorded twice and played back.
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/minimap.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "oxfile.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "recordingcontext.h"
#include "shell/attributemap.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"
#include "tests/support/sentorders.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpointer.h"
#include "world/selectunit.h"
#include "world/tests/formationtestworld.h"
#include "world/tests/testobjects.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kHeli;
using combattest::kTank;
using jxtest::fieldAt;

constexpr int kRobot = 1;
constexpr int kBuilder = 9;

// A unit whose answers to the pointer's questions a test sets.
class pointerUnit : public combattest::unit {
  public:
    using unit::unit;
    // The return value says whether the unit is placing a building, and the separate valid flag
    // says whether the spot will do. The flag is written only when the caller passes a pointer, so
    // a null argument is accepted.
    bool estimateBuildCost(char* valid) override {
        if (valid)
            *valid = placementValid ? 1 : 0;
        return placing;
    }
    bool canRepair(commandObj**) override { return repairs; }
    bool isCarrier() override { return carrier; }
    // The cargo answers are independent stubs: room is not worked out from the limit of 4 and the
    // cargo count, so a test that needs a carrier to accept passengers has to set both carrier and
    // room.
    bool canCarry(game_object* o) override { return carrier && o != nullptr; }
    int getCargoSpace() override { return room; }
    int getCargoLimit() override { return 4; }
    int getCargoCount() override { return cargo; }
    int getBuildJob() override { return buildJob; }

    // With these defaults the unit places nothing, repairs nothing and carries nothing, so a test
    // switches on just the role it is about.
    bool placing = false;
    bool placementValid = false;
    bool repairs = false;
    bool carrier = false;
    int room = 0;
    int cargo = 0;
    int buildJob = 0;
};

// An order message as the tests read it back: kind, order type, unit.
struct sentMessage {
    int kind = 0, type = 0, unit = 0;
    // Member-by-member equality lets whole order lists be compared with EXPECT_EQ, as the playback
    // test does.
    bool operator==(const sentMessage&) const = default;
};

// Reading empties the queue, so a second call returns only the orders sent since the first. Tests
// that click several times rely on this to count the orders of one click.
std::vector<sentMessage> sentMessages() {
    std::vector<sentMessage> out;
    for (const jxtest::sentOrder& m : jxtest::takeSentOrders()) {
        sentMessage s;
        // The kind is the byte at offset 32 and decides where the rest lies. A move has its type
        // at bytes 39 to 42 and its unit at 43 to 46; other kinds are read at 35 and 39. For those
        // kinds the tests check the kind by value and leave type and unit alone, or compare them
        // between two runs.
        s.kind = m[32];
        const size_t typeAt = s.kind == OM_SENDMOVE ? 39 : 35;
        s.type = fieldAt<int32_t>(m, typeAt);
        s.unit = fieldAt<int32_t>(m, typeAt + 4);
        out.push_back(s);
    }
    return out;
}

// Fixture that ties the pointer to a recording render context, a test keyboard and units it owns.
// Much of the state the pointer reads is global, such as the selection, the guard and rally modes
// and the running flag, so SetUp puts it into a known state and TearDown clears what a test may
// have left there.
class pointerLogic : public formationtest::groundWorld {
  protected:
    void SetUp() override {
        groundWorld::SetUp();
        renderContext = &context;
        ASSERT_TRUE(jxtest::startPointerDevices());
        theJx.keyboard = &keyboard;
        theJx.orders.setSendingDisabled(false);
        // Tanks get a range of 0 to 20 world units. The range tests depend on it: their near enemy
        // stands 5 units away and their far one about 56.
        tuneWeapons(kTank, {{0.0f, 20.0f, 0xFFFF, 0}});
        // Drops orders left in the queue from before, so that the first read in a test sees its
        // own clicks and nothing else.
        jxtest::takeSentOrders();
        GAME_STATE = GAME_RUNNING;
        pointer.init();
        // The default picked point is open land, so a test that selects a tank and runs a frame
        // gets destination code 3 without further setup.
        pointer.pickedPoint = objpos(20.5f, 0.0f, 20.5f);
    }
    // The selection and the handles are cleared while the units still exist, and the units are
    // destroyed before the base class takes down the world and the players they refer to. The
    // global keyboard and context pointers are nulled because they point at members of this
    // fixture.
    void TearDown() override {
        jxtest::takeSentOrders();
        commandObj::deselectAll();
        hoverHandle = foreignHandle = 0;
        otherPicks.count = 0;
        terrFlag::hoveredFlag = nullptr;
        theJx.guardMode = theJx.rallyMode = 0;
        theJx.keyboard = nullptr;
        renderContext = nullptr;
        mine.clear();
        groundWorld::TearDown();
    }

    // The fixture owns the unit and the returned pointer stays good until TearDown: the vector
    // holds unique_ptrs, so its growth moves the pointers and not the units. Without withWeapon
    // the unit is unarmed and the pointer stays in destination mode over the ground.
    pointerUnit* add(player* owner, int type, objpos at, bool withWeapon = false) {
        mine.push_back(std::make_unique<pointerUnit>(owner, type, at));
        pointerUnit* u = mine.back().get();
        u->moved = false;
        if (withWeapon)
            giveWeapon(u);
        return u;
    }
    // A null object gives handle 0, which the tests also use for nothing under the pointer, so
    // table rows can pass nullptr straight through.
    static int32_t h(const commandObj* o) { return o ? o->handleRecord.handle : 0; }
    // Selects by hand, without going through the pointer. Both the list and the unit's own flag
    // must be set, since tests check them separately. The order of the arguments is the order of
    // the list, and its front is the lead unit.
    static void select(std::initializer_list<commandObj*> objects) {
        commandObj::deselectAll();
        for (commandObj* o : objects) {
            commandObj::selectionList.add(uint32_t(h(o)));
            o->selection.flags |= jxselect::kSelected;
        }
    }
    // One frame of the pointer after the pushed events are collected.
    void frame() {
        // Events are pumped before the update so that the pointer sees, in this same frame, what
        // the test has just pushed.
        jxtest::pumpPointerEvents();
        pointer.update();
    }
    void button(int32_t b, bool down) {
        jxtest::pushPointerButton(b, down);
        frame();
    }
    // Press and release take a frame each, so the pointer updates twice. A test that needs an
    // object under the pointer at both moments sets the handle again in between and calls button
    // itself.
    void click() {
        button(0, true);
        button(0, false);
    }
    // The two codes live in separate statics and the mode tells which one counts. In any mode
    // other than kTarget this returns destCode, which says nothing about a plain pointer.
    int32_t code() const {
        return cMousep::cursorMode == cMousep::kTarget ? cMousep::targetCode : cMousep::destCode;
    }

    oxtest::RecordingContext context;
    keysRelease keyboard;
    jxtest::testPointer pointer;
    std::vector<std::unique_ptr<pointerUnit>> mine;
};

TEST_F(pointerLogic, WithoutASelectionThePointerIsPlainEverywhere) {
    // The three points are one on the map, one with a negative x and one far past the edge: with
    // nothing selected the ground must not matter.
    for (objpos at : {objpos(20.5f, 0, 20.5f), objpos(-3, 0, 5), objpos(500, 0, 500)}) {
        pointer.pickedPoint = at;
        pointer.updateCursorState();
        EXPECT_EQ(cMousep::cursorMode, cMousep::kPlainPointer);
    }
    EXPECT_EQ(pointer.setDestState(nullptr, 0, objpos(20, 0, 20)), 0);
}

TEST_F(pointerLogic, TheDestinationCodeFollowsTheGroundTheObjectUnderThePointerAndTheModes) {
    pointerUnit* tank = add(red, kTank, objpos(10.5f, 0, 10.5f));
    pointerUnit* heli = add(red, kHeli, objpos(12.5f, 0, 10.5f));
    pointerUnit* carrier = add(red, kTank, objpos(30.5f, 0, 30.5f));
    pointerUnit* enemyCarrier = add(blue, kTank, objpos(34.5f, 0, 30.5f));
    // Both carriers get the same role and the same room, so ownership is what separates code 11
    // from code 0 in the last two rows.
    carrier->carrier = enemyCarrier->carrier = true;
    carrier->room = enemyCarrier->room = 8;
    setCell(40, 40, attributeMap::kWater);
    setCell(41, 40, attributeMap::kLand | attributeMap::kBlocked);
    setCell(42, 40, attributeMap::kLand | attributeMap::kObstacle);
    // Guards the water row: if the tank's mask did not include water, code 4 there would have to
    // come from something else and the row would prove nothing.
    ASSERT_NE(tank->getCannotGoOn() & attributeMap::kWater, 0u);
    // The unit is the one that would be sent, and under is the object below the pointer, null for
    // bare ground. Points at .5 are cell centres, so x 40.5, z 40.5 tests the water set in cell
    // (40, 40).
    struct Case {
        const char* what;
        pointerUnit* unit;
        objpos at;
        commandObj* under;
        bool shift, rally, guard;
        int32_t code;
    } cases[] = {
        {"open land", tank, objpos(20.5f, 0, 20.5f), nullptr, false, false, false, 3},
        {"open land with Shift", tank, objpos(20.5f, 0, 20.5f), nullptr, true, false, false, 17},
        {"water", tank, objpos(40.5f, 0, 40.5f), nullptr, false, false, false, 4},
        {"a blocked cell", tank, objpos(41.5f, 0, 40.5f), nullptr, false, false, false, 4},
        {"off the map", tank, objpos(-2, 0, 20), nullptr, false, false, false, 4},
        {"past the map", tank, objpos(70, 0, 20), nullptr, false, false, false, 4},
        {"a footprint", tank, objpos(42.5f, 0, 40.5f), nullptr, false, false, false, 3},
        {"a helicopter over water", heli, objpos(40.5f, 0, 40.5f), nullptr, false, false, false, 3},
        {"rally mode", tank, objpos(20.5f, 0, 20.5f), nullptr, false, true, false, 15},
        {"guard mode", tank, objpos(20.5f, 0, 20.5f), nullptr, false, false, true, 16},
        {"an own carrier with room", tank, objpos(30.5f, 0, 30.5f), carrier, false, false, false,
         11},
        {"an enemy's carrier", tank, objpos(34.5f, 0, 30.5f), enemyCarrier, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Key, modes and hover handle are written for every row, also when false or null, so that
        // no row inherits the state of the one before.
        jxtest::holdKey(kScanLeftShift, c.shift);
        theJx.rallyMode = c.rally ? 1 : 0;
        theJx.guardMode = c.guard ? 1 : 0;
        hoverHandle = h(c.under);
        EXPECT_EQ(pointer.setDestState(c.unit, 0, c.at), c.code);
    }
}

TEST_F(pointerLogic, PlacementRepairPickupsAndFlagsGiveTheirCodes) {
    pointerUnit* builder = add(red, kBuilder, objpos(10.5f, 0, 10.5f));
    pointerUnit* robot = add(red, kRobot, objpos(12.5f, 0, 10.5f));
    pointerUnit* damaged = add(red, kTank, objpos(20.5f, 0, 20.5f));
    const objpos at(20.5f, 0, 20.5f);
    // Placing comes first, with nothing under the pointer: the same spot gives 1 while the stub
    // calls it valid and 2 once it does not.
    builder->placing = true;
    builder->placementValid = true;
    EXPECT_EQ(pointer.setDestState(builder, 0, at), 1);
    builder->placementValid = false;
    EXPECT_EQ(pointer.setDestState(builder, 0, at), 2);
    builder->placing = false;
    // Placing is switched off first, since a placing builder would get a placement code. Nothing
    // harms the tank here; the builder's canRepair answer with the tank under the pointer leads to
    // 13.
    builder->repairs = true;
    hoverHandle = h(damaged);
    EXPECT_EQ(pointer.setDestState(builder, 0, at), 13);
    hoverHandle = 0;
    // A pick-up under the pointer.
    jxtest::testMover pickup(neutral, 150, "pickup");
    otherPicks.add(&pickup);
    EXPECT_EQ(pointer.setDestState(robot, 0, at), 7);
    // The pick-up has to go before the flag is tried, because both give code 7 and a pick-up left
    // in the list could hide a flag that is not recognised.
    otherPicks.count = 0;
    // The flag under the pointer: another player's is taken, the own is not.
    terrFlag flag(at, blue);
    terrFlag::hoveredFlag = &flag;
    EXPECT_EQ(pointer.setDestState(robot, 0, at), 7);
    flag.setOwner(red);
    EXPECT_EQ(pointer.setDestState(robot, 0, at), 0);
    // The static pointer refers to a local flag, so it is cleared before the flag goes out of
    // scope.
    terrFlag::hoveredFlag = nullptr;
}

TEST_F(pointerLogic, TheModeAndCodeFollowTheWeaponTheTargetAndCtrl) {
    pointerUnit* gun = add(red, kTank, objpos(10.5f, 0, 10.5f), true);
    pointerUnit* near = add(blue, kTank, objpos(15.5f, 0, 10.5f));
    pointerUnit* unarmed = add(red, kTank, objpos(12.5f, 0, 12.5f));
    // The enemy is made visible to red before the pointer is asked about it; the in-range row
    // expects it to be a valid target.
    seenBy(near, red);
    struct Case {
        const char* what;
        pointerUnit* unit;
        commandObj* target;
        bool ctrl;
        bool overPanel;
        int32_t mode, code;
    } cases[] = {
        {"unarmed over the ground", unarmed, nullptr, false, false, cMousep::kDestination, 3},
        {"armed over the ground", gun, nullptr, false, false, cMousep::kDestination, 3},
        {"armed over an enemy in range", gun, near, false, false, cMousep::kTarget, 1},
        {"armed with Ctrl over the ground", gun, nullptr, true, false, cMousep::kTarget, 1},
        {"over a panel", gun, near, false, true, cMousep::kPlainPointer, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select({c.unit});
        // Both handles name the same target, or are 0 for bare ground. In the Ctrl row they are 0,
        // so target mode there comes from the key and the weapon and not from an enemy.
        foreignHandle = h(c.target);
        hoverHandle = h(c.target);
        jxtest::holdKey(kScanLeftCtrl, c.ctrl);
        pointer.setDialogUnderPointer(c.overPanel ? 52 : 0);
        pointer.updateCursorState();
        EXPECT_EQ(cMousep::cursorMode, c.mode);
        // A code of -1 marks the panel row, where the pointer is plain and neither code has a
        // meaning to compare.
        if (c.code >= 0)
            EXPECT_EQ(code(), c.code);
    }
    pointer.setDialogUnderPointer(0);
    // The band shown, or a selection emptied by a dead lead, give the plain pointer.
    select({gun});
    cMouse3d::bandShown = 1;
    pointer.updateCursorState();
    EXPECT_EQ(cMousep::cursorMode, cMousep::kPlainPointer);
    cMouse3d::bandShown = 0;
    // The list is emptied directly and given a handle that belongs to no unit, as if the lead had
    // died while selected. The update is expected to drop that handle, find nothing left and show
    // the plain pointer.
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(987654);
    pointer.updateCursorState();
    EXPECT_EQ(cMousep::cursorMode, cMousep::kPlainPointer);
    EXPECT_EQ(commandObj::selectionList.count, 0) << "the dead handle at the front went";
}

TEST_F(pointerLogic, EachModeAndCodeShowsItsFramesAndHotSpot) {
    // Frames are listed without the closing zero. Four equal numbers, as in 49, 49, 49, 49, make a
    // cursor that stands still, and an empty list means the cursor has no frames at all, as for
    // destination code 1.
    struct Case {
        int32_t mode, code;
        std::vector<int32_t> frames;
        int32_t hotX, hotY;
    } cases[] = {
        {cMousep::kPlainPointer, 0, {99}, -5, -4},
        {cMousep::kDestination, 3, {49, 49, 49, 49}, -12, -12},
        {cMousep::kDestination, 0, {49, 49, 49, 49}, -12, -12},
        {cMousep::kDestination, 1, {}, -5, -4},
        {cMousep::kDestination, 4, {50, 51, 52, 53}, -12, -12},
        {cMousep::kDestination, 7, {33, 34, 35, 36}, -14, -12},
        {cMousep::kDestination, 10, {37, 38, 39, 40}, -12, -12},
        {cMousep::kDestination, 11, {29, 30, 31, 32}, -12, -12},
        {cMousep::kDestination, 12, {25, 26, 27, 28}, -12, -12},
        {cMousep::kDestination, 13, {62, 63, 64, 65}, -12, -12},
        {cMousep::kDestination, 15, {70, 71, 72, 73}, -12, -12},
        {cMousep::kDestination, 16, {58, 59, 60, 61}, -12, -12},
        {cMousep::kDestination, 17, {70, 71, 72, 73}, -12, -12},
        {cMousep::kTarget, 0, {50, 51, 52, 53}, -12, -12},
        {cMousep::kTarget, 1, {1, 2, 3, 4}, -12, -12},
        {cMousep::kTarget, 2, {50, 51, 52, 53}, -12, -12},
        {cMousep::kTarget, 3, {33, 34, 35, 36}, -14, -12},
    };
    for (const Case& c : cases) {
        // cursorFor ends its list with a zero, and the loop below reads up to it. Clearing the
        // array for each row keeps frames of the previous row from being taken for this one's.
        int32_t frames[11] = {};
        int32_t hx = 0, hy = 0;
        ASSERT_TRUE(cMousep::cursorFor(c.mode, c.code, frames, hx, hy));
        std::vector<int32_t> got;
        for (int i = 0; frames[i] != 0; ++i)
            got.push_back(frames[i]);
        EXPECT_EQ(got, c.frames) << c.mode << "/" << c.code;
        EXPECT_EQ(hx, c.hotX) << c.mode << "/" << c.code;
        EXPECT_EQ(hy, c.hotY) << c.mode << "/" << c.code;
    }
    int32_t frames[11];
    int32_t hx = 0, hy = 0;
    // The keep-cursor code is refused with false, so the caller keeps the frames it has; the
    // arrays passed here are not read afterwards.
    EXPECT_FALSE(cMousep::cursorFor(cMousep::kDestination, cMousep::kKeepCursor, frames, hx, hy));
    // An action cursor loops its frames, two frames each.
    pointerUnit* tank = add(red, kTank, objpos(10.5f, 0, 10.5f));
    select({tank});
    pointer.updateCursorState();
    ASSERT_EQ(cMousep::cursorMode, cMousep::kDestination);
    // The code is forced after the update, which would otherwise have chosen 3 for this ground,
    // whose four equal frames could not show the animation advancing.
    cMousep::destCode = 4;
    pointer.setCursorForAction(cMousep::kDestination);
    EXPECT_TRUE(pointer.animating);
    std::vector<int32_t> shown;
    // The frame is noted before each step, so eight steps cover four frames held for two steps
    // each: 50, 50, 51, 51 and so on to 53, 53.
    for (int i = 0; i < 8; ++i) {
        shown.push_back(pointer.frames[pointer.cursorAnimator.frame]);
        pointer.animateCursor();
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{50, 50, 51, 51, 52, 52, 53, 53}));
    EXPECT_EQ(cMousep::hotSpotX, -12);
}

TEST_F(pointerLogic, AClickOverReachableGroundSendsOneMoveOrderPerUnit) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    pointerUnit* b = add(red, kTank, objpos(12.5f, 0, 10.5f));
    select({a, b});
    // One frame without buttons lets the pointer work out mode and code first, so the asserts
    // separate a wrong code from a click that fails to send.
    frame();
    ASSERT_EQ(cMousep::cursorMode, cMousep::kDestination);
    ASSERT_EQ(cMousep::destCode, 3);
    click();
    const std::vector<sentMessage> sent = sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    for (const sentMessage& m : sent) {
        EXPECT_EQ(m.kind, OM_SENDMOVE);
        EXPECT_EQ(m.type, ORDER_MOVE);
    }
    // The orders come out in selection order, one per unit, so the first names a and the second b.
    EXPECT_EQ(std::vector<int32_t>({sent[0].unit, sent[1].unit}),
              std::vector<int32_t>({h(a), h(b)}));
    EXPECT_EQ(theSelectUnit.clickArmed, 0) << "the click gave an order, not a selection";
    // Shift: the rally-point frames show and the same move goes.
    theSelectUnit.clickArmed = 1;
    jxtest::holdKey(kScanLeftShift, true);
    frame();
    EXPECT_EQ(cMousep::destCode, 17);
    EXPECT_EQ(pointer.frames[0], 70);
    click();
    EXPECT_EQ(sentMessages().size(), 2u);
    jxtest::holdKey(kScanLeftShift, false);
}

// A computer player's manager hears of a building its robot was sent to build only where one
// machine decides alone: in a network game the others would not hear of it.
TEST_F(pointerLogic, ABuildingOrderIsNotedForItsOwnersManagerOnlyOutsideNetworkGames) {
    constexpr int kHangar = 34;
    // The units of the first pass stay in the world until TearDown; the second pass adds a new
    // robot and selects that one alone.
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network game" : "single machine");
        aiResourceManager manager(red);
        red->setResourceManager(&manager);
        pointerUnit* robot = add(red, kTank, objpos(10.5f, 0, 10.5f));
        robot->buildJob = kHangar;
        select({robot});
        frame();
        ASSERT_EQ(cMousep::destCode, 3);
        // The flag is raised for the click alone and lowered before the checks, after the last
        // assert that could leave the test early, so other tests do not inherit it.
        networkGame = network;
        click();
        networkGame = false;
        EXPECT_EQ(manager.table(resourceTable::kBuildings)->valueTotal, network ? 0 : 1);
        // The manager is local to the loop body, so the player must let go of it before it is
        // destroyed.
        red->setResourceManager(nullptr);
        jxtest::takeSentOrders();
        // A click that gives an order leaves clickArmed at 0. It is set back to 1 here so that the
        // second pass starts like the first.
        theSelectUnit.clickArmed = 1;
    }
}

TEST_F(pointerLogic, AClickThatCannotGoThereTheChordAndADoubleReleaseSendNothing) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    select({a});
    setCell(40, 40, attributeMap::kWater);
    pointer.pickedPoint = objpos(40.5f, 0, 40.5f);
    frame();
    ASSERT_EQ(cMousep::destCode, 4);
    click();
    EXPECT_TRUE(sentMessages().empty()) << "code 4";
    // Back to ground that takes a move order, so that the silence of the next two clicks is owed
    // to the second button and not to the place.
    pointer.pickedPoint = objpos(20.5f, 0, 20.5f);
    // The chord: the right button held while the left clicks.
    button(1, true);
    click();
    button(1, false);
    EXPECT_TRUE(sentMessages().empty()) << "the chord";
    // Both released in one frame.
    jxtest::pushPointerButton(0, true);
    jxtest::pushPointerButton(1, true);
    // Both presses are pushed before one frame and both releases before the next, so the pointer
    // never sees one button change without the other.
    frame();
    jxtest::pushPointerButton(0, false);
    jxtest::pushPointerButton(1, false);
    frame();
    EXPECT_TRUE(sentMessages().empty()) << "a double release";
    // The chord flag follows both buttons.
    EXPECT_EQ(cMousep::bothButtonsHeld, 0);
}

TEST_F(pointerLogic, WhileTheIntroFliesThePointerIsHiddenAndClicksGiveNoOrders) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    select({a});
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    // Hiding the cursor also sets the destination code to keep-cursor. The click then runs two
    // updates, and the mode must still be hidden after them.
    pointer.setCursorForAction(cMousep::kHidden);
    EXPECT_EQ(cMousep::destCode, cMousep::kKeepCursor);
    click();
    EXPECT_EQ(cMousep::cursorMode, cMousep::kHidden);
    EXPECT_TRUE(sentMessages().empty());
    // The intro state lives outside the fixture and TearDown does not reset it, so it is put back
    // here.
    jxtest::setIntroCamera(jxtest::IntroCamera::Finished);
}

TEST_F(pointerLogic, RallyAndGuardClicksEndTheirModes) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    pointerUnit* guarded = add(red, kTank, objpos(20.5f, 0, 20.5f));
    select({a});
    // Rally mode lasts for one click: the order goes out as OM_SETRALLY and the mode falls back to
    // 0. Guard mode, tried next with an own unit under the pointer, ends the same way with an
    // OM_OI order.
    theJx.rallyMode = 1;
    frame();
    ASSERT_EQ(cMousep::destCode, 15);
    EXPECT_EQ(pointer.frames[0], 70);
    click();
    std::vector<sentMessage> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SETRALLY);
    EXPECT_EQ(theJx.rallyMode, 0);
    theSelectUnit.clickArmed = 1;
    theJx.guardMode = 1;
    hoverHandle = h(guarded);
    frame();
    ASSERT_EQ(cMousep::destCode, 16);
    hoverHandle = h(guarded);
    click();
    sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_OI);
    EXPECT_EQ(theJx.guardMode, 0);
}

TEST_F(pointerLogic, TheAttackCursorIsRedInRangeAndYellowOutOfIt) {
    pointerUnit* gun = add(red, kTank, objpos(10.5f, 0, 10.5f), true);
    pointerUnit* near = add(blue, kTank, objpos(15.5f, 0, 10.5f));
    pointerUnit* far = add(blue, kTank, objpos(50.5f, 0, 50.5f));
    seenBy(near, red);
    seenBy(far, red);
    select({gun});
    // The enemies stand 5 and about 56.6 units away (40 along x and 40 along z), on either side of
    // the range of 20. Mode and target code are the same for both, so the colour is what tells
    // them apart.
    for (pointerUnit* target : {near, far}) {
        foreignHandle = hoverHandle = h(target);
        frame();
        ASSERT_EQ(cMousep::cursorMode, cMousep::kTarget);
        ASSERT_EQ(cMousep::targetCode, 1);
        // The handles are set again before the second frame so that it does not depend on what the
        // first update left in them. The colour is read after this second frame, once mode and
        // code are settled.
        foreignHandle = hoverHandle = h(target);
        frame();
        EXPECT_EQ(context.cursorColour(),
                  target == near ? oxCColour(248, 54, 5, 255) : oxCColour(255, 255, 0, 255));
    }
    // The click on the enemy attacks it.
    foreignHandle = hoverHandle = h(near);
    frame();
    foreignHandle = hoverHandle = h(near);
    // Press and release are sent separately, not through click, so that the enemy can be put under
    // the pointer again before the release.
    button(0, true);
    foreignHandle = hoverHandle = h(near);
    button(0, false);
    const std::vector<sentMessage> sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_SENDATTACK_NME);
}

TEST_F(pointerLogic, AClickOnAnOwnUnitReplacesTheSelectionAndWithShiftPutsItInFront) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    pointerUnit* b = add(red, kTank, objpos(12.5f, 0, 10.5f));
    pointerUnit* c = add(red, kTank, objpos(30.5f, 0, 30.5f));
    pointerUnit* enemy = add(blue, kTank, objpos(40.5f, 0, 40.5f));
    // The selection column is the expected list in order, starting from {a, b}. With Shift, c goes
    // in front and gives {c, a, b}, while b, already selected, moves to the front and gives {b, a}
    // instead of appearing twice. An enemy clears the list without Shift and leaves it alone with
    // it.
    const struct {
        const char* name;
        pointerUnit* clicked;
        bool shift;
        std::vector<pointerUnit*> selection;
    } cases[] = {
        {"own unit", c, false, {c}},
        {"own unit with Shift", c, true, {c, a, b}},
        {"selected unit with Shift", b, true, {b, a}},
        {"enemy", enemy, false, {}},
        {"enemy with Shift", enemy, true, {a, b}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        select({a, b});
        jxtest::holdKey(kScanLeftShift, k.shift);
        theSelectUnit.clickArmed = 1;
        // The click has to act as a selection and not as an order, so the mode is set to plain
        // first; the assert after the press checks that the update kept it.
        pointer.setCursorForAction(cMousep::kPlainPointer);
        hoverHandle = h(k.clicked);
        button(0, true);
        ASSERT_EQ(cMousep::cursorMode, cMousep::kPlainPointer);
        hoverHandle = h(k.clicked);
        button(0, false);
        std::vector<int32_t> expected, got;
        for (pointerUnit* u : k.selection)
            expected.push_back(h(u));
        for (int i = 0; i < commandObj::selectionList.count; ++i)
            got.push_back(int32_t(commandObj::selectionList[i]));
        EXPECT_EQ(got, expected);
        // List and flag are kept apart, so the clicked unit's flag is checked too, where it is
        // expected in front. The empty test comes first because the enemy row has no element 0.
        if (!k.selection.empty() && k.selection[0] == k.clicked)
            EXPECT_TRUE(k.clicked->isSelected());
        EXPECT_TRUE(sentMessages().empty());
    }
    jxtest::holdKey(kScanLeftShift, false);
}

// The minimap's band selects what a band over the view would select on that ground: the local
// player's units inside it, in place of the selection; a band of no size or over none of them
// leaves the selection alone.
TEST_F(pointerLogic, ABandOnTheMinimapSelectsTheOwnUnitsOnItsGround) {
    minimap panel;
    theMinimap = &panel;
    // A map box of 4..244: two world units per image pixel, x = 4 + 2 (px - 2) and
    // z = 255 - (4 + 2 (pz - 2)).
    const oxCBox2d kept = playableArea;
    playableArea = oxCBox2d(4.0f, 4.0f, 244.0f, 244.0f);
    // By the mapping above, this unit shows at image pixel (10.25, 10.25): 4 + 2 * 8.25 is 20.5,
    // and 255 - 20.5 is 234.5. The enemy falls on (11.25, 11.25), so a band from 11 to 11.4 holds
    // it and none of red's units.
    pointerUnit* inside = add(red, kTank, objpos(20.5f, 0, 234.5f));
    pointerUnit* alsoInside = add(red, kHeli, objpos(28.5f, 0, 242.5f));
    pointerUnit* outside = add(red, kTank, objpos(50.5f, 0, 204.5f));
    pointerUnit* enemy = add(blue, kTank, objpos(22.5f, 0, 232.5f));
    // The image's top left corner on the screen. The table's corners are pixels inside the image
    // and are added to it, because the drag works in screen coordinates.
    constexpr float kImageX = 490.0f, kImageY = 330.0f;
    const struct {
        const char* name;
        float fromX, fromY, toX, toY;
        std::vector<pointerUnit*> selected;
    } cases[] = {
        // The image's pixels 5..15 are the world's x 10..30 and z 245..225.
        {"over two own units and an enemy", 5, 5, 15, 15, {inside, alsoInside}},
        {"dragged up and left", 15, 15, 5, 5, {inside, alsoInside}},
        {"over the enemy alone", 11, 11, 11.4f, 11.4f, {outside}},
        {"over open ground", 40, 40, 45, 45, {outside}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the unit outside the bands, so the rows expecting {outside} show
        // that the selection was left as it was, and the others that it was replaced.
        select({outside});
        theSelectUnit.beginDrag(kImageX + c.fromX, kImageY + c.fromY);
        theSelectUnit.setDragCorner(kImageX + c.toX, kImageY + c.toY);
        // The band is taken from the drag still in progress, so endDrag comes after this call.
        pointer.selectInBand(kImageX, kImageY, 128.0f, 128.0f);
        theSelectUnit.endDrag();
        for (pointerUnit* u : {inside, alsoInside, outside, enemy}) {
            const bool expected =
                std::find(c.selected.begin(), c.selected.end(), u) != c.selected.end();
            EXPECT_EQ(u->isSelected(), expected) << h(u);
        }
        EXPECT_EQ(commandObj::selectionList.count, int(c.selected.size()));
    }
    // The global pointed at a local minimap and the playable area was replaced, so both are
    // restored before the test ends.
    theMinimap = nullptr;
    playableArea = kept;
}

TEST_F(pointerLogic, ACellOutsideTheMapsGridIsBlocked) {
    setCell(5, 6, attributeMap::kBlocked);
    // The rows pin the edges of a 64 by 64 grid: (63, 63) is the last cell and open, while x 64 is
    // already outside and counts as blocked, as do negative values on either axis.
    const struct {
        int32_t x, z;
        bool blocked;
    } cells[] = {{5, 5, false},  {5, 6, true},   {-1, 5, true},   {5, -1, true},
                 {256, 5, true}, {5, 256, true}, {63, 63, false}, {64, 5, true}};
    for (const auto& c : cells)
        EXPECT_EQ(cMousep::isBlockedFor(c.x, c.z, 255), c.blocked) << c.x << ", " << c.z;
}

// A pointer session made of mouse events: recorded twice the file is the same, and played back
// with other live events the pointer reads and orders what it read and ordered when recorded.
TEST_F(pointerLogic, ARecordedSessionIsTheSameTwiceAndPlaysBackTheSameReadsAndOrders) {
    pointerUnit* a = add(red, kTank, objpos(10.5f, 0, 10.5f));
    select({a});
    // What one session leaves behind: the recorded file's bytes, the pointer's readings as text
    // and the orders sent.
    struct Result {
        std::vector<uint8_t> file;
        std::vector<std::string> reads;
        std::vector<sentMessage> orders;
    };
    // Mode 1 records and any other value plays back. With disturb the live x is mirrored to 600 -
    // x, so 200 becomes 400 and 310 becomes 290, while 300 maps to itself; readings that still
    // match must come from the recording.
    auto session = [&](int mode, bool disturb) {
        Result r;
        inputRecorder::stop();
        if (mode == 1)
            EXPECT_TRUE(inputRecorder::startRecording(inputRecorder::kFileName));
        else
            EXPECT_TRUE(inputRecorder::startPlayback(inputRecorder::kFileName));
        // Cursor and mouse state are both put at (160, 160), so that every session starts from the
        // same place and differences come from the moves alone.
        inpWarpCursor(mainWindow, 160, 160);
        mousex::global().set_absolute(160, 160, 0);
        const int32_t moves[][2] = {{200, 150}, {300, 220}, {310, 225}};
        for (int i = 0; i < 3; ++i) {
            jxtest::pushPointerMove(disturb ? 600 - moves[i][0] : moves[i][0], moves[i][1]);
            frame();
            r.reads.push_back(std::to_string(cMousep::getX()) + "," +
                              std::to_string(cMousep::getY()));
        }
        click();
        // The click flags follow the three positions as a fourth reading, so playback has to
        // reproduce the buttons as well as the movement.
        r.reads.push_back(std::to_string(cMousep::clickFlags));
        r.orders = sentMessages();
        // The recorder is stopped before the file is opened, so that the recording is finished
        // when its bytes are read.
        inputRecorder::stop();
        oxCFile f;
        if (f.open(inputRecorder::kFileName, oxFILE_READ)) {
            r.file.resize(size_t(f.getLength()));
            f.read(r.file.data(), int(r.file.size()));
        }
        theSelectUnit.clickArmed = 1;
        return r;
    };
    const Result first = session(1, false);
    const Result second = session(1, false);
    EXPECT_FALSE(first.file.empty());
    EXPECT_EQ(first.file, second.file);
    // Together with the check for a non-empty file, this keeps the comparisons from passing on two
    // empty results.
    ASSERT_EQ(first.orders.size(), 1u);
    const Result played = session(2, true);
    EXPECT_EQ(played.reads, first.reads);
    EXPECT_EQ(played.orders, first.orders);
}

} // namespace
