// The engine's textures and materials through this driver, loaded as the engine loads it (the
// render device opens the built module by its table name, and the engine's resources reach it
// as the active context): lazy file loading (read once, again after a reload), the placeholder,
// uploads, shared device objects, and the states a selected material gives the device at the
// next 3-D draw.
#include "dx8fixture.h"
#include "oxcoreerror.h"
#include "oxdevicetexture.h"
#include "oxdx8material.h"
#include "oximage.h"
#include "oxmaterial.h"
#include "oxrenderdevice.h"
#include "oxtexture.h"
#include "oxvertex.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using dx8test::deviceRenderState;
using dx8test::deviceStageState;

class DX8Engine : public testing::Test {
  protected:
    void SetUp() override {
        const char* home = std::getenv("JX_HOME");
        previousFolder = std::filesystem::current_path();
        // Texture file names are short (48 characters): the files lie in the working folder.
        std::filesystem::current_path(home ? home : ".");
        gfxTestSetAdapters({dx8test::defaultAdapter()});
        window = winCreate("oxdx8 engine test", 640, 480);
        ASSERT_NE(window, nullptr) << winLastError();
        renderDevice = new oxCRenderDevice;
        ctx = renderDevice->createContext(0);
        ASSERT_NE(ctx, nullptr) << "liboxdx8.so not found in JX_MODULE_DIR";
        ASSERT_EQ(oxCRenderDevice::getActiveContext(), ctx);
        ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
        // The module is built from the same objects as this test: its context has this
        // layout, and the device it drew on is read from it for the stand-in's test hooks.
        device = static_cast<oxCDX8RenderContext*>(ctx)->device();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        closeDriver();
        delete renderDevice;
        if (window)
            winDestroy(window);
        gfxTestSetAdapters({});
        std::filesystem::current_path(previousFolder);
    }
    void closeDriver() {
        if (!ctx)
            return;
        endFrame();
        ctx->close();
        renderDevice->destroyContext(0);
        ctx = nullptr;
    }

    static void writePicture(const char* name, const oxCColour& colour) {
        ASSERT_TRUE(
            dx8tga::writeFile(name, dx8tga::colour32(4, 4, [&](int, int) { return colour; })));
    }
    // The first pixel of a texture's pixels, through a lock.
    static oxCColour firstPixel(oxCTexture& t) {
        oxCDeviceTexture* d = t.getDeviceTexture();
        oxCColour c(0u);
        if (!d || !d->lock())
            return c;
        d->getPixel(&c, 0, 0);
        d->unlock();
        return c;
    }
    uint32_t rs(gfxRenderState s) { return deviceRenderState(device, s); }
    uint32_t ts(uint32_t stage, gfxTextureStageState t) {
        return deviceStageState(device, stage, t);
    }
    gfxTexture* bound(uint32_t stage) {
        gfxTexture* t = nullptr;
        device->getTexture(stage, &t);
        if (t)
            t->release();
        return t;
    }
    // A quad drawn in the 3-D mode of a new frame with the material selected: its states are
    // applied first. The frame stays open for the test to look at the device.
    void drawQuad(oxCMaterial& material) {
        endFrame();
        oxCVertex v[4];
        ctx->beginFrame();
        inFrame = true;
        material.select();
        ctx->setRenderMode3d();
        ctx->drawQuad3d(v[0], v[1], v[2], v[3]);
    }
    void endFrame() {
        if (inFrame)
            ctx->endFrame();
        inFrame = false;
    }
    bool inFrame = false;

    std::filesystem::path previousFolder;
    winWindow* window = nullptr;
    oxCRenderDevice* renderDevice = nullptr;
    oxCRenderContext* ctx = nullptr;
    gfxDevice* device = nullptr;
};

