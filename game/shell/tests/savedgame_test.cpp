// The whole saved game's archive: what a game holds beside its objects (players, territories,
// heroes, the computer players' names, panel values, the root's record, the mission's clock, the
// leader camera's objects) reads back into an emptied game and writes the same bytes again; every
// cut of it fails; a load of a missing or damaged save leaves the front end with its reason; the
// development key's quick save shows its text over the scene, then writes the save.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/buildingmanager.h"
#include "ai/defencemanager.h"
#include "ai/resourcemanager.h"
#include "ai/resourcetables.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "ingame/leadercam.h"
#include "ingame/minimap.h"
#include "mission/countdowndisplay.h"
#include "neterror.h"
#include "oxrendercontext.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "recordingcontext.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/savegame.h"
#include "shell/textstrings.h"
#include "shell/timers.h"
#include "syspath.h"
#include "tests/support/levelrecords.h"
#include "tests/support/playertable.h"
#include "testutil.h"
#include "world/objecthandler.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class savedGame : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        jxtest::clearPlayersTable();
        jxtest::addLevel("demo02.qlv");
        jxtest::addLevel("level01.qlv");
        if (!theObjectHandler) {
            theObjectHandler = new jxCObjectHandler();
            ownHandler = true;
        }
        campaignLevelIndex = 1;
        jxtest::playingPlayerAt(0, 0);
        jxtest::localPlayerAt(1);
        jxtest::playingPlayerAt(2, 2);
        jxtest::playingPlayerAt(3, 2);
        cJxGamePlayers::getPlayer(1)->setCredits(4321);
        cJxGamePlayers::getPlayer(3)->setCredits(99);
        // The minimap holds the players' table; its third update refreshes it.
        theMinimap = new minimap();
        for (int i = 0; i < 3; ++i)
            theMinimap->update();
        new territory(objpos(0, 0, 0), objpos(32, 0, 64));
        new territory(objpos(32, 0, 0), objpos(64, 0, 64));
        heroInfo::add("Brann", 1, 2, 300, 0, 0);
        heroInfo::add("Ilse", 0, 1, 250, 1, 0);
        for (int32_t i = 0; i < 8; ++i)
            cpuNameSlots[i] = 19 - i;
        theJx.panelState[0] = 3;
        theJx.panelState[1] = 7;
        ceaseFire = 1;
    }
    void TearDown() override {
        clearBeforeLoad();
        delete theMinimap;
        theMinimap = nullptr;
        jxtest::clearPlayersTable();
        if (ownHandler) {
            delete theObjectHandler;
            theObjectHandler = nullptr;
        }
        delete theTeamList;
        theTeamList = nullptr;
        theJx.clearLevelList();
        campaignLevelIndex = -1;
        theJx.panelState[0] = theJx.panelState[1] = 0;
        ceaseFire = 0;
        std::memset(cpuNameSlots, 0, sizeof cpuNameSlots);
        GameRootTest::TearDown();
    }
    static std::vector<unsigned char> write() {
        poCArchive out;
        out.openMemory();
        theJx.serializeGame(out, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    // Into an emptied game, as loading a save does; true when the bytes read back soundly.
    static bool read(const std::vector<unsigned char>& bytes) {
        clearBeforeLoad();
        theJx.panelState[0] = theJx.panelState[1] = 0;
        ceaseFire = 0;
        std::memset(cpuNameSlots, 0, sizeof cpuNameSlots);
        poCArchive in;
        if (!in.openMemory(bytes.data(), bytes.size()))
            return false;
        theJx.serializeGame(in, true);
        return in.close();
    }
    bool ownHandler = false;
};

TEST_F(savedGame, WhatIsReadIsTheGameThatWasWrittenAndWritesTheSameBytes) {
    const std::vector<unsigned char> bytes = write();
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(cJxGamePlayers::getNumPlayers(), 4);
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->credits.amount, 4321.0f);
    EXPECT_EQ(cJxGamePlayers::getPlayer(3)->credits.amount, 99.0f);
    EXPECT_TRUE(cJxGamePlayers::getPlayer(2)->isComputer());
    EXPECT_EQ(getLocalPlayer(), cJxGamePlayers::getPlayer(1));
    EXPECT_EQ(numTerritories, 2);
    ASSERT_EQ(heroInfo::getCount(), 2);
    EXPECT_STREQ(heroInfo::get(1)->getName(), "Ilse");
    EXPECT_EQ(cpuNameSlots[7], 12);
    EXPECT_EQ(theJx.panelState[1], 7);
    EXPECT_EQ(ceaseFire, 1);
    // A save right after loading is the same save.
    EXPECT_EQ(write(), bytes);
}

