// The event-system host: its player records from the game's players and teams, the battalion
// table, the mission-object counts, a level's script run through the host with the tests' own
// conditions and actions, and a saved host going on with its saved records.
#include "ai/battalion.h"
#include "dString.h"
#include "eaCuewire.h"
#include "eaGameAction.h"
#include "eaGameCondition.h"
#include "eaLogicKinds.h"
#include "eaPlayer.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "mission/variables.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/gameclock.h"
#include "tests/support/levelrecords.h"
#include "tests/support/playertable.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Players in slots 0 (neutral) and those given, each of a kind and a team number (-1: no team);
// the teams live in the game's team list.
void playersWithTeams(const std::vector<std::tuple<int32_t, int32_t, int32_t>>& slots) {
    jxtest::playingPlayerAt(0, 0);
    std::map<int32_t, CTeam*> teams;
    for (const auto& [slot, kind, team] : slots) {
        player* p = jxtest::playingPlayerAt(slot, kind);
        ASSERT_NE(p, nullptr);
        if (team < 0)
            continue;
        if (!teams.count(team)) {
            teams[team] = new CTeam();
            theTeamList->addTeam(teams[team]);
            teams[team]->setTeamNumber(team);
        }
        teams[team]->addPlayer(p);
    }
}

TEST(eventHost, RecordsDescribeTheSlotsPlayersWithTeams) {
    // Slots 1, 2, 5 and 6 hold players; 5 has no team; 6's team is numbered 0. Slots 1 and 3 are
    // of one team numbered 3.
    playersWithTeams({{1, 1, 3}, {2, 2, 1}, {3, 2, 3}, {5, 2, -1}, {6, 1, 0}, {7, 1, 40}});
    eventaction host;
    const eaCPlayer* r = host.getPlayerTable();
    ASSERT_NE(r, nullptr);
    struct Expected {
        int32_t kind, mask, active;
    };
    const Expected expected[eventaction::kPlayers] = {
        {1, 4, 1}, // slot 1: team 3
        {2, 1, 1}, // slot 2: team 1
        {2, 4, 1}, // slot 3: team 3, the mask of slot 1
        {0, 0, 0}, // slot 4: empty
        {0, 0, 0}, // slot 5: no team, as an empty slot
        {1, 0, 1}, // slot 6: team number 0
        {1, 0, 1}, // slot 7: a team number past the 31 a mask holds
        {0, 0, 0},
    };
    for (int i = 0; i < eventaction::kPlayers; ++i) {
        EXPECT_EQ(r[i].kind, expected[i].kind) << "slot " << i + 1;
        EXPECT_EQ(r[i].teamMask, expected[i].mask) << "slot " << i + 1;
        EXPECT_EQ(r[i].active, expected[i].active) << "slot " << i + 1;
        EXPECT_EQ(r[i].gamePlayer, expected[i].active ? cJxGamePlayers::getPlayer(i + 1) : nullptr)
            << "slot " << i + 1;
    }
    EXPECT_NE(host.getSystem(), nullptr);
}

TEST(eventHost, ABattalionLeavesTheTableWhenItGoes) {
    auto* kept = new battalion();
    auto* twice = new battalion();
    eventaction::setBattalion(2, twice);
    eventaction::setBattalion(9, twice);
    eventaction::setBattalion(4, kept);
    // Numbers outside 0..9 hold nothing.
    eventaction::setBattalion(10, kept);
    eventaction::setBattalion(-1, kept);
    EXPECT_EQ(eventaction::getBattalion(10), nullptr);
    EXPECT_EQ(eventaction::getBattalion(-1), nullptr);
    // Without a host: the table is the program's.
    ASSERT_EQ(eventHost, nullptr);
    delete twice;
    EXPECT_EQ(eventaction::getBattalion(2), nullptr);
    EXPECT_EQ(eventaction::getBattalion(9), nullptr);
    EXPECT_EQ(eventaction::getBattalion(4), kept);
    delete kept;
    EXPECT_EQ(eventaction::getBattalion(4), nullptr);
}

TEST(eventHost, OnlyMissionObjectsAreCounted) {
    eventaction host;
    for (int32_t type : {73, 73, 75, 141, 70, 76})
        host.countMissionObject(type);
    const int32_t expected[] = {0, 0, 2, 0, 1};
    for (int32_t type = 71; type <= 75; ++type)
        EXPECT_EQ(host.getMissionObjectCount(type), expected[type - 71]) << type;
    EXPECT_EQ(host.getMissionObjectCount(141), 0);
}

TEST(eventHost, AHostMadeForLoadingHasNoSystemAndItsUpdateDoesNothing) {
    poCPersistence* made = poNDynCreate::poCAbstractFactory::createObject("eventaction");
    auto* host = dynamic_cast<eventaction*>(made);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getSystem(), nullptr);
    EXPECT_EQ(host->getPlayerTable(), nullptr);
    host->update();
    delete host;
}

