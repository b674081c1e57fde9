// The sound tuning file "sfx.oxs": the shipped file is the writer's output of the built-in
// table, a saved user copy reads back whole and wins over the shipped one, and hand-made files
// show the reader's rules (names by case, unknown names, the two distances, negative
// distances, numbers too large, malformed blocks that end the read), and nothing without the
// symbols.
#include "audio/sfxtable.h"

#include "helpers/testutil.h"
#include "oxfile.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "oxlockstep.h"

namespace {

// Runs saveSfxTable and loadSfxTable against a real file under a test game root and checks the
// globals they work on: the rows of sfxTable, the quick keys, and the scales and factors.
// writeUserFile and userFile map the name for writing, so they reach the same user copy that a
// save produces. The globals outlive a test, so SetUp backs the table up and TearDown puts it and
// the other settings back. The round trip and the hand-made cases also reset them before loading,
// so that what is checked afterwards can only come from the file.
class sfxFile : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        sfxTableBackup();
    }
    void TearDown() override {
        sfxTableRestore();
        // These settings are reset one by one to the values the tests take as built-in; a value
        // left here would leak into whichever test runs next in the process.
        for (int32_t& slot : sfxQuickKeys)
            slot = -1;
        sfxHorizontalScale = sfxVerticalScale = 1.0f;
        sfxDopplerFactor = sfxRolloffFactor = 10.0f;
        sfxDistanceFactor = 0.5f;
        GameRootTest::TearDown();
    }

    // Puts a user copy of the tuning file in place.
    void writeUserFile(const std::string& text) {
        // A failed ASSERT leaves only this helper: the test is marked failed but its body carries
        // on.
        ASSERT_TRUE(sys::registerWritable(kSfxTableFile));
        std::string target;
        ASSERT_TRUE(sys::mapPath(kSfxTableFile, sys::PathUse::Write, target));
        oxtest::writeBytes(target, text);
    }

    std::string userFile() {
        std::string target;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(sys::mapPath(kSfxTableFile, sys::PathUse::Write, target));
        return oxtest::readBytes(target);
    }
};

TEST_F(sfxFile, TheShippedFileIsTheWritersOutputOfTheBuiltInTable) {
    ASSERT_TRUE(saveSfxTable());
    const std::string written = userFile();
    const std::string shipped =
        oxtest::readBytes(std::string(JX_SOURCE_DIR) + "/data/Symbols/sfx.oxs");
    // Compared byte for byte, so a change to the built-in table or to the writer's layout also
    // needs a new shipped file.
    EXPECT_EQ(written, shipped) << "the writer's output is in " << home;
    // Loading it changes nothing.
    ASSERT_TRUE(loadSfxTable());
    EXPECT_FLOAT_EQ(sfxTable[56].minDistance, 9.0f);
    EXPECT_FLOAT_EQ(sfxTable[0].maxDistance, 25.6f);
    EXPECT_FLOAT_EQ(sfxDopplerFactor, 10.0f);
}

TEST_F(sfxFile, ASavedUserCopyReadsBackWhole) {
    // The new values differ from the built-in ones and are exact in binary, so their decimal text
    // can bring them back without rounding.
    sfxTable[322].volume = 0.25f;
    sfxTable[322].minDistance = 2.5f;
    sfxTable[322].maxDistance = 40.0f;
    sfxTable[1616].volume = 0.125f;
    sfxQuickKeys[0] = 322;
    sfxQuickKeys[3] = 1616;
    sfxHorizontalScale = 0.75f;
    sfxDistanceFactor = 2.0f;
    ASSERT_TRUE(saveSfxTable());
    // No temporary file is left beside it.
    std::string target;
    ASSERT_TRUE(sys::mapPath(kSfxTableFile, sys::PathUse::Write, target));
    EXPECT_FALSE(std::filesystem::exists(target + ".new"));

    sfxTableRestore();
    sfxQuickKeys[0] = sfxQuickKeys[3] = -1;
    sfxHorizontalScale = 1.0f;
    sfxDistanceFactor = 0.5f;
    ASSERT_TRUE(loadSfxTable());
    EXPECT_FLOAT_EQ(sfxTable[322].volume, 0.25f);
    EXPECT_FLOAT_EQ(sfxTable[322].minDistance, 2.5f);
    EXPECT_FLOAT_EQ(sfxTable[322].maxDistance, 40.0f);
    EXPECT_FLOAT_EQ(sfxTable[1616].volume, 0.125f);
    // The neighbouring row and the unused slot 1 must keep their defaults, which shows that values
    // land only where they were saved.
    EXPECT_FLOAT_EQ(sfxTable[321].volume, 1.0f);
    EXPECT_EQ(sfxQuickKeys[0], 322);
    EXPECT_EQ(sfxQuickKeys[1], -1);
    EXPECT_EQ(sfxQuickKeys[3], 1616);
    EXPECT_FLOAT_EQ(sfxHorizontalScale, 0.75f);
    EXPECT_FLOAT_EQ(sfxDistanceFactor, 2.0f);
}

