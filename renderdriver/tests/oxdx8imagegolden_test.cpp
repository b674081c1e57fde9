// Golden images of 2-D images drawn straight into the back buffer (the images' own draw and
// section draw): pictures from TGA files of every layout, a keyed sprite, the clipping at the
// screen's edges, the default cursor pictures, a window scaled by two, and a 32-bit screen.
// References live in renderdriver/tests/golden/ (see golden.h for making them again).
#include "dx8fixture.h"
#include "golden.h"
#include "oxdx8image.h"
#include "oxpalette.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DX8ImageGolden : public dx8test::DX8Context {
  protected:
    oxCDX8Image* fromFile(const char* name, const std::vector<uint8_t>& bytes) {
        auto* image = static_cast<oxCDX8Image*>(ctx->createImage(oxCName(name)));
        EXPECT_TRUE(image->loadMemory(bytes.data(), int(bytes.size()), OX_PIXEL_AUTO)) << name;
        return image;
    }

    // The pictures every scene draws.
    void makePictures() {
        // A 32-bit gradient: red across, green down, a blue diagonal band.
        gradient = fromFile("gradient", dx8tga::colour32(128, 64, [](int x, int y) {
                                const int band = (x + y) % 32 < 6 ? 255 : 40;
                                return oxCColour(x * 2, y * 4, band, 255);
                            }));
        // Magenta background around a white ring with a red centre: magenta turns transparent
        // black, which a copy into the back buffer shows as black.
        sprite = fromFile("sprite", dx8tga::colour32(48, 48, [](int x, int y) {
                              const int dx = x - 24, dy = y - 24, d = dx * dx + dy * dy;
                              if (d < 64)
                                  return oxCColour(255, 40, 40, 255);
                              if (d < 400)
                                  return oxCColour(255, 255, 255, 255);
                              return oxCColour(255, 0, 255, 255);
                          }));
        // A palettised checkerboard of four colours, magenta squares transparent.
        checker =
            fromFile("checker", dx8tga::indexed8(
                                    64, 64,
                                    [](int i) {
                                        const oxCColour colours[4] = {oxCColour(30, 90, 200, 255),
                                                                      oxCColour(240, 200, 40, 255),
                                                                      oxCColour(255, 0, 255, 255),
                                                                      oxCColour(40, 160, 60, 255)};
                                        return i < 4 ? colours[i] : oxCColour(0, 0, 0, 255);
                                    },
                                    [](int x, int y) { return ((x / 16) + (y / 16) * 2) % 4; }));
        // A grey ramp.
        ramp = fromFile("ramp", dx8tga::grey8(128, 24, [](int x, int) { return x * 2; }));
        // The clipping case: 100 x 50 with its origin at (10, 10), tinted by position.
        clipped = static_cast<oxCDX8Image*>(ctx->createImage(oxCName("clipped")));
        clipped->setSize(100, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                clipped->setPixel(
                    x, y, oxCColour(x < 10 || y < 10 ? 255 : 60, 120 + x, 200 - y * 2, 255));
        clipped->setOrigin(10, 10);
    }

    // Every picture, at places that do not overlap.
    void drawScene() {
        clipped->draw(5, 5);     // cut at the top left: source from (5, 5)
        clipped->draw(600, 440); // cut at the bottom right
        gradient->draw(120, 20);
        gradient->drawSection(260, 20, 32, 16, 64, 32);
        sprite->draw(340, 20);
        checker->draw(400, 20);
        ramp->draw(120, 100);
        // Copies of the cursor pictures (drawing converts a picture to the screen's format).
        const char* cursors[3] = {"_ARROWCURSOR", "_CROSSCURSOR", "_HANDCURSOR"};
        for (int i = 0; i < 3; ++i) {
            auto* copy = static_cast<oxCDX8Image*>(ctx->createImage(oxCName("copy")));
            copy->copyFrom(ctx->findImage(oxCName(cursors[i])));
            copy->setOrigin(0, 0);
            copy->draw(280 + 24 * i, 100);
        }
    }

    oxCDX8Image* gradient = nullptr;
    oxCDX8Image* sprite = nullptr;
    oxCDX8Image* checker = nullptr;
    oxCDX8Image* ramp = nullptr;
    oxCDX8Image* clipped = nullptr;
};

TEST_F(DX8ImageGolden, ImagesOnA16BitScreen) {
    makePictures();
    ctx->setBackgroundColour(oxCColour(24, 24, 48, 255));
    ctx->beginFrame();
    drawScene();
    EXPECT_TRUE(dx8golden::matchesGolden(device, "image_draw16"));
    ctx->endFrame();
}

TEST_F(DX8ImageGolden, ImagesInAWindowScaledByTwo) {
    ctx->close();
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 320, 240));
    device = ctx->device();
    makePictures();
    ctx->setBackgroundColour(oxCColour(24, 24, 48, 255));
    ctx->beginFrame();
    ctx->selectWindow(ctx->getWindow(0));
    ASSERT_EQ(ctx->getScaleX(), 2.0f);
    gradient->draw(10, 10);
    sprite->draw(150, 10);
    checker->draw(210, 10);
    clipped->draw(5, 100);   // cut at the left edge
    clipped->draw(290, 200); // cut at the right and bottom edges of the virtual screen
    ramp->drawSection(120, 150, 16, 4, 96, 16);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "image_draw_scaled"));
    ctx->endFrame();
}

TEST_F(DX8ImageGolden, ImagesOnA32BitScreen) {
    ctx->selectAdapter(0)->screenDepth = 32;
    ctx->changeMode();
    ASSERT_EQ(ctx->getScreenPixelFormat(), OX_PIXEL_X8R8G8B8);
    makePictures();
    ctx->setBackgroundColour(oxCColour(24, 24, 48, 255));
    ctx->beginFrame();
    drawScene();
    EXPECT_EQ(gradient->getPixelFormat(), OX_PIXEL_X8R8G8B8);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "image_draw32"));
    ctx->endFrame();
}

} // namespace