// ---- a level's script through the host ---------------------------------------------------------

// The counter the level's action raises once per owner and update.
int32_t hits() {
    for (int i = 0; i < eaCCounter::list().count; ++i)
        if (std::string(eaCCounter::list()[i]->getName()) == "hits")
            return eaCCounter::list()[i]->get();
    return -1;
}

class eventHostLevel : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        std::filesystem::create_directories(root / "lvl");
        // The level reads the staged grammar (the root's "grammar" folder is the staged one).
        // One resettable event of every player: it always holds and counts once per owner.
        std::ofstream(root / "lvl" / "mission.qlv")
            << "( level ( title ( \"Probe\" ) eventlist ( event ( eventtype ( \"EVNT\" ) "
               "eventname ( \"every\" ) oneshot ( 0 ) ownerlist ( owner ( ownertype ( \"OWNR\" ) "
               "ownerparameter ( \"players\" ) ) ) conditionlist ( condition ( conditiontype ( "
               "\"ALWY\" ) conditionparameter ( \"current player\" ) ) ) actionlist ( action ( "
               "actiontype ( \"ICTR\" ) actionparameter ( \"hits\" ) ) ) ) ) ) )\n";
        jxtest::addLevel("..\\lvl\\mission.qlv");
        campaignLevelIndex = 0;
        playersWithTeams({{1, 1, 1}, {2, 2, 2}});
    }
    void TearDown() override {
        delete eventHost;
        eventHost = nullptr;
        deleteAllGameActions();
        deleteAllGameConditions();
        theJx.clearLevelList();
        GameRootTest::TearDown();
    }
};

TEST_F(eventHostLevel, TheHostRunsTheLevelsScriptWithTheGamesFactories) {
    eventHost = new eventaction();
    EXPECT_EQ(gameConditions().count, 0); // nothing read before the first update
    eventHost->update();
    EXPECT_EQ(gameConditions().count, 1);
    EXPECT_EQ(gameActions().count, 1);
    EXPECT_EQ(hits(), 2);
}

TEST_F(eventHostLevel, ALoadedHostGoesOnWithItsSavedRecords) {
    eventHost = new eventaction();
    eventHost->update();
    poCArchive out;
    out.openMemory();
    for (int32_t slot = 0; slot <= 2; ++slot) {
        player* p = cJxGamePlayers::getPlayer(slot);
        out.serialize(p, false);
    }
    out.serialize(eventHost, false);
    ASSERT_TRUE(out.close()) << out.getError();

    // The game ends; its players are read back, the host with them.
    delete eventHost;
    eventHost = nullptr;
    deleteAllGameActions();
    deleteAllGameConditions();
    jxtest::deleteTablePlayers();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    for (int32_t slot = 0; slot <= 2; ++slot) {
        player* p = nullptr;
        in.serialize(p, true);
        ASSERT_TRUE(in.claim(p));
        cJxGamePlayers::setPlayer(p, slot);
    }
    eventaction* loaded = nullptr;
    in.serialize(loaded, true);
    ASSERT_TRUE(in.claim(loaded));
    // The host's items are the game's lists' own, the players' teams the team list's (a saved
    // game reads them there).
    for (size_t i = 0; i < in.getNumObjects(); ++i) {
        poCPersistence* o = in.getObject(i);
        if (auto* t = dynamic_cast<CTeam*>(o); t && !in.isClaimed(o) && in.claim(o))
            theTeamList->addTeam(t);
        if (auto* c = dynamic_cast<eaCGameCondition*>(o); c && !in.isClaimed(o) && in.claim(o))
            registerGameCondition(c);
        if (auto* a = dynamic_cast<eaCGameAction*>(o); a && !in.isClaimed(o) && in.claim(o))
            registerGameAction(a);
    }
    ASSERT_TRUE(in.close()) << in.getError();
    eventHost = loaded;
    ASSERT_NE(loaded->getSystem(), nullptr);
    EXPECT_EQ(loaded->getPlayerTable()[1].gamePlayer, cJxGamePlayers::getPlayer(2));

    // Player 2 loses its team now: a new host would leave its slot out, the loaded one keeps
    // the record it saved.
    cJxGamePlayers::getPlayer(2)->getTeam()->removePlayer(cJxGamePlayers::getPlayer(2));
    loaded->update();
    EXPECT_EQ(hits(), 4);
    eaCPlayer fresh[eventaction::kPlayers];
    {
        eventaction rebuilt;
        std::copy(rebuilt.getPlayerTable(), rebuilt.getPlayerTable() + eventaction::kPlayers,
                  fresh);
    }
    EXPECT_EQ(fresh[1].active, 0);
}

