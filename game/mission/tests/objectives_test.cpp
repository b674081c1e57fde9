// Objectives and event messages: replacing an objective's text keeps its state, slots outside
// 0..7 and null texts, the briefing text and its further lines, the game's lists made and
// deleted; messages by id and index, and the briefing's message block read as a table of texts.
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "oxscript.h"
#include "shell/textstrings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A second setObjective on a filled slot changes the text and nothing else. The state is set to 1
// between the two calls because a reset to the starting 0 would otherwise go unnoticed.
TEST(objectives, ReplacingTheTextOfASlotKeepsItsState) {
    objectiveList list;
    EXPECT_EQ(list.getObjective(2), nullptr);
    list.setObjective(2, "Hold the ford");
    EXPECT_EQ(list.getState(2), 0); // an empty slot gives an incomplete objective
    list.setState(2, 1);
    objective* replaced = list.setObjective(2, "Hold the bridge");
    ASSERT_NE(replaced, nullptr);
    // Compared by address: the returned pointer is the entry the slot holds, not a separate copy.
    EXPECT_EQ(list.getEntry(2), replaced);
    EXPECT_STREQ(list.getObjective(2), "Hold the bridge");
    EXPECT_EQ(list.getState(2), 1);
}

TEST(objectives, SlotsOutside0To7AndNullTexts) {
    objectiveList list;
    // -1 and 8 are the nearest indices on either side of the range and 1000 lies far outside. A
    // refusal is told by the null return.
    for (int32_t i : {-1, 8, 1000})
        EXPECT_EQ(list.setObjective(i, "x"), nullptr) << i;
    // Reading all slots afterwards shows that no refused text landed inside the range, for
    // instance 8 wrapping round to 0.
    for (int32_t i = 0; i < objectiveList::kObjectives; ++i)
        EXPECT_EQ(list.getObjective(i), nullptr) << i;
    // The refusal is seen by reading back. getState gives 0 for an index out of range, for an
    // empty slot and for an incomplete objective alike, so a 0 alone does not prove that an
    // objective exists.
    list.setState(8, 1);
    list.setState(3, 1); // an empty slot has no state to set
    EXPECT_EQ(list.getState(3), 0);
    EXPECT_EQ(list.getState(8), 0);
    // A null text is an empty one: the slot is filled but not shown.
    list.setObjective(4, nullptr);
    // The empty string is what tells this slot from an unused one, for which getObjective gives
    // null.
    EXPECT_STREQ(list.getObjective(4), "");
    EXPECT_FALSE(list.isShown(4));
    list.setObjective(5, "Shown");
    EXPECT_TRUE(list.isShown(5));
    // Slot 6 was not set at all, so isShown has to cope with a missing entry as well as with an
    // empty text.
    EXPECT_FALSE(list.isShown(6));
}

TEST(objectives, TheBriefingTextAndItsFurtherLines) {
    objectiveList list;
    EXPECT_EQ(list.getText(), nullptr);
    list.appendText("First."); // the first piece is the text itself
    EXPECT_STREQ(list.getText(), "First.");
    // Pieces are joined with nothing put between them: the line break is the \r that the second
    // piece brings along.
    list.appendText("\rSecond.");
    // Null means different things to the two calls: appending it leaves the text alone, while
    // setText(nullptr) further down removes the text.
    list.appendText(nullptr);
    EXPECT_STREQ(list.getText(), "First.\rSecond.");
    // setText drops everything appended so far. The list stores "NONE" like any other text and
    // gives it no meaning of its own.
    list.setText("NONE");
    EXPECT_STREQ(list.getText(), "NONE");
    list.setText(nullptr);
    EXPECT_EQ(list.getText(), nullptr);
}

TEST(objectives, TheGamesListsAreMadeAtStartAndDeletedAtTheEnd) {
    // The lists are globals, so this holds only if earlier tests in the same program left none
    // behind. The delete at the end keeps that true for later ones.
    ASSERT_EQ(gameObjectives, nullptr);
    newGameObjectives();
    ASSERT_NE(gameObjectives, nullptr);
    ASSERT_NE(gameEventMessages, nullptr);
    // Both lists get a mark, so that a second newGameObjectives that kept either of them would
    // show.
    gameObjectives->setObjective(0, "old");
    gameEventMessages->addMessage("a", "b");
    // A new game's lists are new and empty.
    newGameObjectives();
    EXPECT_EQ(gameObjectives->getObjective(0), nullptr);
    EXPECT_EQ(gameEventMessages->getCount(), 0);
    deleteGameObjectives();
    EXPECT_EQ(gameObjectives, nullptr);
    EXPECT_EQ(gameEventMessages, nullptr);
}

