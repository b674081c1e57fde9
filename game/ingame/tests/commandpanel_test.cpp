// The command panel over real units and buildings on the shipped tuning values: opening, the
// entries and their slots, the frame pieces, the input pass with its two ignored frames, the tool
// tips, the build, command and research clicks as the order messages they send, and the counts.
#include "ingame/userinterface.h"

#include "buildings/researchf.h"
#include "catalogue/objinfo.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/overlayprobe.h"
#include "tests/support/sentorders.h"
#include "tests/support/testholders.h"
#include "units/const_rob.h"
#include "units/tests/unitworld.h"
#include "world/building.h"
#include "world/cargovehicle.h"
#include "world/combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::sentOrder;
using jxtest::takeSentOrders;

// Drives a userInterface object the way the game would: openFor() takes an object's handle and
// fills the menu, handlePointer() is one input pass, and a click on an item ends in a network
// message, a mode flag or a direct change. The tests look up items by their number in menu(), then
// read what was sent with takeSentOrders(), which also empties the list. A sent order has no
// effect on the world until it is put back and processed. The panel is reached through theJx, and
// the selection, the mode flags and the occupied slots outlive a single step, so tests clear them
// where a later check depends on them. A click counts once two passes have gone by after opening.
constexpr int kGroundFactory = 33;
constexpr int kResearchFacility = 47;
constexpr int kConstructionRobot = 9;
constexpr int kTank = 12;
constexpr int kTransportHeli = 22;

// The kind is the byte at offset 32, and the message's own fields start at 33. A message too short
// to have a kind gives 0xFF, so the result still has one entry per message and a comparison shows
// the bad one.
std::vector<uint8_t> kindsOf(const std::vector<sentOrder>& sent) {
    std::vector<uint8_t> kinds;
    for (const sentOrder& m : sent)
        kinds.push_back(m.size() > 32 ? m[32] : 0xFF);
    return kinds;
}

// Sets up a world with the panel registered in theJx. Teardown runs in the reverse order: the
// panel lets go of its object and theJx of the panel while the world still exists. The panel is a
// member of the fixture, so a pointer left in theJx would dangle after the test.
class commandPanel_ : public unittest::unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        red->setTechLevel(7);
        theJx.panel = &panel;
        panel.enable();
        (void)takeSentOrders();
    }
    void TearDown() override {
        panel.resetForGame();
        theJx.panel = nullptr;
        commandObj::deselectAll();
        heroInfo::clearAll();
        unitWorld::TearDown();
    }
    popupMenu& menu() { return *panel.menu(); }
    // The entries as laid out: (command or type, slot), in layout order.
    std::vector<std::pair<int32_t, int32_t>> laidOut() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int i = 0; i < menu().ownItems.count; ++i)
            if (const menuInfo* e = menu().ownItems[i]->info)
                out.emplace_back(e->type, e->slot);
        return out;
    }
    // Finds the first item whose info has this type, or null. The pointer belongs to the menu, so
    // look the item up again after a pass that rebuilds the entries.
    const uItem* itemOf(int32_t type) {
        for (int i = 0; i < menu().ownItems.count; ++i)
            if (menu().ownItems[i]->info && menu().ownItems[i]->info->type == type)
                return menu().ownItems[i];
        return nullptr;
    }
    const uItem* centre() {
        for (int i = 0; i < menu().ownItems.count; ++i)
            if (menu().ownItems[i]->centre)
                return menu().ownItems[i];
        return nullptr;
    }
    // Opens the panel and lets its two ignored input passes go by.
    void open(commandObj* object) {
        panel.openFor(object->handleRecord.handle);
        // A fatal check in a helper leaves the helper, not the test. If the panel did not open,
        // the test runs on, and its later lookups have to cope with missing items.
        ASSERT_TRUE(panel.isItemActive(0));
        idle(2);
    }
    void idle(int passes) {
        for (int i = 0; i < passes; ++i)
            panel.handlePointer(0, 0, 0, false, false, false);
    }
    // The pointer over the item, the buttons pressed and let go.
    void click(const uItem* item, int32_t buttons) {
        // Stops here on a null item, so callers can pass the result of itemOf() straight in.
        ASSERT_NE(item, nullptr);
        const int32_t x = int32_t(item->x) + item->width / 2;
        const int32_t y = int32_t(item->y) + item->height / 2;
        panel.handlePointer(x, y, buttons, false, false, false);
        // The pass with no buttons is the release. Without it a second click would look like a
        // button still held down. The buttons are bits: 1 is left, 2 is right, 3 is both.
        panel.handlePointer(x, y, 0, false, false, false);
    }
    void hover(const uItem* item) {
        ASSERT_NE(item, nullptr);
        // Two pixels inside the top left corner; the tool tip test adds the same 2 to work out
        // where the tip belongs.
        panel.handlePointer(int32_t(item->x) + 2, int32_t(item->y) + 2, 0, false, false, false);
    }

    userInterface panel;
};

