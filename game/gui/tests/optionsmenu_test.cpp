// The front end's options screens through their commands: where each button of the options menu
// leads (the credits' return screen by where the release happened), restoring the defaults after
// the question (the language kept), the control options' speeds on OK and the switch put back on
// Cancel, and the sound options' Cancel giving back the five volumes exactly after a drag.
#include "gui/optionsmenu.h"

#include "gui/credits.h"
#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxcslider.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/settings/videooptions.h"
#include "gui/tests/captions.h"
#include "ingame/ingamemessage.h"
#include "oxfile.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/answeringbox.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

class optionsScreens : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        GAME_STATE = GAME_FRONTEND;
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        theJx.settings = new gameOptions();
        theJx.settings->setDefaults(true);
        for (int32_t id :
             {optionsMenu::kDialogId, controlOptions::kDialogId, soundOptions::kDialogId})
            jxtest::useTestScreens().real.insert(id);
        jxtest::useAnsweringBox();
        creditsReturnDialogId = 16;
        deselectAfterOrderSwitch = 0;
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        delete theJx.settings;
        theJx.settings = nullptr;
        creditsReturnDialogId = 16;
        deselectAfterOrderSwitch = 0;
        FrontEndTest::TearDown();
    }
    template <class Screen> Screen* open() {
        theObjectDialog.closeAll();
        EXPECT_TRUE(theObjectDialog.openDialog(Screen::kDialogId, 0, 0x15, false));
        return dynamic_cast<Screen*>(theObjectDialog.menus[Screen::kDialogId]);
    }
    // A release over (buttons 1) or away from (0) the componant, through the screen's command.
    static int32_t release(jxcMenu& m, jxComponant* c, int32_t buttons = 1) {
        return m.command(jxcMenu::kRelease, c, 0, buttons);
    }
    static jxComponant* widget(jxcMenu& m, uint16_t id) { return m.findComponant(int16_t(id)); }
};

TEST_F(optionsScreens, EveryScreenShowsItsCaptions) {
    EXPECT_TRUE(jxtest::emptyCaptions(*open<optionsMenu>()).empty());
    EXPECT_TRUE(jxtest::emptyCaptions(*open<controlOptions>()).empty());
    EXPECT_TRUE(jxtest::emptyCaptions(*open<soundOptions>()).empty());
}

TEST_F(optionsScreens, TheOptionsMenuLeadsToEachScreen) {
    const struct {
        uint16_t id;
        int32_t opened;
        int32_t creditsReturn;
    } cases[] = {
        {optionsMenu::kControlsButton, 40, 16}, {optionsMenu::kSoundButton, 42, 16},
        {optionsMenu::kGraphicsButton, 41, 16}, {optionsMenu::kCreditsButton, 50, 39},
        {frontEnd::kOkButton, 16, 16},          {frontEnd::kBackButton, 16, 16},
    };
    for (const auto& c : cases) {
        optionsMenu* m = open<optionsMenu>();
        ASSERT_NE(m, nullptr);
        creditsReturnDialogId = 16;
        EXPECT_EQ(release(*m, widget(*m, c.id)), jxcMenu::kClose) << c.id;
        EXPECT_NE(theObjectDialog.menus[c.opened], nullptr) << c.id;
        EXPECT_EQ(creditsReturnDialogId, c.creditsReturn) << c.id;
    }
}

TEST_F(optionsScreens, ACreditsReleaseAwayFromTheButtonOnlySetsTheReturnToTheMainMenu) {
    optionsMenu* m = open<optionsMenu>();
    ASSERT_NE(m, nullptr);
    creditsReturnDialogId = 39;
    EXPECT_EQ(release(*m, widget(*m, optionsMenu::kCreditsButton), 0), jxcMenu::kNothing);
    EXPECT_EQ(creditsReturnDialogId, 16);
    EXPECT_EQ(theObjectDialog.menus[50], nullptr);
}

TEST_F(optionsScreens, RestoringTheDefaultsAsksFirstAndKeepsTheLanguage) {
    gameOptions& o = *theJx.settings;
    for (bool yes : {false, true}) {
        o.setLanguage(3);
        o.setScrollSpeed(1.25f);
        videoOptions* d = o.getCurrentDisplay();
        ASSERT_NE(d, nullptr);
        d->screenFormat = 32;
        d->textureFormat = 2;
        d->resolutionIndex = 3;
        optionsMenu* m = open<optionsMenu>();
        ASSERT_NE(m, nullptr);
        jxtest::queueAnswers({yes ? ingameMessage::kButtonA : ingameMessage::kButtonB});
        EXPECT_EQ(release(*m, widget(*m, optionsMenu::kDefaultsButton)), jxcMenu::kNothing);
        EXPECT_EQ(o.getLanguage(), 3);
        EXPECT_EQ(o.getScrollSpeed() == 1.25f, !yes) << yes;
        d = o.getCurrentDisplay();
        // 16-bit screens (0) and textures (1).
        EXPECT_EQ(d->screenFormat, yes ? 0 : 32) << yes;
        EXPECT_EQ(d->textureFormat, yes ? 1 : 2) << yes;
        EXPECT_EQ(d->resolutionIndex, yes ? 0 : 3) << yes;
        EXPECT_TRUE(theObjectDialog.isActive(optionsMenu::kDialogId)) << "active again";
    }
}

