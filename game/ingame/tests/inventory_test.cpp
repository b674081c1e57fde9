// The message log panel on the recording context with the game's texts: the formatter, the
// history and its wrapped display lines, the refusals, the unit-limit warning, the credits and
// clock colours with the low-credits sound, the screen messages' lines and fades, the view
// toggles, and a click on a line centring the camera.
#include "ingame/inventory.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "catalogue/objinfo.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"

#include "helpers/testutil.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxscene.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Checks the message log panel through its own calls and its drawn components. The fixture builds
// a fresh panel for each test, enters it in the dialog table and puts the game clock on a fixed
// step. A test then logs messages or sets player, lobby and territory values, calls draw so that
// the panel takes them in, and reads back the display lines, label texts and colours. Time passes
// for the timed rules by stepping the clock by hand between draws. Values that live outside the
// fixture, such as the game type and the territory counts, are set by the tests and put back at
// their end.
constexpr int kTank = 1;
constexpr int kFighter = 26, kAirHangar = 34;
// Index into sfxTable of the row whose sample the low-credits test listens to.
constexpr int kLowCreditsRow = 210;

// The colours expected of the credits and clock texts. The unit-limit warning and the unit count
// use a different red, 255, 0, 0, so kRed does not match them.
const oxCColour kWhite(255, 255, 255, 255);
const oxCColour kAmber(233, 180, 0, 255);
const oxCColour kRed(233, 0, 0, 255);

class messageLog : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The expected names and warnings come from getString, so the texts have to be loaded
        // before a test compares them.
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        local = jxtest::localPlayerAt(1);
        other = jxtest::playingPlayerAt(2, 2);
        ASSERT_NE(local, nullptr);
        ASSERT_EQ(getLocalPlayer(), local);
        // From here the clock moves in steps of 66 ms, which lets a test turn a duration into a
        // number of steps by integer division.
        jxtest::fixedStepGameClock();
        log = std::make_unique<inventory>(inventory::layoutRecord());
        // The table gets a plain pointer while the fixture keeps ownership, so a test that
        // replaces the panel has to set this entry again.
        theObjectDialog.menus[inventory::kDialogId] = log.get();
    }
    void TearDown() override {
        // The entry is cleared before the panel is destroyed, so the table does not keep a pointer
        // to a deleted object.
        theObjectDialog.menus[inventory::kDialogId] = nullptr;
        log.reset();
        jxtest::deleteTablePlayers();
        FrontEndTest::TearDown();
    }
    // Copies the texts out of the display lines so that a whole log can be compared with one
    // expected list. The lines are those of the last draw, so a test draws first.
    std::vector<std::string> lineTexts() const {
        std::vector<std::string> texts;
        for (const inventory::msgItem& l : log->displayLines())
            texts.push_back(l.text);
        return texts;
    }
    // Compares the packed values, so a difference in alpha counts as well.
    static bool sameColour(oxCColour a, oxCColour b) { return a.getARGB() == b.getARGB(); }
    oxCColour creditsColour() const { return log->creditsCounter()->style->colour; }
    oxCColour clockColour() const { return log->clockText()->style->colour; }

    player* local = nullptr;
    player* other = nullptr;
    std::unique_ptr<inventory> log;
};

