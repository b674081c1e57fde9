// The scripted input: the reader against good and bad scripts, the player against the
// pointer and keyboard the game reads.
#include "ingame/scriptedinput.h"

#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "ingame/mousex.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpointer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using scriptedInput::Event;
using scriptedInput::Kind;
using scriptedInput::Until;

// The whole text goes through one parse and the resulting list is compared with events, order
// included. Values left out at the end of an Event take its defaults, so a wait without a click is
// also checked for its unset click point.
struct GoodCase {
    const char* text;
    std::vector<Event> events;
};

class ScriptedInputGood : public testing::TestWithParam<GoodCase> {};

// A failed parse ends the case here with the reader's own error text, since comparing the lists
// would then say nothing about the cause.
TEST_P(ScriptedInputGood, ReadsEveryEvent) {
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(scriptedInput::parse(GetParam().text, "s.txt", events, error)) << error;
    EXPECT_EQ(events, GetParam().events);
}

// The second script packs the reader's lenient spots together: spaces or a tab between words, a CR
// before the newline, comments, blank lines and a last line without a newline. A char of one
// character stands for itself, so "char 0" gives '0' (48) and "char #" is no comment, while two or
// more digits are a byte value, so "char 07" gives 7 and "char 13" a carriage return. Several
// events may share a frame, and they keep the order of their lines.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedInputGood,
    testing::Values(GoodCase{"", {}}, GoodCase{"# only a comment\n\n   \n", {}},
                    GoodCase{"0 move 320 112\n"
                             "# hover, then click\n"
                             "\n"
                             "  12\tdown 0\n"
                             "12 up 0\r\n"
                             "13 down 1\n"
                             "14 up 2\n"
                             "20 key 183\n"
                             "21 key 0x1c\n"
                             "22 char a\n"
                             "22 char 13\n"
                             "23 char #\n"
                             "24 char 07\n"
                             "25 char 163\n"
                             "25 char 0\n"
                             "26 move 639 479",
                             {{0, Kind::Move, 320, 112},
                              {12, Kind::Down, 0, 0},
                              {12, Kind::Up, 0, 0},
                              {13, Kind::Down, 1, 0},
                              {14, Kind::Up, 2, 0},
                              {20, Kind::Key, 183, 0},
                              {21, Kind::Key, 0x1c, 0},
                              {22, Kind::Char, 'a', 0},
                              {22, Kind::Char, 13, 0},
                              {23, Kind::Char, '#', 0},
                              {24, Kind::Char, 7, 0},
                              {25, Kind::Char, 163, 0},
                              {25, Kind::Char, '0', 0},
                              {26, Kind::Move, 639, 479}}},
                    // Waits: each thing waited for, their bounds, and a click while waiting.
                    GoodCase{"0 wait screen 0 1\n"
                             "4 wait screen 1000 3600\n"
                             "4 wait humans 2 30\n"
                             "5\twait ready 1 60  click 248 413\n"
                             "6 wait sessions 1 45 click 0 479\n"
                             "6 wait sessions 3 9 click 639 0",
                             {{0, Kind::Wait, int32_t(Until::Screen), 0, 1},
                              {4, Kind::Wait, int32_t(Until::Screen), 1000, 3600},
                              {4, Kind::Wait, int32_t(Until::Humans), 2, 30},
                              {5, Kind::Wait, int32_t(Until::Ready), 1, 60, 248, 413},
                              {6, Kind::Wait, int32_t(Until::Sessions), 1, 45, 0, 479},
                              {6, Kind::Wait, int32_t(Until::Sessions), 3, 9, 639, 0}}},
                    // A byte of another character set stands for itself; the last frame allowed.
                    GoodCase{"3 char \xa3\n1000000 up 0",
                             {{3, Kind::Char, 163, 0}, {1000000, Kind::Up, 0, 0}}}));

// Each bad script is paired with two pieces of the message it must produce. The text is a
// std::string because one case holds a zero byte, which would end a plain C string: "5 char " and
// the zero make the 8 bytes given there.
struct BadCase {
    std::string text;
    // What the error must hold: the line's place and why.
    const char* where;
    // Searched for as a substring, so a case may give just the start of a message that another
    // case spells out in full.
    const char* why;
};

class ScriptedInputBad : public testing::TestWithParam<BadCase> {};

