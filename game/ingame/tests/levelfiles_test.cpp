// The names of a level's parts: the "current" folder's numbered levels and the level list's
// entries, each named from its own folder.
#include "ingame/levelfiles.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "tests/support/levelrecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two list entries share a file name but not a folder, so a name built from the wrong entry shows
// up. The member order matters: skirmish is added first and is index 0, mission is index 1.
class levelFileNames : public testing::Test {
  protected:
    levelData& skirmish = jxtest::addLevel("..\\WorldData\\User\\demo02.qlv");
    levelData& mission = jxtest::addLevel("..\\WorldData\\Demo\\Campain\\demo02.qlv");
};

TEST_F(levelFileNames, EachPartHasItsName) {
    // A negative index names a numbered level, padded to two digits: -3 gives level03. The map
    // name adds .map after .qlv, while colour and height replace .qlv with their own extension.
    struct Case {
        int32_t current;
        int32_t part;
        int32_t index;
        const char* name;
    } cases[] = {
        {0, LEVEL_FILE_SCRIPT, -3, "current\\level03.qlv"},
        {0, LEVEL_FILE_MAP, -3, "current\\level03.qlv.map"},
        {0, LEVEL_FILE_COLOUR, -12, "current\\level12.oxc"},
        {0, LEVEL_FILE_HEIGHT, -1 - 1, "current\\level02.oxh"},
        {0, LEVEL_FILE_MAP, 0, "..\\WorldData\\User\\demo02.qlv.map"},
        {0, LEVEL_FILE_SCRIPT, 0, "..\\WorldData\\User\\demo02.qlv"},
        {0, LEVEL_FILE_COLOUR, 1, "..\\WorldData\\Demo\\Campain\\demo02.oxc"},
        {0, LEVEL_FILE_HEIGHT, 1, "..\\WorldData\\Demo\\Campain\\demo02.oxh"},
        // -1 and indices past the list are the current level, list entry or "current" folder.
        {1, LEVEL_FILE_SCRIPT, -1, "..\\WorldData\\Demo\\Campain\\demo02.qlv"},
        {1, LEVEL_FILE_SCRIPT, 2, "..\\WorldData\\Demo\\Campain\\demo02.qlv"},
        {-4, LEVEL_FILE_MAP, -1, "current\\level04.qlv.map"},
        {-4, LEVEL_FILE_HEIGHT, 99, "current\\level04.oxh"},
    };
    for (const Case& c : cases) {
        // The global is set for each row, since indices of -1 or past the list fall back to it.
        campaignLevelIndex = c.current;
        const char* name = getLevelFileName(c.part, c.index);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name) << c.part << " " << c.index;
    }
}

TEST_F(levelFileNames, OtherPartsHaveNone) {
    campaignLevelIndex = 0;
    // Index 0 is a valid level, so the null result comes from the part alone.
    for (int32_t part : {4, -1, 100})
        EXPECT_EQ(getLevelFileName(part, 0), nullptr) << part;
}

TEST_F(levelFileNames, EachPartKeepsItsOwnBuffer) {
    const char* script = getLevelFileName(LEVEL_FILE_SCRIPT, 0);
    const char* map = getLevelFileName(LEVEL_FILE_MAP, 1);
    EXPECT_STREQ(script, "..\\WorldData\\User\\demo02.qlv");
    EXPECT_STREQ(map, "..\\WorldData\\Demo\\Campain\\demo02.qlv.map");
    // The earlier script pointer now reads the new name, because each call for a part rewrites
    // that part's buffer. A caller that needs a name for longer must copy it.
    getLevelFileName(LEVEL_FILE_SCRIPT, 1);
    EXPECT_STREQ(script, "..\\WorldData\\Demo\\Campain\\demo02.qlv");
}

// Names are cut to the 260-byte buffers; an extension is only found in the last component.
TEST_F(levelFileNames, LongNamesAreCutAndDotsInFoldersAreNoExtension) {
    // The path has 3 + 300 + 4 = 307 characters; 259 fit beside the terminating zero.
    skirmish.prepare(("..\\" + std::string(300, 'a') + ".qlv").c_str());
    for (int32_t part : {LEVEL_FILE_MAP, LEVEL_FILE_SCRIPT, LEVEL_FILE_COLOUR, LEVEL_FILE_HEIGHT})
        EXPECT_EQ(std::string(getLevelFileName(part, 0)).size(), 259u) << part;
    // The last component has no dot, so .oxc is appended. Cutting at the folder's dot would give
    // ..\World.oxc.
    mission.prepare("..\\World.Data\\level");
    EXPECT_STREQ(getLevelFileName(LEVEL_FILE_COLOUR, 1), "..\\World.Data\\level.oxc");
    // The lowest int32_t, whose positive value doesn't fit the type; the level number must still
    // come out without a sign.
    campaignLevelIndex = -2147483647 - 1;
    EXPECT_STREQ(getLevelFileName(LEVEL_FILE_SCRIPT, -1), "current\\level2147483648.qlv");
}

} // namespace