// ---- opening and the entries ------------------------------------------------------------------

TEST_F(commandPanel_, AGroundFactoryListsItsVehiclesInTheGridAndItsCommandsInTheRow) {
    commandObj* factory = make(red, kGroundFactory, objpos(10.5f, 0, 10.5f));
    ASSERT_NE(factory, nullptr);
    open(factory);
    const auto entries = laidOut();
    // The command row: rally point, sell, repeat-build (no stop: nothing is queued).
    std::vector<std::pair<int32_t, int32_t>> row;
    // Slots 0 to 15 belong to the command row, and the grid begins at 16.
    for (const auto& e : entries)
        if (e.second <= 15)
            row.push_back(e);
    EXPECT_EQ(row, (std::vector<std::pair<int32_t, int32_t>>{{305, 0}, {302, 1}, {316, 2}}));
    // Every build entry is a ground vehicle at its grid place, cost and label from its type.
    int builds = 0;
    int32_t running = 16;
    // The copies hold the menu's entries themselves, with cost and label; kind 0 marks something
    // to build, and other kinds are passed over.
    for (int i = 0; i < menu().copies.count; ++i) {
        const menuInfo& e = *menu().copies[i];
        if (e.kind != 0)
            continue;
        ++builds;
        SCOPED_TRACE(e.type);
        EXPECT_EQ(objectInfo::getUnitClassOf(e.type), objectInfo::UNIT_CLASS_GROUND_VEHICLE);
        EXPECT_EQ(e.slot, popupMenu::panelSlotOf(e.type, running));
        EXPECT_EQ(e.cost, int32_t(objectInfoTable[e.type]->getMaterialCost()));
        EXPECT_STREQ(e.label, getString(objectInfoTable[e.type]->getTextString()));
    }
    EXPECT_GT(builds, 0);
    // A queued order adds the stop command at the end of the row.
    orderPacket build(ORDER_BUILD);
    build.value = kTank;
    factory->orders.add(build, 0);
    // Handle 0 closes the panel, which takes a pass to show. Opening it again then lists the
    // commands for the factory's new state.
    panel.openFor(0);
    idle(1);
    open(factory);
    bool stop = false;
    // Slot 3 is the next free one after rally point, sell and repeat-build in 0 to 2.
    for (const auto& e : laidOut())
        stop = stop || e == std::pair<int32_t, int32_t>{310, 3};
    EXPECT_TRUE(stop);
}

