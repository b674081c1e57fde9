// The chat box against a session on the loopback: its layout, what Enter sends (an emptied field
// nothing, a lone space as it is) and shows in the own log, the 31 characters, Escape, the close
// toggle, no networking, and the text kept between openings.
#include "gui/chatbox.h"

#include "gui/jxcbutton.h"
#include "gui/jxceditabletext.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/kbx.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

// The tests drive one chat box through its text field and its command() handler, then look at
// three places: the field, the player's own log and a second network system on the same machine.
// SetUp() puts a fresh log and a local player into the global tables, and TearDown() takes them
// out again. A test that needs a session calls playTogether() before it opens the box. The box
// also works through the globals chatText, chatEntryField and keyState, so each of them starts
// from a known value or is checked directly.
class chatBoxTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        // Adding the id to the real set must come before open(), which expects the dialog table to
        // hold an actual chatBox under it.
        jxtest::useTestScreens().real.insert(chatBox::kDialogId);
        // The box takes its starting text from this global, so a line left by an earlier test
        // would show up in the new field.
        chatText[0] = 0;
        keyState[chatBox::kScanEscape] = 0;
        log = new inventory(inventory::layoutRecord());
        theObjectDialog.menus[objectDialog::kMessageLog] = log;
        // The player is registered by address under index 1, the same index that localPlayerIndex
        // names on the next line.
        cJxGamePlayers::setPlayer(&local, 1);
        player::localPlayerIndex = 1;
    }
    void TearDown() override {
        // The log leaves the table before closeAll() runs, because the fixture owns it and deletes
        // it two lines further down.
        theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
        theObjectDialog.closeAll();
        delete log;
        cJxGamePlayers::setPlayer(nullptr, 1);
        player::localPlayerIndex = 0;
        keyState[chatBox::kScanEscape] = 0;
        networkSystem().destroy();
        other.destroy();
        networkGame = false;
        FrontEndTest::TearDown();
    }
    // The cast yields null when the table holds another kind of screen or none, so callers assert
    // on the result before using it.
    chatBox* open() {
        EXPECT_TRUE(theObjectDialog.openDialog(chatBox::kDialogId, 0, 0x15, false));
        return dynamic_cast<chatBox*>(theObjectDialog.menus[chatBox::kDialogId]);
    }
    // This machine hosts a session that another machine has joined.
    void playTogether() {
        ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Chat"));
        ASSERT_TRUE(jxtest::joinLoopbackSession(other, "Other"));
        networkGame = true;
    }
    // Typing goes through typeChar() one character at a time, so the length limit and the
    // replacing of the lone space both apply, unlike with setText().
    static void type(chatBox& box, const char* text) {
        for (const char* c = text; *c; ++c)
            box.getField()->typeChar(*c);
    }
    // Hands the box the message for a finished text with the field as its sender; 13 is the
    // carriage return code.
    static int32_t enter(chatBox& box) {
        return box.command(jxcMenu::kTextFinished, box.getField(), 13, 0);
    }
    // The lines that reached the other machine within a second.
    std::vector<std::string> received() {
        // The loop runs for the full second even after a line has come in, so a line sent twice is
        // counted twice, and an empty result means that nothing came during that whole time.
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        char line[256];
        while (std::chrono::steady_clock::now() < deadline) {
            while (other.getChatMessage(line, sizeof line))
                lines.emplace_back(line);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return lines;
    }
    // Declared before the second system, so it is destroyed after it.
    jxtest::loopbackNetwork loopback;
    netCSystem other;
    player local;
    inventory* log = nullptr;
};

TEST_F(chatBoxTest, TheFieldAndTheCloseToggleStandInThePanel) {
    chatBox* box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(chatEntryField, box->getField());
    // Screen coordinates lie in x and z; the vertical one is z, not y.
    const float x = box->layout->position.x, y = box->layout->position.z;
    EXPECT_FLOAT_EQ(box->getField()->layout->position.x, x + 8);
    EXPECT_FLOAT_EQ(box->getField()->layout->position.z, y + 20);
    EXPECT_FLOAT_EQ(box->getField()->layout->size.x, 420);
    EXPECT_FLOAT_EQ(box->getCloseToggle()->layout->position.x, x + 352);
    EXPECT_FLOAT_EQ(box->getCloseToggle()->layout->position.z, y + 4);
    EXPECT_EQ(box->getDockMode(), 255);
    EXPECT_STREQ(box->getField()->getText(), " ") << "an empty field holds one space";
    // A 40-character line cannot be typed: the network's chat record holds 31.
    for (int i = 0; i < 40; ++i)
        box->getField()->typeChar('a' + i % 26);
    EXPECT_EQ(box->getField()->getLength(), chatBox::kMaxTyped);
    // A full field refuses the character and reports that with false.
    EXPECT_FALSE(box->getField()->typeChar('z'));
}

