// The model-view tables: a type's row gives its distance, offset and angle; the panel's table
// answers 0 and the help's 1, leaving the outputs alone, for a type without a row.
#include "ingame/userinterface.h"

#include <gtest/gtest.h>

#include "oxlockstep.h"

namespace {

TEST(modelViews, ATypesRowGivesItsViewAndAMissingRowLeavesTheOutputsAlone) {
    using lookUp = float (*)(int32_t, oxCVector3d&, float&);
    const struct Case {
        const char* table;
        lookUp function;
        int32_t type;
        float distance, x, y, z, angle;
    } cases[] = {
        {"panel", getModelView, 32, 4.55f, 0, 0, 0, 225},
        {"panel", getModelView, 40, 3.45f, 0, -1.5f, 0, 135},
        {"panel", getModelView, 22, 4.25f, 0.75f, 1.5f, 0, 225},
        {"panel", getModelView, 46, 0, 1, 0, 0, 225},
        {"panel", getModelView, 248, 0.62f, 0, 0, 0, 225},
        {"panel", getModelView, 36, 0, 9, 9, 9, 99},
        {"help", getHelpModelView, 51, 6.3f, 1.4f, -2.6f, 3, 225},
        {"help", getHelpModelView, 56, 2.85f, 0.4f, -1.5f, 0, 20},
        {"help", getHelpModelView, 0, 5, 0, 0, 0, 225},
        {"help", getHelpModelView, 42, 1, 9, 9, 9, 99},
    };
    for (const Case& c : cases) {
        oxCVector3d offset(9, 9, 9);
        float angle = 99;
        EXPECT_EQ(c.function(c.type, offset, angle), c.distance) << c.table << " " << c.type;
        EXPECT_EQ(offset, oxCVector3d(c.x, c.y, c.z)) << c.table << " " << c.type;
        EXPECT_EQ(angle, c.angle) << c.table << " " << c.type;
    }
}

} // namespace
