// The interface's staged data. The 3-D menu frames, read as the menus read them into the front
// end's scene: the nodes, camera, sliders and glass materials they are looked up by, hidden until
// a menu shows them, and sliders that carry their bars from the start to the end position in
// about half a second once played. The texts of the shared buttons and the title strip. The
// files of the shared texture table.
#include "buildings/sharedtextures.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxmaterial.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxslider.h"
#include "oxtexture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The staged game root with the front end's screen open and its search paths.
class guiData : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        C3dEngine::setFrontEndSearchPaths();
        ASSERT_TRUE(loadEngineSymbols());
    }
    void TearDown() override {
        oxCScript::unloadSymbols();
        theGateway.closeScreen();
        theGateway.frameBegun = false;
        oxtest::GameRootTest::TearDown();
    }

    oxCScript script;

    // Reads the frame's file into the scene as the menus do: the small frame whole, the large
    // one as a child of the scene, both through one script (destroying a script unloads the
    // symbols).
    bool read(const char* file, bool asChild) {
        oxCScene* scene = the3dEngine->scene;
        if (!script.openRead(file, false))
            return false;
        const bool read =
            asChild ? scene->readChildScript(&script, scene) : scene->readScript(&script);
        script.close();
        return read;
    }

    static oxCNode* find(oxCNode* root, const char* pattern) {
        oxCNodeIterator nodes;
        nodes.setRootNode(root);
        return nodes.findFirst(pattern);
    }

    // The slider's bar at a quarter, a half and the whole of the run played once.
    static std::vector<oxCVector3d> playOnce(oxCSlider* slider) {
        std::vector<oxCVector3d> seen;
        oxCAnimator::setTime(100.0f, true);
        slider->setMode(oxANIMATOR_PLAYONCE);
        for (const float t : {0.125f, 0.25f, 0.6f}) {
            oxCAnimator::setTime(100.0f + t, false);
            slider->update();
            seen.push_back(slider->getFirstChild()->getTranslation());
        }
        return seen;
    }
};

TEST_F(guiData, TheSmallFrameHasItsCameraGlassAndThreeSlidersTheFirstOfThemNeitherNamed) {
    ASSERT_TRUE(read("menu.oxs", false));
    oxCScene* scene = the3dEngine->scene;
    oxCNode* menu = find(scene, "menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->getOption(OX_NODE_HIDDEN)) << "shown by the menu that opens it";
    oxCNode* camera = find(scene, "camera1");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getNodeType(), OX_NODE_TYPE_CAMERA);
    oxCMaterial* glass = scene->findMaterial(oxCName("glass"));
    ASSERT_NE(glass, nullptr);
    EXPECT_GT(glass->getOpacity(), 0.0f);
    EXPECT_LT(glass->getOpacity(), 1.0f);

    oxCNode* first = find(scene, "slider*");
    ASSERT_NE(first, nullptr);
    const std::string firstName = first->getName().getString();
    EXPECT_NE(firstName, "slider1");
    EXPECT_NE(firstName, "slider2");
    for (oxCNode* node : {first, find(scene, "slider1"), find(scene, "slider2")}) {
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getNodeType(), OX_NODE_TYPE_SLIDER);
        EXPECT_EQ(node->getParent(), menu);
        auto* slider = static_cast<oxCSlider*>(node);
        const std::string name = node->getName().getString();
        ASSERT_NE(slider->getFirstChild(), nullptr) << name;
        EXPECT_NE(slider->getMinPos(), slider->getMaxPos()) << name;
        const auto seen = playOnce(slider);
        // Part of the way after a quarter of a second, at the end after about half a second.
        EXPECT_NE(seen[0], slider->getMinPos()) << name;
        EXPECT_NE(seen[1], slider->getMaxPos()) << name;
        EXPECT_EQ(seen[2], slider->getMaxPos()) << name;
        EXPECT_TRUE(slider->isFinished()) << name;
    }
}

TEST_F(guiData, TheLargeFrameHasOneSliderAndItsOwnGlass) {
    ASSERT_TRUE(read("menu.oxs", false));
    ASSERT_TRUE(read("menularge.oxs", true));
    oxCScene* scene = the3dEngine->scene;
    oxCNode* large = find(scene, "menularge");
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->getOption(OX_NODE_HIDDEN));
    ASSERT_NE(scene->findMaterial(oxCName("glass4")), nullptr);
    EXPECT_NE(scene->findMaterial(oxCName("glass4")), scene->findMaterial(oxCName("glass")));
    oxCNode* node = find(large, "slider*");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getNodeType(), OX_NODE_TYPE_SLIDER);
    auto* slider = static_cast<oxCSlider*>(node);
    int sliders = 0;
    oxCNodeIterator all;
    all.setRootNode(large);
    for (oxCNode* n = all.findFirst(OX_NODE_TYPE_SLIDER); n; n = all.findNext())
        ++sliders;
    EXPECT_EQ(sliders, 1);
    const auto seen = playOnce(slider);
    EXPECT_NE(seen[0], slider->getMinPos());
    EXPECT_EQ(seen[2], slider->getMaxPos());
}

TEST_F(guiData, TheSharedButtonsAndTheTitleStripHaveTheirTexts) {
    ASSERT_TRUE(loadTextStrings());
    // The hot keys of the shared buttons are told from these captions: they must differ.
    EXPECT_STREQ(getString(58), "OK");
    EXPECT_STREQ(getString(59), "Cancel");
    // The tool tips of the minimise and title buttons.
    EXPECT_STRNE(getString(582), "");
    EXPECT_STRNE(getString(583), "");
    EXPECT_STRNE(getString(582), getString(583));
}

TEST_F(guiData, EveryFileOfTheSharedTextureTableIsFoundOnTheFrontEndsPaths) {
    loadSharedTextures(the3dEngine->scene);
    int files = 0;
    for (int i = 0; i < 16; ++i) {
        oxCTexture* texture = getSharedTexture(i);
        ASSERT_NE(texture, nullptr) << i;
        const std::string name = texture->getFilename();
        // The minimap is drawn, and the two free textures take their files later.
        if (name.empty() || name.rfind("doesnotexist", 0) == 0)
            continue;
        oxCFile file;
        EXPECT_TRUE(file.open(name.c_str(), oxFILE_READ)) << i << " " << name;
        ++files;
    }
    EXPECT_EQ(files, 12);
}

} // namespace
