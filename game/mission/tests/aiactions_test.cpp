// The computer-player actions on a small real world: managers started side by side or reused by
// type and key, their parameters in the stated order (the test manager journals them), managers
// ended one at a time, the skirmish and recon managers only as the actions allow, the AI switch,
// stances and preference, attack and build requests with the available counts, and patrol paths.
#include "ai/recon.h"
#include "ai/requestmanager.h"
#include "ai/tests/aiworld.h"
#include "ingame/minimap.h"
#include "mission/aiactions.h"
#include "mission/eventaction.h"
#include "mission/factories.h"
#include "mission/presentationactions.h"
#include "mission/tests/actionarchive.h"
#include "mission/tests/scriptitems.h"
#include "players/patrol.h"
#include "players/zones.h"
#include "tests/support/journal.h"
#include "tests/support/testmanagers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using missiontest::roundTrip;
using missiontest::scriptItems;

// Red acts as player 1 and has a manager list; blue is player 2 and gets none here, so the tests
// use it to see what an action does without one.
class aiActions : public aitest::world {
  protected:
    // Managers of these types journal each setParameter call instead of the real work. As a member
    // it is built before SetUp and destroyed after TearDown, so it covers the whole life of the
    // world.
    jxtest::testManagersFor standIns{4, 7, 8, 10, 11, 15, 17, 23};
    void SetUp() override {
        aitest::world::SetUp();
        giveAi(red);
        red->setBoltOns(new aiBoltOnManagerManager);
        // These are the first zones of their lists, so "field" has the area code 0x10000000 and
        // "gate" 0x40000000. The tests rely on both numbers.
        theZoneList->addZone(new CZone(nullptr, 20, 0, 30, 0, 10, 0, 10, "field"));
        theZoneList->addPositionZone(new positionZone(nullptr, 40, 5, 12, "gate"));
        const objpos points[] = {objpos(5, 0, 5), objpos(50, 0, 5), objpos(50, 0, 50)};
        // Waypoints 0, 1 and 2 form a corner: (5, 5), (50, 5) and (50, 50) on the ground.
        patrolPath::allPaths.push_back(new patrolPath("route", points, 3, 1, 0));
        // The battalion slots are global, so a battalion left by an earlier test would otherwise
        // still be found.
        for (int i = 0; i < eventaction::kBattalions; ++i)
            eventaction::setBattalion(i, nullptr);
        // The AI switch is global too; TearDown puts the saved value back whatever the test did.
        savedSwitch = aiEnabled;
        // Clearing comes last, so entries written during set-up never count as a test's own.
        jxtest::clearJournal();
    }
    void TearDown() override {
        aiEnabled = savedSwitch;
        // Units let go of their paths before the paths are deleted, and both happen before the
        // base world is torn down.
        patrolPath::releaseAllUnits();
        patrolPath::deleteAll();
        theZoneList->clear();
        aitest::world::TearDown();
    }
    eaCGameAction* make(const char* ident, const std::vector<std::string>& values) {
        eaCGameAction* a = createGameAction(items.action(ident, values));
        EXPECT_NE(a, nullptr) << ident;
        return a;
    }
    // The acting player p goes to perform on its own, apart from any "player 1" among the
    // parameter texts, so a test for blue passes 2 as well.
    void run(const char* ident, const std::vector<std::string>& values, unsigned p = 1) {
        make(ident, values)->perform(nullptr, p);
    }
    // The managers of red's list as type:key.
    std::vector<std::string> managers() const {
        // The result follows list order and keeps duplicates, so two managers of type 4 with key 0
        // show as "4:0" twice.
        std::vector<std::string> out;
        for (aiBoltOnManager* m = red->getBoltOns()->first(); m; m = m->next)
            out.push_back(std::to_string(m->typeId) + ":" + std::to_string(m->key));
        return out;
    }
    // Reading also clears the journal, so each call returns just the parameters set since the call
    // before it.
    static std::vector<std::string> parameters() {
        std::vector<std::string> out = jxtest::journalOf("testManager::setParameter");
        jxtest::clearJournal();
        return out;
    }
    // Rebuilds one journal line: param(4, 0, 3) is "testManager::setParameter 4 0 3". The order is
    // type, index, value.
    static std::string param(int type, int index, int value) {
        return "testManager::setParameter " + std::to_string(type) + " " + std::to_string(index) +
               " " + std::to_string(value);
    }
    scriptItems items;
    bool savedSwitch = false;
};