TEST_F(commandPanel_, ThePanelOpensOnlyForTheLocalPlayersEligibleObjects) {
    commandObj* own = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* enemy = make(blue, kTank, objpos(40.5f, 0, 10.5f));
    commandObj* gate = make(red, 42, objpos(20.5f, 0, 20.5f));
    commandObj* hidden = make(red, kTank, objpos(12.5f, 0, 10.5f));
    ASSERT_TRUE(own && enemy && gate && hidden);
    // Same type and owner as the first tank, so the hero entry is what keeps the panel shut.
    hidden->heroIndex = heroInfo::add("NSpy", 0, 0, 100, 0, 0);
    const struct {
        const char* what;
        commandObj* object;
        bool opens;
    } cases[] = {
        {"an own tank", own, true},
        {"an enemy tank", enemy, false},
        {"a wall gate", gate, false},
        {"a hidden hero", hidden, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel.openFor(c.object->handleRecord.handle);
        idle(1);
        EXPECT_EQ(panel.isItemActive(0), c.opens);
        EXPECT_EQ(menu().object != 0, c.opens);
        // Closes the panel between cases; otherwise one left open by an accepted object could be
        // mistaken for the next object's.
        panel.openFor(0);
        idle(1);
        EXPECT_FALSE(panel.isItemActive(0));
    }
}

TEST_F(commandPanel_, EightPassengersFillTwoRowsOfFour) {
    // The transport helicopter carries eight.
    auto* carrier = dynamic_cast<cargoVehicle*>(make(red, kTransportHeli, objpos(10.5f, 0, 10.5f)));
    ASSERT_NE(carrier, nullptr);
    std::vector<int32_t> handles;
    for (int i = 0; i < 8; ++i) {
        // With i from 0 to 7 this makes one robot of each type from 1 to 8.
        commandObj* robot = make(red, 1 + i % 8, objpos(12.5f, 0, 12.5f));
        ASSERT_NE(robot, nullptr);
        ASSERT_TRUE(carrier->loadPassenger(robot->handleRecord.handle, false));
        handles.push_back(robot->handleRecord.handle);
    }
    open(carrier);
    std::vector<int32_t> slots, passengers;
    for (int i = 0; i < menu().copies.count; ++i) {
        const menuInfo& e = *menu().copies[i];
        // Command 312 is shared by the unload-all entry and the entries for single passengers. A
        // passenger of -1 tells the former apart.
        if (e.command == 312 && e.passenger != -1) {
            slots.push_back(e.slot);
            passengers.push_back(e.passenger);
        }
    }
    // A grid row is five slots wide, so the second row starts at 21. Passengers use four of the
    // five columns, which is why 20 is left out. They keep the order in which they were loaded.
    EXPECT_EQ(slots, (std::vector<int32_t>{16, 17, 18, 19, 21, 22, 23, 24}));
    EXPECT_EQ(passengers, handles);
    // The unload-all command sits in the row.
    EXPECT_NE(itemOf(312), nullptr);
}

// ---- the frame pieces and the hit test ----------------------------------------------------------

TEST_F(commandPanel_, TheFramePieceFollowsTheOccupiedRowsAboveAndBelow) {
    // Boxes are left, top, right, bottom: tiles of 32 by 32 stacked in one column of the frame
    // texture. A group of two or three rows has its own run of tiles, and a lone item uses the one
    // at 64.
    const oxCBox2d single(0, 64, 32, 96), topOfTwo(0, 0, 32, 32), bottomOfTwo(0, 32, 32, 64),
        topOfThree(0, 144, 32, 176), middleOfThree(0, 176, 32, 208), bottomOfThree(0, 208, 32, 240);
    const struct {
        const char* what;
        std::vector<int32_t> occupied;
        int32_t slot;
        oxCBox2d piece;
    } cases[] = {
        {"alone on row 0", {16}, 16, single},
        {"row 0 over row 1", {16, 21}, 16, topOfTwo},
        {"row 0 over two rows", {16, 21, 26}, 16, topOfThree},
        {"row 1 under row 0", {16, 21}, 21, bottomOfTwo},
        {"row 1 between", {16, 21, 26}, 21, middleOfThree},
        {"row 1 over row 2", {21, 26}, 21, topOfTwo},
        {"row 1 alone", {21}, 21, single},
        {"row 2 under two", {16, 21, 26}, 26, bottomOfThree},
        {"row 2 under one", {21, 26}, 26, bottomOfTwo},
        {"row 2 alone", {16, 26}, 26, single},
        {"another column is no neighbour", {17, 21}, 21, single},
        {"row 3 falls back", {16, 21, 26, 31}, 31, single},
        {"the left row is a group of its own", {0, 16}, 0, single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The occupied flags are shared state that the lookup reads, so they are cleared before
        // each case. No panel needs to be open for this.
        std::fill(std::begin(commandPanel().occupiedLeft), std::end(commandPanel().occupiedLeft),
                  0);
        std::fill(std::begin(commandPanel().occupiedRight), std::end(commandPanel().occupiedRight),
                  0);
        // A right-hand slot is stored less 16, and its neighbours above and below are 5 away. Slot
        // 21 is index 5, between 0 (slot 16) and 10 (slot 26), hence the middle piece when both
        // are taken. Slot 17 is index 1, in another column, and does not count.
        for (int32_t s : c.occupied)
            (s <= 15 ? commandPanel().occupiedLeft[s] : commandPanel().occupiedRight[s - 16]) = 1;
        const oxCBox2d piece = menu().findFramePiece(c.slot);
        EXPECT_EQ(piece.getMin().x, c.piece.getMin().x);
        EXPECT_EQ(piece.getMin().y, c.piece.getMin().y);
        EXPECT_EQ(piece.getMax().y, c.piece.getMax().y);
    }
}

TEST_F(commandPanel_, TheHitTestTakesBothEdgesAndTheCentreUnlessExcluded) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    open(tank);
    const uItem* guard = itemOf(293);
    const uItem* middle = centre();
    ASSERT_TRUE(guard && middle);
    // The far edges are part of the item: x plus width still hits, while one pixel left of x does
    // not.
    const float right = guard->x + float(guard->width), bottom = guard->y + float(guard->height);
    EXPECT_TRUE(panel.isOverPanel(guard->x, guard->y, 1));
    EXPECT_TRUE(panel.isOverPanel(right, bottom, 1));
    EXPECT_FALSE(panel.isOverPanel(guard->x - 1.0f, guard->y, 1));
    const float cx = middle->x + 10.0f, cy = middle->y + 10.0f;
    // The last argument set to 1 leaves the centre out of the test. click() takes the same flag,
    // and returns 1 for a hit and 0 for none.
    EXPECT_TRUE(panel.isOverPanel(cx, cy, 0));
    EXPECT_FALSE(panel.isOverPanel(cx, cy, 1));
    EXPECT_EQ(panel.click(oxCVector2d(cx, cy), 0), 1);
    EXPECT_EQ(panel.click(oxCVector2d(cx, cy), 1), 0);
}

// ---- the input pass and the clicks -----------------------------------------------------------------

TEST_F(commandPanel_, TheFirstTwoPassesIgnoreAClickAndTheThirdQueuesAUnit) {
    commandObj* factory = make(red, kGroundFactory, objpos(10.5f, 0, 10.5f));
    // Its first update puts the factory to work.
    frame();
    ASSERT_EQ(factory->state, GS_WORK);
    // Calls openFor() directly, because open() would use up the two ignored passes that this test
    // is about.
    panel.openFor(factory->handleRecord.handle);
    const menuInfo* first = nullptr;
    for (int i = 0; i < menu().copies.count && !first; ++i)
        if (menu().copies[i]->kind == 0)
            first = menu().copies[i];
    ASSERT_NE(first, nullptr);
    const uItem* item = itemOf(first->type);
    const int32_t x = int32_t(item->x) + 10, y = int32_t(item->y) + 10;
    for (int pass = 0; pass < 2; ++pass) {
        // The press falls in the first pass and the release in the second, so both are swallowed.
        // The click after the loop is a new press in the third pass.
        panel.handlePointer(x, y, pass == 0 ? 1 : 0, false, false, false);
        EXPECT_TRUE(takeSentOrders().empty()) << "pass " << pass;
    }
    click(item, 1);
    const std::vector<sentOrder> sent = takeSentOrders();
    ASSERT_EQ(kindsOf(sent), std::vector<uint8_t>{OM_BUILD});
    // A build message carries the type to build at 33 and the kind of order four bytes later, at
    // 37.
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), first->type);
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 37), int32_t(ORDER_BUILD));
    // A factory's menu stays open for more orders.
    idle(1);
    EXPECT_TRUE(panel.isItemActive(0));
}

