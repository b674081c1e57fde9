// Buttons, texts and text lists through the real driver, offscreen, on the staged fonts,
// compared with a golden image (game/gui/tests/golden/): plasma buttons plain, lit, pressed and
// disabled in the front end and in the game's profile colours, a captioned test button and a
// toggle text button, static texts (plain, blue, disabled, centred), and text lists with both
// highlights, their own line colours and dimmed marked lines; a framed plasma button on the panel
// textures and a title-strip toggle button cut from texture 5, off and on.
#include "gui/camplayer.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/tests/texturedgolden.h"
#include "ingame/mousep.h"
#include "oxtexture.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

class widgetGolden : public jxtest::texturedGuiTest {
  protected:
    widgetGolden() : texturedGuiTest(true) {}
    void SetUp() override {
        jxtest::texturedGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        theGateway.loadFonts();
        for (int i = 0; i < kFontCount; ++i)
            ASSERT_NE(fonts[i], nullptr) << i;
        profile.setTextColour(oxCColour(250, 10, 40, 255));
        theJx.profile = &profile;
    }
    void TearDown() override {
        theJx.profile = nullptr;
        theGateway.flushTextQueue();
        fence::clear();
        theGateway.releaseFonts();
        jxtest::texturedGuiTest::TearDown();
    }
    camPlayer profile;
};

const textStyleParams kWhite{1, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1};
const textStyleParams kGold{2, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};

// A plasma button drawn with the pointer on it or away from it.
void drawPlasma(float x, float y, bool over, bool pressed, bool disabled) {
    jxcPlasmaButton b(dInfo(x, y, 130, 24, 3, 1, 0), "&Skirmish", kWhite, kWhite);
    if (pressed)
        b.press(0);
    if (disabled)
        b.state |= jxComponant::kDisabled;
    cMousep::pointerX = float(over ? int32_t(x) + 5 : 0);
    cMousep::pointerY = float(over ? int32_t(y) + 5 : 0);
    b.draw(4);
}

TEST_F(widgetGolden, ButtonsTextsAndLists) {
    theGateway.beginFrame();
    renderContext->clear(false);

    for (int32_t gameState : {GAME_FRONTEND, GAME_RUNNING}) {
        GAME_STATE = gameState;
        const float y = gameState == GAME_FRONTEND ? 20.0f : 60.0f;
        drawPlasma(20, y, false, false, false);
        drawPlasma(170, y, true, false, false);
        drawPlasma(320, y, false, true, false);
        drawPlasma(470, y, true, false, true);
    }
    GAME_STATE = GAME_FRONTEND;

    jxcButtonTest test(dInfo(20, 110, 130, 24, 3, 1, 0), "Test &button", 0, 0, kGold);
    test.setBackground(true);
    test.draw(4);
    test.drawBackground(4);
    jxcToggleButtonText toggle(dInfo(170, 110, 130, 24, 3, 1, 0), "Sound off", "Sound on", 0);
    toggle.draw(4);
    toggle.press(0);
    toggle.setPosition(objpos(320, 0, 110));
    toggle.draw(4);

    jxcTextTest plain(dInfo(20, 150, 0, 0, 5, 1, 0), "Plain text", kWhite, 1, 0, false);
    plain.draw(4);
    jxcTextBloo blue(dInfo(170, 150, 0, 0, 5, 1, 0), "Blue text", kWhite, 1, 0, false);
    blue.draw(4);
    jxcTextTest dim(dInfo(320, 150, 0, 0, 5, 1, 0), "Disabled text", kWhite, 1, 0, false);
    dim.state |= jxComponant::kDisabled;
    dim.draw(4);
    jxcTextTest centred(dInfo(470, 140, 150, 40, 5, 1, 0), "Centred", kGold, 1, 3, false);
    centred.setBackground(true);
    centred.drawBackground(4);
    centred.draw(4);

    const char* const names[] = {"Amber Legion", "[Away] Cobalt", "Ember Guard", "Frost Watch",
                                 nullptr};
    jxcTextList recoloured(dInfo(20, 200, 0, 0, 30, 1, 0), names, kGold, true);
    recoloured.setValue(2);
    recoloured.draw(4);
    jxcTextList barred(dInfo(170, 200, 0, 0, 30, 1, 0), names, kWhite, true);
    barred.setRecolourHighlight(false);
    barred.setValue(1);
    barred.draw(4);
    jxcTextListColour coloured(dInfo(320, 200, 0, 0, 30, 1, 0), names, kWhite, false);
    coloured.setLineColour(oxCColour(255, 80, 80, 255), 0);
    coloured.setLineColour(oxCColour(80, 255, 80, 255), 1);
    coloured.setLineColour(oxCColour(80, 160, 255, 255), 2);
    coloured.lineColours.count = 3; // the last line has no colour: the style's
    coloured.draw(4);
    jxcTextList marked(dInfo(470, 200, 0, 0, 30, 1, 0), names, kWhite, false);
    marked.setDimMarked(true);
    marked.draw(4);

    // A framed plasma button, in the front end's grey, tinted, and lit.
    GAME_STATE = GAME_FRONTEND;
    for (int i = 0; i < 3; ++i) {
        jxcPlasmaButton framed(dInfo(20.0f + float(i) * 150.0f, 300, 130, 32, 3, 1, 0), "&Framed",
                               kWhite, kWhite);
        framed.setFramed(true);
        if (i == 1)
            framed.setFrameColour(oxCColour(250, 160, 60, 255));
        cMousep::pointerX = float(i == 2 ? 20 + 2 * 150 + 5 : 0);
        cMousep::pointerY = float(i == 2 ? 305 : 0);
        framed.draw(4);
    }
    // The title strip's minimise button, off and on, four times its size.
    const float texels = float(getSharedTexture(5)->getPixelSize());
    const oxCBox2d onBox(96 / texels, 32 / texels, 112 / texels, 48 / texels);
    const oxCBox2d offBox(96 / texels, 0, 112 / texels, 16 / texels);
    jxcToggleButtonUV uv(dInfo(20, 360, 64, 64, 3, 1, 0), 5, onBox, offBox);
    uv.setState(true); // ends off
    EXPECT_FALSE(uv.isOn());
    uv.draw(4);
    uv.press(0);
    uv.setPosition(objpos(100, 0, 360));
    uv.draw(4);
    EXPECT_TRUE(uv.isOn());

    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden", "widgets"));
}

} // namespace
