// The presentation actions: their decoded fields and archive form, and what they show: message
// log lines taken literally and cut, event messages by id (none for an unknown one, the id itself
// for "SCOM" and "SOBJ"), radio only for the local player, objectives set and announced, and
// minimap pings found again by their removal.
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/minimap.h"
#include "mission/eventmessages.h"
#include "mission/factories.h"
#include "mission/objectives.h"
#include "mission/presentationactions.h"
#include "mission/tests/actionarchive.h"
#include "mission/tests/scriptitems.h"
#include "players/zones.h"
#include "shell/textstrings.h"
#include "sndsound.h"
#include "tests/support/playertable.h"
#include "tests/support/silentsfx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using missiontest::roundTrip;
using missiontest::scriptItems;

// Builds scripted presentation actions through the game's own factory, then checks their decoded
// fields, their archive form and what performing them shows. The fixture sets up the global state
// the actions work on: a player table, the message log in the object dialog, the objective list,
// two event messages and a zone. A test gets an action from make(), performs it with a player
// number, and reads the effect back through lines() for the log's history or screen() for the
// large messages. All of that state is global, so TearDown has to undo it before the next test.
class presentation : public testing::Test {
  protected:
    void SetUp() override {
        jxtest::clearPlayersTable();
        jxtest::playingPlayerAt(0, 0);
        // Player 1 is this machine's, so perform(nullptr, 1) stands for an event that reaches the
        // local log; player 2 plays too, but is not local.
        jxtest::localPlayerAt(1);
        jxtest::playingPlayerAt(2, 2);
        log = std::make_unique<inventory>(inventory::layoutRecord());
        // The dialog gets a bare pointer and the fixture keeps ownership, so the entry must be
        // emptied before the log goes.
        theObjectDialog.menus[objectDialog::kMessageLog] = log.get();
        newGameObjectives();
        gameEventMessages->addMessage("M1", "Hold the bridge at 50% strength");
        gameEventMessages->addMessage("M2", "Reinforcements are coming");
        // The zone's name is how "PING" and "POFF" find their area; the tests pass "field" as the
        // value.
        theZoneList->addZone(new CZone(nullptr, 20, 0, 30, 0, 60, 0, 40, "field"));
    }
    // Runs before the members are destroyed, so the dialog's pointer is cleared while the log
    // still exists.
    void TearDown() override {
        theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
        theZoneList->clear();
        deleteGameObjectives();
        jxtest::clearPlayersTable();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const inventory::msgItem& m : log->history())
            out.push_back(m.text);
        return out;
    }
    // Oldest first, like lines(); the tests rely on that order when they pick messages by index.
    std::vector<std::string> screen() const {
        std::vector<std::string> out;
        for (const auto& m : log->screenMessages())
            out.push_back(m.text);
        return out;
    }
    // The caller does not delete the result. The destructor of items empties the game's action
    // list first and frees the script items after it, as the actions may point into them.
    eaCGameAction* make(const char* ident, const std::vector<std::string>& values) {
        eaCGameAction* a = createGameAction(items.action(ident, values));
        EXPECT_NE(a, nullptr) << ident;
        return a;
    }
    scriptItems items;
    std::unique_ptr<inventory> log;
};

