// The front end's options screens through their commands: where each button of the options menu
// leads (the credits' return screen by where the release happened), restoring the defaults after
// the question (the language kept), the control options' speeds on OK and the switch put back on
// Cancel, the sound options' Cancel giving back the five volumes exactly after a drag, and the
// graphics options: switches, lists of the adapter's modes and formats, Apply, OK and Cancel.
#include "gui/optionsmenu.h"

#include "gui/credits.h"
#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxccombobox.h"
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

#include "oxadapterrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The fixture for the four options screens. It works on process-wide state (the settings, two
// globals, the dialog manager), so what SetUp puts there TearDown takes away again. A test opens a
// screen with open(), sends releases through release(), then reads the settings, the globals or
// theObjectDialog.menus.
class optionsScreens : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // A fatal failure here leaves SetUp at once and gtest then skips the test's body, though
        // TearDown still runs.
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        GAME_STATE = GAME_FRONTEND;
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        // The fixture owns the settings until TearDown deletes them. The tests lean on the
        // defaults where they set nothing themselves: the graphics tests, for instance, expect
        // resolutionIndex 0 in the record in use without having written it.
        theJx.settings = new gameOptions();
        theJx.settings->setDefaults(true);
        for (int32_t id : {optionsMenu::kDialogId, controlOptions::kDialogId,
                           soundOptions::kDialogId, graphicOptions::kDialogId})
            jxtest::useTestScreens().real.insert(id);
        jxtest::useAnsweringBox();
        // Both globals outlive a test, so they are set here as well as in TearDown. 16 is the
        // dialog that OK and Back of the options menu lead to; a release over the credits button
        // turns it into 39.
        creditsReturnDialogId = 16;
        deselectAfterOrderSwitch = 0;
    }
    void TearDown() override {
        // The screens go first, while the settings they work on still exist. The pointer is then
        // cleared so that nothing later reaches the deleted object.
        theObjectDialog.closeAll();
        delete theJx.settings;
        theJx.settings = nullptr;
        creditsReturnDialogId = 16;
        deselectAfterOrderSwitch = 0;
        FrontEndTest::TearDown();
    }
    // Closes whatever is open, opens the screen by its class's id and looks it up in the manager's
    // table. The result is null when that slot is empty or holds another class, hence the
    // ASSERT_NE in the callers. A loop has to call it again in each pass, because the screen of
    // the pass before is closed here.
    template <class Screen> Screen* open() {
        theObjectDialog.closeAll();
        // EXPECT and not ASSERT, as gtest's fatal assertions can't be used in a function that
        // returns a value.
        EXPECT_TRUE(theObjectDialog.openDialog(Screen::kDialogId, 0, 0x15, false));
        return dynamic_cast<Screen*>(theObjectDialog.menus[Screen::kDialogId]);
    }
    // A release over (buttons 1) or away from (0) the componant, through the screen's command.
    static int32_t release(jxcMenu& m, jxComponant* c, int32_t buttons = 1) {
        // Calls the screen's command directly, with no mouse position or hit test, so the buttons
        // argument alone says whether the release was over the componant. The screen's answer,
        // kClose or kNothing in these tests, comes back to be checked.
        return m.command(jxcMenu::kRelease, c, 0, buttons);
    }
    // The ids are unsigned and the cast hands over the same 16 bits as a signed number: 40000
    // would be looked up as -25536.
    static jxComponant* widget(jxcMenu& m, uint16_t id) { return m.findComponant(int16_t(id)); }
};

TEST_F(optionsScreens, EveryScreenShowsItsCaptions) {
    EXPECT_TRUE(jxtest::emptyCaptions(*open<optionsMenu>()).empty());
    EXPECT_TRUE(jxtest::emptyCaptions(*open<controlOptions>()).empty());
    EXPECT_TRUE(jxtest::emptyCaptions(*open<soundOptions>()).empty());
    EXPECT_TRUE(jxtest::emptyCaptions(*open<graphicOptions>()).empty());
}

TEST_F(optionsScreens, TheOptionsMenuLeadsToEachScreen) {
    // A row holds the button, the dialog its release must open and the credits' return dialog
    // afterwards. The credits row alone expects the return to move, from 16 to 39.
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
        // Set back in each pass, or the 39 left by the credits row would still be there when the
        // OK row expects 16.
        creditsReturnDialogId = 16;
        EXPECT_EQ(release(*m, widget(*m, c.id)), jxcMenu::kClose) << c.id;
        EXPECT_NE(theObjectDialog.menus[c.opened], nullptr) << c.id;
        EXPECT_EQ(creditsReturnDialogId, c.creditsReturn) << c.id;
    }
}