// A joined territory's home flag is hidden with the dead mark, which the flag's own record does not
// keep: the read table marks it again, and only it, so that the game plays on (and saves again)
// as it was.
TEST_F(savedGame, AJoinedTerritorysHomeFlagReadsBackWithTheDeadMark) {
    terrFlag* main = territories[0]->homeFlag;
    ASSERT_NE(main, nullptr);
    territories[1]->attachToFlag(main);
    ASSERT_NE(territories[1]->homeFlag->flags & game_object::kKilledFlag, 0u);
    const std::vector<unsigned char> bytes = write();
    ASSERT_TRUE(read(bytes));
    ASSERT_NE(territories[1], nullptr);
    EXPECT_EQ(territories[1]->currentFlag, territories[0]->homeFlag);
    EXPECT_NE(territories[1]->homeFlag->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(territories[0]->homeFlag->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(write(), bytes);
}

// A territory's flag names its owner, so a computer player and its managers are read inside the
// saved territory table, before its entries are filed: the managers still take the territories
// they name, whichever side of the flag's entry, its flag and upgrade tables the territories'
// flags (the first entry's too, whose own fields the table comes before), and its queue of
// captures the flags it held.
TEST_F(savedGame, ComputerPlayersManagersReadInsideTheTerritoryTableKeepTheirTerritories) {
    new territory(objpos(0, 0, 64), objpos(64, 0, 128), 2, objpos(32, 0, 96));
    ASSERT_EQ(numTerritories, 3);
    player* cpu = cJxGamePlayers::getPlayer(2);
    ASSERT_TRUE(cpu->isComputer());
    ASSERT_EQ(territories[2]->homeFlag->owner, cpu);
    cpu->setNullBattalion(new nullBattalion(cpu));
    cpu->setResourceManager(new aiResourceManager(cpu));
    cpu->setBoltOns(new aiBoltOnManagerManager);
    const struct {
        int32_t type;
        int entry;
    } managers[] = {
        {aiBoltOnManager::kTerritoryDefence, 0},
        {aiBoltOnManager::kTerritoryDefence, 2},
        {aiBoltOnManager::kBuilding, 1},
        {aiBoltOnManager::kBuilding, 2},
    };
    for (const auto& m : managers) {
        aiBoltOnManager* added = cpu->getBoltOns()->addBoltOn(m.type, 0, 0);
        ASSERT_NE(added, nullptr);
        if (auto* building = dynamic_cast<aiBuildingManager*>(added))
            building->where = territories[m.entry];
        else
            added->setTerritory(territories[m.entry]);
    }
    auto* queued =
        dynamic_cast<flagResourceTable*>(cpu->getResourceManager()->table(resourceTable::kFlags));
    ASSERT_NE(queued, nullptr);
    for (int entry : {2, 0})
        queued->addObject(territories[entry]->homeFlag, 1 + entry);
    ASSERT_EQ(queued->getCaptureQueue().size(), 2u);
    const std::vector<unsigned char> bytes = write();
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(numTerritories, 3);
    cpu = cJxGamePlayers::getPlayer(2);
    ASSERT_EQ(territories[2]->homeFlag->owner, cpu);
    ASSERT_NE(cpu->getBoltOns(), nullptr);
    std::vector<std::pair<int32_t, int>> read;
    for (aiBoltOnManager* m = cpu->getBoltOns()->first(); m; m = m->next) {
        auto* building = dynamic_cast<aiBuildingManager*>(m);
        const territory* where = building ? building->where : m->getTerritory();
        ASSERT_NE(where, nullptr) << "type " << m->typeId;
        read.emplace_back(m->typeId, territory::indexOf(where));
    }
    ASSERT_EQ(read.size(), std::size(managers));
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].first, managers[i].type) << i;
        EXPECT_EQ(read[i].second, managers[i].entry) << i;
    }
    aiResourceManager* resources = cpu->getResourceManager();
    ASSERT_NE(resources, nullptr);
    auto* flags = dynamic_cast<flagResourceTable*>(resources->table(resourceTable::kFlags));
    auto* upgrades =
        dynamic_cast<upgradeResourceTable*>(resources->table(resourceTable::kUpgrades));
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(upgrades, nullptr);
    ASSERT_EQ(flags->getRecords().size(), 3u);
    ASSERT_EQ(upgrades->getTerritories().size(), 3u);
    for (size_t entry = 0; entry < 3; ++entry) {
        ASSERT_NE(territories[entry]->homeFlag, nullptr) << entry;
        EXPECT_EQ(flags->getRecords()[entry].flag, territories[entry]->homeFlag) << entry;
        EXPECT_EQ(upgrades->getTerritories()[entry].flag, territories[entry]->homeFlag) << entry;
    }
    EXPECT_EQ(flags->getCaptureQueue(),
              (std::vector<terrFlag*>{territories[2]->homeFlag, territories[0]->homeFlag}));
    EXPECT_EQ(write(), bytes);
}

