// The in-game options screens as the dialog factory makes them, while the game is paused for the
// in-game menu: the camera sliders written on accept and untouched by cancel, the acknowledgement
// switch, the graphic switches and their previews undone by cancel, the colour sliders, the
// volumes applied live, and the defaults question both ways.
#include "ingame/ingameoptions.h"

#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "gui/jxcimage.h"
#include "gui/jxcslider.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/settings/videooptions.h"
#include "ingame/ingamemessage.h"
#include "oxemitter.h"
#include "oxmap.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/answeringbox.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr uint16_t kAccept = 36875, kCancel = 36874;
// The knob's places: a 150-wide slider with the 24 knob travels 126, a colour slider 24.
constexpr int32_t kTravel = 126;

class optionsTest : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        for (int32_t id : {32, 33, 43, 44})
            jxtest::useTestScreens().real.insert(id);
        jxtest::useAnsweringBox();
        theJx.createParts();
        options.getCurrentDisplay();
        theJx.settings = &options;
        GAME_STATE = GAME_PAUSED;
        menuPauseActive = true;
        map = std::make_unique<oxCMap>();
        ASSERT_NE(the3dEngine, nullptr);
        the3dEngine->map = map.get();
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        the3dEngine->map = nullptr;
        theJx.settings = nullptr;
        theJx.deleteParts();
        FrontEndTest::TearDown();
    }
    template <class Menu> Menu* open() {
        theObjectDialog.closeAll();
        EXPECT_TRUE(theObjectDialog.openDialog(Menu::kDialogId, 0, 5, false));
        return dynamic_cast<Menu*>(theObjectDialog.menus[Menu::kDialogId]);
    }
    static int32_t release(jxcMenu& menu, uint16_t id, int32_t buttons = 1) {
        jxComponant* c = menu.findComponant(int16_t(id));
        EXPECT_NE(c, nullptr) << id;
        return c ? menu.command(jxcMenu::kRelease, c, 0, buttons) : -1;
    }
    static jxcSlider* slider(jxcMenu& menu, uint16_t id) {
        return dynamic_cast<jxcSlider*>(menu.findComponant(int16_t(id)));
    }
    // Open, and the options menu back in front after the screen closed.
    static bool backToOptions() {
        return theObjectDialog.menus[inGameOptionsMenu::kDialogId] != nullptr;
    }

    gameOptions options;
    std::unique_ptr<oxCMap> map;
};

TEST_F(optionsTest, CameraSlidersAreWrittenOnAcceptAndLeftByCancel) {
    const struct {
        uint16_t id;
        float (baseOptions::*get)() const;
        float start, middle, end; // knob at 0, 63 and 126
    } sliders[] = {
        {inGameControlOptions::kTurnSlider, &baseOptions::getRotateSpeed, 5.5f, 3.0f, 0.5f},
        {inGameControlOptions::kPitchSlider, &baseOptions::getPitchSpeed, 15.5f, 7.8f, 0.1f},
        {inGameControlOptions::kZoomSlider, &baseOptions::getZoomSpeed, 0.5f, 3.0f, 5.5f},
        {inGameControlOptions::kScrollSlider, &baseOptions::getScrollSpeed, 8.0f, 4.25f, 0.5f},
    };
    const gameOptions defaults;
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.id);
        const float expected[] = {s.start, s.middle, s.end};
        for (int place = 0; place < 3; ++place) {
            for (uint16_t leave : {kCancel, kAccept}) {
                options.setRotateSpeed(defaults.getRotateSpeed());
                options.setPitchSpeed(defaults.getPitchSpeed());
                options.setZoomSpeed(defaults.getZoomSpeed());
                options.setScrollSpeed(defaults.getScrollSpeed());
                inGameControlOptions* menu = open<inGameControlOptions>();
                ASSERT_NE(menu, nullptr);
                jxcSlider* knob = slider(*menu, s.id);
                ASSERT_NE(knob, nullptr);
                ASSERT_EQ(knob->travel, kTravel);
                // The default setting of each stands in the middle (pitch 7.8 of 15.4 too).
                EXPECT_NEAR(knob->position, kTravel / 2, 1);
                knob->position = place * kTravel / 2;
                EXPECT_EQ(release(*menu, leave), jxcMenu::kClose);
                EXPECT_TRUE(backToOptions());
                const float wanted = leave == kAccept ? expected[place] : (defaults.*s.get)();
                EXPECT_NEAR((options.*s.get)(), wanted, 1e-4f) << place << " " << leave;
            }
        }
    }
}

