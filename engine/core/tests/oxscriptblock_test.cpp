// The block readers shared by every script block: how stepping through a block's entries ends,
// what an unknown or skipped entry costs, the option entries of a flag table, and stepping over
// the numbers of a skipped record.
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
        writeBytes("blk.h", "#define Version 22\n#define blID_NAME 0\n#define blID_SIZE 1\n"
                            "#define blID_OPTION 2\n#define blID_LOOP 3\n#define blID_FADE 4\n"
                            "#define blID_SHADOW 5\n");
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

// Reads the block "(" + text through readBlock: name is an entry of its own, size is unknown
// (or skipped with its parameter list), option takes loop and fade from a table and shadow
// beside it.
struct BlockCase {
    const char* text;
    bool skipUnknown;
    oxScriptErrorLevel level;
    bool ok;
    uint32_t flags;
    int names;
    oxScriptError error;
};

TEST_F(oxBlockTest, BlocksReadTheirEntriesOptionsAndUnknownEntriesAsTheErrorLevelSays) {
    const BlockCase cases[] = {
        {"( name option(loop) option(fade) )", false, oxSCRIPTLEVEL_ALL, true, 3, 1,
         oxSCRIPTERROR_NONE},
        {"( option(shadow) name )", false, oxSCRIPTLEVEL_ALL, true, 8, 1, oxSCRIPTERROR_NONE},
        // An option outside the table: error 2, which stops reading only at the strict level.
        {"( option(name) option(loop) name )", false, oxSCRIPTLEVEL_SEVERE, true, 1, 1,
         oxSCRIPTERROR_VALUE},
        {"( option(name) option(loop) )", false, oxSCRIPTLEVEL_ALL, false, 0, 0,
         oxSCRIPTERROR_VALUE},
        // An unknown entry: error 3; skipped, its parameter list goes with it.
        {"( size name )", false, oxSCRIPTLEVEL_NONE, true, 0, 1, oxSCRIPTERROR_KEYWORD},
        {"( size(1, (2)) name option(fade) )", true, oxSCRIPTLEVEL_SEVERE, true, 2, 1,
         oxSCRIPTERROR_KEYWORD},
        {"( size(1) name )", true, oxSCRIPTLEVEL_ALL, false, 0, 0, oxSCRIPTERROR_KEYWORD},
        {"name )", false, oxSCRIPTLEVEL_ALL, false, 0, 0, oxSCRIPTERROR_NONE}, // no '('
    };
    const oxblock::FlagSymbol table[] = {{1, 3}, {2, 4}};
    for (const BlockCase& c : cases) {
        ASSERT_TRUE(oxCScript::loadSymbols("blk.h", "blID_", 22));
        writeBytes("b.oxs", c.text);
        oxCScript s;
        ASSERT_TRUE(s.openRead("b.oxs", true));
        s.setErrorLevel(c.level);
        uint32_t flags = 0;
        int names = 0;
        const bool ok = oxblock::readBlock(&s, [&](int keyword) {
            switch (keyword) {
            case 0:
                ++names;
                return oxblock::Entry::read;
            case 2:
                return oxblock::readOption(&s, table, flags, [&](int symbol) {
                    if (symbol == 5)
                        flags |= 8;
                    return symbol == 5;
                });
            default:
                return c.skipUnknown ? oxblock::Entry::skipped : oxblock::Entry::unknown;
            }
        });
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(s.getError(), c.error) << c.text;
    }
}

} // namespace