TEST_F(commandPanel_, TheCentreAndARobotsBuildClickCloseThePanel) {
    commandObj* factory = make(red, kGroundFactory, objpos(10.5f, 0, 10.5f));
    open(factory);
    click(centre(), 1);
    idle(1);
    EXPECT_FALSE(panel.isItemActive(0));
    EXPECT_EQ(menu().object, 0);

    commandObj* robot = make(red, kConstructionRobot, objpos(14.5f, 0, 14.5f));
    ASSERT_NE(dynamic_cast<constRob*>(robot), nullptr);
    open(robot);
    const menuInfo* building = nullptr;
    for (int i = 0; i < menu().copies.count && !building; ++i)
        if (menu().copies[i]->kind == 0)
            building = menu().copies[i];
    ASSERT_NE(building, nullptr);
    // Buildings have types from 32 up, such as the factory's 33; the units used here, 9, 12 and
    // 22, lie below.
    EXPECT_GE(building->type, 32);
    click(itemOf(building->type), 1);
    // A robot's build click sends OM_BUILDFG, where the factory sends OM_BUILD, and it closes the
    // panel while the factory's stays open.
    EXPECT_EQ(kindsOf(takeSentOrders()), std::vector<uint8_t>{OM_BUILDFG});
    idle(1);
    EXPECT_FALSE(panel.isItemActive(0));
}