TEST_F(DX8Engine, TwoSelectsReadTheFileOnceAndAReloadReadsItAgain) {
    writePicture("grass.tga", oxCColour(0, 255, 0, 255));
    const int before = ctx->getNumTextures();
    oxCTexture t;
    EXPECT_EQ(ctx->getNumTextures(), before + 1);
    t.getName().setString("grass");
    t.setPixelFormat(OX_PIXEL_A8R8G8B8);
    t.setFilename("grass.tga");
    t.select();
    EXPECT_EQ(t.getSize(), 4);
    EXPECT_EQ(t.getPixelFormat(), OX_PIXEL_A8R8G8B8);
    EXPECT_EQ(t.getAverageColour(), oxCColour(255, 0, 255, 255)); // the colour key
    EXPECT_EQ(ctx->getTexture(-1), t.getDeviceTexture());
    EXPECT_NE(bound(0), nullptr);
    EXPECT_EQ(firstPixel(t), oxCColour(0, 255, 0, 255));

    // The file changes on disk: a second select does not read it again...
    writePicture("grass.tga", oxCColour(255, 0, 0, 255));
    t.select();
    EXPECT_EQ(firstPixel(t), oxCColour(0, 255, 0, 255));
    // ...a reload does.
    t.reload();
    t.select();
    EXPECT_EQ(firstPixel(t), oxCColour(255, 0, 0, 255));
}

