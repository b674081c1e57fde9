// The buttons on the opened front end (glyphs 8 wide, font 1 twelve tall): hot keys from the
// captions and texts 58 and 59, where each button writes its caption, the toggle buttons' image
// pairs and states, the title-strip button's quad, the plasma button's colours in the front end
// and in the game with a profile's text colour, its framed panel, its hover sound once per hover,
// and the classes known to the archives by name.
#include "gui/jxcbutton.h"
#include "ingame/mousep.h"

#include "gui/camplayer.h"
#include "gui/jxcmenu.h"
#include "gui/tests/interfacesound.h"
#include "ingame/keys.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"
#include "tests/support/testkeys.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "oxlockstep.h"

namespace {

// 80 x 20 at (100, 50): a caption of two letters in font 1 (16 x 12) is centred at (132, 54).
const dInfo kLayout(100, 50, 80, 20, 3, 1, 0);

// The tests vary just the font and the colour. The second colour is always opaque black, so a
// check that finds another alpha in it, such as 4d000000 after setColour, proves that the button
// changed it.
textStyleParams style(int32_t font, oxCColour colour) {
    return textStyleParams{font, colour, 2, oxCColour(0, 0, 0, 255), 1};
}

const textStyleParams kNormal = style(1, oxCColour(1, 2, 3, 255));
const textStyleParams kLit = style(1, oxCColour(4, 5, 6, 255));

// A strings table whose texts 58 and 59 are "OK" and "Cancel".
void loadOkAndCancel(const std::filesystem::path& dir) {
    std::string file;
    // Fills indexes 0 to 57, so that the two lines appended afterwards land on 58 and 59, the
    // texts the buttons compare their captions with. One filler more or less would shift both and
    // no caption would match.
    for (int i = 0; i < 58; ++i)
        file += "//+ \"text " + std::to_string(i) + "\"\n";
    file += "//+ \"OK\"\n//+ \"Cancel\"\n";
    const std::filesystem::path path = dir / "strings.h";
    oxtest::writeBytes(path, file);
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(reloadTextStrings(path.c_str()));
}

// Eight hex digits, alpha first, and the terminator fill the nine bytes. oxCColour(9, 8, 7, 77)
// reads "4d090807", the form in which the tests below write their expected colours.
std::string argb(oxCColour c) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", c.getARGB());
    return text;
}

// Takes the bytes in the constructor's order of red, green, blue and alpha, so {250, 10, 40, 255}
// gives "fffa0a28", the same text as the overload above.
std::string argb(const uint8_t bytes[4]) {
    return argb(oxCColour(bytes[0], bytes[1], bytes[2], bytes[3]));
}

using buttons = jxtest::FrontEndTest;

// The key is the lower-cased character after the last ampersand, so "&Alpha and &Quit" gives q and
// an ampersand with nothing after it gives 0. Without an ampersand the whole caption must equal
// text 58 for Enter (13) or text 59 for Escape (27). Case and trailing blanks count, so "ok" and
// "Cancel " get no key.
TEST_F(buttons, TheHotKeyComesFromTheLastAmpersandOrTheTextsOfOkAndCancel) {
    loadOkAndCancel(dir);
    struct Case {
        const char* caption;
        char hotKey;
    } cases[] = {
        {"&Options", 'o'}, {"&Alpha and &Quit", 'q'},
        {"Sa&ve", 'v'},    {"No key", 0},
        {"Trailing&", 0},  {"OK", 13},
        {"Cancel", 27},    {"ok", 0},
        {"Cancel ", 0},    {"&9 lives", '9'},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        // The key is worked out during construction, which is why the strings table has to be
        // loaded before the loop. The null caption is a valid argument and ends with key 0.
        jxcButtonTest b(kLayout, c.caption, 0, 0, kNormal);
        EXPECT_EQ(b.hotKey, c.hotKey) << (c.caption ? c.caption : "(null)");
    }
    // Without a strings table texts 58 and 59 are empty, and an empty caption is no Enter.
    freeTextStrings();
    jxcButtonTest empty(kLayout, "", 0, 0, kNormal);
    EXPECT_EQ(empty.hotKey, 0);
    // A new caption keeps the hot key.
    jxcButtonTest renamed(kLayout, "&Go", 0, 0, kNormal);
    renamed.setCaption("&Stop");
    EXPECT_STREQ(renamed.getText(), "&Stop");
    EXPECT_EQ(renamed.hotKey, 'g');
}

