// Framed menus through the real driver, offscreen, on the staged data, compared with a golden
// image (game/gui/tests/golden/): a panel with its title strip and its eight-piece border, and a
// minimised panel drawn with its skin and its strip.
#include "gui/jxcmenu.h"

#include "buildings/sharedtextures.h"
#include "gui/tests/texturedgolden.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stretched texels may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class menuFrameGolden : public jxtest::texturedGuiTest {
  protected:
    menuFrameGolden() : texturedGuiTest(true) {}
};

TEST_F(menuFrameGolden, APanelWithItsStripAndBorderAndAMinimisedSkin) {
    // An in-game panel with its title strip and border; another minimised with its skin.
    jxcMenu panel(dInfo(40, 60, 260, 180, 0, 1, 0));
    panel.setTitle("Panel");
    panel.enableMinimise(true);
    panel.enableTitleButton(true);
    panel.buildDefaultFrame();
    jxcMenu minimised(dInfo(360, 60, 220, 160, 0, 1, 0));
    minimised.enableMinimise(true);
    minimised.enableTitleButton(true);
    minimised.minimisedSkin = 5;
    minimised.minimisedSkinBox = oxCBox2d(0.0f, 0.0f, 0.5f, 0.1f);
    minimised.setMinimised(true);

    theGateway.beginFrame();
    renderContext->clear(false);
    panel.draw(40);
    minimised.draw(44);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(drawn,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "menus_strip_border_skin", kTolerance));
}

} // namespace
