// oxCPalette: sizes and defaults, guarded indices, exact and nearest look-up, grey ramps, and
// copies that never share an array.
#include "oxpalette.h"

#include <gtest/gtest.h>

namespace {

const oxCColour kWhite(255, 255, 255, 255);
const oxCColour kBlack(0, 0, 0, 255);

} // namespace

TEST(oxCPalette, NewEntriesAreOpaqueWhiteAndAnEmptyPaletteAnswersBlack) {
    oxCPalette empty(0);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.getColour(0), kBlack);

    oxCPalette p(3);
    ASSERT_EQ(p.getSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.getColour(i).getARGB(), 0xFFFFFFFFu) << i;

    EXPECT_TRUE(p.setSize(-4));
    EXPECT_EQ(p.getSize(), 0);
    EXPECT_EQ(p.getColour(0), kBlack);
}

TEST(oxCPalette, IndicesOutsideThePaletteChangeNothingAndReadAsBlack) {
    oxCPalette p(4);
    p.setColour(-1, oxCColour(1, 2, 3, 4));
    p.setColour(4, oxCColour(1, 2, 3, 4));
    p.setColour(3, oxCColour(9, 8, 7, 6));
    EXPECT_EQ(p.getColour(0), kWhite);
    EXPECT_EQ(p.getColour(3), oxCColour(9, 8, 7, 6));
    EXPECT_EQ(p.getColour(-1), kBlack);
    EXPECT_EQ(p.getColour(4), kBlack);
}

TEST(oxCPalette, SetSizeDropsTheOldColours) {
    oxCPalette p(2);
    p.setColour(0, kBlack);
    p.setColour(1, oxCColour(10, 20, 30, 40));
    ASSERT_TRUE(p.setSize(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.getColour(i), kWhite) << i;
}

TEST(oxCPalette, ExactLookUpCountsAlphaNearestIgnoresIt) {
    oxCPalette p(4);
    p.setColour(0, oxCColour(10, 20, 30, 255));
    p.setColour(1, oxCColour(10, 20, 30, 128));
    p.setColour(2, oxCColour(100, 100, 100, 0));
    p.setColour(3, oxCColour(100, 100, 100, 255));
    EXPECT_EQ(p.findColourExact(oxCColour(10, 20, 30, 128)), 1);
    EXPECT_EQ(p.findColourExact(oxCColour(10, 20, 30, 255)), 0);
    EXPECT_EQ(p.findColourExact(oxCColour(10, 20, 30, 0)), -1);
    // Same colour in entries 2 and 3: alpha does not count and the lower index wins.
    EXPECT_EQ(p.findColourNearest(oxCColour(100, 100, 100, 255)), 2);
    EXPECT_EQ(p.findColourNearest(oxCColour(12, 18, 30, 7)), 0);
    // (56, 60, 65) is 4761 from entry 2 and 4941 from entry 0; (54, 60, 65) the other way.
    EXPECT_EQ(p.findColourNearest(oxCColour(56, 60, 65, 255)), 2);
    EXPECT_EQ(p.findColourNearest(oxCColour(54, 60, 65, 255)), 0);

    oxCPalette empty(0);
    EXPECT_EQ(empty.findColourExact(kWhite), -1);
    EXPECT_EQ(empty.findColourNearest(kWhite), -1);
}

TEST(oxCPalette, GreyRampsRunFromBlackToWhite) {
    oxCPalette p(256);
    p.setColour(7, oxCColour(1, 2, 3, 4));
    p.fillGreyscale();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p.getColour(i), oxCColour(i, i, i, 255)) << i;

    oxCPalette three(3);
    three.fillGreyscale();
    EXPECT_EQ(three.getColour(0), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(three.getColour(1), oxCColour(127, 127, 127, 255));
    EXPECT_EQ(three.getColour(2), oxCColour(255, 255, 255, 255));

    oxCPalette one(1); // no step to divide by: the one entry is the ramp's start
    one.fillGreyscale();
    EXPECT_EQ(one.getColour(0), kBlack);
    oxCPalette none(0);
    none.fillGreyscale();
    EXPECT_EQ(none.getSize(), 0);
}

TEST(oxCPalette, CopiesAndAssignedPalettesOwnTheirColours) {
    oxCPalette source(3);
    source.setColour(1, oxCColour(1, 2, 3, 4));

    oxCPalette copy(source);
    oxCPalette assigned(7);
    assigned = source;
    source.setColour(1, kBlack);
    source.setSize(1);
    for (const oxCPalette* p : {&copy, &assigned}) {
        ASSERT_EQ(p->getSize(), 3);
        EXPECT_EQ(p->getColour(1), oxCColour(1, 2, 3, 4));
        EXPECT_EQ(p->getColour(2), kWhite);
    }
    const oxCPalette& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.getColour(1), oxCColour(1, 2, 3, 4));
    assigned = oxCPalette(0);
    EXPECT_EQ(assigned.getSize(), 0);
    // Each palette frees its own array at the end of the test (the sanitizers see a double
    // free if two ever shared one).
}
