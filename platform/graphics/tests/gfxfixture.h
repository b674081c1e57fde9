// Shared by the graphics stand-in's tests: a headless window with a device on it, vertex
// layouts, matrices, frame read-back and TGA artefacts.
#pragma once

#include "gfxsurfaceload.h"
#include "gfxsystem.h"
#include "gfxtesthooks.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Transformed vertex (screen pixels), 28 bytes.
struct TVertex {
    // The members follow the order that kTVertexFvf implies: position with rhw, then diffuse
    // colour, then one pair of texture coordinates. Reordering them leaves the size check
    // satisfied but makes the device read wrong values.
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kTVertexFvf = gfxFvfXyzRhw | gfxFvfDiffuse | gfxFvfTex1;
// The tests pass sizeof as the vertex stride, so padding added by the compiler would shift every
// vertex after the first.
static_assert(sizeof(TVertex) == 28);

// Untransformed, lit vertex, 36 bytes.
struct LVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLVertexFvf = gfxFvfXyz | gfxFvfNormal | gfxFvfDiffuse | gfxFvfTex1;
static_assert(sizeof(LVertex) == 36);

// Untransformed, pre-lit vertex, 24 bytes.
struct UVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kUVertexFvf = gfxFvfXyz | gfxFvfDiffuse | gfxFvfTex1;
static_assert(sizeof(UVertex) == 24);

// Vectors are rows multiplied from the left, so the offset goes in the fourth row. The other
// elements keep the default of gfxMatrix, which these tests use as the identity.
inline gfxMatrix translation(float x, float y, float z) {
    gfxMatrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// For row vectors a positive angle turns +z towards +x: (0, 0, 1) becomes (sin, 0, cos).
inline gfxMatrix rotationY(float radians) {
    gfxMatrix m;
    const float c = std::cos(radians), s = std::sin(radians);
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

// Perspective for row vectors, camera looking down +z, depth 0..1 from near to far.
inline gfxMatrix perspective(float fovY, float aspect, float zn, float zf) {
    // The view-space z is copied into w through m[2][3], and m[3][3] must be cleared because the
    // default matrix has 1 there. With zn = 1 and zf = 100, z = 1 gives depth 0 and z = 100 gives
    // (101.01 - 1.01) / 100 = 1. The two planes must differ.
    gfxMatrix m;
    // A 60 degree view at 4:3 gives ys = 1.732 and xs = 1.299, so on a 640 x 480 frame one unit at
    // depth 1 spans about 415.7 pixels both ways.
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    m.m[0][0] = xs;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    m.m[3][3] = 0;
    return m;
}

// A camera at `eye` looking at `at`, y up.
inline gfxMatrix lookAt(gfxVector3 eye, gfxVector3 at) {
    auto sub = [](gfxVector3 a, gfxVector3 b) {
        return gfxVector3{a.x - b.x, a.y - b.y, a.z - b.z};
    };
    auto cross = [](gfxVector3 a, gfxVector3 b) {
        return gfxVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](gfxVector3 a, gfxVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // Divides by the length, so the vector must not be zero. For lookAt this means that eye and at
    // differ and that the line between them is not vertical.
    auto norm = [&](gfxVector3 a) {
        const float l = std::sqrt(dot(a, a));
        return gfxVector3{a.x / l, a.y / l, a.z / l};
    };
    // Builds a left-handed basis: z forward, x to the right from up cross z, y from z cross x. The
    // last needs no normalising, being the product of two perpendicular unit vectors.
    const gfxVector3 z = norm(sub(at, eye));
    const gfxVector3 x = norm(cross({0, 1, 0}, z));
    const gfxVector3 y = cross(z, x);
    gfxMatrix m;
    // The axes are stored as columns, so a row vector times this matrix yields its dot product
    // with each axis. The fourth row then moves the eye to the origin.
    m.m[0][0] = x.x, m.m[0][1] = y.x, m.m[0][2] = z.x;
    m.m[1][0] = x.y, m.m[1][1] = y.y, m.m[1][2] = z.y;
    m.m[2][0] = x.z, m.m[2][1] = y.z, m.m[2][2] = z.z;
    m.m[3][0] = -dot(x, eye), m.m[3][1] = -dot(y, eye), m.m[3][2] = -dot(z, eye);
    return m;
}

// The cast drops the bits above the channel: 0xFF336699 shifted by 16 is 0xFF33, which becomes
// 0x33.
inline uint8_t red(uint32_t argb) {
    return uint8_t(argb >> 16);
}
inline uint8_t green(uint32_t argb) {
    return uint8_t(argb >> 8);
}
inline uint8_t blue(uint32_t argb) {
    return uint8_t(argb);
}
inline uint8_t alpha(uint32_t argb) {
    return uint8_t(argb >> 24);
}
// The sum is made in int, so it runs from 0 to 765 without wrapping at 255.
inline int brightness(uint32_t argb) {
    return red(argb) + green(argb) + blue(argb);
}

// The present parameters the driver opens its device with: full screen 640 x 480 in a 16-bit
// format, one back buffer, flip, retrace, lockable back buffer, automatic 16-bit depth.
inline gfxPresentParams driverParams(gfxFormat format = gfxFmtR5G6B5) {
    // Returned by value, so a test can change single fields before it creates or resets a device.
    gfxPresentParams p;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = format;
    p.backBufferCount = 1;
    p.multiSampleType = 0;
    p.swapEffect = gfxSwapFlip;
    p.windowed = 0;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = gfxFmtD16;
    p.flags = gfxPresentLockableBackBuffer;
    p.presentationInterval = gfxIntervalOne;
    return p;
}

// Each test gets its own window, system and device, made in that order and released in reverse.
// Helpers that return nothing use ASSERT, which leaves only the helper; those that return a value
// must use EXPECT.
class GfxTest : public testing::Test {
  protected:
    // The frame format of the device the fixture makes.
    virtual gfxFormat frameFormat() const { return gfxFmtX8R8G8B8; }

    void SetUp() override {
        gfxTestSetAdapters({});
        ASSERT_TRUE(winInitVideo()) << winLastError();
        window = winCreate("graphics test", 640, 480);
        ASSERT_NE(window, nullptr) << winLastError();
        system = gfxCreateSystem(gfxSdkVersion);
        ASSERT_NE(system, nullptr);
        gfxPresentParams p = driverParams(frameFormat());
        ASSERT_EQ(system->createDevice(0, gfxDeviceHardware, window,
                                       gfxCreateHardwareVertexProcessing, &p, &device),
                  gfxOk)
            << gfxTestLastMessage();
        // Counters start after device creation, so a test sees only what its own calls caused.
        gfxTestResetStats(device);
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped at a failed ASSERT, so device and
        // system may still be null here.
        if (device) {
            EXPECT_EQ(gfxTestGetStats(device).glErrors, 0u) << gfxTestLastMessage();
            device->release();
        }
        if (system)
            system->release();
        winDestroy(window);
        gfxTestSetAdapters({});
    }

    // The frame as 0xAARRGGBB words (a 32-bit frame).
    std::vector<uint32_t> frame() {
        // The surface reference obtained here is given back by the release below, after the
        // unlock.
        gfxSurface* back = nullptr;
        EXPECT_EQ(device->getBackBuffer(0, &back), gfxOk);
        gfxSurfaceDesc desc;
        back->getDesc(&desc);
        std::vector<uint32_t> out(size_t(desc.width) * desc.height);
        gfxLockedRect locked;
        EXPECT_EQ(back->lockRect(&locked, nullptr, gfxLockReadOnly), gfxOk);
        // Rows are copied one at a time because the pitch may exceed width * 4. The four bytes per
        // pixel limit this helper to 32-bit frames.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&out[size_t(y) * desc.width],
                        static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                        desc.width * 4);
        back->unlockRect();
        back->release();
        return out;
    }
    // The row length is fixed at 640, so the frame must be that wide. Alpha is forced to 0xFF, so
    // comparisons look at colour only.
    uint32_t pixel(const std::vector<uint32_t>& f, int x, int y) const {
        return f[size_t(y) * 640 + x] | 0xFF000000u;
    }

    // Saves the frame for a person to look at.
    void saveArtefact(const std::string& name) {
        // Without a usable environment value the artefacts go below the current directory.
        const char* dir = std::getenv("JX_ARTEFACTS");
        std::filesystem::path folder = dir && *dir ? dir : "artefacts";
        folder /= "graphics";
        // With an error code the call does not throw; a folder that could not be made shows up as
        // a failed save below.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = (folder / (name + ".tga")).string();
        EXPECT_TRUE(gfxTestSaveBackBuffer(device, path.c_str())) << path;
    }

    // Clears colour and depth together. Depth 1 is the farthest value, so the first thing drawn at
    // any pixel passes a less-or-equal test.
    void begin(uint32_t background = 0xFF000000u) {
        ASSERT_EQ(device->beginScene(), gfxOk);
        ASSERT_EQ(device->clear(0, nullptr, gfxClearTarget | gfxClearZBuffer, background, 1.0f, 0),
                  gfxOk);
    }
    void end() { ASSERT_EQ(device->endScene(), gfxOk); }

    // Draws a transformed quad of one colour (whole pixels, right and bottom exclusive).
    void quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1) {
        // The corners run clockwise on the screen from the top left, and the fan splits them into
        // two triangles. An rhw of 1 means no perspective correction.
        const TVertex v[4] = {{x0, y0, z, 1, colour, u0, v0},
                              {x1, y0, z, 1, colour, u1, v0},
                              {x1, y1, z, 1, colour, u1, v1},
                              {x0, y1, z, 1, colour, u0, v1}};
        ASSERT_EQ(device->setVertexShader(kTVertexFvf), gfxOk);
        ASSERT_EQ(device->drawPrimitiveUp(gfxPrimTriangleFan, 2, v, sizeof(TVertex)), gfxOk);
    }

    // Flat colour from the vertices: no texture, no lighting.
    void plainStates() {
        // Culling is off so that the winding of a test's geometry does not matter unless the test
        // sets it.
        device->setRenderState(gfxRsLighting, 0);
        device->setRenderState(gfxRsCullMode, gfxCullNone);
        device->setTextureStageState(0, gfxTssColourOp, gfxTopSelectArg1);
        device->setTextureStageState(0, gfxTssColourArg1, gfxTaDiffuse);
        device->setTextureStageState(0, gfxTssAlphaOp, gfxTopSelectArg1);
        device->setTextureStageState(0, gfxTssAlphaArg1, gfxTaDiffuse);
    }

    // A texture filled with the given 16- or 32-bit texels, row by row.
    gfxTexture* texture(gfxFormat format, uint32_t w, uint32_t h,
                        const std::vector<uint32_t>& texels, uint32_t levels = 1) {
        // The caller owns the result and releases it, after unbinding it from its stage. Only
        // level 0 is filled, and texels must hold at least w * h entries.
        gfxTexture* t = nullptr;
        EXPECT_EQ(device->createTexture(w, h, levels, 0, format, gfxPoolManaged, &t), gfxOk);
        gfxLockedRect locked;
        EXPECT_EQ(t->lockRect(0, &locked, nullptr, 0), gfxOk);
        const uint32_t bpp = format == gfxFmtA8R8G8B8 || format == gfxFmtX8R8G8B8 ? 4 : 2;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p =
                    static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + x * bpp;
                const uint32_t v = texels[size_t(y) * w + x];
                // Copies the low bytes of the word, which come first on a little-endian machine; a
                // 16-bit texel is therefore passed in the low half of its entry.
                std::memcpy(p, &v, bpp);
            }
        EXPECT_EQ(t->unlockRect(0), gfxOk);
        return t;
    }

    // Null until SetUp reaches them, which TearDown relies on after a partial start.
    winHandle window = nullptr;
    gfxSystem* system = nullptr;
    gfxDevice* device = nullptr;
};
