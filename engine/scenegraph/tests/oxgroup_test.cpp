// The group's shadow: made from every object part below the group, dropped when the content
// moved and kept while it stands still, and its custom texture in the group block.
#include "objecttest.h"
#include "oxfile.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxscript.h"
#include "oxtexture.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

class GroupShadow : public oxtest::SceneObjectTest {
  protected:
    // A group of two objects, one of them inside a nested group, with three mesh parts between
    // them and one part without a mesh.
    oxCGroup* tank() {
        auto* group = new oxCGroup;
        group->rename(oxCName("tank"));
        scene.addChild(group);
        oxCMaterial* paint = material(false, "paint");
        oxCObject* hull = object(group, "hull", oxCVector3d(0, 0, 0));
        hull->addPart(cube("hull"), paint);
        hull->addPart(cube("tracks"), paint);
        auto* turretGroup = new oxCGroup;
        group->addChild(turretGroup);
        oxCObject* turret = object(turretGroup, "turret", oxCVector3d(0, 1, 0));
        turret->addPart(cube("turret"), paint);
        // Of the four addPart calls, three carry a mesh. The null one is there so that a shadow
        // that counted parts instead of meshes would give 4 where the tests expect 3.
        turret->addPart(nullptr, paint);
        return group;
    }
};

} // namespace

TEST_F(GroupShadow, OneMeshForEveryObjectPartBelowTheGroup) {
    oxCGroup* group = tank();
    group->setShadowMode(oxSHADOW_SIMPLE);
    // Asking for the texture is what fills the shadow, so this call has to come before the part
    // count is read.
    ASSERT_NE(group->getShadowTexture(rc), nullptr);
    EXPECT_EQ(group->getShadow()->getNumParts(), 3);
    EXPECT_EQ(group->getShadow()->getScene(), &scene);
}

TEST_F(GroupShadow, MovedContentDropsTheShadowStillContentKeepsIt) {
    oxCGroup* group = tank();
    group->setShadowMode(oxSHADOW_SIMPLE);
    oxCTexture* first = group->getShadowTexture(rc);
    ASSERT_NE(first, nullptr);
    group->render(rc);
    group->render(rc);
    EXPECT_EQ(group->getShadow()->getNumParts(), 3) << "kept while nothing moves";
    EXPECT_EQ(group->getShadowTexture(rc), first);

    // The first child is the hull, put at the origin by tank(), so x = 2 is a real move.
    group->getFirstChild()->setTranslation(oxCVector3d(2, 0, 0), OX_TRANSFORM_SET);
    group->render(rc);
    // The drop happens in render(). The count must be read before the next getShadowTexture(),
    // which fills the shadow again and would hide it.
    EXPECT_EQ(group->getShadow()->getNumParts(), 0) << "dropped once the child moved";
    ASSERT_NE(group->getShadowTexture(rc), nullptr);
    EXPECT_EQ(group->getShadow()->getNumParts(), 3);

    // Without a shadow mode nothing is dropped.
    group->setShadowMode(oxSHADOW_NONE);
    group->getShadowTexture(rc);
    // The count is recorded instead of written as a number, because the test is about it staying
    // the same across a move, whatever it is without a mode.
    const int parts = group->getShadow()->getNumParts();
    group->getFirstChild()->setTranslation(oxCVector3d(3, 0, 0), OX_TRANSFORM_SET);
    group->render(rc);
    EXPECT_EQ(group->getShadow()->getNumParts(), parts);
}

TEST_F(GroupShadow, GroupBlockNamesItsCustomShadow) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCTexture* blob = scene.createTexture();
    blob->getName().setString("blob");
    scene.addTexture(blob);
    const struct {
        const char* name;
        oxCTexture* expected;
    } cases[] = {{"blob", blob}, {"nothing", nullptr}};
    // The second name matches no texture in the scene: the block still reads successfully and the
    // custom shadow stays null.
    for (const auto& c : cases) {
        const std::string file = std::string(::testing::TempDir()) + "group.oxs";
        oxtest::writeBytes(file,
                           std::string("( node ( name(\"g\") ) texture(\"") + c.name + "\") )");
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead(file.c_str(), true));
        // The block holds just a name; the scene passed here is where the texture is looked up.
        s.setUserPtr(&scene);
        oxCGroup group;
        ASSERT_TRUE(group.readScript(&s)) << c.name;
        EXPECT_EQ(group.getCustomShadow(), c.expected) << c.name;
        if (c.expected) {
            // This group has no content and no shadow mode set, yet it returns the blob: a custom
            // texture is handed out as it is.
            EXPECT_EQ(group.getShadowTexture(rc), blob);
        }
    }
    oxCGroup group;
    group.setCustomShadow(blob);
    ASSERT_TRUE(oxLoadKeywords());
    const std::string out = std::string(::testing::TempDir()) + "written.oxs";
    {
        // The inner scope destroys the script before the file is read back. It is opened with
        // false, the text form, so the name can be searched for as plain text.
        oxCScript s;
        ASSERT_TRUE(s.openWrite(out.c_str(), false));
        ASSERT_TRUE(group.writeScript(&s));
    }
    EXPECT_NE(oxtest::readBytes(out).find("texture(\"blob\")"), std::string::npos);
}