TEST_F(optionsScreens, TheControlSlidersStoreTheirSpeedsOnOk) {
    gameOptions& o = *theJx.settings;
    o.setRotateSpeed(3.0f);
    o.setPitchSpeed(5.5f);
    o.setZoomSpeed(2.5f);
    o.setScrollSpeed(4.0f);
    controlOptions* m = open<controlOptions>();
    ASSERT_NE(m, nullptr);
    // The knob at each speed: (5.5 - turn) / 5, (15.5 - pitch) / 15.4, (zoom - 0.5) / 5,
    // (8 - scroll) / 7.5.
    const float fractions[4] = {0.5f, 10.0f / 15.4f, 0.4f, 4.0f / 7.5f};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(m->getSlider(i), nullptr);
        EXPECT_NEAR(m->getSlider(i)->getFraction(), fractions[i], 0.02f) << i;
    }
    // The zoom and the scroll sliders carry one id; each is read by itself.
    m->getSlider(0)->setFraction(0.0f);
    m->getSlider(1)->setFraction(1.0f);
    m->getSlider(2)->setFraction(1.0f);
    m->getSlider(3)->setFraction(0.0f);
    EXPECT_EQ(release(*m, widget(*m, frontEnd::kOkButton)), jxcMenu::kClose);
    EXPECT_NEAR(o.getRotateSpeed(), 5.5f, 0.01f);
    EXPECT_NEAR(o.getPitchSpeed(), 0.1f, 0.01f);
    EXPECT_NEAR(o.getZoomSpeed(), 5.5f, 0.01f);
    EXPECT_NEAR(o.getScrollSpeed(), 8.0f, 0.01f);
    EXPECT_NE(theObjectDialog.menus[optionsMenu::kDialogId], nullptr);
}

TEST_F(optionsScreens, TheSwitchFlipsAtOnceAndCancelPutsItBack) {
    controlOptions* m = open<controlOptions>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getSwitchText(), nullptr);
    EXPECT_STREQ(m->getSwitchText()->text, getString(231));
    release(*m, m->getSwitchText());
    EXPECT_EQ(deselectAfterOrderSwitch, 1);
    EXPECT_STREQ(m->getSwitchText()->text, getString(232));
    release(*m, m->getSwitchText(), 0);
    EXPECT_EQ(deselectAfterOrderSwitch, 1) << "a release away from it changes nothing";
    const float scroll = theJx.settings->getScrollSpeed();
    m->getSlider(3)->setFraction(0.0f);
    EXPECT_EQ(release(*m, widget(*m, frontEnd::kBackButton)), jxcMenu::kClose);
    EXPECT_EQ(deselectAfterOrderSwitch, 0);
    EXPECT_EQ(theJx.settings->getScrollSpeed(), scroll) << "Cancel stores no speed";
}

TEST_F(optionsScreens, SoundCancelAfterADragRestoresTheFiveVolumesExactly) {
    gameOptions& o = *theJx.settings;
    o.setMasterVolume(100.0f);
    o.setSfxVolume(90.0f);
    o.setSpeechVolume(80.0f);
    o.setAmbientVolume(70.0f);
    o.setMusicVolume(33.0f);
    for (bool cancel : {true, false}) {
        soundOptions* m = open<soundOptions>();
        ASSERT_NE(m, nullptr);
        for (uint16_t id :
             {soundOptions::kMasterSlider, soundOptions::kSfxSlider, soundOptions::kSpeechSlider,
              soundOptions::kAmbientSlider, soundOptions::kMusicSlider}) {
            auto* s = dynamic_cast<jxcSlider*>(widget(*m, id));
            ASSERT_NE(s, nullptr);
            s->setFraction(1.0f);
        }
        soundOptions::sliderChanged(nullptr);
        EXPECT_EQ(o.getMasterVolume(), 127.0f) << "heard while dragging";
        EXPECT_EQ(o.getMusicVolume(), 127.0f);
        release(*m, widget(*m, cancel ? frontEnd::kBackButton : frontEnd::kOkButton));
        const float expected[5] = {100, 90, 80, 70, 33};
        const float now[5] = {o.getMasterVolume(), o.getSfxVolume(), o.getSpeechVolume(),
                              o.getAmbientVolume(), o.getMusicVolume()};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(now[i], cancel ? expected[i] : 127.0f) << cancel << " " << i;
        o.setMasterVolume(100.0f);
        o.setSfxVolume(90.0f);
        o.setSpeechVolume(80.0f);
        o.setAmbientVolume(70.0f);
        o.setMusicVolume(33.0f);
    }
}

} // namespace