TEST_F(optionsTest, TheAcknowledgementSwitchFlipsLiveAndCancelGivesItBack) {
    deselectAfterOrderSwitch = 0;
    inGameControlOptions* menu = open<inGameControlOptions>();
    ASSERT_NE(menu, nullptr);
    auto* text =
        dynamic_cast<jxcText*>(menu->findComponant(inGameControlOptions::kAcknowledgeSwitch));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, getString(231));
    release(*menu, inGameControlOptions::kAcknowledgeSwitch);
    EXPECT_EQ(deselectAfterOrderSwitch, 1);
    EXPECT_STREQ(text->text, getString(232));
    release(*menu, inGameControlOptions::kAcknowledgeSwitch);
    EXPECT_EQ(deselectAfterOrderSwitch, 0);
    EXPECT_STREQ(text->text, getString(231));
    // A release off the switch changes nothing.
    EXPECT_EQ(release(*menu, inGameControlOptions::kAcknowledgeSwitch, 0), jxcMenu::kNothing);
    EXPECT_EQ(deselectAfterOrderSwitch, 0);
    release(*menu, inGameControlOptions::kAcknowledgeSwitch);
    EXPECT_EQ(release(*menu, kCancel), jxcMenu::kClose);
    EXPECT_EQ(deselectAfterOrderSwitch, 0);
}