TEST_P(ScriptedInputBad, IsRefusedNamingTheLine) {
    // The list starts with an event in it, so that finding it empty at the end shows that a failed
    // parse clears what the caller passed in.
    std::vector<Event> events{{1, Kind::Up, 0, 0}};
    std::string error;
    EXPECT_FALSE(scriptedInput::parse(GetParam().text, "s.txt", events, error));
    EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
    EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedInputBad,
    testing::Values(
        BadCase{"x move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"-1 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"+1 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"-0 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"1000001 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"99999999999999999999 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"0x10 move 1 2", "s.txt:1: ", "the frame must be a number"},
        BadCase{"5", "s.txt:1: ", "an event (move, down, up, key, char or wait) must follow"},
        BadCase{"# comment\n\n5 jump 1", "s.txt:3: ", "unknown event \"jump\""},
        BadCase{"5 MOVE 1 2", "s.txt:1: ", "unknown event \"MOVE\""},
        BadCase{"5 move 1", "s.txt:1: ", "move takes x and y"},
        BadCase{"5 move 1 2 3", "s.txt:1: ", "move takes x and y"},
        BadCase{"5 move 640 0", "s.txt:1: ", "x from 0 to 639 and y from 0 to 479"},
        BadCase{"5 move 0 480", "s.txt:1: ", "x from 0 to 639 and y from 0 to 479"},
        BadCase{"5 move 1.5 2", "s.txt:1: ", "x from 0 to 639 and y from 0 to 479"},
        BadCase{"5 down 3", "s.txt:1: ", "down takes a button: 0 left, 1 right or 2 middle"},
        BadCase{"5 down left", "s.txt:1: ", "down takes a button"},
        BadCase{"5 up", "s.txt:1: ", "up takes a button"},
        BadCase{"5 up 0 0", "s.txt:1: ", "up takes a button"},
        BadCase{"5 key 0", "s.txt:1: ", "key takes a scan code from 1 to 255"},
        BadCase{"5 key 256", "s.txt:1: ", "key takes a scan code"},
        BadCase{"5 key 0x100", "s.txt:1: ", "key takes a scan code"},
        BadCase{"5 key 0x", "s.txt:1: ", "key takes a scan code"},
        BadCase{"5 key", "s.txt:1: ", "key takes a scan code"},
        BadCase{"5 char 00", "s.txt:1: ", "char takes one character or its byte value"},
        BadCase{"5 char 256", "s.txt:1: ", "char takes one character"},
        BadCase{"5 char ab", "s.txt:1: ", "char takes one character"},
        BadCase{"5 char", "s.txt:1: ", "char takes one character"},
        BadCase{"5 char a b", "s.txt:1: ", "char takes one character"},
        BadCase{std::string("5 char \0", 8), "s.txt:1: ", "char takes one character"},
        BadCase{"5 move 1 2\n5 up 0\n4 down 0", "s.txt:3: ", "frame 4 comes after frame 5"},
        BadCase{"5 wait", "s.txt:1: ", "wait takes what, a number and seconds"},
        BadCase{"5 wait screen 45", "s.txt:1: ", "wait takes what, a number and seconds"},
        BadCase{"5 wait screen 45 10 click 1", "s.txt:1: ", "wait takes what, a number"},
        BadCase{"5 wait screen 45 10 click", "s.txt:1: ", "wait takes what, a number"},
        BadCase{"5 wait players 2 10", "s.txt:1: ", "wait for \"players\"? (screen, humans"},
        BadCase{"5 wait Screen 2 10", "s.txt:1: ", "wait for \"Screen\"?"},
        BadCase{"5 wait screen -1 10", "s.txt:1: ", "wait screen takes a number from 0 to 1000"},
        BadCase{"5 wait screen 1001 10", "s.txt:1: ", "wait screen takes a number from 0 to"},
        BadCase{"5 wait humans 0 10", "s.txt:1: ", "wait humans takes a number from 1 to 1000"},
        BadCase{"5 wait ready 0 10", "s.txt:1: ", "wait ready takes a number from 1"},
        BadCase{"5 wait sessions 0 10", "s.txt:1: ", "wait sessions takes a number from 1"},
        BadCase{"5 wait sessions x 10", "s.txt:1: ", "wait sessions takes a number"},
        BadCase{"5 wait screen 45 0", "s.txt:1: ", "a wait's seconds must be from 1 to 3600"},
        BadCase{"5 wait screen 45 3601", "s.txt:1: ", "a wait's seconds must be from 1 to 3600"},
        BadCase{"5 wait screen 45 1.5", "s.txt:1: ", "a wait's seconds must be"},
        BadCase{"5 wait screen 45 10 press 1 2", "s.txt:1: ", "a wait ends in click x y"},
        BadCase{"5 wait screen 45 10 click 640 2", "s.txt:1: ", "a wait ends in click x y"},
        BadCase{"5 wait screen 45 10 click 1 480", "s.txt:1: ", "a wait ends in click x y"},
        BadCase{"5 wait screen 45 10\n4 wait screen 0 10", "s.txt:2: ", "frame 4 comes after"},
        // Control characters of a bad line are not written out as they are.
        BadCase{"5 jump\x1b[2J", "s.txt:1: ", "\"5 jump?[2J\""}));