// A building manager's places name the level's zones and positions, which the saved game holds in
// the game root's record, after the computer players: read before it, they are checked against the
// started level's list, and the load does not empty it first.
TEST_F(savedGame, ABuildingManagersPlacesAtTheLevelsPositionsReadBack) {
    ASSERT_NE(theZoneList, nullptr);
    theZoneList->addPositionZone(new positionZone(nullptr, 12, 0, 20, "bunker a"));
    theZoneList->addZone(new CZone(nullptr, 30, 0, 30, 0, 8, 0, 8, "bunker b"));
    player* cpu = cJxGamePlayers::getPlayer(2);
    cpu->setResourceManager(new aiResourceManager(cpu));
    cpu->setBoltOns(new aiBoltOnManagerManager);
    aiBoltOnManager* m = cpu->getBoltOns()->addBoltOn(aiBoltOnManager::kBuilding, 0, 0);
    ASSERT_NE(m, nullptr);
    const int32_t refs[] = {aiBuildingManager::kPositionRef, aiBuildingManager::kZoneRef};
    for (int32_t i = 0; i < 2; ++i)
        m->setParameter(6 + i, refs[i]);
    const std::vector<unsigned char> bytes = write();
    ASSERT_TRUE(read(bytes));
    auto* building =
        dynamic_cast<aiBuildingManager*>(cJxGamePlayers::getPlayer(2)->getBoltOns()->first());
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->places[0].target, refs[0]);
    EXPECT_EQ(building->places[1].target, refs[1]);
    EXPECT_EQ(building->placeCount, 2);
    EXPECT_EQ(theZoneList->getPositionCount(), 1);
    EXPECT_EQ(write(), bytes);
}