TEST_F(optionsScreens, ACreditsReleaseAwayFromTheButtonOnlySetsTheReturnToTheMainMenu) {
    optionsMenu* m = open<optionsMenu>();
    ASSERT_NE(m, nullptr);
    // Starting from 39 makes the change visible: with the fixture's 16 the test would pass even if
    // the release did nothing.
    creditsReturnDialogId = 39;
    EXPECT_EQ(release(*m, widget(*m, optionsMenu::kCreditsButton), 0), jxcMenu::kNothing);
    EXPECT_EQ(creditsReturnDialogId, 16);
    EXPECT_EQ(theObjectDialog.menus[50], nullptr);
}

TEST_F(optionsScreens, RestoringTheDefaultsAsksFirstAndKeepsTheLanguage) {
    gameOptions& o = *theJx.settings;
    // The answer No comes first and must leave the values below in place; Yes then starts from the
    // same values, which are written again at the top of the pass.
    for (bool yes : {false, true}) {
        o.setLanguage(3);
        // 1.25 has an exact binary form, so the == further down is a sound way to ask whether the
        // speed was left alone.
        o.setScrollSpeed(1.25f);
        videoOptions* d = o.getCurrentDisplay();
        ASSERT_NE(d, nullptr);
        // Three values that differ from the restored ones (0, 1 and 0), so that a restore, or its
        // absence, shows in each field.
        d->screenFormat = 32;
        d->textureFormat = 2;
        d->resolutionIndex = 3;
        optionsMenu* m = open<optionsMenu>();
        ASSERT_NE(m, nullptr);
        // The answer has to be queued before the release, since the question is put and answered
        // inside that one command call.
        jxtest::queueAnswers({yes ? ingameMessage::kButtonA : ingameMessage::kButtonB});
        EXPECT_EQ(release(*m, widget(*m, optionsMenu::kDefaultsButton)), jxcMenu::kNothing);
        EXPECT_EQ(o.getLanguage(), 3);
        // Compares two truths: after No the speed must still be 1.25, after Yes it must be
        // something else. The default itself is not spelled out.
        EXPECT_EQ(o.getScrollSpeed() == 1.25f, !yes) << yes;
        // Fetched again, so that the checks read the record current after the restore and not a
        // pointer taken before it.
        d = o.getCurrentDisplay();
        // 16-bit screens (0) and textures (1).
        EXPECT_EQ(d->screenFormat, yes ? 0 : 32) << yes;
        EXPECT_EQ(d->textureFormat, yes ? 1 : 2) << yes;
        EXPECT_EQ(d->resolutionIndex, yes ? 0 : 3) << yes;
        // The question was a dialog of its own, so the menu must have become the active one again,
        // whichever answer was given.
        EXPECT_TRUE(theObjectDialog.isActive(optionsMenu::kDialogId)) << "active again";
    }
}

