// The shipped test scene and team palettes, read with the engine's own readers as far as the
// engine has them: every node block of "profiler.oxs" reads into the class of its keyword and
// links under the scene, giving a first camera, a directional light that is on and a hidden
// node; the palette list holds palettes of eight colours, size first.
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywordids.h"
#include "oxlight.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShippedScene : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        oxCFile::addPath("..\\GfxData\\Common\\oxModels");
        ASSERT_TRUE(oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1));
    }
};

TEST_F(ShippedScene, ProfilerSceneNodesReadIntoTheScene) {
    oxCScene scene;
    oxCScript s;
    ASSERT_TRUE(s.openRead("profiler.oxs", false));
    s.setUserPtr(&scene);
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    ASSERT_EQ(s.readSymbol(), oxID_SCENE);
    ASSERT_TRUE(s.stepOverParameterList());
    int nodes = 0;
    while (s.readTokenType() == oxTOKEN_SYMBOL) {
        oxCNode* node = nullptr;
        if (s.readSymbol() == oxID_CAMERA)
            node = new oxCCamera;
        else if (s.readSymbol() == oxID_LIGHT)
            node = new oxCLight;
        ASSERT_NE(node, nullptr) << "a node keyword the engine reads today";
        ASSERT_TRUE(node->readScript(&s));
        ASSERT_EQ(node->getParent(), &scene);
        ++nodes;
    }
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
    EXPECT_EQ(nodes, 3);
    EXPECT_EQ(scene.getFirstChild()->getNodeType(), OX_NODE_TYPE_CAMERA);
    oxCNodeIterator it;
    it.setRootNode(&scene);
    bool sun = false, hidden = false;
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext()) {
        if (n->getNodeType() == OX_NODE_TYPE_LIGHT) {
            auto* l = static_cast<oxCLight*>(n);
            sun = sun || (l->getType() == OX_LIGHT_DIRECTIONAL && l->getState() == OX_LIGHT_ON);
        }
        hidden = hidden || (n != &scene && n->getOption(OX_NODE_HIDDEN));
    }
    EXPECT_TRUE(sun);
    EXPECT_TRUE(hidden);
}

TEST_F(ShippedScene, TeamPalettesAreListsOfEightColours) {
    oxCScript s;
    ASSERT_TRUE(s.openRead("teamcolours.oxp", false));
    ASSERT_EQ(s.readTokenType(), oxTOKEN_OPEN);
    int palettes = 0;
    while (s.readTokenType() == oxTOKEN_SYMBOL) {
        ASSERT_EQ(s.readSymbol(), oxID_PALETTE);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_OPEN);
        int size = -1, colours = 0;
        bool named = false;
        while (s.readTokenType() == oxTOKEN_SYMBOL) {
            const int id = s.readSymbol();
            ASSERT_EQ(s.readTokenType(), oxTOKEN_OPEN);
            if (id == oxID_SIZE) {
                ASSERT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
                size = s.readInt();
            } else if (id == oxID_NAME) {
                ASSERT_EQ(s.readTokenType(), oxTOKEN_STRING);
                named = true;
            } else {
                ASSERT_EQ(id, oxID_COLOUR);
                ASSERT_EQ(size, 8) << "size comes first";
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
                    EXPECT_GE(s.readInt(), 0);
                    EXPECT_LE(s.readInt(), 255);
                }
                ++colours;
            }
            ASSERT_EQ(s.readTokenType(), oxTOKEN_CLOSE);
        }
        EXPECT_TRUE(named);
        EXPECT_EQ(colours, 8);
        ++palettes;
    }
    EXPECT_EQ(palettes, 9);
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
}

} // namespace
