// The shipped test scene and team palettes, read with the engine's own readers: "profiler.oxs"
// reads whole under the scene, giving a first camera, the terrain with its images, a sky box,
// objects (one inside another), emitters and a force, a directional light that is on and a hidden
// node; the palette list holds nine named palettes of eight colours.
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywordids.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class ShippedScene : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        oxCFile::addPath("..\\GfxData\\Common\\oxModels");
        oxCFile::addPath("..\\GfxData\\Common\\oxTexture");
        oxCFile::addPath("..\\GfxData\\Fx\\oxTexture");
        ASSERT_TRUE(oxCScript::loadSymbols("oxc_symbols.h", "oxID_", -1));
    }
};

TEST_F(ShippedScene, TheProfilerSceneReadsWholeUnderTheScene) {
    oxCScene scene;
    oxCScript s;
    ASSERT_TRUE(s.openRead("profiler.oxs", false));
    s.setUserPtr(&scene);
    ASSERT_TRUE(scene.readChildScript(&s, &scene));
    ASSERT_NE(scene.getFirstChild(), nullptr);
    EXPECT_EQ(scene.getFirstChild()->getNodeType(), OX_NODE_TYPE_CAMERA);

    // The terrain's images are found beside the scene under its name: a flat map means they
    // were not.
    scene.update(); // the scene finds its map as it updates
    oxCMap* map = scene.getMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getGridDim(), 128);
    int highest = 0;
    for (int z = 0; z <= 128; z += 8)
        for (int x = 0; x <= 128; x += 8)
            highest = std::max(highest, map->getPointHeight(x, z));
    EXPECT_GT(highest, 0);
    EXPECT_TRUE(map->getFlag(OX_MAP_REFLECTION));

    oxCNodeIterator it;
    it.setRootNode(&scene);
    bool sun = false, hidden = false, sky = false;
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext()) {
        if (n->getNodeType() == OX_NODE_TYPE_LIGHT) {
            auto* l = static_cast<oxCLight*>(n);
            sun = sun || (l->getType() == OX_LIGHT_DIRECTIONAL && l->getState() == OX_LIGHT_ON);
        }
        sky = sky || (n->getNodeType() == OX_NODE_TYPE_SKYBOX && n->getParent() == &scene);
        hidden = hidden || (n != &scene && n->getOption(OX_NODE_HIDDEN));
    }
    EXPECT_TRUE(sun);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(sky);
    int objects = 0, topObjects = 0;
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_OBJECT); n; n = it.findNext()) {
        ++objects;
        topObjects += n->getParent() == &scene;
    }
    EXPECT_EQ(objects, 3);
    EXPECT_EQ(topObjects, 2) << "two objects under the scene, one inside another";
    int emitters = 0, forces = 0, morphs = 0;
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext()) {
        emitters += n->getNodeType() == OX_NODE_TYPE_EMITTER;
        forces += n->getNodeType() == OX_NODE_TYPE_FORCE;
        morphs += n->getNodeType() == OX_NODE_TYPE_MORPH && n->getParent() == &scene;
    }
    EXPECT_EQ(emitters, 2);
    EXPECT_EQ(forces, 1);
    EXPECT_EQ(morphs, 1) << "the walker, under the scene";
    // The movie is the run's time line: its first child is the camera it flies.
    oxCNode* movie = it.findFirst(OX_NODE_TYPE_MOVIE);
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->getFirstChild(), nullptr);
    EXPECT_EQ(movie->getFirstChild()->getNodeType(), OX_NODE_TYPE_CAMERA);
    // Every texture the scene names is shipped.
    for (int i = 0; i < scene.getNumTextures(); ++i) {
        oxCFile f;
        const std::string file = scene.getTexture(i)->getName().getString() + std::string(".tga");
        EXPECT_TRUE(f.open(file.c_str(), oxFILE_READ)) << file;
    }
}

TEST_F(ShippedScene, TheTeamPalettesAreNineNamedPalettesOfEightColours) {
    oxCScene scene;
    oxCScript s;
    ASSERT_TRUE(s.openRead("teamcolours.oxp", false));
    ASSERT_TRUE(scene.readTeamPaletteScript(&s));
    ASSERT_EQ(scene.getNumTeamPalettes(), 9);
    std::set<std::string> names;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(scene.getTeamPalette(i)->getSize(), 8) << i;
        names.insert(scene.getTeamPaletteName(i)->getString());
    }
    EXPECT_EQ(names.size(), 9u) << "each palette named, no two alike";
    EXPECT_EQ(names.count(""), 0u);
    EXPECT_EQ(s.readTokenType(), oxTOKEN_END);
}

} // namespace