TEST_F(optionsScreens, TheControlSlidersStoreTheirSpeedsOnOk) {
    gameOptions& o = *theJx.settings;
    // Speeds inside the ranges, giving four different knob places: (5.5 - 3) / 5 = 0.5, (15.5 -
    // 5.5) / 15.4 = 0.649, (2.5 - 0.5) / 5 = 0.4 and (8 - 4) / 7.5 = 0.533. Two sliders read in
    // the wrong order would therefore show.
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
    // The same formulas solved for the speed at the ends of the sliders: turn 5.5 - 0 * 5 = 5.5,
    // pitch 15.5 - 1 * 15.4 = 0.1, zoom 0.5 + 1 * 5 = 5.5, scroll 8 - 0 * 7.5 = 8. Turn, pitch and
    // scroll run backwards: a higher fraction is a lower number.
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
    // Text 231 goes with the flag at 0 and 232 with it at 1.
    EXPECT_STREQ(m->getSwitchText()->text, getString(231));
    // Unlike the speeds, which wait for OK, the flag is written by the release itself. Cancel
    // therefore has to undo it, while for the sliders it merely has to store nothing.
    release(*m, m->getSwitchText());
    EXPECT_EQ(deselectAfterOrderSwitch, 1);
    EXPECT_STREQ(m->getSwitchText()->text, getString(232));
    release(*m, m->getSwitchText(), 0);
    EXPECT_EQ(deselectAfterOrderSwitch, 1) << "a release away from it changes nothing";
    const float scroll = theJx.settings->getScrollSpeed();
    // Moves a knob without OK. Stored, this place would mean a scroll speed of 8.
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
    // Cancel is tried first and OK second, from the same five volumes. The drag to the end is
    // identical in both passes; the closing button decides whether 127 stays.
    for (bool cancel : {true, false}) {
        soundOptions* m = open<soundOptions>();
        ASSERT_NE(m, nullptr);
        for (uint16_t id :
             {soundOptions::kMasterSlider, soundOptions::kSfxSlider, soundOptions::kSpeechSlider,
              soundOptions::kAmbientSlider, soundOptions::kMusicSlider}) {
            // setFraction belongs to the slider class, so the componant found by id is cast and a
            // wrong class stops the test here.
            auto* s = dynamic_cast<jxcSlider*>(widget(*m, id));
            ASSERT_NE(s, nullptr);
            s->setFraction(1.0f);
        }
        // Moving the knobs does not count as a drag by itself; this is the call that passes their
        // places on to the settings. It is static and gets null here, so it has to work without
        // being told which slider moved.
        soundOptions::sliderChanged(nullptr);
        EXPECT_EQ(o.getMasterVolume(), 127.0f) << "heard while dragging";
        EXPECT_EQ(o.getMusicVolume(), 127.0f);
        release(*m, widget(*m, cancel ? frontEnd::kBackButton : frontEnd::kOkButton));
        // Compared without tolerance. A volume worked out again from a knob's place, such as 100 /
        // 127 = 0.787, could come back slightly off, so Cancel has to return the numbers that were
        // there when the screen opened.
        const float expected[5] = {100, 90, 80, 70, 33};
        const float now[5] = {o.getMasterVolume(), o.getSfxVolume(), o.getSpeechVolume(),
                              o.getAmbientVolume(), o.getMusicVolume()};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(now[i], cancel ? expected[i] : 127.0f) << cancel << " " << i;
        // Puts the starting volumes back even when the Cancel pass failed its EXPECTs, so that the
        // OK pass is judged by itself.
        o.setMasterVolume(100.0f);
        o.setSfxVolume(90.0f);
        o.setSpeechVolume(80.0f);
        o.setAmbientVolume(70.0f);
        o.setMusicVolume(33.0f);
    }
}

// ---- The graphics options ----------------------------------------------------------------

class graphicsScreen : public optionsScreens {
  protected:
    // The record can be fetched only after the base has made the settings. Tests that need special
    // values write them into inUse before open(), so that the screen starts from them.
    void SetUp() override {
        optionsScreens::SetUp();
        inUse = theJx.settings->getCurrentDisplay();
        ASSERT_NE(inUse, nullptr);
    }
    oxAdapterRecord& adapter() { return *context()->selectAdapter(0); }
    // Masks out the one bit, as state can hold other flags beside it.
    static bool greyed(const jxComponant* c) { return (c->state & jxComponant::kDisabled) != 0; }
    // Copies the lines into strings, which stay valid after the list is gone. A null list gives an
    // empty vector, so a comparison fails instead of crashing.
    static std::vector<std::string> linesOf(jxcComboBox* list) {
        std::vector<std::string> out;
        for (int32_t i = 0; list && i < list->lines.count; ++i)
            out.emplace_back(list->lines[i]);
        return out;
    }
    // Points into the settings and is not owned here; it is valid until TearDown deletes them.
    videoOptions* inUse = nullptr;
};

