// The sky box's panorama against this driver as the engine loads it: a picture six squares tall
// is cut into the six faces in the sky's order, another shape cuts nothing and is tried again at
// the next draw, and a copy of a sky whose faces were cut cuts its own. The faces show their
// textures, and their reflection shows them mirrored below the horizon.
#include "dx8scene.h"
#include "golden.h"
#include "oxcamera.h"
#include "oxdevicetexture.h"
#include "oxfile.h"
#include "oxscene.h"
#include "oxskybox.h"
#include "oxtexture.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The red of square k of a panorama, counted from the top.
int squareRed(int k) {
    return 30 + 40 * k;
}

class DX8SkyBox : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        // Panorama names are short names, found on the search paths.
        oxCFile::resetPaths();
        oxCFile::addPath(home().c_str());
        sky = new oxCSkyBox;
        scene.addChild(sky);
        sky->setMode(OX_SKYBOX_PANORAMA);
    }
    void TearDown() override {
        scene.clear();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    static std::string home() {
        const char* h = std::getenv("JX_HOME");
        return h ? h : ".";
    }
    // A panorama of squares of the side, each one red value, `squares` of them stacked, written
    // to the user folder; answers the name.
    static const char* panorama(const char* name, int side, int squares) {
        const std::vector<uint8_t> bytes =
            dx8tga::colour32(side, side * squares, [side](int, int y) {
                return oxCColour(squareRed(y / side), 60, 90, 255);
            });
        std::ofstream(home() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return name;
    }
    void drawSky() {
        ctx->beginFrame();
        dx8scene::camera(ctx);
        sky->render(ctx);
        ctx->endFrame();
    }

    oxCScene scene;
    oxCSkyBox* sky = nullptr;
};

TEST_F(DX8SkyBox, ASixSquarePanoramaGivesTheSixFacesInTheSkysOrder) {
    sky->setPanorama(panorama("tall.tga", 256, 6));
    drawSky();
    ASSERT_TRUE(sky->isPanoramaMade());
    const int order[6] = {2, 0, 3, 1, 4, 5};
    for (int face = 0; face < 6; ++face) {
        oxCTexture* t = sky->getTexture(face);
        ASSERT_NE(t, nullptr) << face;
        t->select(); // the driver makes a texture's surfaces at its first selection
        oxCDeviceTexture* d = t->getDeviceTexture();
        ASSERT_NE(d, nullptr) << face;
        EXPECT_EQ(d->getSize(), 256) << face;
        ASSERT_NE(d->lock(), nullptr);
        oxCColour c;
        d->getPixel(&c, 128, 128);
        d->unlock();
        // The driver holds the faces in 16 bits: red keeps its top five.
        EXPECT_NEAR(c.getRed(), squareRed(order[face]), 8) << "face " << face;
    }
    EXPECT_EQ(scene.getNumTextures(), 0) << "the cut faces are the sky's own, not registered";
    // A copy cuts faces of its own at its first draw.
    auto* copy = new oxCSkyBox(*sky);
    scene.addChild(copy);
    EXPECT_EQ(copy->getTexture(0), nullptr);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    copy->render(ctx);
    ctx->endFrame();
    ASSERT_TRUE(copy->isPanoramaMade());
    for (int face = 0; face < 6; ++face)
        EXPECT_NE(copy->getTexture(face), sky->getTexture(face)) << face;
    // A new panorama lets the cut faces go; the next draw cuts the new one.
    sky->setPanorama(panorama("other.tga", 64, 6));
    EXPECT_FALSE(sky->isPanoramaMade());
    EXPECT_EQ(sky->getTexture(0), nullptr);
    drawSky();
    ASSERT_TRUE(sky->isPanoramaMade());
    EXPECT_EQ(sky->getTexture(0)->getDeviceTexture()->getSize(), 64);
}

TEST_F(DX8SkyBox, APanoramaOfAnotherShapeCutsNothingAndIsTriedAgain) {
    sky->setPanorama(panorama("short.tga", 256, 4));
    drawSky();
    EXPECT_FALSE(sky->isPanoramaMade());
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(sky->getTexture(face), nullptr);
    // The same file made tall enough is cut at the next draw.
    panorama("short.tga", 256, 6);
    drawSky();
    EXPECT_TRUE(sky->isPanoramaMade());
}

TEST_F(DX8SkyBox, TheFacesShowTheirTexturesAndTheirReflectionLiesBelowTheHorizon) {
    sky->setPanorama(panorama("tall.tga", 64, 6));
    // A camera at the origin looking down +z, as camera() looks; the sky stays on it.
    auto* view = new oxCCamera;
    scene.addChild(view);
    scene.selectCamera(view);
    scene.update(); // without a sun: noon, opaque, tinted with the scene's noon ambient
    ctx->beginFrame();
    scene.render(ctx); // no terrain: the sky alone; the frame also makes the reflection matrix
    ctx->endFrame();
    ctx->beginFrame();
    dx8scene::camera(ctx);
    sky->render(ctx);
    sky->renderReflection(ctx);
    const dx8golden::Picture p = dx8golden::readBackBuffer(device);
    ctx->endFrame();
    ASSERT_EQ(p.width, 640);
    // The front face (face 0) is the panorama's third square, tinted by the sky colour.
    const oxCColour tint = sky->getSkyColour();
    const int red = squareRed(2) * tint.getRed() / 255;
    for (int y : {120, 360}) {
        const uint32_t c = p.at(320, y);
        EXPECT_NEAR(int(c >> 16 & 0xFF), red, 10) << (y < 240 ? "the sky" : "its reflection");
        EXPECT_NEAR(int(c >> 8 & 0xFF), 60 * tint.getGreen() / 255, 10) << y;
    }
}

} // namespace
