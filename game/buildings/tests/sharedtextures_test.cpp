// The shared texture table on the opened front end's scene (the recording context): its sixteen
// entries as the scene registers them, loaded once per scene, emptied by the reset and filled
// again by the next scene; the scene's own minimap in place of a made one.
#include "buildings/sharedtextures.h"

#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/frontend.h"

#include "oxscene.h"
#include "oxtexture.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "oxlockstep.h"

namespace {

using sharedTextures = jxtest::FrontEndTest;

oxtest::RecordingTexture* device(oxCTexture* texture) {
    return texture ? dynamic_cast<oxtest::RecordingTexture*>(texture->getDeviceTexture()) : nullptr;
}

TEST_F(sharedTextures, TheSixteenEntriesAreMadeInOrderWithTheirFilesAndFormats) {
    struct Case {
        const char* name;
        const char* file;
        oxImagePixelFormat format;
        int size;
        bool selected;
        bool borderCleared;
    };
    // Formats and sizes are checked where they are set; 0 leaves the scene's default.
    const auto none = oxImagePixelFormat(0);
    const int side = 0;
    const Case cases[16] = {
        {"", "", none, 2, false, false},
        {"blastm", "blastm.tga", none, side, true, true},
        {"craterl", "craterl.tga", none, side, true, true},
        {"minimap", "", OX_PIXEL_R5G6B5, 256, true, false},
        {"mapOverlay", "cOverlay.tga", OX_PIXEL_A4R4G4B4, 128, true, false},
        {"commonWindow", "panel.tga", none, side, true, false},
        {"menuBackgnd", "panelrepeat.tga", none, side, true, false},
        {"buildbase", "buildbase.tga", none, side, true, true},
        {"moreCommon", "panel_01.tga", none, side, true, false},
        {"otherMenuBackgnd", "mmpause.tga", none, side, true, false},
        {"sliderTexture", "panelsliders.tga", none, side, true, false},
        {"tempTexture", "doesnotexist", OX_PIXEL_R5G6B5, 128, false, false},
        {"tempTextureAlpha", "doesnotexistAlpha", OX_PIXEL_A4R4G4B4, 128, false, false},
        {"menuBackgndB", "panelrepeata.tga", none, side, true, false},
        {"comapss", "compass.tga", none, side, true, false},
        {"compassPoints", "compass_01.tga", none, side, true, false},
    };
    oxCScene* scene = the3dEngine->scene;
    const int before = scene->getNumTextures();
    loadSharedTextures(scene);
    ASSERT_EQ(scene->getNumTextures(), before + 16);
    for (int i = 0; i < 16; ++i) {
        const Case& c = cases[i];
        oxCTexture* texture = getSharedTexture(i);
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(scene->getTexture(before + i), texture) << i;
        // Resource names are kept in lower case.
        EXPECT_STRCASEEQ(texture->getName().getString(), c.name) << i;
        EXPECT_STREQ(texture->getFilename(), c.file) << i;
        oxtest::RecordingTexture* d = device(texture);
        ASSERT_NE(d, nullptr) << i;
        // A texture with a file asked for the format when it read it (an image loaded after it
        // brings its own).
        if (c.format != none)
            EXPECT_EQ(d->fileLoadCount() > 0 ? d->lastRequestedFormat() : texture->getPixelFormat(),
                      c.format)
                << i;
        if (c.size != side)
            EXPECT_EQ(texture->getSize(), c.size) << i;
        const auto selects = context()->log().all("selectTexture");
        const bool selected = std::any_of(selects.begin(), selects.end(), [&](const auto* call) {
            return !call->pointers.empty() && call->pointers[0] == d;
        });
        EXPECT_EQ(selected, c.selected) << i;
        // Asked of the device with both switches on.
        const auto clears = context()->log().all("buildMipMaps");
        const bool cleared = std::any_of(clears.begin(), clears.end(), [&](const auto* call) {
            return call->target == d && call->args == "1,1";
        });
        EXPECT_EQ(cleared, c.borderCleared) << i;
        if (c.file[0] != '\0' && c.selected)
            EXPECT_EQ(d->lastFilename(), c.file) << i;
    }
    EXPECT_EQ(getSharedTexture(-1), nullptr);
    EXPECT_EQ(getSharedTexture(16), nullptr);
    // The temporary image is made and given back.
    EXPECT_EQ(context()->log().count("createImage"), 1u);
    EXPECT_EQ(context()->log().count("destroyImage"), 1u);
}

TEST_F(sharedTextures, TheCompassIsEntry14SpeltAsTheScenesSpellIt) {
    loadSharedTextures(the3dEngine->scene);
    ASSERT_NE(getSharedTexture(14), nullptr);
    EXPECT_STRCASEEQ(getSharedTexture(14)->getName().getString(), "comapss");
    EXPECT_STREQ(getSharedTexture(14)->getFilename(), "compass.tga");
}

TEST_F(sharedTextures, ASecondLoadWhileFilledDoesNothingAndTheResetLetsTheNextSceneFillIt) {
    oxCScene* scene = the3dEngine->scene;
    loadSharedTextures(scene);
    oxCTexture* first = getSharedTexture(5);
    const int registered = scene->getNumTextures();
    loadSharedTextures(scene);
    EXPECT_EQ(scene->getNumTextures(), registered);
    EXPECT_EQ(getSharedTexture(5), first);

    trailTextures[kBoatWakeTexture] = first;
    resetTrailTextures();
    EXPECT_EQ(getSharedTexture(0), nullptr);
    EXPECT_EQ(getSharedTexture(5), nullptr);
    EXPECT_EQ(trailTextures[kBoatWakeTexture], nullptr);

    loadSharedTextures(scene);
    // The minimap made for the first is the scene's own now.
    EXPECT_EQ(scene->getNumTextures(), registered + 15);
    ASSERT_NE(getSharedTexture(5), nullptr);
    EXPECT_NE(getSharedTexture(5), first);
    EXPECT_STRCASEEQ(getSharedTexture(15)->getName().getString(), "compassPoints");
}

TEST_F(sharedTextures, TheScenesOwnMinimapIsTakenInsteadOfAMadeOne) {
    oxCScene* scene = the3dEngine->scene;
    oxCTexture* own = scene->createTexture();
    own->getName().setString("minimap");
    scene->addTexture(own);
    const int before = scene->getNumTextures();
    loadSharedTextures(scene);
    EXPECT_EQ(getSharedTexture(3), own);
    EXPECT_EQ(own->getPixelFormat(), OX_PIXEL_R5G6B5);
    // Not registered again: fifteen new ones.
    EXPECT_EQ(scene->getNumTextures(), before + 15);
    EXPECT_STRCASEEQ(getSharedTexture(4)->getName().getString(), "mapOverlay");
}

TEST(sharedTexturesEmpty, NothingIsAnsweredBeforeALoadOrForANullScene) {
    loadSharedTextures(nullptr);
    for (int i : {-1, 0, 15, 16})
        EXPECT_EQ(getSharedTexture(i), nullptr) << i;
}

} // namespace
