// The main menu through the real driver, offscreen, on the staged data, compared with golden
// images (game/gui/tests/golden/): half open, the small 3-D frame sliding with the content still
// held back, and open, the content shown with the pointer lighting the first button.
#include "gui/mainmenu.h"
#include "ingame/mousep.h"

#include "gui/tests/texturedgolden.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"

#include "oxanimator.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

// Stretched texels and the 3-D frame's edges may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class mainMenuGolden : public jxtest::texturedGuiTest {
  protected:
    mainMenuGolden() : texturedGuiTest(true) {}
    void SetUp() override {
        texturedGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        theGateway.loadFonts();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        jxcMenu::loadMenuFrames();
        oxCAnimator::setTime(0.0f, true);
    }
    void TearDown() override {
        theGateway.flushTextQueue();
        theGateway.releaseFonts();
        forgetMenuFrames();
        texturedGuiTest::TearDown();
    }
    // One front-end frame at the animation time (s): the menu's draw, the scene, the overlay.
    dx8golden::Picture frameAt(mainMenu& menu, float seconds) {
        oxCAnimator::setTime(seconds, false);
        renderContext->selectWindow(window2d);
        renderContext->selectViewport(viewport2d);
        window2d->setSize(640, 480, true);
        menu.draw(36);
        oxCScene* scene = the3dEngine->scene;
        scene->update();
        scene->setGridMode(0);
        renderContext->beginFrame();
        renderContext->clear(false);
        scene->render(renderContext);
        theGateway.beginOverlay();
        const dx8golden::Picture drawn = grab();
        renderContext->endFrame();
        fence::clear();
        return drawn;
    }
};

TEST_F(mainMenuGolden, HalfOpenAndOpenWithALitButton) {
    mainMenu menu(dInfo(0, 0, 640, 480, 4, 0, 0));
    ASSERT_NE(menuFrameAnimator, nullptr) << "the small frame is loaded and in use";
    const float duration = menuFrameAnimator->getDuration();
    ASSERT_GT(duration, 0.0f);

    const dx8golden::Picture half = frameAt(menu, duration / 2.0f);
    EXPECT_FALSE(menu.isFrameAnimationDone());
    ASSERT_EQ(half.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(half,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "mainmenu_half_open", kTolerance));

    // The pointer on the first button.
    cMousep::pointerX = float(300);
    cMousep::pointerY = float(110);
    frameAt(menu, duration + 0.1f);
    ASSERT_TRUE(menu.isFrameAnimationDone());
    const dx8golden::Picture open = frameAt(menu, duration + 0.2f);
    EXPECT_TRUE(dx8golden::matchesGolden(open,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "mainmenu_open_lit", kTolerance));
}

} // namespace
