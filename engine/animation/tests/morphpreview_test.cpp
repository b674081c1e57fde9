// The model database's preview of a morph model: the generated walker is shown at its finest
// level of detail, whatever level it held.
#include "animtestutil.h"
#include "oxdatabase.h"
#include "oxfile.h"
#include "oxmorph.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oxanimtest::ViewTest;

TEST_F(ViewTest, ThePreviewShowsAMorphAtItsFinestLevel) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
    oxCScene scene;
    {
        oxCDatabase db;
        db.initialize(&scene, rc);
        const uint32_t walker = db.addModel(oxCName("walker.oxs"));
        ASSERT_EQ(walker, 1u);
        auto* morph = static_cast<oxCMorph*>(db.getOriginal(int(walker)));
        ASSERT_NE(morph, nullptr);
        ASSERT_EQ(morph->getNodeType(), OX_NODE_TYPE_MORPH);
        morph->setLod(1);
        ASSERT_EQ(morph->getLod(), 1);
        ASSERT_TRUE(db.showModel(walker, false, 0.0f, SHOW_DIST_GIVEN, 2.0f, oxCVector3d(), -1.0f,
                                 oxCColour(255, 255, 255, 255), -2));
        EXPECT_EQ(morph->getLod(), 0);
        EXPECT_EQ(morph->getScale(), oxCVector3d(1.5f, 1.5f, 1.5f));
        EXPECT_GE(rc->log().count("drawMesh"), 1u) << "the walker was drawn";
        db.clear();
    }
    scene.clear();
}

} // namespace
