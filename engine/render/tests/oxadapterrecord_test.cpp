// The display adapter record that callers change in place through the render context.
#include "oxadapterrecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AdapterRecord, StartsWithItsDefaultsAndTheBaseMode) {
    const oxAdapterRecord r;
    EXPECT_EQ(r.screen16Offered, 1);
    EXPECT_EQ(r.waitForRetrace, 1);
    EXPECT_EQ(r.mipMapping, 0);
    EXPECT_EQ(r.spareOption3, 1);
    EXPECT_EQ(r.description, nullptr);
    EXPECT_FLOAT_EQ(r.spareFloat, 1.0f);
    EXPECT_EQ(r.screenDepth, 16);
    EXPECT_EQ(r.textureDepth, 16);
    // Stops the test here if the list has another length, so that the index below stays valid.
    ASSERT_EQ(r.modes.count, 1);
    EXPECT_EQ(r.modes[0].width, 640);
    EXPECT_EQ(r.modes[0].height, 480);
    EXPECT_EQ(r.modes[0].bitsPerPixel, 16);
}

// Width and height alone identify a mode. The second 800 x 600 is dropped despite its other depth,
// and 640 x 480 is already there as the base mode, which leaves two entries.
TEST(AdapterRecord, ListsEachResolutionOnceWithItsFirstDepth) {
    oxAdapterRecord r;
    r.addMode(800, 600, 32);
    r.addMode(800, 600, 16);
    r.addMode(640, 480, 32);
    ASSERT_EQ(r.modes.count, 2);
    EXPECT_EQ(r.modes[1].bitsPerPixel, 32);
}

// The text is changed in the source after the copy, so a copy that shared the pointer would not
// keep the first text.
TEST(AdapterRecord, CopiesOwnTheirDescription) {
    oxAdapterRecord a;
    a.setDescription("First card");
    a.antialiasing = 1;
    oxAdapterRecord b = a;
    a.setDescription("Changed");
    ASSERT_NE(b.description, nullptr);
    EXPECT_STREQ(b.description, "First card");
    EXPECT_EQ(b.antialiasing, 1);
    // A reset drops the text and the changed option but leaves the base mode in the list.
    b.reset();
    EXPECT_EQ(b.description, nullptr);
    EXPECT_EQ(b.antialiasing, 0);
    EXPECT_EQ(b.modes.count, 1);
}

} // namespace