// The classes differ in the offsets they add to the centred position. The test button writes one
// pixel lower than the others, 55 against 54. While pressed, it and the plasma button move the
// caption by two pixels both ways, from (132, 55) to (134, 57) and from (132, 54) to (134, 56). A
// disabled test button writes no caption, but a disabled toggle button still does.
TEST_F(buttons, EachButtonWritesItsCaptionCentredOneLayerUp) {
    struct Case {
        const char* what;
        std::unique_ptr<jxcButton> button;
        bool press;
        bool disable;
        int texts;
        int x, y;
    };
    // A plain array can be initialised with move-only unique_ptr members; a std::vector built from
    // a braced list would have to copy them. In the toggle text case x is 132 because the two
    // letters of "On" are measured: the seven letters of "Offline" are 56 wide and would start at
    // 100 + (80 - 56) / 2 = 112.
    Case cases[] = {
        {"test button", std::make_unique<jxcButtonTest>(kLayout, "Go", 0, 0, kNormal), false, false,
         1, 132, 55},
        {"test button pressed", std::make_unique<jxcButtonTest>(kLayout, "Go", 0, 0, kNormal), true,
         false, 1, 134, 57},
        {"test button disabled", std::make_unique<jxcButtonTest>(kLayout, "Go", 0, 0, kNormal),
         false, true, 0, 0, 0},
        {"test button without caption",
         std::make_unique<jxcButtonTest>(kLayout, nullptr, 0, 0, kNormal), false, false, 0, 0, 0},
        {"toggle button", std::make_unique<jxcToggleButton>(kLayout, "Go", 7, 8), false, false, 1,
         132, 54},
        {"toggle button disabled", std::make_unique<jxcToggleButton>(kLayout, "Go", 7, 8), false,
         true, 1, 132, 54},
        {"toggle button pressed (it toggles)",
         std::make_unique<jxcToggleButton>(kLayout, "Go", 7, 8), true, false, 1, 132, 54},
        {"toggle text button, on text",
         std::make_unique<jxcToggleButtonText>(kLayout, "Offline", "On", 7), false, false, 1, 132,
         54},
        {"plasma button", std::make_unique<jxcPlasmaButton>(kLayout, "Go", kNormal, kLit), false,
         false, 1, 132, 54},
        {"plasma button pressed", std::make_unique<jxcPlasmaButton>(kLayout, "Go", kNormal, kLit),
         true, false, 1, 134, 56},
    };
    for (Case& c : cases) {
        if (c.press)
            c.button->press(0);
        // The bit is added to the state the constructor left, so disabling is the one difference
        // from the same button's enabled case.
        if (c.disable)
            c.button->state |= jxComponant::kDisabled;
        c.button->draw(8);
        // The count has to be asserted before entry 0 is read, because on a mismatch that entry
        // may not belong to this button.
        ASSERT_EQ(screenTextCount, c.texts) << c.what;
        if (c.texts) {
            EXPECT_STREQ(screenTexts[0].text, c.button->getText()) << c.what;
            EXPECT_EQ(screenTexts[0].x, c.x) << c.what;
            EXPECT_EQ(screenTexts[0].y, c.y) << c.what;
            EXPECT_EQ(screenTexts[0].layer, 9) << c.what;
        }
        // The text queue and the shape list are global. Both are emptied after each button, or the
        // next case would count this one's caption as well.
        theGateway.flushTextQueue();
        fence::clear();
    }
}