TEST_F(presentation, FieldsAreDecodedInTemplateOrderAndKeptThroughTheArchive) {
    auto* text = dynamic_cast<eaCDisplayText*>(make("DTXT", {"Go north", "player 2"}));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text.get(), "Go north");
    EXPECT_STREQ(text->getGroupText(), "player 2");
    auto loadedText = roundTrip<eaCDisplayText>(text);
    ASSERT_NE(loadedText, nullptr);
    EXPECT_STREQ(loadedText->text.get(), "Go north");
    EXPECT_STREQ(loadedText->getGroupText(), "player 2");

    auto* radio = dynamic_cast<eaCSendCommunication*>(
        make("SCOM", {"Nobody", "players", "M2", "Radio/Bravo-Seven-Reporting-In-Loud.WAV"}));
    ASSERT_NE(radio, nullptr);
    // No hero is called "Nobody", and an unknown name decodes to a handle with all bits set
    // instead of failing the creation.
    EXPECT_EQ(radio->hero, 0xFFFFFFFFu);
    EXPECT_STREQ(radio->id.get(), "M2");
    // Lower case, at most 31 characters.
    EXPECT_EQ(radio->speech, "radio/bravo-seven-reporting-in-");
    // The loaded speech is compared with the cut one: the 39 characters given lose "Loud.WAV" when
    // decoded, and the archive must not change the remaining 31 again.
    auto loadedRadio = roundTrip<eaCSendCommunication>(radio);
    ASSERT_NE(loadedRadio, nullptr);
    EXPECT_EQ(loadedRadio->speech, radio->speech);
    EXPECT_STREQ(loadedRadio->id.get(), "M2");

    auto* mark = dynamic_cast<eaCMarkObjective*>(make("MOBJ", {"3", "complete"}));
    // Only the word "complete" sets the flag here; another word such as "done" is accepted and
    // leaves it false.
    auto* unmark = dynamic_cast<eaCMarkObjective*>(make("MOBJ", {"3", "done"}));
    ASSERT_TRUE(mark && unmark);
    EXPECT_EQ(mark->index, 3);
    EXPECT_TRUE(mark->complete);
    EXPECT_FALSE(unmark->complete);
    EXPECT_TRUE(roundTrip<eaCMarkObjective>(mark)->complete);

    auto* fly = dynamic_cast<eaCBounceToCam*>(make("MVRT", {"tower", "2.46", "0"}));
    ASSERT_NE(fly, nullptr);
    EXPECT_STREQ(fly->name.get(), "tower");
    // The time is rounded when decoded: 2.46 becomes 2.5, so the text's exact value is not kept.
    EXPECT_FLOAT_EQ(fly->first, 2.5f);
    EXPECT_FLOAT_EQ(fly->second, 0.0f);
    auto loadedFly = roundTrip<eaCBounceToCam>(fly);
    ASSERT_NE(loadedFly, nullptr);
    EXPECT_STREQ(loadedFly->name.get(), "tower");

    auto* ping = dynamic_cast<eacActivatePingAtLocation*>(make("PING", {"field"}));
    ASSERT_NE(ping, nullptr);
    // The zone's name is resolved to a handle when the action is created, so the zone must be in
    // the list before make() is called.
    EXPECT_EQ(uint32_t(ping->area), 0x10000000u);
    EXPECT_EQ(roundTrip<eacActivatePingAtLocation>(ping)->area, ping->area);

    // No text at all is archived as none and comes back empty.
    auto* movie = dynamic_cast<eaCTriggerMovie*>(createGameAction(items.action("PLAY", {})));
    ASSERT_NE(movie, nullptr);
    auto loadedMovie = roundTrip<eaCTriggerMovie>(movie);
    ASSERT_NE(loadedMovie, nullptr);
    EXPECT_TRUE(loadedMovie->name.empty());
}

