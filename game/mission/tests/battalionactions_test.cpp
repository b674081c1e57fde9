// The battalion actions on a computer player of a small real world: the script's slots (0..9,
// empty slots doing nothing), battalions created over an occupied slot, wanted units of unit
// types only, heroes and units moved in and out, the defence battalions and their rally points,
// formation settings and their limits, and each action's archive form.
#include "ai/tests/aiworld.h"
#include "mission/battalionactions.h"
#include "mission/eventaction.h"
#include "mission/factories.h"
#include "mission/tests/actionarchive.h"
#include "mission/tests/scriptitems.h"
#include "players/zones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using missiontest::roundTrip;
using missiontest::scriptItems;

// Fixture for the tests below. Each one builds an action from its four-letter ident and script
// values, performs it as some player, then reads the outcome from the slot table and from red's
// own battalion list. The two are checked separately because a battalion can leave its slot and
// still belong to its player.
class battalionActions : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        giveAi(red);
        // Five chars hold "east" and its terminator. Actions find the territory by this name.
        territories[1]->name = new char[5];
        std::strcpy(territories[1]->name, "east");
        // The field starts at x 20, z 30 and is 10 wide each way, so its centre is x 25, z 35, the
        // rally point expected further down.
        theZoneList->addZone(new CZone(nullptr, 20, 0, 30, 0, 10, 0, 10, "field"));
        // The gate is placed at height 5 so that a test can tell whether a rally point takes over
        // the height or only x and z.
        theZoneList->addPositionZone(new positionZone(nullptr, 40, 5, 12, "gate"));
        // The slots are reached through static calls and outlive a single test, so each test
        // starts by emptying them. Several checks rely on an untouched slot being null.
        for (int i = 0; i < eventaction::kBattalions; ++i)
            eventaction::setBattalion(i, nullptr);
    }
    void TearDown() override {
        // The zones added in SetUp go before the world itself is torn down.
        theZoneList->clear();
        aitest::world::TearDown();
    }
    // Goes through the same factory as a script item, so the values arrive as text in script
    // order. This name hides the world's own make, which is why tests that need a unit spell out
    // aitest::world::make.
    eaCGameAction* make(const char* ident, const std::vector<std::string>& values) {
        eaCGameAction* a = createGameAction(items.action(ident, values));
        EXPECT_NE(a, nullptr) << ident;
        return a;
    }
    // Performs the action for red (player 1).
    void run(const char* ident, const std::vector<std::string>& values) {
        make(ident, values)->perform(nullptr, 1);
    }
    // Walks the player's linked list afresh on each call, so a result taken before an action
    // doesn't follow later changes.
    std::vector<battalion*> redBattalions() const {
        std::vector<battalion*> out;
        for (battalion* b = red->getFirstBattalion(); b; b = b->next)
            out.push_back(b);
        return out;
    }
    // Compares addresses only and never reads through the pointer, so it can be asked about a
    // battalion that has already been dissolved.
    static bool holds(const std::vector<battalion*>& list, const battalion* b) {
        return std::find(list.begin(), list.end(), b) != list.end();
    }
    scriptItems items;
};

TEST_F(battalionActions, ACreateOverAnOccupiedSlotLeavesTheOldBattalionWithItsPlayer) {
    run("CBAT", {"battalion 3"});
    battalion* first = eventaction::getBattalion(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, red);
    run("CBAT", {"battalion 3"});
    battalion* second = eventaction::getBattalion(3);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(holds(redBattalions(), first));
    EXPECT_TRUE(holds(redBattalions(), second));
    // A number outside 0..9 and an empty player slot make nothing.
    const size_t before = redBattalions().size();
    run("CBAT", {"battalion 12"});
    // Performed directly instead of through run, because the player has to be 6, an empty one.
    make("CBAT", {"battalion 4"})->perform(nullptr, 6);
    EXPECT_EQ(redBattalions().size(), before);
    EXPECT_EQ(eventaction::getBattalion(4), nullptr);
}