// press sets a countdown of four and isPressed holds while it runs. After three ticks one is left
// and the button still looks pressed; the fourth ends it. The fifth tick shows that the count
// stops at zero rather than going negative. release ends the look at once, without waiting for the
// ticks.
TEST_F(buttons, PressShowsThePressedLookForFourTicks) {
    jxcButtonTest b(kLayout, "Go", 3, 4, kNormal);
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(b.getBitmap(false), 3);
    EXPECT_EQ(b.getBitmap(true), 4);
    b.press(0);
    EXPECT_EQ(b.pressTicks, 4);
    for (int i = 0; i < 3; ++i)
        b.tickPress();
    EXPECT_TRUE(b.isPressed());
    b.tickPress();
    b.tickPress();
    EXPECT_EQ(b.pressTicks, 0);
    b.press(0);
    b.release(0);
    EXPECT_FALSE(b.isPressed());
    // With texturedForm the same two numbers go to the texture pair, and the bitmap pair stays 0.
    // That zero is what tells the two forms apart here.
    jxcButtonTest t(kLayout, "Go", 5, 6, kNormal, texturedForm);
    EXPECT_TRUE(t.textured);
    EXPECT_EQ(t.getTexture(false), 5);
    EXPECT_EQ(t.getTexture(true), 6);
    EXPECT_EQ(t.getBitmap(false), 0);
}

// A toggle button starts on, with its first image up and its second down. Each press flips the
// state and exchanges the two images, so the second press restores the first look. With one image
// for both states the exchange can't be seen, and isOn alone shows the change.
TEST_F(buttons, AToggleButtonSwapsItsImagePairOnEveryPressAndNotOnRelease) {
    struct Look {
        bool on;
        int32_t up, down;
    };
    struct Case {
        const char* what;
        std::unique_ptr<jxcToggleButton> button;
        bool textured;
        Look looks[3]; // as built, after one press, after two
    };
    Case cases[] = {
        {"bitmaps",
         std::make_unique<jxcToggleButton>(kLayout, "Go", 7, 8),
         false,
         {{true, 7, 8}, {false, 8, 7}, {true, 7, 8}}},
        {"textures",
         std::make_unique<jxcToggleButton>(kLayout, "Go", 7, 8, texturedForm),
         true,
         {{true, 7, 8}, {false, 8, 7}, {true, 7, 8}}},
        {"one image",
         std::make_unique<jxcToggleButtonText>(kLayout, "Off", "On", 9),
         false,
         {{true, 9, 9}, {false, 9, 9}, {true, 9, 9}}},
    };
    for (Case& c : cases) {
        // The look is checked first and the button pressed afterwards, so step 0 sees it as built.
        // If release swapped too, a press and release would cancel out and step 1 would find
        // {true, 7, 8} again instead of {false, 8, 7}.
        for (int step = 0; step < 3; ++step) {
            const Look& look = c.looks[step];
            jxcToggleButton& b = *c.button;
            EXPECT_EQ(b.isOn(), look.on) << c.what << step;
            EXPECT_EQ(c.textured ? b.upTexture : b.upBitmap, look.up) << c.what << step;
            EXPECT_EQ(c.textured ? b.downTexture : b.downBitmap, look.down) << c.what << step;
            // The other form's pair stays empty.
            EXPECT_EQ(c.textured ? b.upBitmap : b.upTexture, 0) << c.what << step;
            b.press(0);
            b.release(0);
        }
    }
    // The second text is the one for the on state and is shown first. The press changes the word
    // but leaves pressTicks at 0, so a toggle button has no timed pressed look and its caption is
    // not shifted.
    jxcToggleButtonText words(kLayout, "Off", "On", 9);
    EXPECT_STREQ(words.getText(), "On");
    words.press(0);
    EXPECT_STREQ(words.getText(), "Off");
    EXPECT_EQ(words.pressTicks, 0);
}