TEST_F(eventHostLevel, AWaitHoldsTheEventsNextActionForItsGameTime) {
    // One one-shot event of every player: wait a second, then count.
    std::ofstream(root / "lvl" / "mission.qlv")
        << "( level ( title ( \"Wait\" ) eventlist ( event ( eventtype ( \"EVNT\" ) "
           "eventname ( \"later\" ) oneshot ( 1 ) ownerlist ( owner ( ownertype ( \"OWNR\" ) "
           "ownerparameter ( \"players\" ) ) ) conditionlist ( condition ( conditiontype ( "
           "\"ALWY\" ) conditionparameter ( \"current player\" ) ) ) actionlist ( action ( "
           "actiontype ( \"WAIT\" ) actionparameter ( \"1\" ) ) action ( actiontype ( \"ICTR\" "
           ") actionparameter ( \"hits\" ) ) ) ) ) ) )\n";
    jxtest::fixedStepGameClock();
    eventHost = new eventaction();
    eventHost->update();
    ASSERT_EQ(gameActions().count, 2);
    EXPECT_EQ(hits(), 0);
    // 1 000 ms of game time are 16 steps of 66 ms: the count waits through 15 of them.
    for (int step = 1; step <= 15; ++step) {
        jxtest::stepGameClock(1);
        eventHost->update();
        EXPECT_EQ(hits(), 0) << step;
    }
    jxtest::stepGameClock(1);
    eventHost->update();
    // Each player's queue went on once its own wait was over.
    EXPECT_EQ(hits(), 2);
    for (int step = 0; step < 20; ++step) {
        jxtest::stepGameClock(1);
        eventHost->update();
    }
    EXPECT_EQ(hits(), 2);
}

TEST_F(eventHostLevel, AMissionsEventListOfEveryFamilyLoadsWithoutAReportAndActs) {
    // A one-shot event of player 1 that talks to the player, sets an objective, changes credits
    // and the tech level, forms a battalion, wakes the computer players and wins.
    auto action = [](const char* ident, std::initializer_list<const char*> values) {
        std::string text = std::string("action ( actiontype ( \"") + ident + "\" ) ";
        for (const char* v : values)
            text += std::string("actionparameter ( \"") + v + "\" ) ";
        return text + ") ";
    };
    std::ofstream(root / "lvl" / "mission.qlv")
        << "( level ( title ( \"Families\" ) eventlist ( event ( eventtype ( \"EVNT\" ) "
           "eventname ( \"start\" ) oneshot ( 1 ) ownerlist ( owner ( ownertype ( \"OWNR\" ) "
           "ownerparameter ( \"player 1\" ) ) ) conditionlist ( condition ( conditiontype ( "
           "\"ALWY\" ) conditionparameter ( \"current player\" ) ) ) actionlist ( "
        << action("DTXT", {"Welcome, 100% ready", "current player"})
        << action("SOBJ", {"0", "Take the hill"}) << action("MCRD", {"current player", "500"})
        << action("STLV", {"current player", "9"}) << action("CBAT", {"battalion 0"})
        << action("BSRF", {"battalion 0", "9"}) << action("AION", {"current player"})
        << action("WINS", {"current player"}) << ") ) ) ) )\n";
    auto log = std::make_unique<inventory>(inventory::layoutRecord());
    theObjectDialog.menus[objectDialog::kMessageLog] = log.get();
    newGameObjectives();
    player* one = cJxGamePlayers::getPlayer(1);
    one->credits.max = 100000;
    const float credits = one->credits.amount;
    const bool wasEnabled = aiEnabled;
    aiEnabled = false;
    jxtest::CaptureSink sink;
    gameError.addSink(&sink, false);

    eventHost = new eventaction();
    eventHost->update();
    gameError.removeSink(&sink);
    EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
    EXPECT_EQ(gameActions().count, 8);
    ASSERT_EQ(log->history().size(), 2u);
    EXPECT_EQ(log->history()[0].text, "Welcome, 100% ready");
    EXPECT_EQ(log->history()[1].text, "YOU WIN");
    EXPECT_STREQ(gameObjectives->getObjective(0), "Take the hill");
    EXPECT_FLOAT_EQ(one->credits.amount, credits + 500);
    EXPECT_EQ(one->getTechLevel(), 7);
    battalion* formed = eventaction::getBattalion(0);
    ASSERT_NE(formed, nullptr);
    EXPECT_EQ(formed->owner, one);
    EXPECT_EQ(formed->formationKind, 7);
    EXPECT_TRUE(aiEnabled);
    EXPECT_EQ(cJx::isResultShown(), 1);

    one->removeBattalion(formed, false);
    aiEnabled = wasEnabled;
    cJx::setResultShown(0);
    deleteGameObjectives();
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

} // namespace