TEST_F(commandPanel_, EachCommandSendsItsMessagesForTheSelection) {
    const struct {
        const char* what;
        int32_t command;
        uint8_t kind;
        int32_t type;
        int32_t setting;
        bool closes;
    } cases[] = {
        {"stop", 310, OM_OF, ORDER_STOP, 8, true},
        {"defensive", 289, OM_OI, ORDER_SETAGGRLEVEL, 1, true},
        {"hold fire", 296, OM_OI, ORDER_SETAGGRLEVEL, 2, true},
        {"aggressive", 288, OM_OI, ORDER_SETAGGRLEVEL, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        commandObj* a = make(red, kTank, objpos(10.5f, 0, 10.5f));
        commandObj* b = make(red, kTank, objpos(12.5f, 0, 10.5f));
        ASSERT_TRUE(a && b && a->combat && b->combat);
        // Gives the tank something to stop, so that the stop command can be offered.
        orderPacket move(ORDER_MOVE);
        a->orders.add(move, 0);
        // The tanks of earlier cases are still in the world. Without this they could stay selected
        // and add messages of their own to the two expected.
        commandObj::deselectAll();
        a->add_select(-1);
        b->add_select(-1);
        open(a);
        (void)takeSentOrders();
        click(itemOf(c.command), 1);
        const std::vector<sentOrder> sent = takeSentOrders();
        // The panel is open for one tank, yet the click sends one message for each of the two
        // selected.
        ASSERT_EQ(kindsOf(sent), (std::vector<uint8_t>{c.kind, c.kind}));
        for (size_t i = 0; i < sent.size(); ++i) {
            // The two kinds are laid out differently. OM_OI has a 32-bit setting at 33, which puts
            // the type at 37; OM_OF has a 16-bit one there, which puts the type at 35.
            const bool oi = c.kind == OM_OI;
            EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[i], oi ? 37 : 35), c.type);
            if (oi)
                EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[i], 33), c.setting);
            else
                EXPECT_EQ(jxtest::fieldAt<uint16_t>(sent[i], 33), uint16_t(c.setting));
        }
        // The click asks the panel to close, and the next pass carries it out.
        idle(1);
        EXPECT_EQ(panel.isItemActive(0), !c.closes);
        a->orders.clear();
    }
}

TEST_F(commandPanel_, GuardAndRallyCommandsSetTheirRequestsAndRepeatFlipsInPlace) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    open(tank);
    click(itemOf(293), 1);
    EXPECT_EQ(theJx.guardMode, 1);
    // The mode flag sits in theJx, outside the panel, so it is cleared before the rally check
    // rather than left for the steps that follow.
    userInterface::clearModeFlags();

    auto* factory = dynamic_cast<building*>(make(red, kGroundFactory, objpos(20.5f, 0, 20.5f)));
    ASSERT_NE(factory, nullptr);
    open(factory);
    click(itemOf(305), 1);
    EXPECT_EQ(theJx.rallyMode, 1);
    userInterface::clearModeFlags();

    open(factory);
    ASSERT_EQ(factory->repeatBuild, 0);
    const uItem* repeat = itemOf(316);
    ASSERT_NE(repeat, nullptr);
    EXPECT_STREQ(repeat->info->label, getString(730));
    click(repeat, 1);
    // Repeat-build changes on the building within the click itself; no frame is run and no message
    // processed before this check.
    EXPECT_EQ(factory->repeatBuild, 1);
    // The next pass rebuilds the entries: the repeat entry now lit, the panel still open.
    idle(1);
    EXPECT_TRUE(panel.isItemActive(0));
    // The earlier pointer belongs to the entries from before the rebuild, so the item is looked up
    // again.
    repeat = itemOf(316);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->info->highlight, 1);
    EXPECT_STREQ(repeat->info->label, getString(729));
}