// "ACBM" and its relatives start a new manager on each run, even with equal values, whereas "XSCR"
// in the next test reuses one by type and key.
TEST_F(aiActions, ManagersStartSideBySideWithTheirParametersInOrder) {
    const std::vector<std::string> build = {"player 1", "3", "gun tower", "field", "gate", "", "",
                                            "",         "",  "2",         "30",    "1",    "0"};
    run("ACBM", build);
    run("ACBM", build);
    EXPECT_EQ(managers(), (std::vector<std::string>{"4:0", "4:0"}));
    std::vector<std::string> want;
    const dCString towerWord("gun tower");
    const int32_t type = eventaction::parseObjectType(&towerWord);
    // "gun tower" must parse to a number of at least 32, unlike a unit such as "medium tank",
    // which is 12 here. The test stops if it does not, as the expected lines are built from this
    // number.
    ASSERT_GE(type, 32);
    for (int i = 0; i < 2; ++i) {
        // Each round adds twelve lines: six numbers, two places and four empty places. The size
        // modulo 12 therefore gives indexes 0 to 5 again in the second round, when it starts from
        // 12.
        for (int v : {3, type, 2, 30, 1, 0})
            want.push_back(param(4, int(want.size() % 12), v));
        // The six place names follow the numbers at indexes 6 to 11: "field", "gate", then four
        // empty names that arrive as 0.
        want.push_back(param(4, 6, 0x10000000));
        want.push_back(param(4, 7, 0x40000000));
        for (int place = 8; place < 12; ++place)
            want.push_back(param(4, place, 0));
    }
    EXPECT_EQ(parameters(), want);
    // A unit type builds nothing; blue (no list) nothing either.
    run("ACBM", {"player 1", "3", "laser", "field", "", "", "", "", "", "2", "30", "1", "0"});
    run("ACBM", build, 2);
    EXPECT_EQ(managers().size(), 2u);

    run("AOAM", {"player 1", "2", "medium tank", "20", "1"});
    // The manager's order differs from the script's. The script gives target 2, type, 20, 1; the
    // manager gets 20 first, then type 12, then target 2, then 1. The exact match also shows that
    // the two refused "ACBM" runs set no parameter.
    EXPECT_EQ(parameters(), (std::vector<std::string>{param(15, 0, 20), param(15, 1, 12),
                                                      param(15, 2, 2), param(15, 3, 1)}));
    // A target slot without a player starts nothing.
    run("AOAM", {"player 1", "6", "medium tank", "20", "1"});
    run("AOAM", {"player 1", "11", "medium tank", "20", "1"});
    // Two managers from "ACBM" and one from the first "AOAM" make three; targets 6 and 11 added
    // none.
    EXPECT_EQ(managers().size(), 3u);
    run("ATAM", {"player 1", "2", "45", "true"});
    // The word "true" reaches the manager as 1, and the script's 45 moves ahead of its target slot
    // 2.
    EXPECT_EQ(parameters(),
              (std::vector<std::string>{param(10, 0, 45), param(10, 1, 2), param(10, 2, 1)}));
    run("ADSM", {"player 1", "4", "true", "60", "15"});
    EXPECT_EQ(parameters(), (std::vector<std::string>{param(8, 0, 60), param(8, 1, 15),
                                                      param(8, 2, 4), param(8, 3, 1)}));
}

