// Framed menus through the real driver, offscreen, on the staged data, compared with a golden
// image (game/gui/tests/golden/): a panel with its title strip and its eight-piece border, and a
// minimised panel drawn with its skin and its strip; the small 3-D frame half open around a
// front-end menu.
#include "gui/jxcmenu.h"

#include "buildings/sharedtextures.h"
#include "gui/tests/texturedgolden.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"

#include "oxanimator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxviewport.h"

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

TEST_F(menuFrameGolden, TheSmallFrameHalfOpen) {
    jxcMenu::loadMenuFrames();
    ASSERT_NE(the3dEngine->scene->findNode(oxCName("menu")), nullptr);
    jxcMenu menu(dInfo(160, 120, 320, 240, 0, 1, 0));
    menu.enableFrameAnimation();
    oxCAnimator::setTime(10.0f, false);
    menu.openSmallFrame();
    ASSERT_NE(menuFrameAnimator, nullptr);
    // A quarter of a second into the half-second slide.
    oxCAnimator::setTime(10.25f, false);

    // As the front end draws its frame: the scene through the 2-D window, without a grid.
    theGateway.beginFrame();
    renderContext->clear(false);
    renderContext->selectWindow(window2d);
    renderContext->selectViewport(viewport2d);
    the3dEngine->scene->update();
    the3dEngine->scene->setGridMode(0);
    the3dEngine->scene->render(renderContext);
    menu.draw(40);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    forgetMenuFrames();
    oxCScript::unloadSymbols();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(drawn,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "menu_small_frame_half_open", kTolerance));
}

} // namespace