// ---- research ----------------------------------------------------------------------------------

TEST_F(commandPanel_, ResearchClicksGoThroughTheFacilityAndItsCountsShowWhenCarriedOut) {
    auto* facility =
        dynamic_cast<researchf*>(make(red, kResearchFacility, objpos(10.5f, 0, 10.5f)));
    ASSERT_NE(facility, nullptr);
    open(facility);
    // The four items in their order on the right.
    std::vector<std::pair<int32_t, int32_t>> research;
    // The range 299 to 307 also takes in sell (302) and rally point (305), which are row commands
    // and not research.
    for (const auto& e : laidOut())
        if (e.first >= 299 && e.first <= 307 && e.first != 302 && e.first != 305)
            research.push_back(e);
    // The slots do not follow the numbers: 300 comes before 299.
    EXPECT_EQ(research, (std::vector<std::pair<int32_t, int32_t>>{
                            {300, 16}, {299, 17}, {303, 18}, {307, 19}}));
    const uItem* armour = itemOf(299);
    // A right click with nothing queued, and both buttons, send nothing.
    click(armour, 2);
    click(armour, 3);
    EXPECT_TRUE(takeSentOrders().empty());
    // Two left clicks queue two; the panel stays open.
    click(armour, 1);
    click(armour, 1);
    std::vector<sentOrder> sent = takeSentOrders();
    ASSERT_EQ(kindsOf(sent), (std::vector<uint8_t>{OM_BUILD, OM_BUILD}));
    // The message names the research by the facility's own constant, not by the panel's 299.
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), researchf::kUnitArmour);
    EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 37), int32_t(ORDER_RESEARCH));
    EXPECT_TRUE(panel.isItemActive(0));
    // Carried out, the orders count on the item.
    jxtest::putBackSentOrders(sent);
    for (int i = 0; i < 10; ++i) {
        frame();
        theJx.orders.processFrame();
    }
    // The item's count is read after a draw, so that it reflects the queue as it now stands.
    panel.draw();
    EXPECT_EQ(itemOf(299)->info->count,
              facility->orders.countOrders(ORDER_RESEARCH, researchf::kUnitArmour));
    // Compared with the queue above rather than a fixed 2; this lower bound keeps two zeros from
    // passing as a match.
    EXPECT_GE(itemOf(299)->info->count, 1);
    // A right click now removes one.
    click(itemOf(299), 2);
    EXPECT_EQ(kindsOf(takeSentOrders()), std::vector<uint8_t>{OM_REMOVE});
}

TEST_F(commandPanel_, AFinishedResearchIsGreyedYetKeepsItsTimeAndCost) {
    auto* facility =
        dynamic_cast<researchf*>(make(red, kResearchFacility, objpos(10.5f, 0, 10.5f)));
    ASSERT_NE(facility, nullptr);
    // The level is set before opening, since the entries are filled from the player's state. Level
    // 3 leaves nothing more to research in this line, while armour stays enabled.
    red->setResearchLevel(researchf::levelLineOf(researchf::kWeapons), 3);
    open(facility);
    const uItem* weapons = itemOf(303);
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->info->enabled, 0);
    // The entry's cost is zero although the tip below still shows $2500, so the tip cannot be
    // built from this field.
    EXPECT_EQ(weapons->info->cost, 0);
    EXPECT_EQ(itemOf(299)->info->enabled, 1);
    hover(weapons);
    EXPECT_EQ(std::string(menu().toolTip), std::string(getString(390)) + " (01:00 - $2500)");
}

// ---- tool tips ---------------------------------------------------------------------------------