// The argument is the state being left, not the one wanted: setState(true) ends with isOn() false
// and image 8 up, just as one press on a new button would. A caller who wants the button on has to
// pass false. The textured variant follows the same rule through its texture boxes.
TEST_F(buttons, SetStateEndsInTheOppositeState) {
    // The boxes share neither their left edge nor their bottom edge, so comparing min x and max y
    // is enough to tell which one was drawn.
    const oxCBox2d onBox(0, 0, 0.5f, 0.5f), offBox(0.5f, 0.5f, 1, 1);
    for (bool s : {true, false}) {
        jxcToggleButton b(kLayout, "Go", 7, 8);
        b.setState(s);
        EXPECT_EQ(b.isOn(), !s) << s;
        EXPECT_EQ(b.upBitmap, s ? 8 : 7) << s;

        jxcToggleButtonUV uv(kLayout, 5, onBox, offBox);
        uv.setState(s);
        EXPECT_EQ(uv.isOn(), !s) << s;
        // Fetches the slot the coming draw will fill, so it has to be called before draw. Looking
        // at the slot doesn't use it up: the shape count is still 1 after the draw.
        fenceShape* quad = fence::getNextShape();
        uv.draw(12);
        ASSERT_EQ(fence::getShapeCount(), 1) << s;
        const oxCBox2d& shown = s ? offBox : onBox;
        EXPECT_EQ(quad->textureBox.getMin().x, shown.getMin().x) << s;
        EXPECT_EQ(quad->textureBox.getMax().y, shown.getMax().y) << s;
        fence::clear();
    }
}

TEST_F(buttons, TheTitleStripButtonIsOneWhiteBlendedQuadOfItsTexture) {
    // The two boxes lie side by side in the texture. A right edge of 0.25 below therefore means
    // the on box, since the off box ends at 0.5.
    jxcToggleButtonUV uv(kLayout, 5, oxCBox2d(0, 0, 0.25f, 0.5f), oxCBox2d(0.25f, 0, 0.5f, 0.5f));
    EXPECT_TRUE(uv.isOn());
    EXPECT_EQ(uv.hotKey, 0);
    EXPECT_EQ(uv.kind, jxComponant::kButton);
    // The filter is passed through to flags[0] on each draw, while flags[1] stays 1 whatever the
    // filter is.
    for (uint8_t filter : {0, 1}) {
        uv.setFilter(filter);
        fenceShape* quad = fence::getNextShape();
        uv.draw(12);
        EXPECT_EQ(quad->kind, fence::kQuad);
        EXPECT_EQ(quad->layer, 12);
        EXPECT_EQ(quad->x, 100);
        EXPECT_EQ(quad->y, 50);
        EXPECT_EQ(quad->width, 80);
        EXPECT_EQ(quad->height, 20);
        EXPECT_EQ(quad->texture, 5);
        EXPECT_EQ(quad->textureBox.getMax().x, 0.25f);
        EXPECT_EQ(argb(quad->drawColour), "ffffffff");
        EXPECT_EQ(quad->flags[0], filter);
        EXPECT_EQ(quad->flags[1], 1);
        fence::clear();
    }
    // Releasing changes nothing; pressing inverts.
    uv.release(0);
    EXPECT_TRUE(uv.isOn());
    uv.press(0);
    EXPECT_FALSE(uv.isOn());
}