TEST_F(messageLog, TheFormatterReplacesItsEscapes) {
    jxtest::testSob tank(local, kTank);
    ASSERT_NE(tank.info, nullptr);
    const std::string typeName = getString(tank.info->getTextString());
    // One case for each rule: a doubled percent sign gives one, %n gives the unit's type name or
    // text 61 without a unit, and other escapes vanish with their letter. In "odd %q end" both
    // surrounding spaces stay, hence the two in the result. A lone percent sign at the end is
    // dropped.
    const struct {
        const char* format;
        bool withUnit;
        std::string out;
    } cases[] = {
        {"100%% done", false, "100% done"},
        {"%n is here", false, std::string(getString(61)) + " is here"},
        {"%n is here", true, typeName + " is here"},
        {"a%mb%vc", false, "abc"},
        {"odd %q end", false, "odd  end"},
        {"trailing %", false, "trailing "},
    };
    for (const auto& c : cases) {
        // Starts filled so that the test notices a formatter that appends to the output instead of
        // replacing it.
        std::string out = "old";
        screenMessage::add(c.format, out, c.withUnit ? &tank : nullptr);
        EXPECT_EQ(out, c.out) << c.format;
    }
    // A hero's own name, unless its record is flagged.
    ASSERT_EQ(heroInfo::add("Rook", 0, 0, 0, 0, 0), 0);
    // Links the unit to the hero record just added, which the assertion above has shown to be at
    // index 0.
    tank.heroIndex = 0;
    std::string out;
    screenMessage::add("%n", out, &tank);
    EXPECT_EQ(out, "Rook");
    // With the flag set the same call falls back to the type name, although the unit still points
    // at its hero.
    heroInfo::get(0)->flag = 1;
    screenMessage::add("%n", out, &tank);
    EXPECT_EQ(out, typeName);
    // The hero records are reached through static calls, so they would outlast this test if they
    // were not cleared.
    heroInfo::clearAll();
    // Formatted once when logged and shown as logged: a '%' the formatter produced stays.
    log->addObjectMessage("100%% sure", nullptr);
    log->draw(0);
    ASSERT_FALSE(log->displayLines().empty());
    EXPECT_EQ(log->displayLines().back().text, "100% sure");
}

TEST_F(messageLog, TheHistoryKeepsSixAndRefusesOthersObjectsAndASecondLineAboutAUnit) {
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(log->addObjectMessage(("line " + std::to_string(i)).c_str(), nullptr), 0);
    ASSERT_EQ(log->history().size(), 6u);
    EXPECT_EQ(log->history().front().text, "line 1");
    EXPECT_EQ(log->history().back().text, "line 6");

    // One unit for each player: a message about the other player's unit returns -1 from both calls
    // and leaves the history as it was.
    jxtest::testSob mine(local, kTank);
    jxtest::testSob theirs(other, kTank);
    EXPECT_EQ(log->addUnitMessage(236, &theirs, 0), -1);
    EXPECT_EQ(log->addObjectMessage("about theirs", &theirs), -1);
    EXPECT_EQ(log->history().back().text, "line 6") << "nothing stored";
    EXPECT_EQ(log->addUnitMessage(236, &mine, 5), 0);
    // The text number differs from the one before, so it is the unit and not the text that makes
    // this a repeat.
    EXPECT_EQ(log->addUnitMessage(237, &mine, 0), -1) << "still in the history";
    EXPECT_EQ(log->history().back().value, 5);
}

TEST_F(messageLog, AThreeLineMessageLeavesRoomForThreeMore) {
    // Four one-line messages and one of three lines make seven rows. The display keeps six, so
    // "one" drops out although there are only five messages.
    for (const char* text : {"one", "two", "three", "four"})
        log->addObjectMessage(text, nullptr);
    // 8 pixels a glyph: 216 pixels hold 27 characters, so each word is a line of its own.
    log->addObjectMessage("aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccccccccccccccccccc",
                          nullptr);
    log->draw(0);
    // A wrapped line keeps the space it was cut at.
    EXPECT_EQ(lineTexts(),
              (std::vector<std::string>{"two", "three", "four", "aaaaaaaaaaaaaaaaaaaa ",
                                        "bbbbbbbbbbbbbbbbbbbb ", "cccccccccccccccccccc"}));
    // Only the first row of the wrapped message carries its kind and the firstLine mark; the rows
    // that continue it have kind 0, which tells them apart from new messages.
    const std::vector<inventory::msgItem>& lines = log->displayLines();
    EXPECT_EQ(lines[3].kind, 3);
    EXPECT_TRUE(lines[3].firstLine);
    EXPECT_EQ(lines[4].kind, 0);
    EXPECT_FALSE(lines[5].firstLine);
}