// The script's texts are the type words, the player, the period (10), the key (5) and then seven
// values. The key tells apart managers of one type.
TEST_F(aiActions, AScriptOfOneTypeAndKeyRunsOnceAndEndsAlone) {
    run("XSCR",
        {"Territory : Take by raid", "player 1", "10", "5", "1", "2", "3", "4", "5", "6", "7"});
    run("XSCR",
        {"Territory : Take by raid", "player 1", "10", "5", "9", "9", "9", "9", "9", "9", "9"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"17:5"}));
    const std::vector<std::string> set = parameters();
    // Two runs of seven values give fourteen lines although only one manager exists. Entry 7 is
    // the second run's first value, 9, so the running manager took the new values.
    ASSERT_EQ(set.size(), 14u);
    EXPECT_EQ(set[7], param(17, 0, 9));
    // The bunker manager cannot be made; an unknown word names no type.
    run("XSCR",
        {"Bunker : Bunker manager", "player 1", "10", "5", "1", "2", "3", "4", "5", "6", "7"});
    run("XSCR", {"Nothing", "player 1", "10", "5", "1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"17:5"}));

    // Key 2 is used by types 10 and 17, and type 17 now has keys 5 and 2. Managers are the same
    // only when both numbers match.
    run("XSCR", {"Territory : Attack of territories", "player 1", "0", "2"});
    run("XSCR", {"Territory : Take by raid", "player 1", "0", "2"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"17:5", "10:2", "17:2"}));
    // Ending the middle one leaves the others.
    run("ESCR", {"Territory : Attack of territories", "player 1", "2"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"17:5", "17:2"}));
    // Neither run finds a manager to end: there is none of the bunker type, and type 17 has no key
    // 7.
    run("ESCR", {"Bunker : Bunker manager", "player 1", "5"});
    run("ESCR", {"Territory : Take by raid", "player 1", "7"});
    EXPECT_EQ(managers().size(), 2u);
}

// The second "ASKM" with "false" leaves a single journal line with value 1, so a running skirmish
// manager is neither doubled nor changed.
TEST_F(aiActions, TheSkirmishManagerStartsOnceAndReconSettingsNeedARecon) {
    run("ASKM", {"player 1", "true"});
    run("ASKM", {"player 1", "false"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"23:0"}));
    EXPECT_EQ(parameters(), (std::vector<std::string>{param(23, 0, 1)}));
    // Red has no recon manager here, and the action does not start one to hold the settings.
    run("AIRS", {"player 1", "true", "false", "true"});
    EXPECT_EQ(managers(), (std::vector<std::string>{"23:0"}));
    EXPECT_TRUE(parameters().empty());
}

// "AIRS" sets the acting player's own recon manager's three switches, in their order.
TEST_F(aiActions, ReconSettingsReachTheRealReconManager) {
    // The manager is added directly because "AIRS" only changes one that exists. The cast makes
    // sure that it is the real class, whose switches can be read.
    auto* recon =
        dynamic_cast<aiReconManager*>(red->getBoltOns()->addBoltOn(aiBoltOnManager::kRecon, 5, 0));
    ASSERT_NE(recon, nullptr);
    run("AIRS", {"player 1", "false", "true", "false"});
    EXPECT_FALSE(recon->scouting);
    EXPECT_TRUE(recon->buildRadars);
    EXPECT_FALSE(recon->useTerritoryMarks);
    // This run inverts all three values of the first, so each switch is seen both on and off and a
    // swapped pair would show.
    run("AIRS", {"player 1", "true", "false", "true"});
    EXPECT_TRUE(recon->scouting);
    EXPECT_FALSE(recon->buildRadars);
    EXPECT_TRUE(recon->useTerritoryMarks);
    // Another player's script leaves it alone.
    run("AIRS", {"player 2", "false", "false", "false"}, 2);
    EXPECT_TRUE(recon->scouting);
}

