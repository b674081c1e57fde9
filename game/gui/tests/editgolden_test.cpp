// Text fields and a drop-down menu through the real driver, offscreen, on the staged fonts and
// textures, compared with a golden image (game/gui/tests/golden/): a focused field with its
// caret and its focus box, a field that is not focused, and an open drop-down menu whose list
// shows its selection under the field.
#include "gui/jxcdropdownmenu.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcmenu.h"
#include "gui/jxctextlist.h"
#include "gui/tests/texturedgolden.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

class editGolden : public jxtest::texturedTextGuiTest {
  protected:
    void SetUp() override {
        texturedTextGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        // The caret in its shown half.
        jxtest::setClock(interfaceClock, 0, 16);
    }
};

const textStyleParams kWhite{1, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1};
const textStyleParams kGold{2, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};

TEST_F(editGolden, AFocusedFieldAndAnOpenDropDown) {
    jxcMenu menu(dInfo(300, 40, 320, 400, 4, 1, 0));
    const char* const teams[] = {"Amber Legion", "Cobalt", "Ember Guard", "Frost Watch", nullptr};
    auto* drop =
        new jxcDropDownMenu(dInfo(20, 20, 160, 16, 31, 1, 0), "Cobalt", teams, &menu, kGold, true);
    menu.add(drop);
    drop->toggle();
    drop->getList()->setValue(2);

    jxcEditableText focused(dInfo(20, 40, 200, 24, jxcEditableText::kFieldId, 1, 0), "Player 1",
                            kWhite, 0x07, 20);
    focused.lostFocus(jxComponant::kPointer, 0);
    jxcEditableText idle(dInfo(20, 100, 200, 24, jxcEditableText::kFieldId, 1, 0), "Skirmish",
                         kGold, 0x07, 20);
    idle.setBackground(true);

    theGateway.beginFrame();
    renderContext->clear(false);
    focused.draw(8);
    idle.draw(8);
    idle.drawBackground(8);
    drop->draw(16);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden", "edit_field_dropdown"));
}

} // namespace