TEST_F(chatBoxTest, EnterSendsTheLineToTheOthersAndShowsItInTheOwnLog) {
    playTogether();
    chatBox* box = open();
    ASSERT_NE(box, nullptr);
    type(*box, "hello all");
    EXPECT_EQ(enter(*box), jxcMenu::kNothing);
    ASSERT_EQ(log->history().size(), 1u);
    // The own log holds the bare text, while the line that arrives elsewhere is only searched for
    // it, since something may stand in front.
    EXPECT_EQ(log->history()[0].text, "hello all");
    EXPECT_STREQ(box->getField()->getText(), " ") << "emptied after the send";
    std::vector<std::string> lines = received();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("hello all"), std::string::npos) << lines[0];

    // The lone space of an emptied field is sent as it is.
    enter(*box);
    EXPECT_EQ(log->history().size(), 2u);
    // Whatever stood before "hello all" in the first line is expected again, followed by the
    // space. Had that line been "P: hello all", the expected one would be "P: " and one more
    // space.
    EXPECT_EQ(received(),
              std::vector<std::string>{lines[0].substr(0, lines[0].find("hello all")) + " "});
    // The next line replaces that space.
    type(*box, "next");
    EXPECT_STREQ(box->getField()->getText(), "next");

    // Every character deleted: nothing to send.
    box->getField()->typeChar('x');
    while (box->getField()->getLength() > 0)
        box->getField()->deleteLast();
    // Deleting down to nothing leaves a truly empty text; the lone space comes back only after a
    // send. This is what tells the two cases apart.
    ASSERT_STREQ(box->getField()->getText(), "");
    enter(*box);
    // Still the two entries from the earlier sends: "next" was typed but never entered.
    EXPECT_EQ(log->history().size(), 2u);
    EXPECT_TRUE(received().empty());
}

TEST_F(chatBoxTest, WithoutNetworkingEnterKeepsTheTextAndPostsNothing) {
    chatBox* box = open();
    ASSERT_NE(box, nullptr);
    // There is no playTogether() in this test, so networkGame is still false when Enter is
    // handled.
    box->getField()->setText("alone");
    enter(*box);
    EXPECT_STREQ(box->getField()->getText(), "alone");
    EXPECT_TRUE(log->history().empty());
}

TEST_F(chatBoxTest, EscapeHeldOrTheCloseToggleClosesThePanelAndTheTextStays) {
    chatBox* box = open();
    ASSERT_NE(box, nullptr);
    // One box serves all four rows, since command() merely returns kClose and leaves the closing
    // to its caller. A release closes only when it comes from the toggle, a character only while
    // Escape is held.
    const struct {
        int32_t message;
        bool onToggle;
        bool escapeHeld;
        int32_t result;
    } cases[] = {
        {jxcMenu::kCharacter, false, false, jxcMenu::kNothing},
        {jxcMenu::kCharacter, false, true, jxcMenu::kClose},
        {jxcMenu::kRelease, true, false, jxcMenu::kClose},
        {jxcMenu::kRelease, false, false, jxcMenu::kNothing},
    };
    for (const auto& c : cases) {
        keyState[chatBox::kScanEscape] = c.escapeHeld ? 0x80 : 0;
        jxComponant* target = c.onToggle ? static_cast<jxComponant*>(box->getCloseToggle())
                                         : static_cast<jxComponant*>(box->getField());
        // The character passed is 'a' in each row, so the second row can close only because of
        // keyState, not because of the key in the message.
        EXPECT_EQ(box->command(c.message, target, 'a', 0), c.result)
            << c.message << " " << c.onToggle << " " << c.escapeHeld;
    }
    keyState[chatBox::kScanEscape] = 0;
    box->getField()->setText("half a line");
    // Closed as the dialog manager closes it (the message log stays).
    delete theObjectDialog.menus[chatBox::kDialogId];
    // The slot is cleared by hand, otherwise the table would keep a pointer to the deleted box.
    theObjectDialog.menus[chatBox::kDialogId] = nullptr;
    // Destroying the box drops the global pointer to its field and leaves the typed text in
    // chatText, from which the next opening fills the new field.
    EXPECT_EQ(chatEntryField, nullptr);
    EXPECT_STREQ(chatText, "half a line");
    box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->getField()->getText(), "half a line");
}

} // namespace