TEST(eventMessages, FoundByIdAndIndex) {
    eventMessageList list;
    // addMessage returns the index of the new message. Ids need not be unique: the second "attack"
    // is stored at 2 and can be reached by index, but not by id.
    EXPECT_EQ(list.addMessage("attack", "They come."), 0);
    EXPECT_EQ(list.addMessage("quiet", "All quiet."), 1);
    EXPECT_EQ(list.addMessage("attack", "Again."), 2);
    EXPECT_EQ(list.addMessage(nullptr, nullptr), 3);
    EXPECT_EQ(list.getCount(), 4);
    EXPECT_EQ(list.findById("attack"), 0); // the first of two
    EXPECT_EQ(list.findById("quiet"), 1);
    // Ids are compared with their case.
    EXPECT_EQ(list.findById("Quiet"), -1);
    // The null id was stored as an empty one, so "" finds entry 3, whereas a search for null
    // matches nothing.
    EXPECT_EQ(list.findById(""), 3);
    EXPECT_EQ(list.findById(nullptr), -1);
    EXPECT_STREQ(list.getMessage(2)->getText(), "Again.");
    EXPECT_STREQ(list.getMessage(3)->getText(), "");
    // The count is the first index past the end. It gives null just as -1 does.
    EXPECT_EQ(list.getMessage(list.getCount()), nullptr);
    EXPECT_EQ(list.getMessage(-1), nullptr);
    oxCScript script;
    EXPECT_TRUE(list.writeScript(&script));
}

class messageBlock : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // The search path goes in before the symbols are loaded, since loadEditorSymbols is given
        // no directory.
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(loadEditorSymbols());
    }
    // Reads the block (what follows its symbol) from a script of the text.
    bool read(eventMessageList& list, const std::string& text) {
        // Binary mode writes the text byte for byte. The stream is a temporary, so the file is
        // flushed and closed at the end of this statement, before the script opens it.
        std::ofstream((root / "bin" / "block.brf").string(), std::ios::binary) << text;
        oxCScript script;
        EXPECT_TRUE(loadEditorSymbols());
        EXPECT_TRUE(script.openRead("block.brf", true));
        return list.readScript(&script);
    }
};

TEST_F(messageBlock, EntriesAreReadInFileOrderUntilTheFirstFault) {
    const std::string longText(1023, 'w');
    const struct {
        const char* name;
        std::string text;
        // A false result does not mean an empty list: messages completed before the fault stay, as
        // in "cut off", which keeps "a".
        bool result;
        // The ids expected by position in the list. The index written in the file does not order
        // them: 5, 2, 9 end up at 0, 1 and 2.
        std::vector<std::string> ids;
    } cases[] = {
        {"empty", "( )", true, {}},
        {"indices 5, 2, 9",
         "( message ( 5 \"e\" \"E\" ) message ( 2 \"b\" \"B\" ) message ( 9 \"i\" \"I\" ) )",
         true,
         {"e", "b", "i"}},
        {"a foreign symbol alone is passed over",
         "( neutral message ( 0 \"a\" \"A\" ) neutral )",
         true,
         {"a"}},
        {"a foreign symbol with a list stops at its open",
         "( message ( 0 \"a\" \"A\" ) objective ( 1 \"x\" ) message ( 1 \"b\" \"B\" ) )",
         false,
         {"a"}},
        {"no open", "message ( 0 \"a\" \"A\" )", false, {}},
        {"a string for the index", "( message ( \"0\" \"a\" \"A\" ) )", false, {}},
        {"no text", "( message ( 0 \"a\" ) message ( 1 \"b\" \"B\" ) )", false, {}},
        {"an extra value", "( message ( 0 \"a\" \"A\" \"more\" ) )", false, {"a"}},
        {"cut off", "( message ( 0 \"a\" \"A\" ) message ( 1", false, {"a"}},
        {"a number in the list", "( 5 )", false, {}},
        {"a text as long as a script string",
         "( message ( 0 \"long\" \"" + longText + "\" ) )",
         true,
         {"long"}},
    };
    for (const auto& c : cases) {
        // A new list for each case keeps messages left by a failed read out of the next
        // comparison.
        eventMessageList list;
        EXPECT_EQ(read(list, c.text), c.result) << c.name;
        std::vector<std::string> ids;
        for (int32_t i = 0; i < list.getCount(); ++i)
            ids.push_back(list.getMessage(i)->getId());
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // The table compares ids alone, so the long message is read once more to check that none of
    // its 1023 characters is lost.
    eventMessageList list;
    ASSERT_TRUE(read(list, "( message ( 0 \"long\" \"" + longText + "\" ) )"));
    EXPECT_EQ(list.getMessage(0)->getText(), longText); // whole
}

} // namespace