// The plasma button drawn once, in the front end or in the game with the profile's text colour
// (250, 10, 40, 255): its outline and caption colours.
class plasmaButtons : public jxtest::FrontEndTest {
  protected:
    // The base opens the front end first. The profile is then lent to theJx before any button
    // exists, because a plasma button reads its frame colour from the profile when it is built.
    void SetUp() override {
        FrontEndTest::SetUp();
        profile.setTextColour(oxCColour(250, 10, 40, 255));
        profile.setPanelColour(oxCColour(72, 0, 0, 80));
        theJx.profile = &profile;
    }
    // theJx holds a bare pointer to a member of this fixture. It is cleared before the fixture
    // goes away, or the next test would find a dangling profile.
    void TearDown() override {
        theJx.profile = nullptr;
        FrontEndTest::TearDown();
    }
    // The pointer's position is global, and the button compares itself with it during draw. It
    // therefore has to be set before the draw it is meant for, and it keeps its value until it is
    // set again.
    static void pointAt(int32_t x, int32_t y) {
        cMousep::pointerX = float(x);
        cMousep::pointerY = float(y);
    }
    camPlayer profile;
};

// The profile's colour is used in the running and the paused game, with an offset of 32. An unlit
// outline is darker: red 250 - 32 = 218 (da) and blue 40 - 32 = 8, while green stays at 10. A lit
// caption is brighter: red stops at 255, green becomes 42 (2a) and blue 72 (48). A press lights
// the button as the pointer does. A disabled one stays unlit under the pointer, and its caption is
// the blue at alpha 50 (32) even in the game.
TEST_F(plasmaButtons, TheOutlineAndCaptionTakeTheFrontEndsBlueOrTheProfilesTextColour) {
    struct Case {
        const char* what;
        int32_t gameState;
        bool over, pressed, disabled;
        const char* outline;
        const char* caption;
    } cases[] = {
        {"front end", GAME_FRONTEND, false, false, false, "ff7b94f4", "ff7b94f4"},
        {"front end, lit", GAME_FRONTEND, true, false, false, "ff7b94f4", "ffffffff"},
        {"front end, pressed", GAME_FRONTEND, false, true, false, "ff7b94f4", "ffffffff"},
        {"front end, disabled under the pointer", GAME_FRONTEND, true, false, true, "ff7b94f4",
         "327b94f4"},
        {"game", GAME_RUNNING, false, false, false, "ffda0a08", "fffa0a28"},
        {"game, lit", GAME_RUNNING, true, false, false, "fffa0a28", "ffff2a48"},
        {"game, pressed", GAME_RUNNING, false, true, false, "fffa0a28", "ffff2a48"},
        {"paused, lit", GAME_PAUSED, true, false, false, "fffa0a28", "ffff2a48"},
        {"game, disabled", GAME_RUNNING, true, false, true, "ffda0a08", "327b94f4"},
    };
    for (const Case& c : cases) {
        GAME_STATE = c.gameState;
        // The styles passed in carry the colours (1, 2, 3) and (4, 5, 6), but neither survives
        // construction. The button keeps its own two blues, as the next checks show.
        jxcPlasmaButton b(kLayout, "Go", kNormal, kLit);
        // The constructor's blue at alpha 10 lasts until the first draw.
        EXPECT_EQ(argb(b.captionStyle->colour), "0a7b94f4") << c.what;
        EXPECT_EQ(argb(b.litStyle->colour), "ffc8c8f4") << c.what;
        // The button covers x 100 to 179 and y 50 to 69, so (110, 60) is on it and (10, 60) is to
        // its left.
        pointAt(c.over ? 110 : 10, 60);
        if (c.pressed)
            b.press(0);
        if (c.disabled)
            b.state |= jxComponant::kDisabled;
        fenceShape* outline = fence::getNextShape();
        b.draw(8);
        ASSERT_EQ(fence::getShapeCount(), 1) << c.what;
        EXPECT_EQ(outline->kind, fence::kOutline) << c.what;
        EXPECT_EQ(outline->layer, 8) << c.what;
        EXPECT_EQ(outline->width, 80) << c.what;
        EXPECT_EQ(outline->height, 20) << c.what;
        EXPECT_EQ(argb(outline->drawColour), c.outline) << c.what;
        ASSERT_EQ(screenTextCount, 1) << c.what;
        EXPECT_EQ(argb(screenTexts[0].colourA), c.caption) << c.what;
        // The draw lent its colours; only the alpha it set stays.
        const char* alpha = c.disabled ? "32" : "ff";
        EXPECT_EQ(argb(b.captionStyle->colour), std::string(alpha) + "7b94f4") << c.what;
        EXPECT_EQ(argb(b.litStyle->colour), std::string(alpha) + "c8c8f4") << c.what;
        theGateway.flushTextQueue();
        fence::clear();
    }
}

