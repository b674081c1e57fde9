// The block readers shared by every script block: how stepping through a block's entries ends,
// and stepping over the numbers of a skipped record.
#include "oxscriptblock.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using oxtest::writeBytes;

namespace {

class oxBlockTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeBytes("blk.h", "#define Version 22\n#define blID_NAME 0\n#define blID_SIZE 1\n");
    }
};

struct EntriesCase {
    const char* text; // the block after its opening parenthesis
    oxScriptErrorLevel level;
    std::vector<int> keywords; // the entries seen, in order
    bool ok;                   // how the block ended
    oxScriptError error;
};

TEST_F(oxBlockTest, EntriesEndAtTheCloseOrAtAStrayTokenAsTheErrorLevelSays) {
    const EntriesCase cases[] = {
        {"name size )", oxSCRIPTLEVEL_ALL, {0, 1}, true, oxSCRIPTERROR_NONE},
        {")", oxSCRIPTLEVEL_ALL, {}, true, oxSCRIPTERROR_NONE},
        // A token that is neither a keyword nor ')' ends the block: well when the error level
        // lets reading go on, as a failure when it does not (the token error is severe).
        {"name 5 size )", oxSCRIPTLEVEL_NONE, {0}, true, oxSCRIPTERROR_TOKEN},
        {"name 5 size )", oxSCRIPTLEVEL_SEVERE, {0}, false, oxSCRIPTERROR_TOKEN},
        {"name 5 size )", oxSCRIPTLEVEL_ALL, {0}, false, oxSCRIPTERROR_TOKEN},
        // The end of the data is a stray token too.
        {"name", oxSCRIPTLEVEL_ALL, {0}, false, oxSCRIPTERROR_TOKEN},
    };
    for (const EntriesCase& c : cases) {
        // Each script unloads the symbols when it goes.
        ASSERT_TRUE(oxCScript::loadSymbols("blk.h", "blID_", 22));
        writeBytes("b.oxs", c.text);
        oxCScript s;
        ASSERT_TRUE(s.openRead("b.oxs", true));
        s.setErrorLevel(c.level);
        std::vector<int> seen;
        int keyword = -1;
        bool ok = !c.ok; // must be set by the step that ends the block
        while (oxblock::nextKeyword(&s, keyword, ok))
            seen.push_back(keyword);
        EXPECT_EQ(seen, c.keywords) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text << " at level " << c.level;
        EXPECT_EQ(s.getError(), c.error) << c.text;
    }
}

TEST_F(oxBlockTest, SkippingNumbersStopsAtTheCloseAndRefusesAnythingElse) {
    ASSERT_TRUE(oxCScript::loadSymbols("blk.h", "blID_", 22));
    writeBytes("b.oxs", "1 2.5 -3 ) size 4 \"text\" )");
    oxCScript s;
    ASSERT_TRUE(s.openRead("b.oxs", true));
    EXPECT_TRUE(oxblock::skipNumbers(&s));
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL) << "the token after the list is left unread";
    EXPECT_EQ(s.readSymbol(), 1);
    EXPECT_FALSE(oxblock::skipNumbers(&s)) << "a string inside a number list";
}

} // namespace