TEST_F(DX8Engine, AnUnreadableFileShowsThePlaceholder) {
    oxCTexture t;
    t.setFilename("nothere.tga");
    t.select();
    EXPECT_EQ(t.getSize(), 2);
    EXPECT_EQ(t.getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(t.getAverageColour(), oxCColour(255, 0, 255, 255));
    EXPECT_EQ(firstPixel(t), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(t.getStateChanges(), 0u);
}

TEST_F(DX8Engine, DebugFlagTwoTracesEverySelection) {
    static std::vector<std::string> traced;
    traced.clear();
    oxSetCoreErrorCallback([](const char* m) { traced.push_back(m); });
    oxCTexture t;
    t.getName().setString("rock");
    t.select();
    ctx->setDebugFlags(2);
    t.select();
    ctx->clearDebugFlags(2);
    oxSetCoreErrorCallback(nullptr);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "Texture: \"rock\"");
}

TEST_F(DX8Engine, LoadingAnImageRunsAPendingFileLoadFirstAndTakesTheImage) {
    oxCTexture t;
    t.setFilename("first.tga"); // not there: the placeholder first
    oxCImage* image = ctx->createImage(oxCName("picture"));
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    image->setSize(8, 8);
    image->fill(oxCColour(10, 20, 30, 255));
    t.load(image, true);
    EXPECT_EQ(t.getStateChanges(), 0u);
    EXPECT_EQ(t.getSize(), 8);
    EXPECT_EQ(t.getPixelFormat(), OX_PIXEL_A8R8G8B8);
    EXPECT_TRUE(t.hasAlpha());
    ctx->selectTexture(t.getDeviceTexture());
    EXPECT_EQ(firstPixel(t), oxCColour(10, 20, 30, 255));
    ctx->destroyImage(image);
}

TEST_F(DX8Engine, CopiesShareTheDeviceTextureWhichTheLastOfThemDestroys) {
    const int before = ctx->getNumTextures();
    auto* original = new oxCTexture;
    original->setFilename("shared.tga");
    oxCTexture copy(*original);
    oxCTexture assigned;
    assigned = *original;
    EXPECT_EQ(copy.getDeviceTexture(), original->getDeviceTexture());
    EXPECT_EQ(assigned.getDeviceTexture(), original->getDeviceTexture());
    EXPECT_EQ(ctx->getNumTextures(), before + 1);
    delete original;
    copy.unload();
    EXPECT_EQ(ctx->getNumTextures(), before + 1);
    assigned.select();
    EXPECT_EQ(assigned.getSize(), 2);
    assigned.unload();
    EXPECT_EQ(ctx->getNumTextures(), before);
}

TEST_F(DX8Engine, TexturesAndMaterialsOutlivingTheDriverLetGoWithoutTouchingIt) {
    oxCTexture t;
    t.setFilename("late.tga");
    oxCMaterial m;
    closeDriver(); // the driver deletes what it still holds
    t.select();
    m.select();
    EXPECT_EQ(t.getStateChanges(), OX_TEXTURE_CHANGE_FILE);
}

TEST_F(DX8Engine, TheFirstMaterialSelectHandsEverythingOverAndCopiesShareIt) {
    const int before = ctx->getNumMaterials(); // the default material
    EXPECT_EQ(before, 1);
    oxCMaterial m;
    auto* device = static_cast<oxCDX8Material*>(m.getDeviceMaterial());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(ctx->getNumMaterials(), before + 1);
    m.setColour(oxCColour(128, 0, 0, 255));
    m.select();
    EXPECT_EQ(ctx->getMaterial(-1), device);
    EXPECT_FLOAT_EQ(device->getDeviceMaterial().diffuse.r, 0.5f);
    EXPECT_EQ(device->getGeometryMode(), OX_GEOMETRY_SOLID);
    EXPECT_EQ(m.getStateChanges(), 0u);
    {
        oxCMaterial copy(m);
        EXPECT_EQ(copy.getDeviceMaterial(), device);
    }
    EXPECT_EQ(ctx->getNumMaterials(), before + 1);
    {
        oxCMaterial third;
        third = m; // its own device material goes
    }
    EXPECT_EQ(ctx->getNumMaterials(), before + 1);
}

TEST_F(DX8Engine, ASelectedMaterialSetsItsStatesAtTheNext3dDraw) {
    // Opacity 0.5 without an alpha mode: tested and blended.
    oxCMaterial half;
    half.setOpacity(0.5f);
    half.setShadingMode(OX_SHADING_GOURAUD);
    drawQuad(half);
    EXPECT_EQ(rs(gfxRsAlphaTestEnable), 1u);
    EXPECT_EQ(rs(gfxRsAlphaBlendEnable), 1u);
    EXPECT_EQ(rs(gfxRsSrcBlend), uint32_t(gfxBlendSrcAlpha));

    // Texturing mode 3 with a texture from a file: additive, the texture bound.
    writePicture("spark.tga", oxCColour(255, 255, 0, 255));
    oxCTexture spark;
    spark.setFilename("spark.tga");
    oxCMaterial glow;
    glow.setTexture(&spark);
    glow.setTexturingMode(OX_TEXTURING_ADDITIVE);
    glow.setAlphaMode(OX_ALPHA_MODULATE);
    glow.setShadingMode(OX_SHADING_VERTEX);
    drawQuad(glow);
    EXPECT_EQ(spark.getSize(), 4); // loaded by the material's application
    EXPECT_EQ(rs(gfxRsDestBlend), uint32_t(gfxBlendOne));
    EXPECT_EQ(rs(gfxRsAlphaBlendEnable), 1u);
    EXPECT_NE(bound(0), nullptr);
    EXPECT_EQ(ctx->getTexture(-1), spark.getDeviceTexture());

    // Shading mode 0 without a texture: the flat diffuse colour.
    oxCMaterial flat;
    flat.setShadingMode(OX_SHADING_OFF);
    flat.setColour(oxCColour(0, 0, 255, 255));
    drawQuad(flat);
    EXPECT_EQ(ts(0, gfxTssColourOp), uint32_t(gfxTopSelectArg2));
    EXPECT_EQ(rs(gfxRsShadeMode), uint32_t(gfxShadeFlat));
    EXPECT_EQ(rs(gfxRsAmbient), 0xFFFFFFFFu);
    EXPECT_EQ(bound(0), nullptr);

    // Two textures: each on its stage.
    writePicture("sand.tga", oxCColour(200, 180, 0, 255));
    oxCTexture sand;
    sand.setFilename("sand.tga");
    oxCMaterial blend;
    blend.setTexture(&spark);
    blend.setTexture2(&sand);
    blend.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    drawQuad(blend);
    EXPECT_NE(bound(0), nullptr);
    EXPECT_NE(bound(1), nullptr);
    EXPECT_NE(bound(0), bound(1));
    EXPECT_EQ(ts(1, gfxTssColourOp), uint32_t(gfxTopBlendDiffuseAlpha));
}

} // namespace