// Framing replaces the outline with a panel, so there is still one shape. Its colour is the
// profile's panel colour (72, 0, 0, 80), alpha first 50480000; the panel's second colour field
// holds the same value without the alpha.
TEST_F(plasmaButtons, AFramedButtonIsAPanelInTheProfilesPanelColour) {
    GAME_STATE = GAME_RUNNING;
    jxcPlasmaButton b(kLayout, "Go", kNormal, kLit);
    EXPECT_EQ(argb(b.frameColour), "50480000");
    b.setFramed(true);
    b.setFrameBlend(1);
    fenceShape* panel = fence::getNextShape();
    b.draw(8);
    ASSERT_EQ(fence::getShapeCount(), 1);
    EXPECT_EQ(panel->kind, fence::kPanel);
    EXPECT_EQ(panel->layer, 8);
    EXPECT_EQ(panel->x, 100);
    EXPECT_EQ(panel->y, 50);
    EXPECT_EQ(panel->width, 80);
    EXPECT_EQ(panel->height, 20);
    EXPECT_EQ(panel->texture, 5);
    EXPECT_EQ(panel->texture2, 6);
    EXPECT_EQ(argb(panel->drawColour), "50480000");
    EXPECT_EQ(panel->colour, 0x480000u);
    EXPECT_EQ(panel->flags[0], 1);
    // The panel is drawn as nine pieces.
    context()->log().clear();
    fence::draw();
    EXPECT_EQ(context()->log().count("drawTexturedQuad"), 9u);
    // A colour set by hand replaces the one taken from the profile at construction. The next draw
    // uses it although the profile is still there.
    b.setFrameColour(oxCColour(1, 2, 3, 4));
    fence::clear();
    panel = fence::getNextShape();
    b.draw(8);
    EXPECT_EQ(argb(panel->drawColour), "04010203");
}

// The shadow of the normal style stays black and takes over just the new alpha, 77 (4d), so it
// fades together with its caption. The lit style gets the new colour but keeps its opaque shadow.
// The test button's style behaves like the normal one.
TEST_F(plasmaButtons, SetColourRecoloursBothStylesAndTheNormalShadow) {
    jxcPlasmaButton b(kLayout, "Go", kNormal, kLit);
    b.setColour(oxCColour(9, 8, 7, 77));
    EXPECT_EQ(argb(b.captionStyle->colour), "4d090807");
    EXPECT_EQ(argb(b.captionStyle->secondColour), "4d000000");
    EXPECT_EQ(argb(b.litStyle->colour), "4d090807");
    EXPECT_EQ(argb(b.litStyle->secondColour), "ff000000");
    jxcButtonTest t(kLayout, "Go", 0, 0, kNormal);
    t.setColour(oxCColour(9, 8, 7, 77));
    EXPECT_EQ(argb(t.captionStyle->colour), "4d090807");
    EXPECT_EQ(argb(t.captionStyle->secondColour), "4d000000");
}

// The profile is removed before the button is built, since the frame colour is chosen in the
// constructor. Under the pointer the caption then becomes a pale blue, ffb2b4ff, and not the white
// a lit button has in the front end.
TEST_F(plasmaButtons, WithoutAProfileTheFrameIsWhiteAndTheGameColoursAreTheBlue) {
    theJx.profile = nullptr;
    GAME_STATE = GAME_RUNNING;
    jxcPlasmaButton b(kLayout, "Go", kNormal, kLit);
    EXPECT_EQ(argb(b.frameColour), "ffffffff");
    pointAt(110, 60);
    b.draw(8);
    ASSERT_EQ(screenTextCount, 1);
    EXPECT_EQ(argb(screenTexts[0].colourA), "ffb2b4ff");
}

