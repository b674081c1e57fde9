// Shared by the tests of the driver's 3-D drawing: a camera over the default window, engine
// vertices, screen positions, and a context loaded the way the engine loads it (through its
// render device), for tests that draw engine meshes and materials, which find the driver as
// the engine's active context.
#pragma once

#include "dx8fixture.h"
#include "golden.h"
#include "oxdx8viewport.h"
#include "oxrenderdevice.h"
#include "oxvertex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dx8scene {

inline oxCVertex vertex(float x, float y, float z, oxCColour colour = oxCColour(0xFFFFFFFFu),
                        float u = 0.0f, float v = 0.0f) {
    oxCVertex out;
    out.setXYZRGBAUV(x, y, z, float(colour.getRed()), float(colour.getGreen()),
                     float(colour.getBlue()), float(colour.getAlpha()), u, v);
    return out;
}

// A camera at the origin looking down +z with the viewport's default projection, selected on
// the default window of a 640 x 480 screen: at depth 10 the screen spans x -10..10 and
// y -7.5..7.5. Call after beginFrame, which puts the matrices back to identity.
inline oxCDX8Viewport* camera(oxCRenderContext* ctx) {
    auto* v = static_cast<oxCDX8Viewport*>(ctx->findViewport("camera"));
    if (!v)
        v = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
    ctx->selectViewport(v);
    // Sends the projection to the device (which may be a new one) and puts the world and
    // view transforms back to identity.
    v->setFieldOfView(90.0f);
    return v;
}

// The pixel a point seen by camera() lands on.
inline int screenX(float x, float z) {
    return int(std::lround(320.0f + x / z * 320.0f));
}
inline int screenY(float y, float z) {
    return int(std::lround(240.0f - y / 0.75f / z * 240.0f));
}

inline uint32_t rgb(uint32_t argb) {
    return argb & 0x00FFFFFFu;
}

// The driver as the engine opens it: the render device loads the built module by its table
// entry, which becomes the engine's active context, and the context is opened on a headless
// window. `dx8` reaches the module's context as the driver's own class (the same code, built
// twice), for its device and its statistics.
class DX8Module : public testing::Test {
  protected:
    void SetUp() override {
        dx8test::reported().clear();
        oxCAnimator::setTime(0.0f, true);
        gfxTestSetAdapters({dx8test::defaultAdapter()});
        renderDevice = new oxCRenderDevice;
        ctx = renderDevice->createContext(0);
        ASSERT_NE(ctx, nullptr) << "liboxdx8.so not found in JX_MODULE_DIR";
        ctx->setErrorCallback(dx8test::collectReport);
        window = winCreate("oxdx8 module test", 640, 480);
        ASSERT_NE(window, nullptr) << winLastError();
        ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
        dx8 = static_cast<oxCDX8RenderContext*>(ctx);
        device = dx8->device();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        if (ctx)
            ctx->close();
        if (renderDevice) {
            renderDevice->destroyContext(0);
            delete renderDevice;
        }
        if (window)
            winDestroy(window);
        gfxTestSetAdapters({});
    }

    oxCRenderDevice* renderDevice = nullptr;
    oxCRenderContext* ctx = nullptr;
    oxCDX8RenderContext* dx8 = nullptr;
    gfxDevice* device = nullptr;
    winWindow* window = nullptr;
};

} // namespace dx8scene