// A saved game holds its objects before the game root and its clock: a unit's stopwatch read
// from it counts on from its saved reading on the loaded clock, not on the clock of the level the
// load started, however far apart the two stand.
TEST_F(savedGame, AStopwatchReadBeforeTheGameClockCountsOnFromItsSavedReading) {
    new territory(objpos(0, 0, 64), objpos(64, 0, 128), 2, objpos(32, 0, 96));
    terrFlag* flag = territories[2]->homeFlag;
    ASSERT_NE(flag, nullptr);
    gameClock.init();
    gameClock.skipAhead(4000);
    flag->idleWatch.reset();
    flag->idleWatch.resume();
    gameClock.skipAhead(1320);
    ASSERT_EQ(flag->idleWatch.getElapsed(), 1320);
    const std::vector<unsigned char> bytes = write();
    for (const int64_t startedAt : {int64_t(0), int64_t(9000)}) {
        // The started level's clock.
        gameClock.init();
        gameClock.skipAhead(startedAt);
        ASSERT_TRUE(read(bytes)) << startedAt;
        ASSERT_EQ(gameClock.getTime(), 5320);
        flag = territories[2]->homeFlag;
        ASSERT_NE(flag, nullptr);
        EXPECT_TRUE(flag->idleWatch.isRunning());
        EXPECT_EQ(flag->idleWatch.getElapsed(), 1320) << "level clock at " << startedAt;
        EXPECT_TRUE(write() == bytes) << "level clock at " << startedAt;
        gameClock.skipAhead(66);
        EXPECT_EQ(flag->idleWatch.getElapsed(), 1386) << "level clock at " << startedAt;
    }
    gameClock.init();
}

// The computer players search the territories through the shared iterators, which the load
// deletes with the started level's territories: the read table has them again.
TEST_F(savedGame, TheReadTerritoryTableCanBeSearchedAgain) {
    new territory(objpos(0, 0, 64), objpos(64, 0, 128), 2, objpos(32, 0, 96));
    terrIterator::createAll();
    ASSERT_TRUE(read(write()));
    player* cpu = cJxGamePlayers::getPlayer(2);
    terrIterator* mine = terrIterator::get(terrIterator::MINE);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(terrIterator::get(terrIterator::USE_LIST), nullptr);
    std::vector<territory*> found;
    int cursor = 0;
    for (territory* t = mine->first(&cursor, cpu); t; t = mine->next(&cursor, cpu))
        found.push_back(t);
    EXPECT_EQ(found, std::vector<territory*>{territories[2]});
}

// The mission's clock reads back shown and in the style it was shown in (the display's own record
// leaves the style out); a style no script word gives fails the load.
TEST_F(savedGame, TheCountdownClockReadsBackInItsStyle) {
    struct Case {
        int32_t style;
        bool reads;
    };
    for (const Case c : {Case{2, true}, Case{1, true}, Case{3, false}, Case{-1, false}}) {
        theCountdownDisplay.show(nullptr, c.style);
        const std::vector<unsigned char> bytes = write();
        theCountdownDisplay.show(nullptr, 0);
        EXPECT_EQ(read(bytes), c.reads) << "style " << c.style;
        if (c.reads) {
            EXPECT_TRUE(theCountdownDisplay.isShown()) << "style " << c.style;
            EXPECT_EQ(theCountdownDisplay.getStyle(), c.style);
            EXPECT_EQ(write(), bytes) << "style " << c.style;
        }
    }
    theCountdownDisplay.show(nullptr, 0);
    countdownDisplay::resetList();
}