// The caption is printed straight to the context at (0, 0) with a fully transparent colour, so its
// glyphs are made without showing. The text queue isn't involved, which is why screenTextCount
// stays 0. The text printed is that of the current state, here "On".
TEST_F(buttons, PrepareTextDrawsTheCaptionOnceAtTheOriginUnseen) {
    jxcToggleButtonText b(kLayout, "Off", "On", 0);
    context()->log().clear();
    b.prepareText();
    const auto* print = context()->log().last("print");
    ASSERT_NE(print, nullptr) << context()->log().dump();
    EXPECT_NE(print->args.find("0,0,On"), std::string::npos) << print->args;
    EXPECT_EQ(context()->log().last("setColour")->args, "00000000");
    EXPECT_EQ(screenTextCount, 0);
}

// TEST_F names its suite after the fixture class, so this empty class gives the test a suite of
// its own while it inherits played() and kRow.
class plasmaHover : public interfaceSounds {};

TEST_F(plasmaHover, TheHoverSoundPlaysOncePerHoverAndNeverWhileDisabled) {
    jxcPlasmaButton b(kLayout, "Go", kNormal, kLit);
    EXPECT_EQ(b.pointerSounds[jxComponant::kHoverEvent], 200);
    EXPECT_EQ(b.keyboardSounds[jxComponant::kHoverEvent], 200);
    EXPECT_EQ(b.pointerSounds[jxComponant::kGainedFocusEvent], 195);
    EXPECT_EQ(b.keyboardSounds[jxComponant::kGainedFocusEvent], 0);
    b.setEventSound(kRow, jxComponant::kHoverEvent, 1);
    // One frame: place the pointer, draw, empty both queues and report whether a sound was played.
    // The hover is noticed inside draw, so moving the pointer without drawing would play nothing.
    auto frame = [&](int32_t x, int32_t y) {
        cMousep::pointerX = float(x);
        cMousep::pointerY = float(y);
        b.draw(8);
        fence::clear();
        theGateway.flushTextQueue();
        return played();
    };
    EXPECT_FALSE(frame(10, 10));
    // The top left corner belongs to the button and starts the hover. The next frame is on its
    // last pixel, 100 + 80 - 1 = 179 and 50 + 20 - 1 = 69, which is still the same hover, so it
    // stays silent.
    EXPECT_TRUE(frame(100, 50));
    EXPECT_TRUE(b.hoverSoundPlayed);
    EXPECT_FALSE(frame(179, 69));
    // The right and bottom edges are outside.
    EXPECT_FALSE(frame(180, 60));
    // Leaving the button clears the flag, and that is what lets the next entry play again.
    EXPECT_FALSE(b.hoverSoundPlayed);
    EXPECT_TRUE(frame(150, 60));
    b.state |= jxComponant::kDisabled;
    // The pointer was left on the button, so it first has to go outside to end that hover. Without
    // this frame the silence of the next one could come from the flag still being set and would
    // say nothing about the disabled state.
    EXPECT_FALSE(frame(10, 10));
    EXPECT_FALSE(frame(150, 60));
    EXPECT_FALSE(b.hoverSoundPlayed);
}

