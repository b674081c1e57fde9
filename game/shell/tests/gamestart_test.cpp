// The start and end of a game, the front end's loading, the level list with each level's
// folder, the campaign's steps, the end of a mission and the computer players' names.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "ai/recon.h"
#include "ai/skirmish.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "gui/jxcmenu.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "ingame/ingameoptions.h"
#include "ingame/inputrecorder.h"
#include "ingame/minimap.h"
#include "ingame/persistcursor.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/eventmessages.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "mission/variables.h"
#include "netsystem.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/levelreader.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/missionprobes.h"
#include "tests/support/playertable.h"
#include "tests/support/testmanagers.h"
#include "tests/support/testpanel.h"
#include "tests/support/testscreens.h"
#include "testutil.h"
#include "winmessagebox.h"
#include "world/dummypanel.h"
#include "world/objectmap.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A level of the list, for the start of a game.
levelData* addLevel(int32_t maxPlayers, int32_t credits) {
    levelData* level = new levelData();
    level->maxPlayers = maxPlayers;
    level->startCredits = credits;
    theJx.levels.add(level);
    campaignLevelIndex = theJx.levels.count - 1;
    return level;
}

class gameStart : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        theJx.createParts();
        jxtest::useTestScreens();
    }
    void TearDown() override {
        delete theObjectMap;
        theObjectMap = nullptr;
        delete theMinimap;
        theMinimap = nullptr;
        jxtest::FrontEndTest::TearDown();
    }

    static std::vector<std::pair<int32_t, int32_t>> playersAdded() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t slot = 0; slot < cJxGamePlayers::kSlots; ++slot)
            if (const player* p = cJxGamePlayers::getPlayer(slot))
                out.push_back({p->getKind(), p->getColourIndex()});
        return out;
    }
};

TEST_F(gameStart, PlayersByGameType) {
    using P = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        int32_t type;
        int32_t maxPlayers;
        std::vector<int32_t> slots; // skirmish set-up kinds
        P players;                  // after the neutral player
        int32_t local;
        bool ai;
    } cases[] = {
        // A campaign: one human and one computer player.
        {1, 4, {}, {{1, 0}, {2, 1}}, 1, false},
        // A skirmish level for one player is played the same way.
        {0, 1, {1, 2}, {{1, 0}, {2, 1}}, 1, false},
        // A skirmish: the set-up's slots that hold a player, empty slots skipped.
        {0, 4, {2, 1, 0, 2}, {{2, 1}, {1, 0}, {2, 1}}, 2, true},
    };
    for (const auto& c : cases) {
        jxtest::clearPlayersTable();
        theJx.clearLevelList();
        gameType = c.type;
        for (int32_t i = 0; i < kSkirmishSlots; ++i)
            skirmishSlotKinds[i] = i < int32_t(c.slots.size()) ? c.slots[size_t(i)] : 0;
        addLevel(c.maxPlayers, 750);
        theJx.startGame();
        P expected = {{0, 8}};
        expected.insert(expected.end(), c.players.begin(), c.players.end());
        EXPECT_EQ(playersAdded(), expected) << c.type << " " << c.maxPlayers;
        EXPECT_EQ(player::localPlayerIndex, c.local) << c.type;
        EXPECT_EQ(aiEnabled, c.ai) << c.type;
        EXPECT_EQ(GAME_STATE, GAME_START);
        EXPECT_TRUE(firstFramePending);
        if (c.type == 0 && c.maxPlayers > 1)
            for (int32_t i = 1; i < cJxGamePlayers::getNumPlayers(); ++i)
                EXPECT_EQ(cJxGamePlayers::getPlayer(i)->credits.amount, 750.0f);
        theJx.endGame();
    }
}

