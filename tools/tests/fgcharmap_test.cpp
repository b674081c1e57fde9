// The character map the font images are laid out by, and Windows-1252.
#include "fgcharmap.h"

#include <gtest/gtest.h>

namespace {

TEST(FontCharMap, LaterPairsWinAndTheRestIsIdentity) {
    const fgCharMap map = fgBuildCharMap();
    EXPECT_EQ(map[192], 159); // 192 -> 183 first, then 192 -> 159
    EXPECT_EQ(map[253], 231); // 253 -> 236 first, then 253 -> 231
    EXPECT_EQ(map[199], 128);
    EXPECT_EQ(map[146], 39);
    EXPECT_EQ(map[167], 21);
    EXPECT_EQ(map['A'], 'A');
    EXPECT_EQ(map[128], 128);
    EXPECT_EQ(map[0], 0);
}

TEST(FontCharMap, EachSlotShowsTheByteThatReachesIt) {
    const auto slots = fgSlotCharacters(fgBuildCharMap());
    struct Case {
        int slot, byte;
    } const cases[] = {
        {'A', 'A'}, {'"', '"'}, {127, 127},
        {128, 199}, // both 128 and 199 reach it; the moved byte wins
        {39, 146},  // the right single quote is what the pair moves there
        {159, 192}, {231, 253}, {189, 162},
        {199, 195}, {183, 183}, // 192's first pair is overridden, so only 183 itself remains
    };
    for (const Case& c : cases)
        EXPECT_EQ(slots[c.slot], c.byte) << "slot " << c.slot;
    // Moved away and reached by no one: a placeholder slot.
    for (int slot : {167, 192, 236, 253})
        EXPECT_EQ(slots[slot], -1) << slot;
    // Every byte's slot shows a byte that maps there.
    const fgCharMap map = fgBuildCharMap();
    for (int c = 0; c < 256; ++c) {
        ASSERT_GE(slots[map[c]], 0);
        EXPECT_EQ(map[slots[map[c]]], map[c]);
    }
}

TEST(FontCharMap, Windows1252) {
    EXPECT_EQ(fgCp1252ToUnicode('A'), 0x41u);
    EXPECT_EQ(fgCp1252ToUnicode(128), 0x20ACu);
    EXPECT_EQ(fgCp1252ToUnicode(137), 0x2030u);
    EXPECT_EQ(fgCp1252ToUnicode(146), 0x2019u);
    EXPECT_EQ(fgCp1252ToUnicode(159), 0x178u);
    EXPECT_EQ(fgCp1252ToUnicode(160), 0xA0u);
    EXPECT_EQ(fgCp1252ToUnicode(255), 0xFFu);
    for (int undefined : {129, 141, 143, 144, 157, 127, 31, 0})
        EXPECT_EQ(fgCp1252ToUnicode(uint8_t(undefined)), 0u) << undefined;
}

} // namespace