TEST_F(aiActions, TheSwitchStancesAndPreferenceOfTheActingPlayer) {
    // The switch starts off so that the first run has a visible effect. The second, for the other
    // player, shows that the action sets the switch and does not toggle it.
    aiEnabled = false;
    eaCGameAction* on = make("AION", {"players"});
    on->perform(nullptr, 1);
    EXPECT_TRUE(aiEnabled);
    on->perform(nullptr, 2);
    EXPECT_TRUE(aiEnabled);
    // The first number is the attack stance, the second the defence stance; different values would
    // reveal a swap.
    run("AISS", {"player 1", "3", "1"});
    EXPECT_EQ(red->aiAttackStance, 3);
    EXPECT_EQ(red->aiDefenceStance, 1);
    // The comparison is exact: "Raid" gives 0, while "raid", another word and an empty text all
    // give 1.
    const struct {
        const char* word;
        int32_t preference;
    } cases[] = {{"Raid", 0}, {"raid", 1}, {"Progressive", 1}, {"", 1}};
    for (const auto& c : cases) {
        run("SKPR", {"player 1", c.word});
        EXPECT_EQ(red->skirmishPreference, c.preference) << c.word;
    }
}

TEST_F(aiActions, BuildRequestsLowerTheAvailableCountsOnlyWhenTheyAreMade) {
    const dCString towerWord("gun tower");
    const int32_t tower = eventaction::parseObjectType(&towerWord);
    // The limits give known starting counts, 5 towers and 6 tanks, from which the steps below
    // subtract.
    red->setTypeLimit(tower, 5);
    red->setTypeLimit(12, 6);
    // An area zone is no place to build: nothing is requested.
    run("BOAL", {"gun tower", "field", "player 1"});
    EXPECT_EQ(red->getAllowance(tower), 5);
    // "gate" is a position zone and so a valid place; the one request takes the tower count from 5
    // to 4.
    run("BOAL", {"gun tower", "gate", "player 1"});
    EXPECT_EQ(red->getAllowance(tower), 4);
    // A building is not constructed as a unit; no count, no request.
    run("CONS", {"player 1", "2", "gun tower"});
    run("CONS", {"player 1", "0", "medium tank"});
    EXPECT_EQ(red->getAllowance(tower), 4);
    EXPECT_EQ(red->getAllowance(12), 6);
    // Two tanks are requested at once, so the count falls by the number asked for, from 6 to 4.
    run("CONS", {"player 1", "2", "medium tank"});
    EXPECT_EQ(red->getAllowance(12), 4);
    // "CUAF" asks for a single unit, which takes the tank count from 4 to 3.
    run("CUAF", {"medium tank", "Nobody"});
    EXPECT_EQ(red->getAllowance(12), 3);
    // Blue has no resource manager.
    const int32_t blueBefore = blue->getAllowance(12);
    run("CONS", {"player 2", "2", "medium tank"}, 2);
    EXPECT_EQ(blue->getAllowance(12), blueBefore);
}

TEST_F(aiActions, AnAttackOnANamedObjectIsQueuedForTheComputerPlayer) {
    aitest::unit* target = aitest::world::make(blue, aitest::kTank, objpos(30, 0, 30));
    // "Nobody" names no object, so the first run must queue nothing. The target's handle is then
    // written into the same action by hand, which stands for a name that resolves.
    auto* attack = dynamic_cast<eaCAttackNamedObject*>(make("ATNO", {"player 1", "Nobody"}));
    ASSERT_NE(attack, nullptr);
    attack->perform(nullptr, 1);
    EXPECT_TRUE(takeRequests(red).empty());
    attack->target = uint32_t(target->handleRecord.handle);
    attack->perform(nullptr, 1);
    const std::vector<aitest::queuedRequest> queued = takeRequests(red);
    // The list was empty after the first run, so the one request found here belongs to the second.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, AP_ACTION_ATTACK);
    EXPECT_EQ(queued[0].context, AP_CTYPE_UNIT);
    EXPECT_EQ(queued[0].target, attack->target);
    EXPECT_EQ(queued[0].persistent, -1);
}