TEST_F(messageLog, TheUnitLimitWarningIsLoggedInRedEveryFifteenSeconds) {
    // Three units of three allowed is already at the limit. The first draw logs the warning at
    // once and the second, with no time passed, must not repeat it.
    local->setMaxUnits(3);
    local->setUnitCount(3);
    log->draw(0);
    log->draw(0);
    ASSERT_EQ(log->history().size(), 1u);
    EXPECT_EQ(log->history()[0].text, getString(inventory::kUnitLimitText));
    // The line colours belong to the colour list, so the component found by id has to be cast, and
    // a wrong type shows up as null.
    const auto* list = dynamic_cast<jxcTextListColour*>(log->findComponant(inventory::kList));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->lineColours.count, 1);
    EXPECT_TRUE(sameColour(list->lineColours[0], oxCColour(255, 0, 0, 255)));
    // 15 seconds on the fixed step of 66 ms.
    jxtest::stepGameClock(15000 / 66 - 2);
    log->draw(0);
    EXPECT_EQ(log->history().size(), 1u) << "not yet";
    jxtest::stepGameClock(4);
    log->draw(0);
    EXPECT_EQ(log->history().size(), 2u);
}

TEST_F(messageLog, CreditsColourByTheirShareOfTheMaximum) {
    // The amounts end in .5 and the counter shows the next whole number up; the shares beside the
    // cases are those of the shown number. 250.5 shows 251 of 1000, just over 25 % and white,
    // while 249.5 shows 250, exactly 25 % and already amber. Exactly 15 % is still steady amber,
    // and -0.5 shows as zeros without a sign.
    const struct {
        float amount;
        const char* text;
        oxCColour colour;
    } cases[] = {
        {250.5f, "000251", kWhite}, // 25.1 %
        {249.5f, "000250", kAmber}, // 25 %
        {149.5f, "000150", kAmber}, // 15 %
        {-0.5f, "000000", kRed},    // 0 %
    };
    local->credits.max = 1000.0f;
    for (const auto& c : cases) {
        local->credits.amount = c.amount;
        log->draw(0);
        EXPECT_STREQ(log->creditsCounter()->text, c.text);
        EXPECT_TRUE(sameColour(creditsColour(), c.colour)) << c.text;
    }
    // Below 15 % and at least 1 % it flashes between amber and red.
    local->credits.amount = 8.5f; // 0.9 %: red, no flashing
    log->draw(0);
    EXPECT_TRUE(sameColour(creditsColour(), kRed));
    local->credits.amount = 99.5f; // 10 %
    // The loop does not step the game clock and asks only that both colours turn up within 40
    // draws, so the length of a flash is left open.
    bool sawAmber = false, sawRed = false;
    for (int i = 0; i < 40; ++i) {
        log->draw(0);
        sawAmber = sawAmber || sameColour(creditsColour(), kAmber);
        sawRed = sawRed || sameColour(creditsColour(), kRed);
    }
    EXPECT_TRUE(sawAmber && sawRed);
    // No maximum: white, no warning.
    local->credits.max = 0.0f;
    log->draw(0);
    EXPECT_TRUE(sameColour(creditsColour(), kWhite));
}