TEST_F(optionsTest, GraphicSwitchesToggleUnlessUnavailableAndCancelUndoesEveryPreview) {
    videoOptions& live = *options.getCurrentDisplay();
    live.detailTextures = VIDEO_SWITCH_ON;
    live.reflections = VIDEO_SWITCH_UNSET;
    live.shadows = VIDEO_SWITCH_ON;
    live.forceFx = VIDEO_SWITCH_UNSET;
    live.particles = VIDEO_SWITCH_OFF;
    live.gamma = 1.0f;
    const oxCColour panel = theJx.profile->getPanelColour();
    const oxCColour text = theJx.profile->getTextColour();
    inGameGraphicOptions* menu = open<inGameGraphicOptions>();
    ASSERT_NE(menu, nullptr);

    const struct {
        uint16_t id;
        int32_t videoOptions::*field;
        int32_t after;
    } boxes[] = {
        {inGameGraphicOptions::kDetailTexturesBox, &videoOptions::detailTextures, VIDEO_SWITCH_OFF},
        {inGameGraphicOptions::kReflectionsBox, &videoOptions::reflections, VIDEO_SWITCH_UNSET},
        {inGameGraphicOptions::kShadowsBox, &videoOptions::shadows, VIDEO_SWITCH_OFF},
        {inGameGraphicOptions::kForceFxBox, &videoOptions::forceFx, VIDEO_SWITCH_UNSET},
        {inGameGraphicOptions::kParticlesBox, &videoOptions::particles, VIDEO_SWITCH_ON},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.id);
        const int32_t before = menu->workingCopy().*b.field;
        auto* box = dynamic_cast<jxcTexImage*>(menu->findComponant(int16_t(b.id)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ((box->state & jxComponant::kDisabled) != 0, before == VIDEO_SWITCH_UNSET);
        release(*menu, b.id);
        EXPECT_EQ(menu->workingCopy().*b.field, b.after);
        EXPECT_EQ(live.*b.field, before) << "the live record waits for accept";
        // The on picture only for a switch that is on.
        const oxCBox2d on = guiTexels(5, 80, 112, 96, 128);
        EXPECT_EQ(box->textureBox.getMin().x == on.getMin().x, b.after == VIDEO_SWITCH_ON);
    }
    // The previews: the engine's switches follow the working copy.
    EXPECT_FALSE(oxCMap::detailsOn);
    EXPECT_FALSE(oxCEmitter::particlesDisabled);
    EXPECT_FALSE(map->getFlag(OX_MAP_REFLECTION));

    // Gamma dragged to its right end; the colours to new places.
    jxcSlider* gamma = slider(*menu, inGameGraphicOptions::kGammaSlider);
    ASSERT_NE(gamma, nullptr);
    gamma->position = gamma->travel;
    inGameGraphicOptions::sliderChanged(gamma);
    EXPECT_FLOAT_EQ(menu->workingCopy().gamma, 2.0f);
    EXPECT_EQ(context()->log().last("setGamma")->args.substr(0, 1), "2");
    for (uint16_t id = inGameGraphicOptions::kFirstColourSlider;
         id <= inGameGraphicOptions::kLastColourSlider; ++id)
        slider(*menu, id)->position = 12;
    menu->updateColours();
    EXPECT_NE(theJx.profile->getTextColour().getARGB(), text.getARGB());

    EXPECT_EQ(release(*menu, kCancel), jxcMenu::kClose);
    EXPECT_TRUE(backToOptions());
    EXPECT_EQ(theJx.profile->getPanelColour().getARGB(), panel.getARGB());
    EXPECT_EQ(theJx.profile->getTextColour().getARGB(), text.getARGB());
    EXPECT_TRUE(oxCMap::detailsOn);
    EXPECT_TRUE(oxCEmitter::particlesDisabled);
    EXPECT_EQ(context()->log().last("setGamma")->args.substr(0, 1), "1");
    EXPECT_EQ(live.detailTextures, VIDEO_SWITCH_ON);
    EXPECT_EQ(live.particles, VIDEO_SWITCH_OFF);
}

TEST_F(optionsTest, AcceptKeepsTheGraphicWorkingCopy) {
    inGameGraphicOptions* menu = open<inGameGraphicOptions>();
    ASSERT_NE(menu, nullptr);
    release(*menu, inGameGraphicOptions::kShadowsBox);
    EXPECT_EQ(release(*menu, kAccept), jxcMenu::kClose);
    EXPECT_EQ(options.getCurrentDisplay()->shadows, VIDEO_SWITCH_OFF);
}

TEST_F(optionsTest, TheDetailSliderGivesLevelsZeroToFourAndTheTerrainResolution) {
    const struct {
        int32_t place;
        float level, down, steps;
    } cases[] = {
        {0, 0.0f, 6.0f, 5.0f}, {kTravel / 2, 2.0f, 12.0f, 9.0f}, {kTravel, 4.0f, 18.0f, 13.0f}};
    inGameGraphicOptions* menu = open<inGameGraphicOptions>();
    ASSERT_NE(menu, nullptr);
    jxcSlider* detail = slider(*menu, inGameGraphicOptions::kDetailSlider);
    ASSERT_NE(detail, nullptr);
    for (const auto& c : cases) {
        detail->position = c.place;
        inGameGraphicOptions::sliderChanged(detail);
        EXPECT_FLOAT_EQ(menu->workingCopy().detailLevel, c.level);
        float down = 0, steps = 0;
        map->getDesiredGlobalRes(down, steps);
        EXPECT_FLOAT_EQ(down, c.down);
        EXPECT_FLOAT_EQ(steps, c.steps);
    }
}

TEST_F(optionsTest, ColourSlidersStepByElevenFromTheTop) {
    const struct {
        int32_t place;
        int channel;
    } cases[] = {{0, 255}, {1, 244}, {12, 123}, {23, 2}, {24, 0}};
    inGameGraphicOptions* menu = open<inGameGraphicOptions>();
    ASSERT_NE(menu, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        for (uint16_t id = inGameGraphicOptions::kFirstColourSlider;
             id <= inGameGraphicOptions::kLastColourSlider; ++id) {
            jxcSlider* s = slider(*menu, id);
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->travel, 24);
            s->position = c.place;
        }
        menu->updateColours();
        const oxCColour panel = theJx.profile->getPanelColour();
        const oxCColour text = theJx.profile->getTextColour();
        EXPECT_EQ(panel.getRed(), c.channel);
        EXPECT_EQ(panel.getAlpha(), c.channel);
        EXPECT_EQ(text.getBlue(), c.channel);
        EXPECT_EQ(text.getAlpha(), 255);
    }
}