TEST_F(battalionActions, DissolvingGoesThroughTheBattalionsOwnPlayer) {
    run("CBAT", {"battalion 0"});
    battalion* b = eventaction::getBattalion(0);
    ASSERT_NE(b, nullptr);
    // Performed for blue, the battalion still leaves red's list and the slot.
    make("DBAT", {"battalion 0"})->perform(nullptr, 2);
    EXPECT_FALSE(holds(redBattalions(), b));
    EXPECT_EQ(eventaction::getBattalion(0), nullptr);
    // The slot is already empty here, so this second dissolve has nothing to act on and only has
    // to return.
    make("DBAT", {"battalion 0"})->perform(nullptr, 1);
}

TEST_F(battalionActions, OnlyUnitTypesAreWanted) {
    run("CBAT", {"battalion 1"});
    battalion* b = eventaction::getBattalion(1);
    ASSERT_NE(b, nullptr);
    run("UBAT", {"3", "medium tank", "battalion 1"});
    run("BTAU", {"2", "laser", "battalion 1"});
    // The script's names end up as type numbers: "medium tank" is counted under 12 and "laser"
    // under 1.
    EXPECT_EQ(b->getWanted(12), 3);
    EXPECT_EQ(b->getWanted(1), 2);
    // The total is remembered instead of written out, so the checks below show that the three
    // refused requests added nothing anywhere, not just under types 12 and 1.
    const int32_t total = b->wantedCount;
    // A building type and a category change no count; an empty slot nothing.
    run("UBAT", {"3", "command centre", "battalion 1"});
    run("UBAT", {"3", "any unit", "battalion 1"});
    run("UBAT", {"3", "medium tank", "battalion 2"});
    EXPECT_EQ(b->wantedCount, total);
}

TEST_F(battalionActions, RemovingTheOnlyMemberRemovesTheBattalionAndEmptiesTheSlot) {
    run("CBAT", {"battalion 5"});
    battalion* b = eventaction::getBattalion(5);
    ASSERT_NE(b, nullptr);
    // The unit is made straight in the world and belongs to no battalion until addUnit below.
    aitest::unit* tank = aitest::world::make(red, aitest::kTank, objpos(10, 0, 10));
    b->addUnitCount(aitest::kTank, 1);
    b->addUnit(tank);
    ASSERT_EQ(b->memberCount, 1);
    // No member of another type leaves.
    run("RBAT", {"laser", "battalion 5"});
    EXPECT_EQ(eventaction::getBattalion(5), b);
    run("RBAT", {"medium tank", "battalion 5"});
    EXPECT_EQ(eventaction::getBattalion(5), nullptr);
    EXPECT_FALSE(holds(redBattalions(), b));
    // The tank outlives its battalion, so its link must be cleared and not left pointing at the
    // removed one.
    EXPECT_EQ(tank->battalion, nullptr);
}

TEST_F(battalionActions, AHeroMovesFromItsBattalionIntoTheSlots) {
    run("CBAT", {"battalion 6"});
    run("CBAT", {"battalion 7"});
    battalion* from = eventaction::getBattalion(6);
    battalion* to = eventaction::getBattalion(7);
    aitest::unit* hero = aitest::world::make(red, aitest::kTank, objpos(12, 0, 12));
    from->addUnitCount(aitest::kTank, 2);
    from->addUnit(hero);
    // The cast gives access to the hero field. "Nobody" matches no hero, which the action stores
    // as 0xFFFFFFFF; the test then puts in the tank's handle by hand to make it the hero.
    auto* action = dynamic_cast<eaCAddHeroToBatt*>(make("HBAT", {"Nobody", "battalion 7"}));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->hero, 0xFFFFFFFFu);
    action->hero = uint32_t(hero->handleRecord.handle);
    action->perform(nullptr, 1);
    ASSERT_NE(hero->battalion, nullptr);
    // The unit's battalion member is a membership record, not the battalion: its owner is the
    // battalion, whereas a battalion's owner is the player.
    EXPECT_EQ(hero->battalion->owner, to);
    // The test raised no wanted count on the target, yet the hero is taken in, and leaves the old
    // battalion in the same step.
    EXPECT_EQ(to->memberCount, 1);
    EXPECT_EQ(from->memberCount, 0);
}

