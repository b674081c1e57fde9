// The teleporter's exit points turned with its heading.
#include "buildings/teleporter.h"

#include "oxdummy.h"

#include <gtest/gtest.h>

#include "oxlockstep.h"

namespace {

TEST(teleporterExit, APointTurnsWithTheHeadingInWholeQuarterTurnsOnly) {
    struct Case {
        float heading;
        float x, z; // where (11.5, 17.3) goes round (10, 20)
    } cases[] = {
        {0, 11.5f, 17.3f},      {90, 7.3f, 18.5f},   {180, 8.5f, 22.7f}, {270, 12.7f, 21.5f},
        {45, 11.5f, 17.3f},     {-90, 12.7f, 21.5f}, {450, 7.3f, 18.5f}, {90.7f, 7.3f, 18.5f},
        {359.9f, 11.5f, 17.3f}, {-180, 8.5f, 22.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        teleporter t(44, objpos(10, 0, 20), nullptr);
        oxCDummy node;
        node.setRotation(oxCVector3d(0.0f, c.heading, 0.0f), OX_TRANSFORM_SET);
        t.setNode(&node);
        objpos p(11.5f, 3.0f, 17.3f);
        t.alignExit(p);
        EXPECT_NEAR(p.x, c.x, 1e-4f);
        EXPECT_EQ(p.y, 3.0f);
        EXPECT_NEAR(p.z, c.z, 1e-4f);
        t.setNode(nullptr);
    }
}

} // namespace