TEST_F(messageLog, TheTimeLimitClockColoursAndStopsAtZero) {
    const int32_t savedType = gameType;
    // Game type 0 with lobby type 3 is the combination under which this test expects the clock to
    // be shown.
    gameType = 0;
    lobbyGameType = 3;
    // The text is the limit less the game time. Five minutes less 1000 ms leaves 299 s, shown as
    // 04:59 and no longer white. One minute less 70 s would be -10 s, which is held at 00:00.
    const struct {
        int64_t limitMinutes;
        int64_t now; // game time, ms
        const char* text;
        oxCColour colour;
    } cases[] = {
        {5, 0, "05:00", kWhite}, {5, 1000, "04:59", kAmber}, {1, 70000, "00:00", kRed}, // passed
    };
    for (const auto& c : cases) {
        jxtest::setGameClock(c.now, 66);
        lobbyTimeLimit = c.limitMinutes;
        log->draw(0);
        ASSERT_TRUE(log->clockText()->shown);
        EXPECT_STREQ(log->clockText()->text, c.text);
        EXPECT_TRUE(sameColour(clockColour(), c.colour)) << c.text;
    }
    // Under a minute with seconds left it flashes between amber and red.
    jxtest::setGameClock(30000, 66);
    bool sawAmber = false, sawRed = false;
    for (int i = 0; i < 20; ++i) {
        log->draw(0);
        sawAmber = sawAmber || sameColour(clockColour(), kAmber);
        sawRed = sawRed || sameColour(clockColour(), kRed);
    }
    EXPECT_TRUE(sawAmber && sawRed);
    // In a campaign there is no time limit to show.
    gameType = 1;
    log->draw(0);
    EXPECT_FALSE(log->clockText()->shown);
    gameType = savedType;
    lobbyGameType = 0;
    lobbyTimeLimit = 0;
}

