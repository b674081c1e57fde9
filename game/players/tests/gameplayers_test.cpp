// The game players' table (first free slot, counts, holes, deletion), the local player, the
// loading bar as the screen shows it, and the level start's steps in order.
#include "gui/camplayer.h"
#include "gui/lobbysettings.h"
#include "ingame/ingameoptions.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/mousep.h"
#include "oxanimator.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/levelrecords.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playertable.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the static player table, the loading bar and the start of a level, and checks them
// through the table's own getters, the recorded drawing calls and the global game state. The table
// only files pointers: removing, replacing or clearing leaves the player alive, and
// deletePlayers() is the one call here that destroys the filed ones. The screen tests use a
// recording context, whose log is cleared just before the step under test so that only its calls
// are compared. A level start brings the parts together, as it fills the table, moves the bar and
// resets input, panel and screen.
TEST(gamePlayers, PlayersGoToTheFirstFreeSlotNumberedAfterIt) {
    // The first argument is the kind and the third the colour index, as the table below reads them
    // back.
    player* neutral = cJxGamePlayers::addPlayer(0, 0, 8);
    player* human = cJxGamePlayers::addPlayer(1, 0, 0);
    player* computer = cJxGamePlayers::addPlayer(2, 0, 1);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 3);
    const struct {
        player* p;
        int32_t slot, kind, colour;
    } filed[] = {{neutral, 0, 0, 8}, {human, 1, 1, 0}, {computer, 2, 2, 1}};
    for (const auto& f : filed) {
        EXPECT_EQ(cJxGamePlayers::getPlayer(f.slot), f.p) << f.slot;
        EXPECT_EQ(f.p->getPlayerNumber(), f.slot);
        EXPECT_EQ(f.p->getKind(), f.kind);
        EXPECT_EQ(f.p->getColourIndex(), f.colour);
    }
    // An unknown kind makes nothing and counts nothing.
    EXPECT_EQ(cJxGamePlayers::addPlayer(3, 0, 2), nullptr);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 3);
    // A hole is filled first.
    cJxGamePlayers::removePlayer(human);
    // The table has only let go of the player, so the test has to delete it.
    delete human;
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 2);
    // Slots 0 and 2 are taken, so the new player gets 1 again and not 3.
    player* again = cJxGamePlayers::addPlayer(1, 0, 4);
    EXPECT_EQ(cJxGamePlayers::getPlayer(1), again);
    EXPECT_EQ(again->getPlayerNumber(), 1);
    // Nine slots, then no more.
    for (int32_t n = 3; n < cJxGamePlayers::kSlots; ++n)
        EXPECT_NE(cJxGamePlayers::addPlayer(2, 0, 1), nullptr) << n;
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 9);
    EXPECT_EQ(cJxGamePlayers::addPlayer(2, 0, 1), nullptr);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 9);
    // Slots run from 0 to 8, so 9 is the first number past the end.
    for (int32_t outside : {-1, 9, 100})
        EXPECT_EQ(cJxGamePlayers::getPlayer(outside), nullptr) << outside;
}