TEST_F(presentation, AHeldTextWithALengthPastTheArchiveFailsTheRead) {
    eaCGameAction* text = make("DTXT", {"Go north", "players"});
    std::vector<unsigned char> bytes = missiontest::saveAction(text);
    // The text's length word (9, with its terminator) claims far more than the archive holds.
    const std::string all(bytes.begin(), bytes.end());
    // The string was built from a byte range, not from a C string, so the search goes on past the
    // zero bytes ahead of the text.
    const size_t at = all.find("Go north");
    ASSERT_NE(at, std::string::npos);
    // The four-byte length stands right before the text; this also keeps the index at - 1 inside
    // the vector.
    ASSERT_GE(at, 4u);
    // In a little-endian word this is the highest byte, so 9 becomes 0x7F000009. That is still
    // positive as a signed number, so a check for negative lengths alone would not catch it.
    bytes[at - 1] = 0x7F;
    std::string error;
    EXPECT_EQ(missiontest::loadAction(bytes, {}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(presentation, LevelTextReachesTheLogLiterallyAndCut) {
    // Used as a printf format, "% c" and "%n" would be conversions reading arguments that were
    // never passed, and "%n" would even write through one. The text must therefore be handed on as
    // data.
    make("DTXT", {"Sector 7: 50% cleared, %n left", "players"})->perform(nullptr, 1);
    make("DLMS", {"M1"})->perform(nullptr, 1);
    // An id that names no message shows nothing.
    make("DLMS", {"M9"})->perform(nullptr, 1);
    make("DTXT", {std::string(300, 'x'), "players"})->perform(nullptr, 1);
    const std::vector<std::string> shown = lines();
    // Four actions were performed and three lines arrived: "M9" leaves no empty line behind. The
    // 300 characters of the last one are cut to 255.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Sector 7: 50% cleared, %n left");
    EXPECT_EQ(shown[1], "Hold the bridge at 50% strength");
    EXPECT_EQ(shown[2], std::string(255, 'x'));
    // The large message goes across the screen; an unknown id shows nothing there either.
    make("DDIB", {"M9"})->perform(nullptr, 1);
    EXPECT_TRUE(screen().empty());
    make("DDIB", {"M2"})->perform(nullptr, 1);
    ASSERT_EQ(screen().size(), 1u);
    EXPECT_EQ(screen()[0], "Reinforcements are coming");
}

TEST_F(presentation, ARadioMessageIsOnlyForTheLocalPlayerAndFallsBackToItsId) {
    eaCGameAction* known = make("SCOM", {"Nobody", "players", "M2", "bravo"});
    // The id names no message, so it is shown itself; its percent sign checks that this path takes
    // text literally too.
    eaCGameAction* unknown = make("SCOM", {"Nobody", "players", "Watch your 6%", ""});
    // Player 2 is not this machine's.
    known->perform(nullptr, 2);
    unknown->perform(nullptr, 2);
    EXPECT_TRUE(lines().empty());
    // The same two action objects are performed again, so being skipped for player 2 must not have
    // used them up.
    known->perform(nullptr, 1);
    unknown->perform(nullptr, 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Reinforcements are coming", "Watch your 6%"}));
}

// A sound system of its own (mixed by hand) in a folder of its own, with two generated speech
// samples beside the program.
class presentationSpeech : public presentation {
  protected:
    void SetUp() override {
        presentation::SetUp();
        // Saved before the sound folder is set up, because TearDown has to return to it.
        old = std::filesystem::current_path();
        // The process id keeps test programs running side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("jx-radio-" + std::to_string(getpid()));
        sounds = std::make_unique<jxtest::silentSfxRows>(dir, std::vector<int32_t>{});
        // The targets are bare names, so the copies land in the current directory, where the
        // actions' "one.wav" and "two.wav" are looked up.
        for (const char* name : {"one.wav", "two.wav"})
            std::filesystem::copy_file(
                std::string(JX_STAGE_DIR) + "/WorldData/demo/Wav-eng/s01.wav", name);
    }
    // The channels are reset before the sound system's support object goes, and the working
    // directory is left before it is removed. The base comes last, as it was set up first.
    void TearDown() override {
        resetSfxChannels();
        sounds.reset();
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        presentation::TearDown();
    }
    std::filesystem::path old, dir;
    std::unique_ptr<jxtest::silentSfxRows> sounds;
};

// "SCOM" says its speech at once while no speech plays; the next one waits its turn, and another
// player's radio message says nothing.
TEST_F(presentationSpeech, ARadioMessagesSpeechPlaysAtOnceOrIsQueued) {
    make("SCOM", {"Nobody", "players", "M2", "one.wav"})->perform(nullptr, 1);
    EXPECT_FALSE(isMissionSpeechPending());
    ASSERT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    // Performed while "one.wav" still holds its sample, so a speech wrongly accepted for player 2
    // would show up as pending.
    make("SCOM", {"Nobody", "players", "M1", "two.wav"})->perform(nullptr, 2);
    EXPECT_FALSE(isMissionSpeechPending());
    make("SCOM", {"Nobody", "players", "M1", "two.wav"})->perform(nullptr, 1);
    EXPECT_TRUE(isMissionSpeechPending());
    // The waiting speech has no sample yet; the count stays at one until its turn comes.
    EXPECT_EQ(theSoundSystem.getTransientSamples().size(), 1u);
    // The text does not wait for the speech: M1 is in the log while "two.wav" is still queued, and
    // only once, as player 2's message added nothing.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Reinforcements are coming",
                                                 "Hold the bridge at 50% strength"}));
}

TEST_F(presentation, ObjectivesAreSetFromMessagesOrTheirOwnTextAndMarkedWithAnAnnouncement) {
    make("SOBJ", {"0", "M2"})->perform(nullptr, 1);
    make("SOBJ", {"1", "Destroy the radar"})->perform(nullptr, 1);
    // Outside 0..7 nothing is set.
    make("SOBJ", {"8", "Nothing"})->perform(nullptr, 1);
    make("SOBJ", {"-1", "Nothing"})->perform(nullptr, 1);
    EXPECT_STREQ(gameObjectives->getObjective(0), "Reinforcements are coming");
    EXPECT_STREQ(gameObjectives->getObjective(1), "Destroy the radar");
    // Checking all the remaining slots shows that 8 and -1 were dropped and not wrapped or clamped
    // into a valid slot.
    for (int i = 2; i < objectiveList::kObjectives; ++i)
        EXPECT_EQ(gameObjectives->getEntry(i), nullptr) << i;

    // An empty slot and a slot outside 0..7 are not marked or announced.
    make("MOBJ", {"5", "complete"})->perform(nullptr, 1);
    make("MOBJ", {"9", "complete"})->perform(nullptr, 1);
    EXPECT_TRUE(screen().empty());
    EXPECT_EQ(gameObjectives->getEntry(5), nullptr);

    make("MOBJ", {"1", "complete"})->perform(nullptr, 1);
    EXPECT_EQ(gameObjectives->getState(1), 1);
    // An announcement is two screen messages, a fixed heading and then the objective's text.
    EXPECT_EQ(screen(), (std::vector<std::string>{getString(533), "Destroy the radar"}));
    // "failed" is not "complete", so the state goes from 1 back to 0 and is announced again. That
    // makes 2 + 2 = 4 messages, with the second heading at index 2.
    make("MOBJ", {"1", "failed"})->perform(nullptr, 1);
    EXPECT_EQ(gameObjectives->getState(1), 0);
    ASSERT_EQ(screen().size(), 4u);
    EXPECT_EQ(screen()[2], getString(534));
    // Setting the text again keeps the state.
    make("MOBJ", {"0", "complete"})->perform(nullptr, 1);
    // The slot's text changes from M2's to M1's while its state stays 1.
    make("SOBJ", {"0", "M1"})->perform(nullptr, 1);
    EXPECT_EQ(gameObjectives->getState(0), 1);
}

TEST_F(presentation, APingIsFoundAgainByItsRemovalOnTheSameArea) {
    minimap map;
    // The global points at a local object, so it must be cleared again before the test returns.
    theMinimap = &map;
    eaCGameAction* ping = make("PING", {"field"});
    eaCGameAction* off = make("POFF", {"field"});
    ping->perform(nullptr, 1);
    // A second ping on the same area is added, not merged, and each removal takes one away: 2, 1,
    // 0. The two actions share nothing but the area they name.
    ping->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 2);
    off->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 1);
    off->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 0);
    // A named object that does not exist gets no blip and loses none.
    make("PINU", {"Nobody"})->perform(nullptr, 1);
    make("PNOF", {"Nobody"})->perform(nullptr, 1);
    EXPECT_EQ(map.pings.count, 0);
    theMinimap = nullptr;
}