TEST_F(gameStart, StartingSeedsTheGeneratorsAndGivesComputerPlayersTheirAi) {
    jxtest::useTestManagers();
    gameType = 0;
    skirmishSlotKinds[0] = 1;
    skirmishSlotKinds[1] = 2;
    addLevel(2, 0);
    gameRandom.setSeed(1);
    effectRandom.setSeed(2);
    // The effectiveness matrix is built anew from the catalogue as it stands at the start.
    buildEffectivenessMatrix();
    const float before = getTypeEffectivenessAverage(2);
    const float speed = objectInfoTable[2]->getMovementSpeed();
    objectInfoTable[2]->setMovementSpeed(speed * 2.0f);
    ASSERT_NE(theJx.panel, nullptr);
    jxtest::markPanelOpen(*theJx.panel, 7);
    theJx.startGame();
    EXPECT_NE(getTypeEffectivenessAverage(2), before);
    objectInfoTable[2]->setMovementSpeed(speed);
    // The names are drawn from the gameplay generator after the seeding; the second stays.
    EXPECT_EQ(effectRandom.getSeed(), 678910 & 0xFFFF);
    // The computer player's pool is its first battalion; it draws nothing.
    oxCRandom reference;
    reference.setSeed(12345);
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
    player* computer = cJxGamePlayers::getPlayer(2);
    ASSERT_NE(computer, nullptr);
    ASSERT_NE(computer->getNullBattalion(), nullptr);
    EXPECT_EQ(computer->getNullBattalion()->getId(), 1);
    // Recon, transport and skirmish managers; the skirmish and the recon manager get (0, 1) and
    // (1, 1).
    aiBoltOnManagerManager* boltOns = computer->getBoltOns();
    ASSERT_NE(boltOns, nullptr);
    std::vector<int32_t> types;
    for (aiBoltOnManager* m = boltOns->first(); m; m = m->next)
        types.push_back(m->typeId);
    EXPECT_EQ(types, (std::vector<int32_t>{21, 22, 23}));
    aiSkirmishManager* skirmish = boltOns->getSkirmishManager();
    ASSERT_NE(skirmish, nullptr);
    EXPECT_TRUE(skirmish->manageTerritories);
    EXPECT_EQ(skirmish->phase, 0);
    aiReconManager* recon = boltOns->getReconManager();
    ASSERT_NE(recon, nullptr);
    EXPECT_TRUE(recon->scouting);
    EXPECT_TRUE(recon->buildRadars);
    EXPECT_FALSE(jxtest::isPanelOpen(*theJx.panel)) << "the game start closed the panel";
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getBoltOns(), nullptr);
    // The minimap, the leader camera and the message log open active, in that order.
    for (int32_t panel : {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B})
        EXPECT_TRUE(theObjectDialog.isActive(panel)) << panel;
    EXPECT_LT(theObjectDialog.getZ(DIALOG_MINIMAP), theObjectDialog.getZ(DIALOG_PANEL_A));
    EXPECT_LT(theObjectDialog.getZ(DIALOG_PANEL_A), theObjectDialog.getZ(DIALOG_PANEL_B));
    EXPECT_NE(theObjectMap, nullptr);
    EXPECT_NE(theMinimap, nullptr);
    EXPECT_NE(gamePanel, nullptr);
    EXPECT_EQ(networkSystem().getNumPlayers(), cJxGamePlayers::getNumPlayers());
    theJx.endGame();
}

TEST_F(gameStart, AGameLeftFromItsMenuEndsThatPauseAndTheNextGamePausesForItsOwn) {
    addLevel(2, 0);
    theJx.startGame();
    pauseGameForMenu();
    theJx.endGame();
    EXPECT_FALSE(menuPauseActive);
    EXPECT_FALSE(inputRecorder::isPaused());
    theJx.startGame();
    pauseGameForMenu();
    EXPECT_EQ(GAME_STATE, GAME_PAUSED);
    EXPECT_TRUE(inputRecorder::isPaused());
    theJx.endGame();
}

// A menu request or leave request left over from before the game never makes the new game
// count as ending (which skips its destroyed objects' death effects).
TEST_F(gameStart, ANewGameStartsWithNoMenuOrLeaveRequestPending) {
    addLevel(2, 0);
    pendingFrontEndDialog = DIALOG_MAIN_MENU;
    leaveRequest = 1;
    theJx.startGame();
    EXPECT_EQ(pendingFrontEndDialog, 0);
    EXPECT_EQ(leaveRequest, 0);
    theJx.endGame();
    // Ending the game asks for the main menu again.
    EXPECT_EQ(pendingFrontEndDialog, DIALOG_MAIN_MENU);
}

// The frame times the last game left (the helicopters' climb averages them) never reach the
// next: a game started after another plays as one started first.
TEST_F(gameStart, ANewGameStartsWithAnEmptyFrameTimeRing) {
    addLevel(2, 0);
    std::fill(std::begin(frameTimes), std::end(frameTimes), 66);
    theJx.startGame();
    EXPECT_EQ(std::vector<int64_t>(std::begin(frameTimes), std::end(frameTimes)),
              (std::vector<int64_t>{0, 0, 0, 0}));
    theJx.endGame();
}