TEST_F(graphicsScreen, TheResolutionsAreTheAdaptersModes) {
    inUse->resolutionIndex = 1;
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    jxcComboBox* list = m->getList(graphicOptions::kResolutionList);
    ASSERT_NE(list, nullptr);
    // The recording adapter's modes, after the default 640 x 480 one.
    EXPECT_EQ(linesOf(list), (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 768"}));
    // The index set in the record before opening is the line chosen: 1 is "800 x 600".
    EXPECT_EQ(list->getValue(), 1);
    EXPECT_TRUE(greyed(m->getApplyButton())) << "nothing changed yet";
}

TEST_F(graphicsScreen, TheFormatListsFollowWhatTheAdapterOffers) {
    const struct {
        bool screen16;
        bool texture8, texture32;
        int32_t screenFormat, textureFormat;
        std::vector<JXSTRING_TYPE> screenLines, textureLines;
        int32_t screenSelected, textureSelected;
        bool screenGreyed, textureGreyed;
    } cases[] = {
        {true, true, true, 0, 1, {437, 438}, {436, 437, 438}, 0, 1, false, false},
        {true, true, true, 16, 16, {437, 438}, {436, 437, 438}, 1, 2, false, false},
        {false, false, true, 16, 2, {438}, {437, 438}, 0, 1, true, false},
        {true, false, false, 0, 1, {437, 438}, {437}, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        // Entry 0 of the screen formats is 16-bit; entries 0 and 2 of the texture formats are
        // 8-bit and 32-bit. The 16-bit textures, entry 1, are left as they are and show up in each
        // row.
        inUse->screenFormatAvailable[0] = c.screen16;
        inUse->textureFormatAvailable[0] = c.texture8;
        inUse->textureFormatAvailable[2] = c.texture32;
        inUse->screenFormat = c.screenFormat;
        inUse->textureFormat = c.textureFormat;
        graphicOptions* m = open<graphicOptions>();
        ASSERT_NE(m, nullptr);
        jxcComboBox* screen = m->getList(graphicOptions::kScreenFormatList);
        jxcComboBox* texture = m->getList(graphicOptions::kTextureFormatList);
        ASSERT_TRUE(screen && texture);
        std::vector<std::string> want;
        // The expected lines come from the text table too, so the test holds whatever wording the
        // table has.
        for (JXSTRING_TYPE t : c.screenLines)
            want.emplace_back(getString(t));
        EXPECT_EQ(linesOf(screen), want) << c.screen16;
        want.clear();
        for (JXSTRING_TYPE t : c.textureLines)
            want.emplace_back(getString(t));
        EXPECT_EQ(linesOf(texture), want) << c.texture8 << c.texture32;
        EXPECT_EQ(screen->getValue(), c.screenSelected);
        EXPECT_EQ(texture->getValue(), c.textureSelected);
        EXPECT_EQ(greyed(screen), c.screenGreyed);
        EXPECT_EQ(greyed(texture), c.textureGreyed);
    }
}

TEST_F(graphicsScreen, AListsLineGoesIntoTheWorkingCopyByItsMeaning) {
    // Without 8-bit textures the first texture line is 16-bit, code 1; without 16-bit screens
    // the one screen line is 32-bit.
    inUse->screenFormatAvailable[0] = 0;
    inUse->textureFormatAvailable[0] = 0;
    inUse->screenFormat = 16;
    inUse->textureFormat = 2;
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    jxcComboBox* texture = m->getList(graphicOptions::kTextureFormatList);
    jxcComboBox* screen = m->getList(graphicOptions::kScreenFormatList);
    jxcComboBox* resolutions = m->getList(graphicOptions::kResolutionList);
    // setValue just moves the choice; the release after it makes the screen read the list. The 0
    // for the buttons shows that a list's release counts even away from it.
    texture->setValue(0);
    release(*m, texture, 0);
    EXPECT_EQ(m->getWorkingCopy().textureFormat, 1);
    release(*m, screen, 0);
    // The one line has index 0, and 0 is also the code of 16-bit screens. Storing the index as it
    // stands would switch to a format the adapter lacks.
    EXPECT_NE(m->getWorkingCopy().screenFormat, 0) << "still 32-bit";
    resolutions->setValue(2);
    release(*m, resolutions, 0);
    EXPECT_EQ(m->getWorkingCopy().resolutionIndex, 2);
    EXPECT_FALSE(greyed(m->getApplyButton())) << "a new mode to apply";
    EXPECT_EQ(inUse->resolutionIndex, 0) << "the record in use waits for OK";
}

TEST_F(graphicsScreen, ToggleFlipsAndAnUnavailableSwitchStaysGreyed) {
    // One switch that is unavailable and one that is off, so the table covers three cases: unset
    // stays unset, off turns on, and the two left at their defaults turn off.
    inUse->shadows = VIDEO_SWITCH_UNSET;
    inUse->vsync = VIDEO_SWITCH_OFF;
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    const struct {
        int index; // in graphicOptions::kSwitchIds
        // A pointer to member lets one loop read a different field of the working copy in each
        // row.
        int32_t videoOptions::*field;
        int32_t after;
        JXSTRING_TYPE shown;
    } cases[] = {
        {2, &videoOptions::shadows, VIDEO_SWITCH_UNSET, 423},
        {0, &videoOptions::detailTextures, VIDEO_SWITCH_OFF, 231},
        {4, &videoOptions::vsync, VIDEO_SWITCH_ON, 232},
        {7, &videoOptions::particles, VIDEO_SWITCH_OFF, 231},
    };
    for (const auto& c : cases) {
        jxcText* t = m->getSwitchText(c.index);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(widget(*m, graphicOptions::kSwitchIds[c.index]), t);
        // Over it or not, a release flips the switch.
        EXPECT_EQ(release(*m, t, 0), jxcMenu::kNothing);
        EXPECT_EQ(m->getWorkingCopy().*c.field, c.after) << c.index;
        EXPECT_STREQ(t->text, getString(c.shown)) << c.index;
        EXPECT_EQ(greyed(t), c.after == VIDEO_SWITCH_UNSET) << c.index;
    }
    // The vsync is part of the mode; the others are not.
    EXPECT_FALSE(greyed(m->getApplyButton()));
    // A second release turns the vsync back off, as in the record in use. The detail textures and
    // the particles are still flipped, yet Apply must be greyed again.
    release(*m, m->getSwitchText(4));
    EXPECT_TRUE(greyed(m->getApplyButton())) << "switches alone leave Apply greyed";
}

TEST_F(graphicsScreen, OkAppliesSwitchesWithoutANewDisplayMode) {
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    release(*m, m->getSwitchText(1)); // reflections off
    release(*m, m->getSwitchText(7)); // particles off
    m->getGammaSlider()->setFraction(1.0f);
    // The slider's callback, called as a drag would; it sets the context's gamma at once, while
    // the record in use gets it on OK.
    graphicOptions::sliderChanged(m->getGammaSlider());
    EXPECT_NEAR(context()->gamma(), 2.0f, 0.01f) << "the gamma is shown while dragging";
    EXPECT_TRUE(greyed(m->getApplyButton()));
    // Emptied just before OK, so that the count below covers what OK does and nothing from opening
    // the screen.
    context()->log().clear();
    EXPECT_EQ(release(*m, widget(*m, frontEnd::kOkButton)), jxcMenu::kClose);
    EXPECT_EQ(context()->log().count("changeMode"), 0u);
    EXPECT_EQ(inUse->reflections, VIDEO_SWITCH_OFF);
    EXPECT_EQ(inUse->particles, VIDEO_SWITCH_OFF);
    EXPECT_NEAR(inUse->gamma, 2.0f, 0.01f);
    EXPECT_NE(theObjectDialog.menus[optionsMenu::kDialogId], nullptr);
}

TEST_F(graphicsScreen, ApplySetsTheChosenModeAndCancelPutsTheOldOneBack) {
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    m->getList(graphicOptions::kResolutionList)->setValue(2);
    release(*m, m->getList(graphicOptions::kResolutionList), 0);
    context()->log().clear();
    EXPECT_EQ(release(*m, m->getApplyButton()), jxcMenu::kNothing);
    EXPECT_EQ(context()->log().count("changeMode"), 1u);
    EXPECT_EQ(context()->screenWidth(), 1024);
    // The game's own global must follow the context's width.
    EXPECT_EQ(screenWidth, 1024);
    EXPECT_EQ(theObjectDialog.menus[graphicOptions::kDialogId], m) << "the screen stays";
    // Apply tries the mode without keeping it. The record still names the old one, which is what
    // Cancel goes back to.
    EXPECT_EQ(inUse->resolutionIndex, 0);

    context()->log().clear();
    EXPECT_EQ(release(*m, widget(*m, frontEnd::kBackButton)), jxcMenu::kClose);
    EXPECT_EQ(context()->log().count("changeMode"), 1u) << "the mode in use set again";
    EXPECT_EQ(context()->screenWidth(), 640);
    EXPECT_EQ(inUse->resolutionIndex, 0);
    EXPECT_NE(theObjectDialog.menus[optionsMenu::kDialogId], nullptr);
}

TEST_F(graphicsScreen, OkWithANewModeKeepsItInTheRecordInUse) {
    graphicOptions* m = open<graphicOptions>();
    ASSERT_NE(m, nullptr);
    m->getList(graphicOptions::kResolutionList)->setValue(1);
    release(*m, m->getList(graphicOptions::kResolutionList), 0);
    // Halfway along the slider is a detail level of 2. The release puts it into the working copy,
    // and OK carries it from there into the record in use.
    m->getDetailSlider()->setFraction(0.5f);
    release(*m, m->getDetailSlider());
    EXPECT_NEAR(m->getWorkingCopy().detailLevel, 2.0f, 0.05f);
    context()->log().clear();
    EXPECT_EQ(release(*m, widget(*m, frontEnd::kOkButton)), jxcMenu::kClose);
    // OK without a press of Apply before it sets the chosen mode itself, and does so once.
    EXPECT_EQ(context()->log().count("changeMode"), 1u);
    EXPECT_EQ(context()->screenWidth(), 800);
    EXPECT_EQ(inUse->resolutionIndex, 1);
    EXPECT_NEAR(inUse->detailLevel, 2.0f, 0.05f);
    // Fatal, because the next line indexes the list and needs entry 1 to exist.
    ASSERT_EQ(inUse->resolutions.count, 3);
    EXPECT_EQ(inUse->resolutions[1]->width, 800);
}

} // namespace