TEST_F(commandPanel_, ABuildEntrysToolTipShowsTimeAndCostByTheMultiplier) {
    commandObj* factory = make(red, kGroundFactory, objpos(10.5f, 0, 10.5f));
    open(factory);
    const menuInfo* first = nullptr;
    for (int i = 0; i < menu().copies.count && !first; ++i)
        if (menu().copies[i]->kind == 0)
            first = menu().copies[i];
    ASSERT_NE(first, nullptr);
    objectInfo* record = objectInfoTable[first->type];
    const std::string label = first->label;
    // The multiplier is a percentage of the 30 second build time: 200 gives 60 seconds, shown as
    // 01:00. At 50 the tip is the bare label, without time or cost. When the multiplier is
    // switched off its value of 0 is ignored.
    const struct {
        const char* what;
        bool useMultiplier;
        uint32_t multiplier;
        std::string tip;
    } cases[] = {
        {"no multiplier", false, 0, label + " (00:30 - $1250)"},
        {"twice the time", true, 200, label + " (01:00 - $1250)"},
        {"below one hundred", true, 50, label},
    };
    record->setMaterialCost(1250.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record->setUseBuildTimeMultiplier(c.useMultiplier);
        record->setBuildTimeMultiplier(c.multiplier);
        // The record changes while the panel stays open, so this works because the hover makes the
        // tip text anew.
        hover(itemOf(first->type));
        EXPECT_EQ(std::string(menu().toolTip), c.tip);
        EXPECT_EQ(commandPanel().toolTip, menu().toolTip);
    }
}

TEST_F(commandPanel_, TheToolTipShowsOnlyAfterASecondOnTheItems) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    open(tank);
    const uItem* guard = itemOf(293);
    hover(guard);
    // Empties the shapes and the queued text first, so the tips returned come from this one draw
    // and not an earlier one.
    auto drawn = [this]() {
        fence::clear();
        theGateway.flushTextQueue();
        panel.draw();
        return jxtest::shownToolTips();
    };
    EXPECT_TRUE(drawn().empty());
    frames(20);
    // The pointer must still be on the item in a pass after the wait; the twenty frames have taken
    // the timer past its second.
    hover(guard);
    const std::vector<jxtest::shownToolTip> shown = drawn();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, getString(373));
    // Centred on the pointer, half an item below it.
    const int32_t px = int32_t(guard->x) + 2, py = int32_t(guard->y) + 2;
    EXPECT_EQ(shown[0].x, jxtest::centredToolTipX(getString(373), px));
    EXPECT_EQ(shown[0].y, py + 24);
    // Off the items the timer starts again.
    panel.handlePointer(1, 1, 0, false, false, false);
    EXPECT_TRUE(drawn().empty());
    // The shapes and the text queue are global, so they are emptied for whatever test runs next.
    fence::clear();
    theGateway.flushTextQueue();
}

// ---- drawing -------------------------------------------------------------------------------------

TEST_F(commandPanel_, EachItemDrawsItsFramePieceAndModelAndAHoveredOneGrows) {
    commandObj* tank = make(red, kTank, objpos(10.5f, 0, 10.5f));
    open(tank);
    fence::clear();
    const uItem* guard = itemOf(293);
    hover(guard);
    panel.draw();
    int frames = 0, models = 0;
    // Layer 1013 holds the frame pieces and 1014 the models, each as a linked list that ends in
    // null. The centre has a frame piece but no model, hence one model fewer.
    for (const fenceShape* s = fence::getLayerShapes(1013); s; s = s->next)
        ++frames;
    const fenceShape* grown = nullptr;
    for (const fenceShape* s = fence::getLayerShapes(1014); s; s = s->next) {
        ++models;
        // The spin marks the model under the pointer.
        if (s->spin)
            grown = s;
    }
    EXPECT_EQ(frames, menu().ownItems.count);
    EXPECT_EQ(models, menu().ownItems.count - 1) << "the centre shows no model";
    ASSERT_NE(grown, nullptr);
    // An item is 48 wide and the hovered model half as much again: 72. The extra 24 is split
    // between the sides, so x moves 12 to the left and the model stays centred.
    EXPECT_EQ(grown->width, 72);
    EXPECT_EQ(grown->x, int32_t(guard->x) - 12);
    EXPECT_EQ(grown->distance, 1.2f);
    fence::clear();
}

} // namespace
