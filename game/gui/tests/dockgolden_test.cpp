// Two framed panels through the real driver, offscreen, on the staged data, compared with a
// golden image (game/gui/tests/golden/): one dragged against the other's right edge and docked
// there, its strip, border and componant carried along.
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "gui/tests/dockpanel.h"
#include "gui/tests/texturedgolden.h"
#include "shell/gateway.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

// Stretched texels may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class dockGolden : public jxtest::texturedGuiTest {
  protected:
    dockGolden() : texturedGuiTest(true) {}
    void TearDown() override {
        theObjectDialog.menus[kLeft] = theObjectDialog.menus[kRight] = nullptr;
        theObjectDialog.draggedMenu = nullptr;
        jxtest::texturedGuiTest::TearDown();
    }
    static constexpr int kLeft = 47;
    static constexpr int kRight = 52;
};

TEST_F(dockGolden, APanelDraggedAgainstAnotherDocksOnItsRightEdge) {
    jxcMenu left(dInfo(40, 60, 200, 150, 0, 1, 0));
    jxtest::frameDockPanel(left, "Left", 0x1);
    jxcMenu right(dInfo(380, 260, 180, 140, 0, 1, 0));
    jxtest::frameDockPanel(right, "Right", 0x1);
    objectDialog& dialogs = theObjectDialog;
    dialogs.menus[kLeft] = &left;
    dialogs.menus[kRight] = &right;

    // Grabbed on its title, let go 10 past the left panel's right edge.
    ASSERT_TRUE(dialogs.startDrag(&right, objpos(420, 0, 268), kRight));
    dialogs.updateDrag(&right, objpos(290, 0, 98));
    ASSERT_FLOAT_EQ(right.layout->position.x, 240);
    ASSERT_FLOAT_EQ(right.layout->position.z, 90);

    theGateway.beginFrame();
    renderContext->clear(false);
    left.draw(36);
    right.draw(40);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden", "panels_docked", kTolerance));
}

} // namespace