TEST_F(gameStart, EveryOwnerNumbersItsObjectsFromItsOwnThousand) {
    addLevel(2, 0);
    std::fill(std::begin(techLevelTable), std::end(techLevelTable), -5);
    theJx.startGame();
    EXPECT_EQ(std::vector<int32_t>(std::begin(techLevelTable), std::end(techLevelTable)),
              (std::vector<int32_t>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
    theJx.endGame();
}

TEST_F(gameStart, ALobbyLessNetworkStartMakesTheSystemAndLeavingKeepsTheSessionOnlyWhenAsked) {
    ASSERT_TRUE(theJx.startLobbyGame());
    EXPECT_TRUE(networkGame);
    EXPECT_TRUE(networkSystem().isInitialized());
    // Leaving with 46 keeps the networking system for the next game of the session.
    leaveRequest = LEAVE_KEEP_SESSION;
    theJx.endGame();
    EXPECT_TRUE(networkSystem().isInitialized());
    leaveRequest = 1;
    theJx.endGame();
    EXPECT_FALSE(networkSystem().isInitialized());
    networkGame = false;
}

TEST_F(gameStart, ACampaignGameHasNoSkirmishManager) {
    jxtest::useTestManagers();
    gameType = 1;
    addLevel(2, 0);
    theJx.startGame();
    aiBoltOnManagerManager* boltOns = cJxGamePlayers::getPlayer(2)->getBoltOns();
    ASSERT_NE(boltOns, nullptr);
    EXPECT_EQ(boltOns->count(), 2);
    EXPECT_EQ(boltOns->find(23, 0), nullptr);
    EXPECT_TRUE(jxtest::journalOf("testManager::setParameter").empty());
    theJx.endGame();
}

TEST_F(gameStart, ANetworkGameWhosePlayerCountDiffersDoesNotStart) {
    networkGame = true;
    networkSystem().createSP(3);
    addLevel(2, 0);
    GAME_STATE = GAME_FRONTEND;
    ASSERT_NE(the3dEngine, nullptr);
    ASSERT_TRUE(the3dEngine->renderSuspended);
    theJx.startGame();
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_FALSE(firstFramePending);
    EXPECT_TRUE(the3dEngine->renderSuspended);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 0);
    // With the counts equal it starts, each network player by its colour (1 and 2 map to the
    // game's 0 and 1).
    networkSystem().createSP(2);
    theJx.startGame();
    EXPECT_EQ(GAME_STATE, GAME_START);
    // A started game's scene is drawn.
    EXPECT_FALSE(the3dEngine->renderSuspended);
    EXPECT_EQ(playersAdded(), (std::vector<std::pair<int32_t, int32_t>>{{0, 8}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(aiEnabled);
    networkGame = false;
    theJx.endGame();
    networkSystem().destroy();
}

TEST_F(gameStart, EndingAGameLeavesTheMainMenuPendingAndTakesTheGameDown) {
    gameType = 1;
    addLevel(2, 0);
    theJx.startGame();
    gameInProgress = true;
    heroInfo::add("Kestrel", 0, 0, 0, 0, 0);
    // What the level's read kept and the panel the start made.
    levelread::state().techLevel = 5;
    levelread::state().records.push_back(std::make_unique<mapCommObj>());
    ASSERT_NE(gamePanel, nullptr);
    ASSERT_FALSE(waysmith::start());
    new territory(objpos(0, 0, 0), objpos(10, 0, 10));
    terrIterator::createAll();
    attributeMap::addBridgeZone(7, 1, 2);
    theZoneList->addZone(new CZone(nullptr, 0, 0, 0, 0, 5, 0, 5, "gate"));
    theZoneList->addPositionZone(new positionZone(nullptr, 1, 0, 1, "mphero1"));
    // The mission: its host, a shown countdown and a scripted action and condition.
    eventHost = new eventaction();
    eaCCountdown clock(dCString("clock"));
    theCountdownDisplay.show(&clock, 0);
    registerGameAction(new jxtest::probeAction());
    registerGameCondition(new jxtest::probeCondition());
    ASSERT_NE(gameObjectives, nullptr);
    jxtest::clearJournal();
    theJx.endGame();
    EXPECT_EQ(theZoneList->getZoneCount(), 0);
    EXPECT_EQ(theZoneList->getPositionCount(), 0);
    // The territories went with their flags, and the iterators.
    EXPECT_EQ(numTerritories, 0);
    EXPECT_EQ(territories[0], nullptr);
    EXPECT_EQ(terrIterator::get(terrIterator::ALL), nullptr);
    // The bridges' zones are the level's: kept, the next level's would be searched with them.
    EXPECT_EQ(attributeMap::getBridgeZones().count, 0);
    EXPECT_EQ(levelLoader::getTechLevel(), 1);
    EXPECT_TRUE(levelLoader::getRecords().empty());
    EXPECT_EQ(gamePanel, nullptr);
    EXPECT_FALSE(waysmith::isRunning());
    EXPECT_EQ(heroInfo::getCount(), 0);
    EXPECT_EQ(GAME_STATE, GAME_TO_FRONTEND);
    EXPECT_EQ(pendingFrontEndDialog, DIALOG_MAIN_MENU);
    EXPECT_FALSE(gameInProgress);
    EXPECT_EQ(eventHost, nullptr);
    EXPECT_EQ(theMinimap, nullptr);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 0);
    // The host went first, then the countdown display's countdown, then the actions, then the
    // conditions; the objectives and messages later.
    EXPECT_TRUE(jxtest::journalInOrder({"probeAction::~probeAction host 0 countdown 0 conditions 1",
                                        "probeCondition::~probeCondition actions 0",
                                        "testScreen::~testScreen 47"}))
        << ::testing::PrintToString(jxtest::journal());
    EXPECT_EQ(persistantCursor::markerNode, nullptr);
    EXPECT_FALSE(theCountdownDisplay.isShown());
    EXPECT_EQ(gameObjectives, nullptr);
    EXPECT_EQ(gameEventMessages, nullptr);
    // Every dialog went.
    for (int32_t panel : {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B})
        EXPECT_EQ(theObjectDialog.menus[panel], nullptr) << panel;
    // The next tick opens the main menu: active, on top, drawn once.
    theJx.tick();
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_TRUE(theObjectDialog.isActive(DIALOG_MAIN_MENU));
    EXPECT_EQ(jxtest::journalOf("testScreen::draw"),
              std::vector<std::string>{"testScreen::draw 16 9"});
}

TEST_F(gameStart, TheFirstFrontEndLoadShowsTheOpeningSplashesAndLaterOnesTheOthers) {
    context()->log().clear();
    theJx.loadFrontEnd();
    theJx.loadFrontEnd();
    // Each picture screen loads its picture: three splashes and the loading screen, then the two
    // later splashes and the loading screen again.
    std::vector<std::string> pictures;
    for (const oxtest::Call* c : context()->log().all("load"))
        pictures.push_back(c->args.substr(0, c->args.find(',')));
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"splashfirst.tga", "splashsecond.tga", "splashgame.tga",
                                        "load_gen_a.tga", "splashshots.tga", "splashusp.tga",
                                        "load_gen_a.tga"}));
}