// The leader camera's leader and shown object read back as the open panel's, the object shown
// without a time limit, whatever the panel showed before the load; an object gone before the save
// reads back as none, and a save right after the load writes the same bytes.
TEST_F(savedGame, TheLeaderCamerasLeaderAndShownObjectReadBack) {
    ASSERT_TRUE(theObjectDialog.openDialog(leadercam::kDialogId, 0, DIALOG_ACTIVATE, false));
    leadercam* panel = leadercam::current();
    ASSERT_NE(panel, nullptr);
    // The objects a case names: none, the two territories' flags, a flag deleted before the save.
    enum Pick { kNone, kFirst, kSecond, kGone };
    struct Case {
        const char* name;
        Pick leader;
        Pick shown;
        Pick readLeader;
        Pick readShown;
    };
    const Case cases[] = {
        {"a leader and a shown object", kFirst, kSecond, kFirst, kSecond},
        {"one object both", kSecond, kSecond, kSecond, kSecond},
        {"a leader alone", kSecond, kNone, kSecond, kNone},
        {"a shown object alone", kNone, kFirst, kNone, kFirst},
        {"neither", kNone, kNone, kNone, kNone},
        {"a gone leader", kGone, kFirst, kNone, kFirst},
        {"a gone shown object", kFirst, kGone, kFirst, kNone},
    };
    auto handleOf = [](Pick pick, const terrFlag* gone) {
        const commandObj* object = pick == kFirst    ? territories[0]->homeFlag
                                   : pick == kSecond ? territories[1]->homeFlag
                                   : pick == kGone   ? gone
                                                     : nullptr;
        return object ? object->handleRecord.handle : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gone = new terrFlag(objpos(48, 0, 48), cJxGamePlayers::getPlayer(1));
        panel->stopShowing();
        panel->setLeader(handleOf(c.leader, gone));
        panel->show(handleOf(c.shown, gone), -1);
        ASSERT_EQ(panel->getLeader(), handleOf(c.leader, gone));
        ASSERT_EQ(panel->getShownObject(), handleOf(c.shown, gone));
        // False: found and deleted.
        ASSERT_FALSE(theObjectHandler->deleteObject(gone));
        const std::vector<unsigned char> bytes = write();
        // Before the load the panel follows something else, the shown one for a while.
        panel->stopShowing();
        panel->setLeader(handleOf(kSecond, nullptr));
        panel->show(handleOf(kFirst, nullptr), 10);
        ASSERT_TRUE(read(bytes));
        EXPECT_EQ(panel->getLeader(), handleOf(c.readLeader, nullptr));
        EXPECT_EQ(panel->getShownObject(), handleOf(c.readShown, nullptr));
        EXPECT_FALSE(panel->isTimed());
        EXPECT_EQ(write(), bytes);
    }
}

TEST_F(savedGame, AGameSavedBeforeItsMinimapsFirstUpdateKeepsItsPlayers) {
    // As the game starts: the minimap is made after the players, and a save at frame 1 comes
    // before its updates.
    delete theMinimap;
    theMinimap = new minimap();
    const std::vector<unsigned char> bytes = write();
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(cJxGamePlayers::getNumPlayers(), 4);
    EXPECT_EQ(getLocalPlayer(), cJxGamePlayers::getPlayer(1));
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->credits.amount, 4321.0f);
    EXPECT_TRUE(cJxGamePlayers::getPlayer(2)->isComputer());
}

TEST_F(savedGame, EveryCutFailsAndLeavesNoHalfReadPlayerTable) {
    const std::vector<unsigned char> bytes = write();
    ASSERT_GT(bytes.size(), 200u);
    // The header and the first records byte by byte, then cuts spread over the whole save, then
    // the last bytes byte by byte (every byte of the save would take minutes under the checks).
    std::vector<size_t> cuts;
    for (size_t length = 0; length < 96; ++length)
        cuts.push_back(length);
    for (size_t k = 2; k < 128; ++k)
        cuts.push_back(bytes.size() * k / 128);
    for (size_t back = 16; back >= 1; --back)
        cuts.push_back(bytes.size() - back);
    for (size_t length : cuts) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(length));
        EXPECT_FALSE(read(cut)) << "cut at " << length << " of " << bytes.size();
        // The table is filed only from a whole record; a failed read's players are freed.
        const int32_t players = cJxGamePlayers::getNumPlayers();
        EXPECT_TRUE(players == 0 || players == 4) << "cut at " << length;
    }
    // After all of them the whole save still loads.
    EXPECT_TRUE(read(bytes));
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 4);
}

