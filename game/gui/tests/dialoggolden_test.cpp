// A dialog and two panels through the dialog manager and the real driver, offscreen, on the
// staged fonts and textures, compared with a golden image (game/gui/tests/golden/): the dialog
// holds a slider, an open combo box with the line under the pointer lit, a scrolled list and a
// text field given the focus by a click; beside it one panel dragged by its title strip against
// the other's right edge and docked there.
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxcslider.h"
#include "gui/objectdialog.h"
#include "gui/tests/dockpanel.h"
#include "gui/tests/texturedgolden.h"
#include "ingame/mousep.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "tests/support/gameclock.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

// Stretched texels may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

objectDialog& dialogs = theObjectDialog;

class dialogGolden : public jxtest::texturedTextGuiTest {
  protected:
    void SetUp() override {
        texturedTextGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        // The caret in its shown half.
        jxtest::setClock(interfaceClock, 0, 16);
        screens = &jxtest::useTestScreens();
    }
    void TearDown() override {
        dialogs.closeAll();
        jxtest::restoreDialogMakers();
        texturedTextGuiTest::TearDown();
    }
    // Opens the dialog as a test screen at the place, drawn as a menu draws.
    jxcMenu* open(int32_t id, float x, float y, float w, float h) {
        screens->layouts[id] = dInfo(x, y, w, h, 4, 1, 0);
        EXPECT_TRUE(dialogs.openDialog(id, 0, DIALOG_ACTIVATE | DIALOG_RAISE, false)) << id;
        jxtest::testScreen* screen = jxtest::screenOf(id);
        if (screen)
            screen->onDraw = [](jxtest::testScreen& s, int32_t layer) { s.jxcMenu::draw(layer); };
        return screen;
    }
    // One input pass with the pointer there; the buttons held now and those let go since.
    static void frame(float x, float y, int32_t held, int32_t released) {
        cMousep::pointerX = float(int32_t(x));
        cMousep::pointerY = float(int32_t(y));
        dialogs.processInput(objpos(x, 0, y), released, held);
        fence::clear();
        theGateway.flushTextQueue();
    }
    jxtest::TestScreens* screens = nullptr;
};

// A coexisting screen and two in-game panels.
constexpr int32_t kDialog = 1;
constexpr int32_t kLeft = 47;
constexpr int32_t kRight = 52;

TEST_F(dialogGolden, ADialogOfWidgetsBesideTwoDockedPanels) {
    jxcMenu* dialog = open(kDialog, 10, 10, 320, 300);
    ASSERT_NE(dialog, nullptr);
    dialog->setTitle("Options");
    dialog->buildDefaultFrame();

    auto* volume = new jxcUVSlider(dInfo(20, 30, 140, 12, 8, 1, 0), 0, 0);
    volume->setFraction(0.4f);
    ASSERT_GE(dialog->add(volume), 0);
    auto* name = new jxcEditableText(dInfo(20, 60, 140, 24, jxcEditableText::kFieldId, 1, 0),
                                     "Player 1", labelStyleWhite, 0x07, 20);
    ASSERT_GE(dialog->add(name), 0);
    std::string lines[12];
    auto* saves = new jxcScrollableTextList(dInfo(20, 150, 220, 120, 31, 1, 0), labelStyleGold, 0);
    for (int i = 0; i < 12; ++i) {
        lines[i] = "Saved game " + std::to_string(i + 1);
        saves->addLine(lines[i].c_str());
    }
    saves->list->setHighlight(true);
    saves->setSelectionColour(oxCColour(255, 255, 255, 255));
    saves->setValue(5);
    saves->slider->setFraction(0.5f);
    ASSERT_GE(dialog->add(saves), 0);
    const char* const modes[] = {"640 x 480", "800 x 600", "1024 x 768", "1280 x 1024", nullptr};
    auto* resolution =
        new jxcComboBox(dInfo(180, 26, 0, 0, 30, 1, 0), modes, labelStyleWhite, true);
    resolution->setValue(1);
    ASSERT_GE(dialog->add(resolution), 0);

    jxcMenu* left = open(kLeft, 340, 250, 140, 120);
    jxcMenu* right = open(kRight, 40, 370, 150, 90);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    jxtest::frameDockPanel(*left, "Left", 0x1);
    jxtest::frameDockPanel(*right, "Right", 0x1);

    // The right panel grabbed on its title and let go 10 past the left one's right edge.
    frame(80, 378, 1, 0);
    ASSERT_EQ(objectDialog::draggedMenu, right);
    frame(530, 258, 1, 0);
    frame(530, 258, 0, 1);
    ASSERT_EQ(objectDialog::draggedMenu, nullptr);
    ASSERT_FLOAT_EQ(right->layout->position.x, 480);
    ASSERT_FLOAT_EQ(right->layout->position.z, 250);

    // A click on the field gives it the focus; the combo box opens on a release on it, then the
    // pointer rests on its third line.
    frame(60, 80, 1, 0);
    frame(60, 80, 0, 1);
    ASSERT_TRUE(dialogs.isTextEntryActive());
    cMousep::pointerX = float(200);
    cMousep::pointerY = float(40);
    resolution->lostFocus(jxComponant::kPointer, 0);
    ASSERT_TRUE(resolution->open);
    const float lineY = 36 + 2 * 12 + 5;
    cMousep::pointerX = float(200);
    cMousep::pointerY = float(int32_t(lineY));

    theGateway.beginFrame();
    renderContext->clear(false);
    dialogs.processInput(objpos(200, 0, lineY), 0, 0);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(drawn,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "dialog_widgets_docked", kTolerance));
}

} // namespace