TEST_F(gameStart, TheEndOfAMissionRestartsTheCountdownUnlessToldNot) {
    for (int32_t seconds : {-1, 5}) {
        endCountdown.clear();
        jxtest::clearJournal();
        theJx.endGameWithResult(seconds, seconds > 0);
        EXPECT_EQ(isEndCountdownRunning(), seconds != -1) << seconds;
        if (seconds > 0)
            EXPECT_EQ(endCountdown.getDuration(), 5000);
        // The result shows as won (1) or lost (2).
        EXPECT_EQ(cJx::isResultShown(), seconds > 0 ? 1 : 2) << seconds;
    }
}

TEST(cpuNames, EightDistinctNamesTheSameOnEveryMachine) {
    for (int32_t type : {0, 1, 2}) {
        for (int seed = 0; seed < 50; ++seed) {
            gameType = type;
            gameRandom.setSeed(seed);
            oxSRand(unsigned(seed));
            chooseCpuNames();
            std::set<std::string> names;
            for (int32_t slot = 0; slot < 8; ++slot)
                names.insert(getCpuName(slot));
            // "Lumen (CPU)" is in the table twice: the draw compares texts.
            EXPECT_EQ(names.size(), 8u) << type << " " << seed;
            if (type == 0)
                continue;
            // Another machine with the same generator draws the same names.
            std::vector<int32_t> first(cpuNameSlots, cpuNameSlots + 8);
            gameRandom.setSeed(seed);
            chooseCpuNames();
            EXPECT_EQ(std::vector<int32_t>(cpuNameSlots, cpuNameSlots + 8), first);
        }
    }
    EXPECT_STREQ(getCpuName(8), "CPU");
    EXPECT_STREQ(getCpuName(-1), "CPU");
}