TEST_F(aiActions, UnitsAndBattalionsJoinAndLeavePatrolPaths) {
    patrolPath* route = patrolPath::findByName("route");
    ASSERT_NE(route, nullptr);
    // From (48, 45) waypoint 2 at (50, 50) is about 5 away and waypoint 1 at (50, 5) about 40, so
    // joining must choose index 2.
    aitest::unit* scout = aitest::world::make(red, aitest::kTank, objpos(48, 0, 45));
    auto* assign = dynamic_cast<eaCAssignToPath*>(make("MVTP", {"Nobody", "route"}));
    ASSERT_NE(assign, nullptr);
    // The path name is resolved when the action is made, so the action already holds the pointer
    // before it is performed.
    EXPECT_EQ(assign->path, route);
    assign->unit = uint32_t(scout->handleRecord.handle);
    assign->perform(nullptr, 1);
    ASSERT_NE(scout->patrolLink, nullptr);
    EXPECT_EQ(scout->patrolLink->path, route);
    // The nearest waypoint is the current one.
    EXPECT_EQ(scout->patrolLink->index, 2);
    EXPECT_EQ(route->units.count, 1);
    run("PTSP", {"route"});
    EXPECT_FALSE(route->isActive());
    run("PTGO", {"route"});
    EXPECT_TRUE(route->isActive());
    // A name without a path must pass without effect.
    run("PTGO", {"no such path"});
    // An unknown path: the unit leaves its path and follows none.
    auto* leave = dynamic_cast<eaCAssignToPath*>(make("MVTP", {"Nobody", "no such path"}));
    leave->unit = assign->unit;
    leave->perform(nullptr, 1);
    EXPECT_EQ(scout->patrolLink, nullptr);
    EXPECT_EQ(route->units.count, 0);

    // Slot 4 is still empty at this first run, so there is nothing to join. "CBAT" then creates
    // the battalion and the same action takes effect.
    run("PTJN", {"battalion 4", "route", "2"});
    run("CBAT", {"battalion 4"});
    battalion* b = eventaction::getBattalion(4);
    ASSERT_NE(b, nullptr);
    run("PTJN", {"battalion 4", "route", "2"});
    EXPECT_EQ(b->patrolPath, route);
    // Saved with the level's paths, the action keeps its path, slot and start value.
    auto* join = dynamic_cast<eaCJoinPatrolPath*>(make("PTJN", {"battalion 4", "route", "2"}));
    // The route is named as a known object on both sides, so the loaded action points to the same
    // path and not to a copy.
    auto loaded = roundTrip<eaCJoinPatrolPath>(join, {route});
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->path, route);
    EXPECT_EQ(loaded->slot, 4);
    EXPECT_EQ(loaded->start, 2);
}

