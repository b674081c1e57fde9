// The staged day-cycle scene (GfxData/Fx/oxModels/daycycle.oxs): read as the scene reader reads
// every scene, it holds a sky box driving its sun and moon over the four time-of-day slots, rain
// under the camera and two trail generators; it survives a round trip text, binary, text.
#include "animtestutil.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxskybox.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "oxweather.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kScene = std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxModels/daycycle.oxs";

// The keyword table has to be loaded before the script is parsed. Both the staged text and
// scene.oxb are opened by this same call, so the caller does not say which form the file has.
bool readScene(oxCScene& scene, const std::string& file) {
    if (!oxLoadKeywords())
        return false;
    oxCScript s;
    if (!s.openRead(file.c_str(), true))
        return false;
    return scene.readScript(&s);
}

bool writeScene(oxCScene& scene, const char* file, bool binary) {
    if (!oxLoadKeywords())
        return false;
    // The script is local, so it is gone by the time the caller reads the file back.
    oxCScript s;
    return s.openWrite(file, binary) && scene.writeScript(&s);
}

// The cast is unchecked, so the type named by the caller must match the node. The sky box and the
// rain have their node type asserted before their own methods are used.
template <class T> T* find(oxCScene& scene, const char* name) {
    return static_cast<T*>(scene.findNode(oxCName(name)));
}

using DayCycleScene = oxanimtest::AnimTest;

TEST_F(DayCycleScene, TheStagedSceneHoldsTheSkyTheRainAndTheTrails) {
    oxCScene scene;
    ASSERT_TRUE(readScene(scene, kScene));
    EXPECT_TRUE(scene.getFlag(OX_SCENE_TIME_OF_DAY));

    auto* sky = find<oxCSkyBox>(scene, "sky");
    ASSERT_NE(sky, nullptr);
    ASSERT_EQ(sky->getNodeType(), OX_NODE_TYPE_SKYBOX);
    // Five faces carry a texture and the sixth has none.
    for (int face = 0; face < 5; ++face)
        EXPECT_NE(sky->getTexture(face), nullptr) << face;
    EXPECT_EQ(sky->getTexture(5), nullptr);
    EXPECT_EQ(sky->getChild(0), scene.findNode(oxCName("sun")));
    EXPECT_EQ(sky->getChild(1), scene.findNode(oxCName("moon")));

    auto* rain = find<oxCWeatherSystem>(scene, "rain");
    ASSERT_NE(rain, nullptr);
    ASSERT_EQ(rain->getNodeType(), OX_NODE_TYPE_WEATHER);
    EXPECT_EQ(rain->getParent()->getNodeType(), OX_NODE_TYPE_CAMERA) << "under the camera";
    EXPECT_EQ(rain->getNumParticles(), 600);
    EXPECT_NE(rain->getTexture(), nullptr);

    auto* tracks = find<oxCTrailGenerator>(scene, "tracks");
    auto* vapour = find<oxCTrailGenerator>(scene, "vapour");
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(vapour, nullptr);
    EXPECT_EQ(tracks->getPlacementMode(), OX_TRAIL_TERRAIN);
    // The comparison is with the whole flag word, so an additional flag would fail as well.
    EXPECT_EQ(vapour->getFlags(), uint32_t(OX_TRAIL_FADE | OX_TRAIL_RIBBON | OX_TRAIL_STRETCH));
    EXPECT_EQ(vapour->getTexture(), scene.findTexture(oxCName("vapourtrail")));

    // The day turns: the sun is up at noon and down at midnight, the fog follows the slots.
    auto* sun = find<oxCLight>(scene, "sun");
    for (int slot = 0; slot < 4; ++slot) {
        // The slots lie 21600 s apart, a quarter of a day: 0, 21600, 43200 and 64800. Exactly on a
        // slot's time the fog must equal that slot's colour, with nothing mixed in from a
        // neighbour.
        scene.setClock(21600.0f * float(slot));
        scene.update();
        EXPECT_EQ(scene.getFogColour(), scene.getTODFogColour(slot)) << slot;
    }
    scene.setClock(43200.0f);
    // Setting the clock is followed by an update before anything is read, as the update applies
    // the new time to the sun and the fog.
    scene.update();
    EXPECT_EQ(sun->getBaseMultiplier(), 1.0f);
    scene.setClock(0.0f);
    scene.update();
    EXPECT_EQ(sun->getBaseMultiplier(), 0.0f);
}

TEST_F(DayCycleScene, TheSceneRoundTripsThroughTheBinaryForm) {
    oxCScene first;
    ASSERT_TRUE(readScene(first, kScene));
    // The reference is the writer's own text, not the staged file, so differences of layout in the
    // staged file do not matter.
    ASSERT_TRUE(writeScene(first, "first.oxs", false));
    ASSERT_TRUE(writeScene(first, "scene.oxb", true));
    oxCScene second;
    ASSERT_TRUE(readScene(second, "scene.oxb"));
    ASSERT_TRUE(writeScene(second, "second.oxs", false));
    const std::string a = oxtest::readBytes("first.oxs");
    EXPECT_EQ(a, oxtest::readBytes("second.oxs"));
    // Two texts that both lost a block would still be equal, so the first is also searched for the
    // blocks that matter here.
    for (const char* block : {"skybox (", "weather (", "trailgen (", "timeofday"})
        EXPECT_NE(a.find(block), std::string::npos) << block;
}

} // namespace