// The level list on a game root of the test's own: levels in folders of the search paths, read
// with the editor's symbols (a copy of the game's, so that a test may remove it).
class levelList : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        const std::filesystem::path symbols =
            std::filesystem::canonical(root / "Symbols") / "qedt_sym.h";
        std::filesystem::remove(root / "Symbols");
        std::filesystem::create_directories(root / "Symbols");
        std::filesystem::copy_file(symbols, root / "Symbols" / "qedt_sym.h");
        oxCFile::resetPaths();
        oxCFile::addPath("..\\Symbols");
    }
    void TearDown() override {
        theJx.clearLevelList();
        oxCScript::unloadSymbols();
        oxtest::GameRootTest::TearDown();
    }
    void writeFile(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A level whose header holds the blocks; its briefing names the folder as the title.
    void addLevelFolder(const char* folder, const std::string& blocks, bool briefing) {
        writeFile(std::string(folder) + "/demo02.qlv", "( level (\n" + blocks + "\n) )\n");
        if (briefing)
            writeFile(std::string(folder) + "/demo02.qlv.brf",
                      "briefing ( objective(0, \"" + std::string(folder) +
                          "\") )\nmessages ( )\ntitle ( \"" + folder + "\" )\n");
        oxCFile::addPath((std::string("..\\") + folder).c_str());
    }
};

TEST_F(levelList, EveryLevelKeepsItsFolderAndReadsItsOwnBriefing) {
    addLevelFolder("LevelA", "levelnumber(7) title(\"Header A\")", true);
    addLevelFolder("LevelB", "levelnumber(2)", true);
    addLevelFolder("Empty", "", false);
    std::filesystem::remove(root / "Empty" / "demo02.qlv");
    theJx.readLevelList();
    ASSERT_EQ(theJx.levels.count, 2);
    // Sorted by number.
    EXPECT_STREQ(theJx.levels[0]->fileName, "..\\LevelB\\demo02.qlv");
    EXPECT_STREQ(theJx.levels[1]->fileName, "..\\LevelA\\demo02.qlv");
    EXPECT_EQ(theJx.levels[0]->levelNumber, 2);
    EXPECT_EQ(theJx.levels[1]->levelNumber, 7);
    // Each record took the title and objective of the briefing beside its own file.
    for (int i = 0; i < 2; ++i) {
        const char* folder = i == 0 ? "LevelB" : "LevelA";
        EXPECT_TRUE(theJx.levels[i]->valid);
        EXPECT_STREQ(theJx.levels[i]->title, folder);
        ASSERT_NE(theJx.levels[i]->objectives, nullptr);
        EXPECT_STREQ(theJx.levels[i]->objectives->getObjective(0), folder);
        // "Unknown" became the file's time.
        EXPECT_STRNE(theJx.levels[i]->dateText, "Unknown");
        EXPECT_GT(std::strlen(theJx.levels[i]->dateText), 0u);
    }
    // Read again, the list is rebuilt, not appended to (the records' lists are freed: the leak
    // check of the sanitizer build would find one left).
    theJx.readLevelList();
    EXPECT_EQ(theJx.levels.count, 2);
}

TEST_F(levelList, EqualNumbersKeepTheOrderFoundAndInvalidHeadersReadNoBriefing) {
    addLevelFolder("L1", "levelnumber(5) editorversion(\"Jx Editor.Version 3 Mar 2001\")", true);
    addLevelFolder("L2", "levelnumber(5)", true);
    // The header fails at its second block: the number read before it stays.
    addLevelFolder("L3", "levelnumber(1) 17", true);
    theJx.readLevelList();
    ASSERT_EQ(theJx.levels.count, 3);
    EXPECT_STREQ(theJx.levels[0]->fileName, "..\\L3\\demo02.qlv");
    EXPECT_STREQ(theJx.levels[1]->fileName, "..\\L1\\demo02.qlv");
    EXPECT_STREQ(theJx.levels[2]->fileName, "..\\L2\\demo02.qlv");
    EXPECT_FALSE(theJx.levels[0]->valid);
    EXPECT_STREQ(theJx.levels[1]->dateText, "3 Mar 2001");
    // The invalid level's briefing was not read; the others' were.
    EXPECT_STREQ(theJx.levels[0]->title, "unknown");
    EXPECT_EQ(theJx.levels[0]->objectives->getObjective(0), nullptr);
    EXPECT_STREQ(theJx.levels[1]->title, "L1");
    EXPECT_STREQ(theJx.levels[2]->title, "L2");
}