// The names that find nothing, such as "no such path", keep these actions free of pointers to
// paths or territories, because the round trips here declare no known objects.
TEST_F(aiActions, EveryComputerPlayerActionKeepsItsFieldsThroughTheArchive) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> actions = {
        {"ACBM", {"player 1", "3", "gun tower", "field", "gate", "", "", "", "", "2", "30", "1"}},
        {"AOAM", {"player 1", "2", "medium tank", "20", "1"}},
        {"ATPM", {"player 1", "60", "2", "30", "10"}},
        {"ATAM", {"player 1", "2", "45", "true"}},
        {"ATRM", {"player 1", "1", "true", "3", "40"}},
        {"ADSM", {"player 1", "4", "true", "60", "15"}},
        {"ATDM", {"player 1", "nowhere", "20"}},
        {"AUGM", {"player 1", "10", "-1", "-2", "40", "50", "60", "5"}},
        {"ASKM", {"player 1", "true"}},
        {"AIRS", {"player 1", "true", "false", "true"}},
        {"XSCR",
         {"Territory : Take by raid", "player 1", "10", "5", "1", "2", "3", "4", "5", "6", "7"}},
        {"ESCR", {"Territory : Take by raid", "player 1", "5"}},
        {"AISS", {"player 1", "3", "1"}},
        {"SKPR", {"player 1", "Raid"}},
        {"AION", {"players"}},
        {"ATNO", {"player 1", "Nobody"}},
        {"BOAL", {"gun tower", "gate", "player 1"}},
        {"CONS", {"player 1", "2", "medium tank"}},
        {"CUAF", {"medium tank", "Nobody"}},
        {"MVTP", {"Nobody", "no such path"}},
        {"PTGO", {"no such path"}},
        {"PTSP", {"no such path"}},
        {"PTJN", {"battalion 4", "no such path", "2"}},
    };
    for (const auto& [ident, values] : actions) {
        SCOPED_TRACE(ident);
        // With the base class as T, the cast fits any action, so the check here is that the action
        // loads and writes the same bytes again.
        ASSERT_NE(roundTrip<eaCGameAction>(make(ident, values)), nullptr);
    }
    // A field left out of both saving and loading would still give equal bytes, so two actions are
    // also compared by value.
    auto* build = dynamic_cast<eaCBuildObject*>(make("BOAL", {"gun tower", "gate", "player 1"}));
    auto loaded = roundTrip<eaCBuildObject>(build);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->buildingType, build->buildingType);
    // "gate" is position zone 0, so its code is the kind bits alone.
    EXPECT_EQ(uint32_t(loaded->place), 0x40000000u);
    auto* script =
        dynamic_cast<eaCExecuteScript*>(make("XSCR", {"Territory : Take by raid", "player 1", "10",
                                                      "5", "1", "2", "3", "4", "5", "6", "7"}));
    auto back = roundTrip<eaCExecuteScript>(script);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->managerType, 17);
    EXPECT_EQ(back->key, 5);
    EXPECT_EQ(back->period, 10);
    EXPECT_EQ(back->values[6], 7);
}

} // namespace

namespace {

TEST_F(aiActions, ATerritoryDefenceManagerIsBoundToAnExistingTerritoryOnly) {
    // The name needs six bytes, five letters and the terminator.
    territories[2]->name = new char[6];
    std::strcpy(territories[2]->name, "south");
    // "field" exists, but as an area zone and not as a territory, so it starts nothing, just like
    // the unknown "nowhere".
    run("ATDM", {"player 1", "field", "20"});
    run("ATDM", {"player 1", "nowhere", "20"});
    EXPECT_TRUE(managers().empty());
    run("ATDM", {"player 1", "south", "20"});
    ASSERT_EQ(managers(), (std::vector<std::string>{"7:0"}));
    EXPECT_EQ(parameters(), (std::vector<std::string>{param(7, 0, 20)}));
    // The territory is bound to the manager itself and is not journalled as a parameter, which is
    // why only the 20 appears above.
    EXPECT_EQ(red->getBoltOns()->first()->getTerritory(), territories[2]);
}

TEST_F(aiActions, APingFollowsALiveNamedObjectOnceAndGoesWithIt) {
    minimap map;
    // The global points to a local minimap, so it must be reset before the test returns and the
    // map is destroyed.
    theMinimap = &map;
    aitest::unit* scout = aitest::world::make(red, aitest::kTank, objpos(20, 0, 20));
    auto* on = dynamic_cast<eacActivatePingNamed*>(createGameAction(items.action("PINU", {"x"})));
    auto* off =
        dynamic_cast<eacDeActivatePingNamed*>(createGameAction(items.action("PNOF", {"x"})));
    ASSERT_TRUE(on && off);
    // "x" stands for no object in this world, so both actions get the scout's handle by hand. They
    // must share it for the second to find the first one's ping.
    on->hero = off->hero = uint32_t(scout->handleRecord.handle);
    on->perform(nullptr, 1);
    // Performing the action again for the same object must not add a second ping; the count stays
    // at 1, and one removal clears it.
    on->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 1);
    off->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 0);
    theMinimap = nullptr;
}

} // namespace