TEST_F(messageLog, ScreenMessagesTakeTheLowestFreeLineAndFadeInAndOut) {
    for (int i = 0; i < 6; ++i)
        log->addScreenMessage(("big " + std::to_string(i)).c_str(), 1000);
    std::vector<int32_t> taken;
    for (const inventory::bigMess& m : log->screenMessages())
        taken.push_back(m.line);
    EXPECT_EQ(taken, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    log->addScreenMessage("seventh", 1000);
    ASSERT_EQ(log->screenMessages().size(), 6u);
    EXPECT_EQ(log->screenMessages().front().text, "big 1");
    EXPECT_EQ(log->screenMessages().back().line, 0) << "the line the oldest left";

    // Fading in by 8 a frame to 255, held for the duration, then out by 8 and gone.
    log = std::make_unique<inventory>(inventory::layoutRecord());
    theObjectDialog.menus[inventory::kDialogId] = log.get();
    log->addScreenMessage("fade", 1000);
    int frames = 0;
    // 31 frames of 8 reach 248, and the 32nd would give 256 but is held at 255 and starts the
    // hold. The bound of 100 ends the loop if the hold never starts.
    while (!log->screenMessages().front().holding && frames < 100) {
        log->draw(0);
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(log->screenMessages().front().alpha, 255.0f);
    // 1000 / 66 + 1 is 16 steps, or 1056 ms, so the hold time of 1000 ms has run out before the
    // next draw.
    jxtest::stepGameClock(1000 / 66 + 1);
    frames = 0;
    // After the frame that ends the hold, 31 frames of 8 take 255 down to 7, less than one more
    // step, and the message is removed.
    while (!log->screenMessages().empty() && frames < 100) {
        log->draw(0);
        ++frames;
    }
    EXPECT_EQ(frames, 32) << "one frame to begin fading, then 31 down to 7";
}

TEST_F(messageLog, TogglesChangeTheViewOnReleaseOnly) {
    jxComponant* objectives = log->findComponant(int16_t(inventory::kObjectivesToggle));
    ASSERT_NE(objectives, nullptr);
    // A press must leave both the view and the toggle's own state alone; the release that follows
    // does the switching. Both return kNothing, so the result does not tell whether the view
    // changed.
    EXPECT_EQ(log->command(jxcMenu::kPress, objectives, 0, 1), jxcMenu::kNothing);
    EXPECT_EQ(log->currentView(), inventory::kMessagesView);
    EXPECT_FALSE(objectives->isOn());
    EXPECT_EQ(log->command(jxcMenu::kRelease, objectives, 0, 1), jxcMenu::kNothing);
    EXPECT_EQ(log->currentView(), inventory::kObjectivesView);
    // One flag for each view in the order messages, objectives, statistics, with the current one
    // set. setPanelState takes the same layout, so a saved state can be handed back.
    int32_t state[3] = {};
    log->getPanelState(state);
    EXPECT_EQ(std::vector<int32_t>(state, state + 3), (std::vector<int32_t>{0, 1, 0}));
    const int32_t statistics[3] = {0, 0, 1};
    log->setPanelState(statistics);
    EXPECT_EQ(log->currentView(), inventory::kStatisticsView);
    // Which components are shown is checked after a draw, whereas currentView follows the new
    // state at once.
    log->draw(0);
    EXPECT_TRUE(log->statisticsIcon(0)->shown);
    EXPECT_FALSE(log->findComponant(inventory::kList)->shown);
}

TEST_F(messageLog, TheStatisticsShowTheLocalPlayersValuesAndTheUnitCountRedAtItsLimit) {
    // The territory counts are globals, so they are kept here and put back at the end.
    const int32_t savedTerritories = numTerritories, savedJoined = numJoinedTerritories;
    // Three territories and one joined make the total of four in "02 / 04"; the two come from the
    // addTerritory calls.
    numTerritories = 3;
    numJoinedTerritories = 1;
    local->setMaxUnits(150);
    local->setUnitCount(12);
    local->setTechLevel(3);
    local->addTerritory();
    local->addTerritory();
    local->setResearchLevel(0, 1);
    local->setResearchLevel(1, 2);
    local->setResearchLevel(2, 3);
    local->setResearchLevel(3, 0);
    local->addScore(1234);
    const int32_t statistics[3] = {0, 0, 1};
    log->setPanelState(statistics);
    log->draw(0);
    // Units, tech level, territories (of all, joined ones counted), the research lines 1, 0, 2,
    // 3 and the score.
    const char* expected[inventory::kStatistics] = {"12/150", " 3", "02 / 04", "2",
                                                    "1",      "3",  "0",       "001234"};
    // Fetches the label anew on each call, so the later checks read the text and colour of the
    // latest draw.
    auto label = [this](int i) { return log->statisticsIcon(i)->getLabel(); };
    for (int i = 0; i < inventory::kStatistics; ++i) {
        ASSERT_NE(label(i), nullptr) << i;
        EXPECT_STREQ(label(i)->text, expected[i]) << i;
    }
    EXPECT_TRUE(sameColour(label(0)->style->colour, kWhite));
    // At the limit the unit count turns red; below it white again.
    local->setUnitCount(150);
    log->draw(0);
    EXPECT_STREQ(label(0)->text, "150/150");
    EXPECT_TRUE(sameColour(label(0)->style->colour, oxCColour(255, 0, 0, 255)));
    // Only the unit count turns red; the neighbouring label keeps its white.
    EXPECT_TRUE(sameColour(label(1)->style->colour, kWhite));
    local->setUnitCount(149);
    log->draw(0);
    EXPECT_TRUE(sameColour(label(0)->style->colour, kWhite));
    numTerritories = savedTerritories;
    numJoinedTerritories = savedJoined;
}

TEST_F(messageLog, TheIncomeBarsShowPerMinuteRatesCappedAtTheTerritoriesIncome) {
    const int32_t savedTerritories = numTerritories, savedJoined = numJoinedTerritories;
    numTerritories = 2;
    numJoinedTerritories = 1;
    // The bars end at what all territories would bring in a minute.
    const float maximum =
        3.0f * float(territory::creditInput()) * float(territory::incomeFactor(local));
    // With a maximum of zero all the expected values would be zero, and the cases would prove
    // nothing.
    ASSERT_GT(maximum, 0.0f);
    // The samples add up to one minute, so a total is also its rate per minute. In the last case
    // three times the maximum is earned and the bar stops at the maximum, while the spending lies
    // exactly on that end.
    const struct {
        double earned, spent; // credits over one minute of samples
        float income, spending;
    } cases[] = {
        {0.0, 0.0, 0.0f, 0.0f},
        {maximum / 2.0, maximum / 4.0, maximum / 2.0f, maximum / 4.0f},
        {maximum * 3.0, maximum, maximum, maximum},
    };
    for (const auto& c : cases) {
        // Two samples of 30 s each.
        local->setIncomeEntry(0, c.earned / 2.0, 30000);
        local->setIncomeEntry(1, c.earned / 2.0, 30000);
        local->setSpendingEntry(0, c.spent / 2.0, 30000);
        local->setSpendingEntry(1, c.spent / 2.0, 30000);
        log->draw(0);
        // The tolerance scales with the maximum, because the rates pass from double to float on
        // the way.
        EXPECT_NEAR(log->incomeValue(), c.income, maximum * 1e-4f) << c.earned;
        EXPECT_NEAR(log->spendingValue(), c.spending, maximum * 1e-4f) << c.spent;
        EXPECT_FLOAT_EQ(log->barMaximum(), maximum);
    }
    numTerritories = savedTerritories;
    numJoinedTerritories = savedJoined;
}

// Below 15 % of the maximum the low-credits warning sounds when the 30 s beat has passed, and
// only then; above it the beat passes silently.
TEST_F(messageLog, LowCreditsSoundTheWarningOnlyAsTheThirtySecondBeatPasses) {
    std::filesystem::create_directories(dir / "bin");
    // The row's path starts with "..\", so from bin it leads back to the test's own folder, where
    // the sound is written below.
    std::filesystem::current_path(dir / "bin");
    sndOptions options;
    // Set before the sound system starts. The test pulls the output itself through render, so how
    // far a sound has played does not depend on real time.
    options.manual = true;
    sndSetOptions(options);
    ASSERT_TRUE(theSoundSystem.init(nullptr));
    // The row's sound where the table looks for it (its "..\" folder is the test's own).
    char path[260];
    ASSERT_TRUE(sfxEntryPath(sfxTable[kLowCreditsRow], path, sizeof path));
    std::string relative(path);
    // The table writes its path with backslashes. They are turned round, and substr(3) then cuts
    // off the leading "../" to give the place below the test's folder.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    oxtest::writeBytes(
        dir / relative.substr(3),
        oxtest::readBytes(std::string(JX_SOURCE_DIR) + "/game/audio/tests/data/tone22s16.wav"));
    // A row whose sample is null counts as silent, which covers the draws before the sound has
    // first been played.
    auto sounding = [] {
        const sfxEntry& row = sfxTable[kLowCreditsRow];
        return row.sample && !row.sample->isFinished();
    };
    auto playOut = [] {
        // Room for 22050 frames of two samples each, the number of frames asked of render below.
        std::vector<int16_t> out(size_t(22050) * 2);
        theSoundSystem.getDevice()->render(out.data(), 22050);
    };
    // A beat of 30 s on the fixed step of 66 ms, less a frame and one more.
    const int beatFrames = 30000 / 66;

    local->credits.max = 1000.0f;
    local->credits.amount = 8.5f; // 0.9 %
    log->draw(0);
    EXPECT_FALSE(sounding()) << "the beat has not passed";
    jxtest::stepGameClock(beatFrames - 1);
    log->draw(0);
    EXPECT_FALSE(sounding()) << "a frame before the beat";
    jxtest::stepGameClock(2);
    log->draw(0);
    EXPECT_TRUE(sounding());
    playOut();
    // The tone has been played out and the clock has not moved, so any sound here would be a
    // second start within the same beat.
    log->draw(0);
    EXPECT_FALSE(sounding()) << "once a beat";

    local->credits.amount = 250.5f; // 25.1 %
    // 455 steps again, so a beat does pass and the silence is due to the credits, not to the time.
    jxtest::stepGameClock(beatFrames + 1);
    log->draw(0);
    EXPECT_FALSE(sounding());

    // 149.5 counts as 150 of 1000, exactly 15 %, and the warning needs less than that.
    local->credits.amount = 149.5f; // 15 %: amber, no warning
    jxtest::stepGameClock(beatFrames + 1);
    log->draw(0);
    EXPECT_FALSE(sounding());

    // The channels are reset while the sound system still runs, then it is shut down, and the
    // default options replace the manual output for later tests.
    resetSfxChannels();
    theSoundSystem.shutdown();
    sndSetOptions(sndOptions());
}

// A click on a line of the log centres the camera on the unit the message is about; a message
// about an aircraft takes the camera to its owner's nearest working air hangar instead.
TEST_F(messageLog, AClickOnALineCentresTheCameraOnItsUnitOrAnAircraftsNearestHangar) {
    auto* home = new oxCCamera();
    home->rename("home");
    the3dEngine->scene->addChild(home);
    the3dEngine->cameraList = new cam_list;
    the3dEngine->cameraList->addSceneCameras(the3dEngine->scene, 1);
    // The test owns the objects. The vector holds pointers to them, so those returned by place
    // stay valid while it grows.
    std::vector<std::unique_ptr<jxtest::testSob>> objects;
    // Puts a working or unfinished object on the map in the three places the panel may look: its
    // own position, a scene node at the same point, and the local player's store.
    auto place = [&](int type, float x, float z, int32_t state) {
        objects.push_back(std::make_unique<jxtest::testSob>(local, type));
        jxtest::testSob* o = objects.back().get();
        o->position = objpos(x, 0.0f, z);
        // The scene owns the node (the test's objects let it go before they are deleted).
        auto* node = new oxCDummy;
        node->setTranslation(oxCVector3d(x, 0.0f, z), OX_TRANSFORM_SET);
        the3dEngine->scene->addChild(node);
        o->setNode(node);
        o->state = state;
        local->storeObject(o);
        return o;
    };
    jxtest::testSob* tank = place(kTank, 40.0f, 60.0f, GS_WORK);
    jxtest::testSob* fighter = place(kFighter, 100.0f, 100.0f, GS_WORK);
    place(kAirHangar, 110.0f, 100.0f, GS_BUILD); // nearest, but not working
    // The expected hangar, about 31.6 from the fighter at 100, 100. The unfinished one is only 10
    // away, and the last lies about 113 away, so the test catches both a missing state check and a
    // wrong choice by distance.
    place(kAirHangar, 90.0f, 130.0f, GS_WORK);
    place(kAirHangar, 20.0f, 20.0f, GS_WORK);
    ASSERT_EQ(log->addObjectMessage("tank", tank), 0);
    ASSERT_EQ(log->addObjectMessage("fighter", fighter), 0);
    log->draw(0);
    auto* list = dynamic_cast<jxcTextListColour*>(log->findComponant(inventory::kList));
    ASSERT_NE(list, nullptr);
    auto target = [] { return the3dEngine->cameraList->getCamera()->getLookAtPoint(); };
    const struct {
        const char* line;
        float x, z;
    } cases[] = {{"tank", 40.0f, 60.0f}, {"fighter", 90.0f, 130.0f}};
    for (const auto& c : cases) {
        const auto& lines = log->displayLines();
        // The row is looked up by its text and its index becomes the list's selection, which the
        // release command then reads.
        const auto it = std::find_if(lines.begin(), lines.end(), [&c](const inventory::msgItem& l) {
            return l.text == c.line;
        });
        ASSERT_NE(it, lines.end()) << c.line;
        list->setValue(int32_t(it - lines.begin()));
        log->command(jxcMenu::kRelease, list, 0, 0);
        EXPECT_FLOAT_EQ(target().x, c.x) << c.line;
        EXPECT_FLOAT_EQ(target().z, c.z) << c.line;
        EXPECT_EQ(list->getValue(), -1) << "the selection is cleared";
    }
    // A line whose unit is gone leaves the camera where it is.
    const float x = target().x;
    // The nodes belong to the scene, so every object lets go of its node before the first one is
    // deleted.
    for (auto& o : objects)
        o->setNode(nullptr);
    // The first object is the tank, and its message is row 0, being the first one logged.
    objects.erase(objects.begin());
    list->setValue(0);
    log->command(jxcMenu::kRelease, list, 0, 0);
    EXPECT_FLOAT_EQ(target().x, x);
    // The objects go while their player still exists, since the fixture deletes the players only
    // afterwards.
    objects.clear();
    delete the3dEngine->cameraList;
    the3dEngine->cameraList = nullptr;
}

} // namespace