TEST_F(battalionActions, DefenceBattalionsRallyAtZonesAndKeepTheirFormationOtherwise) {
    // "BTDF": a territory defended from a zone's centre, in the defence formation, activated.
    run("BTDF", {"battalion 2", "player 1", "east", "field"});
    battalion* defend = eventaction::getBattalion(2);
    ASSERT_NE(defend, nullptr);
    EXPECT_EQ(defend->action, AP_ACTION_DEFEND);
    EXPECT_EQ(defend->kind, AP_CTYPE_TERR);
    EXPECT_EQ(defend->targetTerritory, territories[1]);
    // The field's centre: 20 + 10 / 2 = 25 and 30 + 10 / 2 = 35.
    EXPECT_FLOAT_EQ(defend->reccePoint.x, 25);
    EXPECT_FLOAT_EQ(defend->reccePoint.z, 35);
    EXPECT_EQ(defend->formationKind, 5);
    EXPECT_TRUE(defend->actionQueued);
    // A second one makes a second battalion; the first stays with red.
    run("BTDF", {"battalion 2", "player 1", "east", "field"});
    EXPECT_NE(eventaction::getBattalion(2), defend);
    EXPECT_TRUE(holds(redBattalions(), defend));

    // "BTDB" rallying at a position zone takes the action's formation (9 stored as 7).
    auto* atGate = dynamic_cast<eaCCreateTerrDefenceBatt*>(
        make("BTDB", {"battalion 8", "player 1", "field", "gate", "9", "45"}));
    ASSERT_NE(atGate, nullptr);
    EXPECT_EQ(atGate->formation, 7);
    atGate->perform(nullptr, 1);
    battalion* zone = eventaction::getBattalion(8);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->kind, AP_CTYPE_ZONE);
    EXPECT_FLOAT_EQ(zone->reccePoint.x, 40);
    // The gate stands at height 5, but the rally point keeps height 0; only x and z come from the
    // zone.
    EXPECT_FLOAT_EQ(zone->reccePoint.y, 0);
    EXPECT_FLOAT_EQ(zone->reccePoint.z, 12);
    EXPECT_EQ(zone->formationKind, 7);
    EXPECT_FLOAT_EQ(zone->formationDirection, 45);
    // Rallying at a territory: the drawn formation and the origin stay, the direction is set.
    run("BTDB", {"battalion 9", "player 1", "east", "east", "2", "90"});
    battalion* plain = eventaction::getBattalion(9);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->reccePoint.x, 0);
    EXPECT_FLOAT_EQ(plain->reccePoint.z, 0);
    // The kind is drawn, so only its range 0 to 6 can be checked.
    EXPECT_GE(plain->formationKind, 0);
    EXPECT_LE(plain->formationKind, 6);
    EXPECT_FLOAT_EQ(plain->formationDirection, 90);
    // A defended area that is neither a territory nor a zone makes nothing.
    run("BTDB", {"battalion 4", "player 1", "gate", "field", "1", "0"});
    run("BTDF", {"battalion 4", "player 1", "nowhere", "field"});
    // "gate" will do as a rally point but not as the area to defend, and "nowhere" names nothing
    // at all. Slot 4 is still null from SetUp, so any battalion made would show.
    EXPECT_EQ(eventaction::getBattalion(4), nullptr);
}