TEST_F(buttons, AMenuPressesItsButtonsByTheirHotKeys) {
    // Has to come before the buttons are built: the "OK" button gets Enter as its hot key by
    // comparing its caption with text 58 in its constructor.
    loadOkAndCancel(dir);
    jxcMenu menu(dInfo(100, 50, 300, 200, 4, 1, 0));
    auto* options = new jxcPlasmaButton(dInfo(10, 10, 80, 20, 3, 1, 0), "&Options", kNormal, kLit);
    auto* ok = new jxcButtonTest(dInfo(10, 40, 80, 20, 3, 1, 0), "OK", 0, 0, kNormal);
    auto* sound = new jxcToggleButton(dInfo(10, 70, 80, 20, 3, 1, 0), "&Sound", 7, 8);
    menu.add(options);
    menu.add(ok);
    menu.add(sound);
    theJx.keyboard = new keysRelease();

    // Alt and a letter press and release the button with that hot key.
    jxtest::holdKey(kScanLeftAlt, true);
    // The menu takes a key press as a positive character code and its release as the same code
    // negated. The caption's capital O is found through the lower-case 'o', the form in which hot
    // keys are stored.
    menu.command(jxcMenu::kCharacter, nullptr, 'o', 0);
    EXPECT_TRUE(options->isPressed());
    menu.command(jxcMenu::kCharacter, nullptr, -'o', 0);
    EXPECT_FALSE(options->isPressed());
    // A toggle button turns on its press and stays so on its release.
    menu.command(jxcMenu::kCharacter, nullptr, 's', 0);
    menu.command(jxcMenu::kCharacter, nullptr, -'s', 0);
    EXPECT_FALSE(sound->isOn());
    EXPECT_EQ(sound->upBitmap, 8);
    // Enter presses the OK button without Alt; a letter without Alt presses nothing.
    jxtest::holdKey(kScanLeftAlt, false);
    menu.command(jxcMenu::kCharacter, nullptr, 'o', 0);
    EXPECT_FALSE(options->isPressed());
    menu.command(jxcMenu::kCharacter, nullptr, 13, 0);
    EXPECT_TRUE(ok->isPressed());
    menu.command(jxcMenu::kCharacter, nullptr, -13, 0);
    EXPECT_FALSE(ok->isPressed());
    // The keyboard belongs to this test, so it is deleted here, and the global pointer is cleared
    // so that later tests don't use the freed object.
    delete theJx.keyboard;
    theJx.keyboard = nullptr;
}

// The factory finds each class by name and makes it with its default constructor, without an error
// line. The base class is known by name too, but creating it gives null. Built directly, outside
// the factory, a default-constructed button reports one error.
TEST(buttonClasses, EachButtonIsMadeByItsNameAndTheBaseByNone) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcButtonTest", &typeid(jxcButtonTest)},
        {"jxcPlasmaButton", &typeid(jxcPlasmaButton)},
        {"jxcToggleButton", &typeid(jxcToggleButton)},
        {"jxcToggleButtonText", &typeid(jxcToggleButtonText)},
        {"jxcToggleButtonUV", &typeid(jxcToggleButtonUV)},
    };
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        // typeid applied to a reference to a polymorphic object gives the class actually made, not
        // poCPersistence.
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        // What a factory makes can be drawn and has its kind read back by the archive.
        auto* button = dynamic_cast<jxcButton*>(made.get());
        ASSERT_NE(button, nullptr) << c.name;
        button->draw(4);
        fence::clear();
        theGateway.flushTextQueue();
    }
    EXPECT_NE(poNDynCreate::poCAbstractFactory::find("jxcButton"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("jxcButton"), nullptr);
    // A copy, not a reference: the sink goes on collecting, and the size of this copy marks where
    // the lines of the directly built button begin. Both sets are copied out before the sink is
    // removed, and capture isn't touched after that.
    const std::vector<std::string> factoryLines = capture->lines;
    { jxcToggleButtonUV outside; }
    const std::vector<std::string> outsideLines(capture->lines.begin() + factoryLines.size(),
                                                capture->lines.end());
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(factoryLines.empty());
    // Asserted before the first line is read, since indexing an empty vector is undefined.
    ASSERT_EQ(outsideLines.size(), 1u);
    EXPECT_NE(outsideLines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
}

} // namespace