// This fixture opens no front end, unlike the camera tests. The actions must still be created, as
// make() checks, and perform() must answer false.
TEST_F(presentation, CameraAndMovieActionsWithoutTheirSubjectsDoNothing) {
    // No engine front object, no camera list, no movie: nothing happens and nothing fails.
    for (const auto& [ident, values] :
         std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"PLAY", {"intro"}},
             {"MVCM", {"tower"}},
             {"MVRT", {"tower", "2", "3"}},
             {"CSAL", {"nowhere"}},
         })
        EXPECT_FALSE(make(ident, values)->perform(nullptr, 1)) << ident;
    EXPECT_TRUE(lines().empty());
}

} // namespace

namespace {

TEST_F(presentation, EveryCutOfAnActionsRecordFailsTheReadCleanly) {
    // The records mix texts, numbers, negative values and names of players and zones, so the cuts
    // fall inside different kinds of field.
    const std::vector<std::pair<const char*, std::vector<std::string>>> actions = {
        {"DTXT", {"Go north", "players"}},
        {"SCOM", {"Nobody", "players", "M2", "bravo"}},
        {"MVRT", {"tower", "2", "3"}},
        {"SOBJ", {"1", "Destroy the radar"}},
        {"MCRD", {"player 1", "-40"}},
        {"BTDB", {"battalion 8", "player 1", "field", "field", "9", "45"}},
        {"XSCR",
         {"Territory : Take by raid", "player 1", "10", "5", "1", "2", "3", "4", "5", "6", "7"}},
        {"AUGM", {"player 1", "10", "-1", "-2", "40", "50", "60", "5"}},
    };
    for (const auto& [ident, values] : actions) {
        SCOPED_TRACE(ident);
        const std::vector<unsigned char> bytes = missiontest::saveAction(make(ident, values));
        // Starts with an empty archive and stops one byte short of the whole record, which is the
        // only length that may load. A record of 10 bytes would be tried at 0 to 9.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            // A copy of exactly the cut length, so a read beyond the cut leaves the vector and
            // does not quietly find the rest of the record.
            const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + long(cut));
            std::string error;
            EXPECT_EQ(missiontest::loadAction(part, {}, &error), nullptr) << cut;
        }
    }
}

} // namespace