TEST_F(battalionActions, SettingsGoToTheSlotsBattalionWithinTheirLimits) {
    run("CBAT", {"battalion 0"});
    battalion* b = eventaction::getBattalion(0);
    ASSERT_NE(b, nullptr);
    // One row per setting: the action, its text value, how to read the field back and the number
    // expected. Everything is read as float so that kinds, angles, counts and the flag share one
    // comparison. The formation kind is limited only from above: 9 becomes 7, while -2 goes
    // through unchanged. The false row follows the true row so that it has a set flag to clear.
    const struct {
        const char* ident;
        const char* value;
        std::function<float()> read;
        float want;
    } cases[] = {
        {"BSRF", "9", [&] { return float(b->formationKind); }, 7},
        {"BSRF", "-2", [&] { return float(b->formationKind); }, -2},
        {"BSRD", "270", [&] { return b->formationDirection; }, 270},
        {"BSRA", "60", [&] { return b->formationArcAngle; }, 60},
        {"BSFR", "4", [&] { return float(b->formationFirstRowNum); }, 4},
        {"BSRM", "2", [&] { return float(b->formationRowMult); }, 2},
        {"BSNP", "11", [&] { return float(b->formationNumPoints); }, 11},
        {"BSBP", "true", [&] { return float(b->persistent); }, 1},
        {"BSBP", "false", [&] { return float(b->persistent); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " " + c.value);
        // These actions name the slot first and the value second, unlike UBAT and BTAU, where the
        // slot comes last.
        run(c.ident, {"battalion 0", c.value});
        EXPECT_FLOAT_EQ(c.read(), c.want);
        // On an empty slot nothing changes and nothing fails.
        run(c.ident, {"battalion 1", c.value});
    }
    run("BSRP", {"battalion 0", "gate"});
    EXPECT_FLOAT_EQ(b->reccePoint.x, 40);
    // A territory gives no rally point, so the x of 40 set from the gate just before must survive.
    // The order of the two calls matters.
    run("BSRP", {"battalion 0", "east"});
    EXPECT_FLOAT_EQ(b->reccePoint.x, 40);
    // Run once on a filled slot and once on an empty one; no state is checked afterwards, so this
    // shows only that both calls return.
    run("BORG", {"battalion 0"});
    run("BORG", {"battalion 1"});
}

TEST_F(battalionActions, EveryBattalionActionKeepsItsFieldsThroughTheArchive) {
    // These actions are made and archived but not performed, so the slots they name can stay
    // empty.
    const std::vector<std::pair<const char*, std::vector<std::string>>> actions = {
        {"CBAT", {"battalion 3"}},
        {"DBAT", {"battalion 3"}},
        {"UBAT", {"4", "medium tank", "battalion 2"}},
        {"BTAU", {"4", "laser", "battalion 2"}},
        {"HBAT", {"Nobody", "battalion 1"}},
        {"RBAT", {"laser", "battalion 1"}},
        {"BTDF", {"battalion 2", "player 1", "east", "field"}},
        {"BTDB", {"battalion 8", "player 1", "field", "gate", "9", "45"}},
        {"BSBP", {"battalion 0", "true"}},
        {"BSRP", {"battalion 0", "gate"}},
        {"BSRF", {"battalion 0", "3"}},
        {"BSRD", {"battalion 0", "90"}},
        {"BSRA", {"battalion 0", "150"}},
        {"BSFR", {"battalion 0", "6"}},
        {"BSRM", {"battalion 0", "2"}},
        {"BSNP", {"battalion 0", "12"}},
        {"BORG", {"battalion 9"}},
    };
    for (const auto& [ident, values] : actions) {
        SCOPED_TRACE(ident);
        eaCGameAction* a = make(ident, values);
        // Through the base type the loop asks only that an object comes back. Field values are
        // compared below for two actions.
        ASSERT_NE(roundTrip<eaCGameAction>(a), nullptr);
    }
    auto* add = dynamic_cast<eaCAddToBattalion*>(make("UBAT", {"4", "medium tank", "battalion 2"}));
    auto loaded = roundTrip<eaCAddToBattalion>(add);
    ASSERT_NE(loaded, nullptr);
    // The loaded action holds the parsed numbers, not the script text: "battalion 2" is slot 2,
    // "medium tank" type 12 and "4" the count.
    EXPECT_EQ(loaded->slot, 2);
    EXPECT_EQ(loaded->type, 12);
    EXPECT_EQ(loaded->count, 4);
    auto* persist = dynamic_cast<eaCSetBattPersistance*>(make("BSBP", {"battalion 0", "true"}));
    // Archived as true, since a flag lost on the way and left false would otherwise pass
    // unnoticed.
    EXPECT_TRUE(roundTrip<eaCSetBattPersistance>(persist)->persistent);
}

} // namespace