TEST(gamePlayers, FilingCountsEachSlotOnceAndRemovingClearsEverySlotOfThePlayer) {
    player* a = new player();
    player* b = new player();
    // The count is of filled slots, not of different players: with b in 3 and a in both 5 and 7 it
    // is 3. Replacing a in slot 3 must leave it alive, since the next rows file it again. Slots
    // outside the table change nothing, and filing null empties a slot.
    const struct {
        const char* what;
        player* p;
        int32_t slot;
        int32_t count;
    } steps[] = {
        {"a in 3", a, 3, 1},          {"b in 3 replaces a", b, 3, 1}, {"a in 5", a, 5, 2},
        {"a in 7 too", a, 7, 3},      {"outside", b, 9, 3},           {"below", b, -1, 3},
        {"null in 5", nullptr, 5, 2},
    };
    for (const auto& s : steps) {
        cJxGamePlayers::setPlayer(s.p, s.slot);
        EXPECT_EQ(cJxGamePlayers::getNumPlayers(), s.count) << s.what;
    }
    EXPECT_EQ(cJxGamePlayers::getPlayer(3), b);
    // Puts a back into two slots, 5 and 7, so that one removal has to clear both and leave only b.
    cJxGamePlayers::setPlayer(a, 5);
    cJxGamePlayers::removePlayer(a);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 1);
    EXPECT_EQ(cJxGamePlayers::getPlayer(5), nullptr);
    EXPECT_EQ(cJxGamePlayers::getPlayer(7), nullptr);
    // Empty slots hold null as well, so a removal that matched null against them would spoil the
    // count.
    cJxGamePlayers::removePlayer(nullptr);
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 1);
    // Clearing forgets without deleting.
    cJxGamePlayers::clearPlayers();
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 0);
    EXPECT_EQ(cJxGamePlayers::getPlayer(3), nullptr);
    // Neither the replacing nor the clearing deleted these two, so they are still the test's to
    // free.
    delete a;
    delete b;
}

TEST(gamePlayers, DeletingDeletesAPlayerFiledTwiceOnce) {
    player* twice = new player();
    cJxGamePlayers::setPlayer(twice, 1);
    cJxGamePlayers::setPlayer(twice, 4);
    cJxGamePlayers::setPlayer(new player(), 2);
    // Under the sanitizers a second deletion fails the test.
    cJxGamePlayers::deletePlayers();
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 0);
    for (int32_t slot = 0; slot < cJxGamePlayers::kSlots; ++slot)
        EXPECT_EQ(cJxGamePlayers::getPlayer(slot), nullptr) << slot;
}

TEST(gamePlayers, TheLocalPlayerIsThePlayerOfTheLocalSlotButNeverTheNeutralOne) {
    jxtest::fileBarePlayers(3);
    // The index is kept just as given, even when no player can belong to it. Only the lookup
    // answers null: for the neutral slot 0, the empty slot 5 and the two numbers outside the
    // table.
    const struct {
        int32_t index;
        player* local;
    } cases[] = {{1, cJxGamePlayers::getPlayer(1)},
                 {2, cJxGamePlayers::getPlayer(2)},
                 {0, nullptr},
                 {5, nullptr},
                 {-1, nullptr},
                 {9, nullptr}};
    for (const auto& c : cases) {
        cJxGamePlayers::setLocalPlayer(c.index);
        EXPECT_EQ(player::localPlayerIndex, c.index);
        EXPECT_EQ(getLocalPlayer(), c.local) << c.index;
    }
}

class loadingBar : public jxtest::FrontEndTest {};

TEST_F(loadingBar, EachRedrawIsOneFrameOfTheTwoRectanglesOverTheScreen) {
    oxtest::RecordingContext& c = *context();
    // A mode other than the 1 used for drawing, so that putting it back can be seen.
    c.setPresentMode(3);
    const int32_t frames = oxCAnimator::getFrameCount();
    // Drops the setPresentMode call just made, as the whole list of calls is compared below.
    c.log().clear();
    cJxGamePlayers::setLoadingBar(0.3f);
    EXPECT_EQ(c.log().ops(),
              (std::vector<std::string>{"getPresentMode", "setPresentMode", "beginFrame",
                                        "setColour", "drawRectangle", "setColour", "drawRectangle",
                                        "setPresentMode", "endFrame"}))
        << c.log().dump();
    const std::vector<const oxtest::Call*> modes = c.log().all("setPresentMode");
    ASSERT_EQ(modes.size(), 2u);
    // Drawn over what the screen shows, then presented as the frames were before.
    EXPECT_EQ(modes[0]->args, "1");
    EXPECT_EQ(modes[1]->args, "3");
    const std::vector<const oxtest::Call*> colours = c.log().all("setColour");
    EXPECT_EQ(colours[0]->args, "ff404040");
    EXPECT_EQ(colours[1]->args, "ffff6440");
    // Both rectangles start at the same corner. The back one is the full 200 wide, and the front
    // one is 0.3 * 200 = 60.
    const std::vector<const oxtest::Call*> bars = c.log().all("drawRectangle");
    EXPECT_EQ(bars[0]->args, "220,427,200,4,1");
    EXPECT_EQ(bars[1]->args, "220,427,60,4,1");
    EXPECT_EQ(c.getPresentMode(), 3);
    EXPECT_FALSE(c.inFrame());
    // The animation clock moved on a frame, its time did not.
    EXPECT_EQ(oxCAnimator::getFrameCount(), frames + 1);
}

