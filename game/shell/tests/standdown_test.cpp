// The stand-down switch: off until it is toggled, and saved with the game.
#include "poArchive.h"
#include "shell/standdown.h"

#include <gtest/gtest.h>

namespace {

TEST(standDownSwitch, IsOffAndComesBackFromASavedGame) {
    EXPECT_FALSE(standDownSwitch);
    for (bool saved : {true, false}) {
        standDownSwitch = saved;
        poCArchive out;
        out.openMemory();
        ASSERT_TRUE(serializeStandDownSwitch(out, false));
        ASSERT_TRUE(out.close());
        standDownSwitch = !saved;
        poCArchive in;
        ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
        EXPECT_TRUE(serializeStandDownSwitch(in, true));
        EXPECT_TRUE(in.close());
        EXPECT_EQ(standDownSwitch, saved);
    }
    // A saved game cut short leaves the switch as it was.
    standDownSwitch = true;
    poCArchive out;
    out.openMemory();
    int32_t other = 5;
    out.serialize(other, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    EXPECT_FALSE(serializeStandDownSwitch(in, true));
    EXPECT_TRUE(standDownSwitch);
}

} // namespace