TEST_F(levelList, ReadingTheBriefingsAgainRenewsTheValidLevelsObjectives) {
    addLevelFolder("LevelA", "levelnumber(1)", true);
    addLevelFolder("LevelB", "levelnumber(2) 17", true);
    theJx.readLevelList();
    ASSERT_EQ(theJx.levels.count, 2);
    // The briefings change on disk; reading again takes the valid level's new one only.
    writeFile("LevelA/demo02.qlv.brf", "briefing ( objective(0, \"new A\") )\n");
    writeFile("LevelB/demo02.qlv.brf", "briefing ( objective(0, \"new B\") )\n");
    theJx.readBriefing();
    ASSERT_NE(theJx.levels[0]->objectives, nullptr);
    EXPECT_STREQ(theJx.levels[0]->objectives->getObjective(0), "new A");
    EXPECT_EQ(theJx.levels[1]->objectives->getObjective(0), nullptr);
}

TEST_F(levelList, NoLevelFileGivesAnEmptyListAndAMissingSymbolHeaderItsBox) {
    theJx.readLevelList();
    EXPECT_EQ(theJx.levels.count, 0);
    std::filesystem::remove(root / "Symbols" / "qedt_sym.h");
    winTestResetBoxes();
    addLevelFolder("LevelA", "levelnumber(1)", false);
    theJx.readLevelList();
    EXPECT_EQ(theJx.levels.count, 0);
    EXPECT_STREQ(winTestLastBoxText(), "File (qedt_sym.h) Load Failure");
    winTestResetBoxes();
}

TEST(campaignSteps, TheCurrentLevelFollowsTheMissionAndTheLevelReachedRises) {
    for (int32_t n : {3, 1, 2, 31})
        addLevel(1, 0)->levelNumber = n;
    const struct {
        int32_t current;
        int32_t reached;
        bool advance;
        bool record;
        int32_t index;
        int32_t reachedAfter;
    } cases[] = {
        {1, 1, false, false, 2, 2},  // the next level, reached
        {2, 5, false, false, 0, 5},  // never lowered
        {3, 3, false, false, -1, 4}, // no level 4 in the list
        {2, 2, true, true, 2, 3},    {2, 2, true, false, 2, 2},
        {31, 9, false, false, 7, 9}, // beyond 30: left alone
    };
    for (const auto& c : cases) {
        campaignLevel = c.current;
        campaignLevelReached = c.reached;
        campaignLevelIndex = 7;
        theJx.selectCampaignLevel(c.advance, c.record);
        EXPECT_EQ(campaignLevelIndex, c.index) << c.current << c.advance << c.record;
        EXPECT_EQ(campaignLevelReached, c.reachedAfter) << c.current << c.advance << c.record;
    }
    theJx.clearLevelList();
}

} // namespace

namespace {

// The staged game root with the screen open and the front end's search paths.
class frontEndLoad : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        C3dEngine::setFrontEndSearchPaths();
    }
    void TearDown() override {
        forgetMenuFrames();
        oxCScript::unloadSymbols();
        theGateway.releaseFonts();
        fence::releaseBitmaps();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        oxtest::GameRootTest::TearDown();
    }
    static oxCNode* menuNode() { return the3dEngine->scene->findNode(oxCName("menu")); }
};

TEST_F(frontEndLoad, EveryLoadReadsTheMenuFramesIntoTheSceneAgain) {
    theJx.loadFrontEnd();
    ASSERT_NE(menuNode(), nullptr);
    EXPECT_FALSE(menuNode()->getOption(OX_NODE_HIDDEN));
    // The end of a game lets the fonts and bitmaps go, cleans the scene and changes the display
    // mode.
    theGateway.releaseFonts();
    fence::releaseBitmaps();
    the3dEngine->cleanScene();
    renderContext->changeMode();
    EXPECT_EQ(menuNode(), nullptr);
    theJx.loadFrontEnd();
    ASSERT_NE(menuNode(), nullptr);
    EXPECT_FALSE(menuNode()->getOption(OX_NODE_HIDDEN));
    jxcMenu menu(dInfo(100, 50, 200, 150, 4, 1, 0));
    menu.enableFrameAnimation();
    menu.openSmallFrame();
    ASSERT_NE(menuFrameAnimator, nullptr);
    EXPECT_EQ(menuFrameAnimator->getMode(), oxANIMATOR_PLAYONCE);
}

} // namespace