TEST_F(loadingBar, TheProgressIsSetOrAdvancedUpToTheFullBar) {
    // Advancing adds to the value and stops at 1: 0.25 + 0.5 = 0.75, then 1.25 is cut to 1 and a
    // further 0.01 changes nothing. Setting replaces the value, so the bar can also go back to 0.
    const struct {
        bool set;
        float value;
        float progress;
    } steps[] = {
        {true, 0.25f, 0.25f}, {false, 0.5f, 0.75f},    {false, 0.5f, 1.0f},   {false, 0.01f, 1.0f},
        {true, 0.0f, 0.0f},   {false, 0.999f, 0.999f}, {false, 0.002f, 1.0f},
    };
    jxtest::LoadingBarWatch watch;
    std::vector<int> expected;
    for (const auto& s : steps) {
        if (s.set)
            cJxGamePlayers::setLoadingBar(s.value);
        else
            cJxGamePlayers::advanceLoadingBar(s.value);
        EXPECT_FLOAT_EQ(cJxGamePlayers::getLoadingBar(), s.progress) << s.value;
        expected.push_back(watch.lengthOf(s.progress));
    }
    // The lists must match in length too, so each step redraws exactly once, even the one that
    // finds the bar full already.
    EXPECT_EQ(watch.lengths(), expected);
}

TEST(gamePlayersWithoutAScreen, TheBarKeepsItsValueAndDrawsNothing) {
    // The test means nothing if an earlier one left a context behind, so it stops here in that
    // case.
    ASSERT_EQ(renderContext, nullptr);
    const int32_t frames = oxCAnimator::getFrameCount();
    cJxGamePlayers::setLoadingBar(0.4f);
    cJxGamePlayers::advanceLoadingBar(0.1f);
    EXPECT_FLOAT_EQ(cJxGamePlayers::getLoadingBar(), 0.5f);
    EXPECT_EQ(oxCAnimator::getFrameCount(), frames);
}

class levelStart : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The parts include the panel and the keyboard that the first test changes before it
        // starts the level.
        theJx.createParts();
        level = &jxtest::addLevel("lvl\\demo02.qlv");
        level->maxPlayers = 2;
        // The box runs from (8, 16) to (120, 100), which fits the map size below: 120 - 8 = 112
        // and 100 - 16 = 84.
        level->playArea = oxCBox2d(8.0f, 16.0f, 120.0f, 100.0f);
        level->mapWidth = 112;
        level->mapHeight = 84;
        jxtest::clearJournal();
        context()->log().clear();
    }
    void TearDown() override {
        // The game ends while the front end it was started on still exists.
        theJx.endGame();
        FrontEndTest::TearDown();
    }
    levelData* level = nullptr;
};

