// Our terrain, read from the level the build staged (its map alone), drawn through this driver as
// the engine loads it, with the map's passes called in the order of the scene render without
// reflection: both land layers, water, the fog and marker overlays with the territory borders, a
// decal, a shadow and edit cursors, seen from a few camera poses and compared with golden images.
#include "dx8scene.h"
#include "levelscene.h"
#include "oxcamera.h"
#include "oxdevicetexture.h"
#include "oxfile.h"
#include "oximage.h"
#include "oxmap.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class DX8Terrain : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/WorldData/User", "/GfxData/Common/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(400.0f);
        scene->addChild(camera);
        scene->selectCamera(camera);
        std::string error;
        ASSERT_TRUE(oxtest::readLevelTerrain(*scene, "current\\level01.qlv.map", map, error))
            << error;
        map->update();
    }
    void TearDown() override {
        scene.reset();
        oxCFile::resetPaths();
        DX8Module::TearDown();
    }

    // Markers with the territory borders, a fogged band, a shadow texture and cursors.
    void dressTheMap() {
        // Territory borders take their colours from the team palettes.
        for (int t = 0; t < 9; ++t) {
            auto* palette = new oxCPalette(1);
            palette->setColour(
                0, oxCColour((t * 97) % 256, (t * 53 + 80) % 256, (t * 31 + 160) % 256, 255));
            scene->addTeamPalette(palette);
        }
        map->showLayer(OX_MAP_LAYER_FOG, true);
        map->showLayer(OX_MAP_LAYER_MARKERS, true);
        // This driver makes a texture's surfaces at its first selection; only then can the
        // overlays be drawn into.
        map->getTexture(OX_MAP_LAYER_FOG)->select();
        map->getTexture(OX_MAP_LAYER_MARKERS)->select();
        map->setFlag(OX_MAP_TERRITORY_BORDERS);
        if (oxCDeviceTexture* fog = map->getTexture(OX_MAP_LAYER_FOG)->getDeviceTexture()) {
            ASSERT_NE(fog->lock(), nullptr);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    fog->setPixel(x, y, oxCColour(0, 0, 0, x > 170 ? 200 : 0));
            fog->unlock();
        }
        oxCImage* image = ctx->createImage(oxCName());
        ASSERT_NE(image, nullptr);
        image->convert(OX_PIXEL_A8R8G8B8, nullptr);
        image->setSize(32, 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float d = std::hypot(x - 15.5f, y - 15.5f) / 15.5f;
                image->setPixel(x, y, oxCColour(0, 0, 0, d < 1.0f ? int(180 * (1 - d * d)) : 0));
            }
        }
        shadow = scene->createTexture();
        shadow->getName().setString("blob");
        shadow->load(image, false);
        scene->addTexture(shadow);
        ctx->destroyImage(image);
        for (int x = 66; x <= 69; ++x)
            map->addEditCursor(x, 64, x - 66);
        map->addEditCursor(70, 64, 9);
        map->setPointFlag(71, 65, OX_MAP_POINT_LOCKED);
    }

    // One frame: the camera at eye turned down by pitch (and about the vertical by yaw), the
    // map's passes in the order of the scene render's sequence without reflection.
    void drawFrame(const oxCVector3d& eye, float pitch, float yaw) {
        camera->setTranslation(eye, OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(pitch, yaw, 0.0f), OX_TRANSFORM_SET);
        ctx->beginFrame();
        oxCDX8Viewport* viewport = dx8scene::camera(ctx);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        scene->createLightList();

        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        map->renderBegin(ctx);
        ASSERT_TRUE(map->isFrameBegun());
        ctx->setDepthMode(4);
        map->renderLand();
        map->renderWater();
        ctx->popState();
        ctx->setDepthMode(1);
        map->renderDetails(ctx);
        ctx->flushTriangles();
        ctx->setDepthMode(4);
        map->render(ctx);
        if (shadow)
            map->recordShadow(shadow, oxCVector3d(74, 0, 58), oxCVector3d(82, 0, 58),
                              oxCVector3d(74, 0, 66), nullptr, 1.0f, 0.0f);
        ctx->setDepthMode(1);
        map->renderShadows(ctx);
        ctx->flushTriangles();
        ctx->resetDepthBias();
        map->adjustForFogAndMarkers();
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        map->renderFogAndMarkers();
        map->renderEnd(ctx);
        ctx->flushTriangles();
        map->renderDebugInfo();
        ctx->popState();
        scene->destroyLightList();
    }

    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    oxCMap* map = nullptr;
    oxCTexture* shadow = nullptr;
};

TEST_F(DX8Terrain, GoldenImageOfTheWholeTerrain) {
    drawFrame(oxCVector3d(64, 110, -40), 50.0f, 0.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "terrain_overview"));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Terrain, GoldenImageOfMarkersFogADecalAShadowAndCursors) {
    dressTheMap();
    drawFrame(oxCVector3d(71, 24, 50), 58.0f, 0.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "terrain_overlays"));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

TEST_F(DX8Terrain, GoldenImageOfTheBasinWithReflectiveWater) {
    map->setFlag(OX_MAP_REFLECTION);
    drawFrame(oxCVector3d(30, 22, 58), 30.0f, 10.0f);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "terrain_basin"));
    ctx->endFrame();
    EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
}

} // namespace
