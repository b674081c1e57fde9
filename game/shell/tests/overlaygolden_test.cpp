// The 2-D overlay through the real driver, offscreen, on the staged data: outlines, rectangles,
// lines (one clipped), bitmaps and a section of the generated GUI bitmaps, and texts in the five
// fonts with their colours and shadows, compared with a golden image (game/shell/tests/golden/).
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/tests/realdriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game's front end on the real driver with its five fonts.
class overlayGolden : public jxtest::realDriverTest {
  protected:
    void SetUp() override {
        jxtest::realDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        theGateway.loadFonts();
        for (int i = 0; i < kFontCount; ++i)
            ASSERT_NE(fonts[i], nullptr) << i;
    }
    void TearDown() override {
        theGateway.flushTextQueue();
        fence::clear();
        theGateway.releaseFonts();
        jxtest::realDriverTest::TearDown();
    }
};

overlayShape shape(uint32_t colour, float w, float h) {
    overlayShape s;
    s.colour = colour;
    s.size = objsize(w, 0, h);
    const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
    s.drawColour[0] = r;
    s.drawColour[1] = g;
    s.drawColour[2] = b;
    s.drawColour[3] = 255;
    return s;
}

TEST_F(overlayGolden, ShapesBitmapsAndTextsInTheFiveFonts) {
    fence::loadBitmaps(0);
    ASSERT_NE(fence::getBitmap(1), nullptr);
    ASSERT_NE(fence::getBitmap(100), nullptr);
    GAME_STATE = GAME_FRONTEND;

    theGateway.beginFrame();
    renderContext->clear(false);
    // Filled rectangles under outlines, a one-pixel outline (a point), an outline leaving the
    // screen on the right.
    fence::addShape(objpos(20, 0, 20), 2, shape(0x304080, 200, 120), 1, false);
    fence::addShape(objpos(40, 0, 40), 1, shape(0xFFFF00, 160, 80), 2, false);
    fence::addShape(objpos(230, 0, 20), 2, shape(0x803020, 60, 60), 1, false);
    fence::addShape(objpos(250, 0, 50), 1, shape(0xFFFFFF, 1, 1), 2, false);
    fence::addShape(objpos(560, 0, 400), 1, shape(0x00FF80, 120, 50), 2, false);
    // Lines, one of them clipped at the left edge.
    overlayShape line = shape(0xFF4040, 0, 0);
    line.point = objpos(300, 0, 150);
    fence::addShape(objpos(20, 0, 150), 3, line, 3, false);
    line = shape(0x40FF40, 0, 0);
    line.point = objpos(120, 0, 260);
    fence::addShape(objpos(-80, 0, 160), 3, line, 3, false);
    // Cursor frames as bitmaps, and a section of the error box.
    const int ids[] = {1, 5, 17, 29, 49, 50, 70, 74, 86, 98};
    for (int i = 0; i < 10; ++i) {
        overlayShape b;
        b.bitmap = ids[i];
        fence::addShape(objpos(float(320 + (i % 5) * 40), 0, float(20 + (i / 5) * 40)), 4, b, 4,
                        false);
    }
    overlayShape section;
    section.bitmap = 100;
    section.size = objsize(0, 0, 0);
    section.point = objpos(160, 0, 64);
    fence::addShape(objpos(320, 0, 110), 5, section, 4, false);
    // The five fonts, in the white and the yellow styles, with their shadows.
    float y = 290;
    for (int f = 0; f < kFontCount; ++f) {
        const textColours& style = (f % 2) ? yellowTextStyles[f] : whiteTextStyles[f];
        theGateway.queueText(style, objpos(20, 0, y), "Amber Legion 100% 0123", f, 5);
        y += 8 + f * 6 + 4;
    }
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/shell/tests/golden", "overlay_shapes_texts"));
}

} // namespace