TEST_F(levelStart, TheStepsRunInOrderAroundTheGameStart) {
    gameType = 0;
    // One human and one computer player; with the neutral one this makes the three players counted
    // at the end.
    skirmishSlotKinds[0] = 1;
    skirmishSlotKinds[1] = 2;
    // Made before the start so that it sees the bar from its first drawing on.
    jxtest::LoadingBarWatch bar;
    // From here to the start the test plants leftovers of an earlier game, namely a click, an open
    // panel, a held key and the menu's pause. The checks after the start would prove nothing
    // without them.
    cMousep::clickFlags = 1;
    ASSERT_NE(theJx.panel, nullptr);
    jxtest::markPanelOpen(*theJx.panel, 7);
    ASSERT_NE(theJx.keyboard, nullptr);
    jxtest::holdKey(kScanLeftShift, true);
    // Started from the in-game menu (a restart): the menu's pause ends.
    pauseGameForMenu();
    // The level's files are not there: every step runs, and the start says it failed.
    EXPECT_FALSE(cJxGamePlayers::startLevel(0));
    // The pointer forgot the click of the game before.
    EXPECT_EQ(cMousep::clickFlags, 0u);
    EXPECT_EQ(campaignLevelIndex, 0);
    // The loading mark must be taken back on a failed start as well.
    EXPECT_FALSE(cJxGamePlayers::isLoadingLevel());
    // Menu state, loading screen, pointer, the game start; the keyboard was flushed.
    EXPECT_FALSE(menuPauseActive);
    EXPECT_FALSE(inputRecorder::isPaused());
    EXPECT_FALSE(jxtest::isPanelOpen(*theJx.panel)) << "the game start closed the panel";
    EXPECT_FALSE(theJx.keyboard->isKeyDown(kScanLeftShift));
    EXPECT_FALSE(theJx.keyboard->isShiftDown());
    // The screen: the display mode again, no multisampling while loading, the bar from 0.
    EXPECT_TRUE(context()->log().inOrder(
        {"changeMode", "setAntialiasing", "drawRectangle", "setAntialiasing"}))
        << context()->log().dump();
    const std::vector<const oxtest::Call*> multisampling = context()->log().all("setAntialiasing");
    // Only the first and the last setting are fixed, so other changes may come between them.
    ASSERT_GE(multisampling.size(), 2u);
    EXPECT_EQ(multisampling.front()->args, "0");
    EXPECT_EQ(multisampling.back()->args, "1");
    const std::vector<int> drawn = bar.lengths();
    // Only the first four drawings are compared, as later steps may move the bar further.
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.begin() + 4),
              (std::vector<int>{0, bar.lengthOf(0.5f), bar.lengthOf(0.6f), bar.lengthOf(0.7f)}));
    // The game started with the level's players, inside the level's play area.
    EXPECT_EQ(cJxGamePlayers::getNumPlayers(), 3);
    // The state is reached although startLevel() returned false.
    EXPECT_EQ(GAME_STATE, GAME_START);
    EXPECT_EQ(playableArea.getMin(), oxCVector2d(8.0f, 16.0f));
    EXPECT_EQ(playableArea.getMax(), oxCVector2d(120.0f, 100.0f));
}

TEST_F(levelStart, TheComputerPlayersDifficultyIsTheProfilesInACampaignElseTheSetUps) {
    // Type 1 takes the profile's value, types 0 and 2 the lobby's. The two differ in every row, so
    // reading the wrong one cannot pass.
    const struct {
        int32_t type, profile, setUp, expected;
    } cases[] = {{1, 2, 0, 2}, {1, 0, 2, 0}, {0, 2, 0, 0}, {2, 0, 2, 2}};
    for (const auto& c : cases) {
        gameType = c.type;
        if (!theJx.profile)
            theJx.profile = new camPlayer();
        theJx.profile->setDifficulty(c.profile);
        lobbyDifficulty = c.setUp;
        // No row expects -1, so a start that failed to set the difficulty would be noticed.
        campaignDifficulty = -1;
        // The result is not checked, because the difficulty is set even when the level's files are
        // missing.
        cJxGamePlayers::startLevel(0);
        EXPECT_EQ(campaignDifficulty, c.expected) << c.type;
        // Each row starts from an ended game. TearDown() ends it once more after the last row, so
        // endGame() has to bear being called twice in a row.
        theJx.endGame();
    }
}

} // namespace