TEST(ScriptedInputRead, RefusesAScriptTooLargeAndAMissingFile) {
    std::vector<Event> events;
    std::string error;
    std::string big;
    // The loop ends on the first size past the limit. With the 1048576 bytes named in the message
    // below, that is 149797 lines of 7 bytes, 1048579 in all. The lines themselves are valid, so
    // size is the one thing that can be refused.
    while (big.size() <= scriptedInput::kMaxScriptBytes)
        big += "1 up 0\n";
    EXPECT_FALSE(scriptedInput::parse(big, "big.txt", events, error));
    // The message has no line number, because the size concerns the script as a whole.
    EXPECT_EQ(error, "big.txt: the script is larger than 1048576 bytes");

    const std::string path = testing::TempDir() + "scriptedinput_big.txt";
    {
        // The stream lives in a block of its own so that it is flushed and closed before load
        // opens the same path. Binary mode keeps the byte count the same on every platform.
        std::ofstream out(path, std::ios::binary);
        out << big;
    }
    EXPECT_FALSE(scriptedInput::load(path, events, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    // Removing the file also sets up the next check: the same path is now certain to be missing.
    std::remove(path.c_str());

    EXPECT_FALSE(scriptedInput::load(path, events, error));
    EXPECT_EQ(error, path + ": cannot be read");
}

TEST(ScriptedInputRead, LoadsAFile) {
    const std::string path = testing::TempDir() + "scriptedinput_good.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "2 move 10 20\n9 bad\n";
    }
    std::vector<Event> events;
    std::string error;
    EXPECT_FALSE(scriptedInput::load(path, events, error));
    EXPECT_EQ(error,
              path + ":2: unknown event \"bad\" (move, down, up, key, char or wait): \"9 bad\"");
    {
        // Opening for output truncates, so the bad second line is gone and the file holds one
        // event.
        std::ofstream out(path, std::ios::binary);
        out << "2 move 10 20\n";
    }
    ASSERT_TRUE(scriptedInput::load(path, events, error)) << error;
    // The same vector went through the failed load above; an exact match shows that nothing of
    // that attempt is left in it.
    EXPECT_EQ(events, (std::vector<Event>{{2, Kind::Move, 10, 20}}));
    std::remove(path.c_str());
}

// What the typed-character sink was given.
std::vector<int> typedChars;

// Stands in for the game's receiver of typed characters. It records into a global because the list
// has to be readable from the test, so tests that look at the list clear it first.
bool takeChar(int ch) {
    typedChars.push_back(ch);
    return true;
}

// Turns a script into events for the player tests. The check is an EXPECT because googletest's
// ASSERT macros return without a value and cannot be used in a function that returns one; a bad
// script is therefore reported, and the test goes on with an empty list.
std::vector<Event> read(const char* text) {
    std::vector<Event> events;
    std::string error;
    EXPECT_TRUE(scriptedInput::parse(text, "play.txt", events, error)) << error;
    return events;
}

TEST(ScriptedInputPlay, ThePointerMovesAndItsButtonsGoDownAndUpAtTheirFrames) {
    // The game's mouse device hears the events the player pushes, one read a frame.
    ASSERT_TRUE(jxtest::startPointerDevices());
    scriptedInput::Player player(read("0 move 100 200\n"
                                      "3 down 0\n"
                                      "3 down 1\n"
                                      "5 up 0\n"
                                      "6 move 639 0\n"
                                      "6 down 2\n"),
                                 takeChar);
    // A reference to the one global device, so the read inside the loop renews what the checks see
    // through it.
    const mousex& mouse = mousex::global();
    // The buttons are a bit mask with button n at bit n: buttons 0 and 1 held give 1 + 2 = 3,
    // letting 0 go leaves 2, and pressing button 2 as well gives 2 + 4 = 6.
    struct Step {
        int32_t frame;
        int32_t x, y, buttons;
    };
    // Frame 3 is played twice to show that its events are not pushed again. The jump from 5 to 9
    // shows that a skipped frame is not lost: the move and the press of frame 6 arrive with the
    // next play.
    for (const Step& step :
         {Step{0, 100, 200, 0}, Step{2, 100, 200, 0}, Step{3, 100, 200, 3}, Step{3, 100, 200, 3},
          Step{4, 100, 200, 3}, Step{5, 100, 200, 2}, Step{9, 639, 0, 6}}) {
        // The order matters: play pushes the events, the pump delivers them, and the read then
        // takes them into the device's state. Reading earlier would show the state of the step
        // before.
        player.play(step.frame);
        jxtest::pumpPointerEvents();
        ASSERT_FALSE(mousex::global().read()) << "frame " << step.frame;
        EXPECT_EQ(mouse.buffered.x, step.x) << "frame " << step.frame;
        EXPECT_EQ(mouse.buffered.y, step.y) << "frame " << step.frame;
        EXPECT_EQ(mouse.buttonsDown(), step.buttons) << "frame " << step.frame;
    }
    EXPECT_TRUE(player.done());
}

// The keys reach the game's keyboard device: what a read of it finds held after a frame's play.
class heldKeys {
  public:
    // Keeps a reference, so the player has to outlive this object.
    explicit heldKeys(scriptedInput::Player& player) : player(player) {}
    // Plays the frame, pumps the events, reads the device and collects the held keys. The result
    // refers to this object's one keyboard state, which the next call overwrites, so check a
    // returned state before asking for another frame.
    const keysRelease& after(int32_t frame) {
        player.play(frame);
        jxtest::pumpPointerEvents();
        EXPECT_FALSE(keyboardDevice.read()) << "frame " << frame;
        keyboard.takeHeldKeys();
        return keyboard;
    }

  private:
    scriptedInput::Player& player;
    keysRelease keyboard;
};

TEST(ScriptedInputPlay, AKeyIsDownForItsFrameOnly) {
    ASSERT_TRUE(jxtest::startKeyboard());
    scriptedInput::Player player(read("2 key 1\n4 key 183\n6 key 0x2a\n6 key 0x39\n"), takeChar);
    heldKeys keys(player);
    EXPECT_FALSE(keys.after(1).isKeyDown(1));
    EXPECT_FALSE(keys.after(1).isEscapeDown());
    // Frame 2 is played here and again by each check below. The key stays down throughout, so it
    // is the step to a later frame that lets it go, not a repeated play of the same one.
    keys.after(2);
    EXPECT_TRUE(keys.after(2).isKeyDown(1));
    EXPECT_TRUE(keys.after(2).isEscapeDown());
    // The keys of frames 4 and 6 are still to come.
    EXPECT_FALSE(player.done());
    EXPECT_FALSE(keys.after(3).isKeyDown(1));
    EXPECT_FALSE(keys.after(3).isEscapeDown());
    EXPECT_TRUE(keys.after(4).isKeyDown(183));
    // Two keys of one frame: the second lets the first go.
    const keysRelease& six = keys.after(6);
    EXPECT_TRUE(six.isKeyDown(0x39));
    EXPECT_TRUE(six.isSpaceDown());
    EXPECT_FALSE(six.isKeyDown(0x2A));
    EXPECT_FALSE(six.isShiftDown());
    // This is the same object as six, now holding frame 7, which is why the checks on six stand
    // before this call.
    const keysRelease& seven = keys.after(7);
    EXPECT_FALSE(seven.isSpaceDown());
    EXPECT_FALSE(seven.isKeyDown(0x39));
    // Asked after frame 7, when the last key, pressed at frame 6, has also been let go.
    EXPECT_TRUE(player.done());
}

TEST(ScriptedInputPlay, TheQueriedKeysAnswerWhileHeld) {
    ASSERT_TRUE(jxtest::startKeyboard());
    struct Case {
        int32_t scan;
        // A pointer to one of the query methods of keys, so that a single loop can check them all;
        // it is called on the keysRelease that heldKeys returns.
        bool (keys::*held)() const;
    };
    // Two scan codes answer to the same query for Shift (0x2A and 0x36) and for Ctrl (0x1D and
    // 0x9D), so both are tried.
    for (const Case& c : {Case{0x01, &keys::isEscapeDown}, Case{0x39, &keys::isSpaceDown},
                          Case{0x2A, &keys::isShiftDown}, Case{0x36, &keys::isShiftDown},
                          Case{0x1D, &keys::isCtrlDown}, Case{0x9D, &keys::isCtrlDown},
                          Case{0x38, &keys::isAltDown}}) {
        // The event is built directly, without a script, and a new player for each case starts
        // again from frame 0.
        scriptedInput::Player player({{0, Kind::Key, c.scan, 0}}, takeChar);
        // From here to the end of the loop body this variable hides the class keys, so the member
        // pointers above have to be named outside it.
        heldKeys keys(player);
        EXPECT_TRUE((keys.after(0).*c.held)()) << c.scan;
        // Besides checking the release, playing frame 1 leaves the shared keyboard device without
        // a held key for the next case.
        EXPECT_FALSE((keys.after(1).*c.held)()) << c.scan;
    }
}

TEST(ScriptedInputPlay, CharactersAreTypedOnceInOrderAtTheirFrames) {
    typedChars.clear();
    scriptedInput::Player player(read("1 char h\n1 char i\n4 char 13\n"), takeChar);
    player.play(0);
    EXPECT_TRUE(typedChars.empty());
    player.play(1);
    // Frame 3 has no events of its own; the characters of frame 1 must not be typed a second time.
    player.play(3);
    EXPECT_EQ(typedChars, (std::vector<int>{'h', 'i'}));
    // Frames 4 to 9 are never played, yet the character of frame 4 is typed at 10: what is due at
    // or before the played frame goes out.
    player.play(10);
    EXPECT_EQ(typedChars, (std::vector<int>{'h', 'i', 13}));
    EXPECT_TRUE(player.done());
    // This is the frame of the last event, 4, not the last frame played, 10.
    EXPECT_EQ(player.lastFrame(), 4);
}

// The waits' world: what the screen shows, what the player asked, and the clock.
struct WaitWorld {
    int32_t front = 0;
    int32_t sessions = 0;
    // Every question the player asks, in order, so a test can count how often a wait was judged.
    std::vector<std::pair<Until, int32_t>> asked;
    int64_t nowMs = 0;
};
// Global because the player is given plain functions that carry no state; each wait test resets it
// before building its player.
WaitWorld world;

// A screen has to match exactly, while the session count is met by the number asked for or more.
bool worldShows(Until until, int32_t number) {
    world.asked.emplace_back(until, number);
    return until == Until::Screen ? world.front == number : world.sessions >= number;
}

// Time moves when a test sets nowMs and not otherwise, so a timeout can be checked to the
// millisecond.
int64_t worldClock() {
    return world.nowMs;
}

TEST(ScriptedInputWait, LaterStepsWaitAndCountTheirFramesFromTheWaitsEnd) {
    world = {};
    typedChars.clear();
    scriptedInput::Player player(read("1 char a\n2 wait screen 7 10\n5 char b\n5 char c\n"),
                                 takeChar, worldShows, worldClock);
    // The clock stays at 0 all through, so the wait's 10 seconds cannot run out, however many
    // frames go by.
    for (int32_t frame = 0; frame <= 9; ++frame)
        player.play(frame);
    EXPECT_EQ(typedChars, (std::vector<int>{'a'}));
    // One question a frame from the wait's own frame 2 up to 9 makes 8. Frame 5 has long passed,
    // but its characters are held back by the wait.
    EXPECT_EQ(world.asked.size(), 8u);
    EXPECT_EQ(world.asked.back(), std::make_pair(Until::Screen, 7));
    // While the wait is open its length is unknown, so the last frame is still the script's own.
    EXPECT_EQ(player.lastFrame(), 5);
    EXPECT_FALSE(player.done());
    world.front = 7;
    // The wait ends at frame 10, eight frames after its own: the steps of frame 5 come at 13.
    player.play(10);
    // The wait of frame 2 ended at 10, so later steps move by 10 - 2 = 8 frames, and 5 becomes 13.
    EXPECT_EQ(player.lastFrame(), 13);
    player.play(12);
    EXPECT_EQ(typedChars, (std::vector<int>{'a'}));
    player.play(13);
    EXPECT_EQ(typedChars, (std::vector<int>{'a', 'b', 'c'}));
    EXPECT_TRUE(player.done());
    EXPECT_EQ(player.failure(), "");
}

TEST(ScriptedInputWait, AWaitThatOutlastsItsSecondsFailsAndPlaysNothingMore) {
    world = {};
    typedChars.clear();
    // The clock starts away from zero to show that the seconds run from the wait's first play:
    // 5000 ms plus 2 s ends at 7000. At 6999 the wait still holds, and at exactly 7000 it has
    // failed.
    world.nowMs = 5000;
    scriptedInput::Player player(read("3 wait screen 45 2\n4 char x\n"), takeChar, worldShows,
                                 worldClock);
    player.play(3);
    world.nowMs = 6999;
    player.play(4);
    EXPECT_EQ(player.failure(), "");
    world.nowMs = 7000;
    player.play(5);
    EXPECT_EQ(player.failure(),
              "the wait of frame 3 for screen 45 at the front was not over within 2 s");
    // What it waited for comes too late: nothing more is played.
    world.front = 45;
    player.play(6);
    player.play(50);
    EXPECT_TRUE(typedChars.empty());
    // A failed player never reports that it is done, so a caller that loops until done has to look
    // at failure as well.
    EXPECT_FALSE(player.done());

    // Without anything to ask, a wait fails at once.
    scriptedInput::Player blind(read("0 wait sessions 1 30\n"), takeChar);
    // This player was given neither a function to ask nor a clock, so the failure comes on the
    // first play and not after 30 seconds.
    blind.play(0);
    EXPECT_EQ(blind.failure(),
              "the wait of frame 0 for the session list to list 1 sessions: nothing here can tell");
}

TEST(ScriptedInputWait, AWaitClicksItsPointEveryRetryWhileItLasts) {
    ASSERT_TRUE(jxtest::startPointerDevices());
    world = {};
    // The first move puts the pointer away from the click's point, so finding it at 182, 405 later
    // can come from the wait's click alone.
    scriptedInput::Player player(read("0 move 10 10\n1 wait sessions 1 60 click 182 405\n"
                                      "2 move 300 300\n"),
                                 takeChar, worldShows, worldClock);
    const mousex& mouse = mousex::global();
    const int32_t retry = scriptedInput::kRetryFrames;
    // The frames at which the button is down: one frame of each retry.
    std::vector<int32_t> downAt;
    // Ends one frame before a further click would be due at 1 + 3 * retry, and late enough for the
    // last move to be played.
    for (int32_t frame = 0; frame <= 3 * retry; ++frame) {
        // The session appears while the third click's button is down.
        if (frame == 1 + 2 * retry + 1)
            world.sessions = 1;
        player.play(frame);
        jxtest::pumpPointerEvents();
        ASSERT_FALSE(mousex::global().read()) << "frame " << frame;
        if (mouse.buttonsDown() != 0) {
            downAt.push_back(frame);
            EXPECT_EQ(mouse.buffered.x, 182) << "frame " << frame;
            EXPECT_EQ(mouse.buffered.y, 405) << "frame " << frame;
        }
    }
    // The button is seen down one and two retries after the wait's own frame 1. Were retry 10,
    // that would be frames 11 and 21, each for a single frame.
    EXPECT_EQ(downAt, (std::vector<int32_t>{1 + retry, 1 + 2 * retry}));
    // The click's button went up before the wait was judged over, a frame later; the next step
    // came a frame after that.
    EXPECT_EQ(mouse.buffered.x, 300);
    EXPECT_TRUE(player.done());
    // The session appears at frame 2 + 2 * retry and the wait ends one frame later, which is 2 + 2
    // * retry frames after its own frame 1. The move of frame 2 shifts by as much: with a retry of
    // 10 it comes at 2 + 22 = 24.
    EXPECT_EQ(player.lastFrame(), 2 + 2 * retry + 2);
}
} // namespace