TEST_F(optionsTest, VolumesApplyWholeNumbersLiveAndCancelRestoresAllFive) {
    const struct {
        uint16_t id;
        float (baseOptions::*get)() const;
    } volumes[] = {
        {inGameSoundOptions::kSfxSlider, &baseOptions::getSfxVolume},
        {inGameSoundOptions::kSpeechSlider, &baseOptions::getSpeechVolume},
        {inGameSoundOptions::kMusicSlider, &baseOptions::getMusicVolume},
        {inGameSoundOptions::kAmbientSlider, &baseOptions::getAmbientVolume},
        {inGameSoundOptions::kMasterSlider, &baseOptions::getMasterVolume},
    };
    const gameOptions defaults;
    for (uint16_t leave : {kCancel, kAccept}) {
        inGameSoundOptions* menu = open<inGameSoundOptions>();
        ASSERT_NE(menu, nullptr);
        // Each knob somewhere else; one drag re-applies all five, as whole numbers.
        const int32_t places[] = {0, 31, 63, 100, kTravel};
        const float expected[] = {0.0f, 31.0f, 63.0f, 100.0f, 127.0f};
        for (int i = 0; i < 5; ++i)
            slider(*menu, volumes[i].id)->position = places[i];
        inGameSoundOptions::sliderChanged(slider(*menu, volumes[0].id));
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ((options.*volumes[i].get)(), expected[i]) << volumes[i].id;
        EXPECT_EQ(release(*menu, leave), jxcMenu::kClose);
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ((options.*volumes[i].get)(),
                            leave == kAccept ? expected[i] : (defaults.*volumes[i].get)())
                << volumes[i].id;
    }
}

TEST_F(optionsTest, TheDefaultsQuestionChangesNothingUnlessAnsweredYes) {
    for (int16_t answer : {ingameMessage::kButtonB, ingameMessage::kButtonA}) {
        SCOPED_TRACE(answer);
        options.setRotateSpeed(1.0f);
        options.setMasterVolume(10.0f);
        inGameOptionsMenu* menu = open<inGameOptionsMenu>();
        ASSERT_NE(menu, nullptr);
        jxtest::queueAnswers({answer});
        EXPECT_EQ(release(*menu, inGameOptionsMenu::kDefaultsButton), jxcMenu::kNothing);
        EXPECT_FALSE(jxtest::answersLeft());
        ASSERT_EQ(jxtest::questionsAsked().size(), 1u);
        EXPECT_EQ(jxtest::questionsAsked()[0], std::string(getString(731)) + " " + getString(299));
        const bool reset = answer == ingameMessage::kButtonA;
        EXPECT_FLOAT_EQ(options.getRotateSpeed(), reset ? 3.0f : 1.0f);
        EXPECT_FLOAT_EQ(options.getMasterVolume(), reset ? 127.0f : 10.0f);
        EXPECT_TRUE(theObjectDialog.isActive(inGameOptionsMenu::kDialogId));
    }
}

TEST_F(optionsTest, TheOptionsMenuOpensEachScreenAndLeadsBackToTheInGameMenu) {
    const struct {
        uint16_t button;
        int32_t next;
    } cases[] = {{inGameOptionsMenu::kControlsButton, 33},
                 {inGameOptionsMenu::kSoundButton, 44},
                 {inGameOptionsMenu::kGraphicsButton, 43},
                 {kAccept, 24},
                 {kCancel, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        inGameOptionsMenu* menu = open<inGameOptionsMenu>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(release(*menu, c.button, 0), jxcMenu::kNothing) << "released off the button";
        EXPECT_EQ(release(*menu, c.button), jxcMenu::kClose);
        EXPECT_NE(theObjectDialog.menus[c.next], nullptr);
        EXPECT_EQ(GAME_STATE, GAME_PAUSED) << "the game stays paused";
    }
}

} // namespace