TEST_F(savedGame, ALoadThatCannotBeReadSaysWhyAndStartsNothing) {
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    const std::filesystem::path folder = home / "savegames";
    std::filesystem::create_directories(folder);
    oxtest::writeBytes(folder / "cut.sjx", std::string("JXAR\x01\x00\x00", 7));
    oxtest::writeBytes(folder / "foreign.sjx", std::string("not an archive at all"));
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"", "needs a name"},
        {"absent", "cannot be read"},
        {"cut", "cannot be read"},
        {"foreign", "cannot be read"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loadGame(c.name)) << c.name;
        EXPECT_NE(std::string(saveGameError()).find(c.says), std::string::npos)
            << c.name << ": " << saveGameError();
        EXPECT_FALSE(gameInProgress) << c.name;
    }
    // Saving needs a running game.
    EXPECT_FALSE(saveGame("nothing", nullptr));
    EXPECT_NE(std::string(saveGameError()).find("no running game"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "nothing.sjx"));
}

// The quick save draws the scene once more with the saving text (733) at its place over it and
// presents that frame, then writes the save and its description under the quick save's name;
// the clock then plays on from the game's time, not from the time the save took, re-based at
// once: the next frame's update, which comes before its clock step, reads every timer's time.
TEST_F(savedGame, TheQuickSaveShowsItsTextOverTheSceneThenWritesTheSave) {
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    const std::string saving = getString(kSavingText);
    ASSERT_FALSE(saving.empty()) << "the shipped text table gives the saving text";
    ASSERT_TRUE(theGateway.openscreen());
    theGateway.loadFonts();
    auto* context = dynamic_cast<oxtest::RecordingContext*>(renderContext);
    ASSERT_NE(context, nullptr);
    context->log().clear();
    gameInProgress = true;
    GAME_STATE = GAME_RUNNING;
    const int flushLines = netCError::getNetERRORS_BEFORE_FLUSH();
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    tiCCountdownTimer countdown;
    countdown.start(1000);
    for (int i = 0; i < 4; ++i)
        gameClock.update(false);
    ASSERT_FALSE(gameClock.isRebasePending());
    const int64_t time = gameClock.getTime();
    ASSERT_EQ(countdown.getElapsed(), 264);

    EXPECT_TRUE(quickSave()) << saveGameError();

    EXPECT_EQ(context->log().count("beginFrame"), 1u);
    EXPECT_EQ(context->log().count("endFrame"), 1u);
    const auto prints = context->log().all("print");
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0]->args, "256,16," + saving);
    EXPECT_EQ(context->log().count(fonts[kSavingTextFont], "print"), 1u);
    EXPECT_TRUE(context->log().inOrder({"beginFrame", "print", "endFrame"}));
    EXPECT_FALSE(modalScreenDrawing);
    EXPECT_FALSE(gameClock.isRebasePending());
    EXPECT_EQ(gameClock.getTime(), time);
    EXPECT_EQ(countdown.getElapsed(), 264);
    EXPECT_EQ(countdown.getRemaining(), 736);
    gameClock.update(false);
    EXPECT_EQ(countdown.getElapsed(), 330);
    netCError::setNetERRORS_BEFORE_FLUSH(flushLines);
    EXPECT_TRUE(saveGameExists(kQuickSaveName));
    EXPECT_TRUE(std::filesystem::exists(home / "savegames" / "quicksave.snf"));
    savegameInfoFile info;
    ASSERT_TRUE(info.load(kQuickSaveName, false));
    EXPECT_EQ(info.name, kQuickSaveName);
    EXPECT_EQ(info.symbol3Value, campaignLevelIndex);

    // Without a running game nothing is drawn or written.
    std::filesystem::remove(home / "savegames" / "quicksave.sjx");
    context->log().clear();
    gameInProgress = false;
    GAME_STATE = GAME_FRONTEND;
    EXPECT_FALSE(quickSave());
    EXPECT_EQ(context->log().count("beginFrame"), 0u);
    EXPECT_FALSE(saveGameExists(kQuickSaveName));
    theGateway.flushTextQueue();
    fence::clear();
    theGateway.releaseFonts();
    theGateway.closeScreen();
    theGateway.frameBegun = false;
}

} // namespace