TEST_F(sfxFile, HandMadeFilesFollowTheReadersRules) {
    // Each case gives the whole expected state, with the maximum before the minimum. Whatever the
    // text leaves alone stays at volume 1, distances 32 and 3, key -1 and doppler 10.
    const struct Case {
        const char* what;
        const char* text;
        bool ok;
        float volume, maximum, minimum; // of row 322 ("splash01.WAV")
        int32_t quickKey0;
        float doppler;
    } cases[] = {
        {"names match whatever their case; 4 is the maximum, 5 the minimum",
         "sounds ( sound ( file (\"SPLASH01.wav\") volume (0.5) maxdistance (20.0) "
         "mindistance (2.0) quickkey (0) ) )",
         true, 0.5f, 20.0f, 2.0f, 322, 10.0f},
        {"a name of no row changes nothing",
         "sounds ( sound ( file (\"nothing.wav\") volume (0.5) maxdistance (20.0) "
         "quickkey (0) ) ) listener ( dopplerfactor (3.0) )",
         true, 1.0f, 32.0f, 3.0f, -1, 3.0f},
        {"negative distances are ignored",
         "sounds ( sound ( file (\"splash01.WAV\") maxdistance (-20.0) mindistance (-1) "
         "volume (0.75) ) )",
         true, 0.75f, 32.0f, 3.0f, -1, 10.0f},
        {"a quick key outside 0..3 is ignored",
         "sounds ( sound ( file (\"splash01.WAV\") quickkey (4) quickkey (-1) ) )", true, 1.0f,
         32.0f, 3.0f, -1, 10.0f},
        {"other symbols are passed over",
         "volume sounds ( volume sound ( file (\"splash01.WAV\") sound volume (0.5) ) ) "
         "listener ( sound dopplerfactor (4.0) )",
         true, 0.5f, 32.0f, 3.0f, -1, 4.0f},
        {"a malformed block ends the read, keeping what came before",
         "listener ( dopplerfactor (5.0) ) sounds ( sound ( file (\"splash01.WAV\") "
         "volume (0.5) sound (1) maxdistance (20.0) ) ) listener ( dopplerfactor (6.0) )",
         false, 0.5f, 32.0f, 3.0f, -1, 5.0f},
        {"a value of the wrong kind is malformed", "sounds ( sound ( file (12) volume (0.5) ) )",
         false, 1.0f, 32.0f, 3.0f, -1, 10.0f},
        {"a block cut short is malformed", "sounds ( sound ( file (\"splash01.WAV\") volume (0.5",
         false, 1.0f, 32.0f, 3.0f, -1, 10.0f},
        {"a stray token at the top ends the read", "( sounds ( sound ( volume (0.5) ) ) )", false,
         1.0f, 32.0f, 3.0f, -1, 10.0f},
        {"a number too large for a float is none: the read ends there",
         "sounds ( sound ( file (\"splash01.WAV\") maxdistance (20.0) volume (1e39) ) ) "
         "listener ( dopplerfactor (2.0) )",
         false, 1.0f, 20.0f, 3.0f, -1, 10.0f},
    };
    for (const Case& c : cases) {
        // Slot 0 and the doppler factor need their own reset: the first case leaves the slot at
        // 322 and the second expects -1, the second leaves doppler at 3 and the third expects 10.
        sfxTableRestore();
        sfxQuickKeys[0] = -1;
        sfxDopplerFactor = 10.0f;
        // The description goes in as a line starting with a semicolon, which the reader must skip
        // up to the newline.
        writeUserFile(std::string("; ") + c.what + "\n" + c.text + "\n");
        // A false result does not undo the load. In the case with "sound (1)", doppler 5 and
        // volume 0.5 stay, while the later maximum of 20 and doppler 6 are never reached.
        EXPECT_EQ(loadSfxTable(), c.ok) << c.what;
        EXPECT_FLOAT_EQ(sfxTable[322].volume, c.volume) << c.what;
        EXPECT_FLOAT_EQ(sfxTable[322].maxDistance, c.maximum) << c.what;
        EXPECT_FLOAT_EQ(sfxTable[322].minDistance, c.minimum) << c.what;
        EXPECT_EQ(sfxQuickKeys[0], c.quickKey0) << c.what;
        EXPECT_FLOAT_EQ(sfxDopplerFactor, c.doppler) << c.what;
        EXPECT_FLOAT_EQ(sfxTable[323].volume, 1.0f) << c.what;
    }
}

TEST_F(sfxFile, WithoutTheSymbolsNothingIsReadOrWritten) {
    oxCFile::resetPaths();
    EXPECT_FALSE(loadSfxTable());
    EXPECT_FALSE(saveSfxTable());
    oxCFile::addPath("..\\Symbols");
    writeUserFile("sounds ( sound ( file (\"splash01.WAV\") volume (0.5) ) )");
    // The user copy now exists, so this refusal comes from the missing symbols and not from a
    // missing file.
    oxCFile::resetPaths();
    EXPECT_FALSE(loadSfxTable());
    EXPECT_FLOAT_EQ(sfxTable[322].volume, 1.0f);
    // With them the user copy is read.
    oxCFile::addPath("..\\Symbols");
    EXPECT_TRUE(loadSfxTable());
    EXPECT_FLOAT_EQ(sfxTable[322].volume, 0.5f);
}

} // namespace
