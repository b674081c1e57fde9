// The in-game options screens and the pause of the in-game menus (see ingameoptions.h).
#include "ingame/ingameoptions.h"

#include "audio/soundsystem.h"
#include "buildings/trails.h"
#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcslider.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/settings/videooptions.h"
#include "ingame/ingamemessage.h"
#include "ingame/inputrecorder.h"
#include "ingame/userinterface.h"
#include "oxemitter.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxrendercontext.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include <algorithm>
#include <cstdio>

#include "oxlockstep.h"

namespace {

// The minimap panel, the leader camera and the message log: they take no input while paused.
constexpr int32_t kPausedPanels[] = {DIALOG_MINIMAP, DIALOG_PANEL_A, DIALOG_PANEL_B};

// Where accept and cancel of the options menu lead back to; the same number as
// inGameMenu::kDialogId.
constexpr int32_t kInGameMenu = 24;
// Accept and cancel have the same ids on all four screens; each screen's command gives them their
// own meaning.
constexpr uint16_t kAccept = 36875;
constexpr uint16_t kCancel = 36874;
constexpr int16_t kTitle = 5;
constexpr JXSTRING_TYPE kAcceptText = 58;
constexpr JXSTRING_TYPE kCancelText = 59;
// Raise now and activate after the input pass (to a sibling screen), or activate and raise (back
// to the options menu).
constexpr int32_t kOpenAfterInput = DIALOG_RAISE | DIALOG_ACTIVATE_AFTER_INPUT;
constexpr int32_t kOpenNow = DIALOG_ACTIVATE | DIALOG_RAISE;
constexpr int32_t kLabelFont = 1;
constexpr int32_t kTitleFont = 2;
constexpr int32_t kSmallFont = 0;
// The graphic screen's own texts stay in the toolkit's blue: the profile's colour is what it
// edits.
const oxCColour kToolkitBlue(123, 148, 244, 255);

// Option bit of the engine's light 0 that the shadows switch sets and clears in refreshSwitches.
constexpr uint32_t kSunShadowOption = 0x8;
// One texture holds both pictures of a check box; refreshSwitches selects the on or off part by
// its texels.
constexpr int32_t kCheckBoxTexture = 5;

// Tests the left-button bit of the message's button mask. The command methods use it as the
// condition for accept and cancel to count.
bool overIt(int32_t buttons) {
    return (buttons & frontEnd::kLeftButton) != 0;
}

// Ids such as 36875 do not fit a signed 16-bit number and would read as -28661 there; the cast
// brings them back to the value of the constants. A missing componant or layout gives 0.
uint16_t idOf(const jxComponant* componant) {
    return componant && componant->layout ? uint16_t(componant->layout->componantId) : 0;
}

// The release of a button: its pressed state cleared and its release sound.
void releaseFeedback(jxComponant* componant, int32_t key) {
    componant->lostFocus(jxComponant::kPointer, key);
}

void pressFeedback(jxComponant* componant, int32_t key) {
    componant->gainedFocus(jxComponant::kPointer, key);
}

// The menu owns the widget once add accepts it; otherwise it is deleted here and the result is
// null. Callers that go on using the widget have to test the result.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

void addTitle(jxcMenu& menu, JXSTRING_TYPE text, oxCColour colour) {
    auto* title = new jxcTextBloo(frontEnd::record(4, 16, 320, 28, kTitle), getString(text),
                                  frontEnd::white(kTitleFont), 0, jxcText::kCentredX, false);
    // Set before the title is handed over, because addOrDrop may delete it.
    title->setColour(colour);
    addOrDrop(menu, title);
}

void addButton(jxcMenu& menu, float x, float y, float w, float h, uint16_t id,
               JXSTRING_TYPE caption, oxCColour colour) {
    auto* button = new jxcPlasmaButton(frontEnd::record(x, y, w, h, id), getString(caption),
                                       labelStyleGold, labelStyleYellow);
    button->setColour(colour);
    addOrDrop(menu, button);
}

void addAcceptAndCancel(jxcMenu& menu, oxCColour colour) {
    addButton(menu, 40, 212, 48, 26, kAccept, kAcceptText, colour);
    addButton(menu, 224, 212, 48, 26, kCancel, kCancelText, colour);
}

jxcUVSlider* addSlider(jxcMenu& menu, float x, float y, float w, float h, uint16_t id,
                       int32_t orientation, int32_t knob) {
    return addOrDrop(menu, new jxcUVSlider(frontEnd::record(x, y, w, h, id), orientation, knob));
}

// Null when the componant is missing or is not a slider. A slider can be missing because addSlider
// drops it when the menu refuses it.
jxcSlider* sliderOf(const jxcMenu& menu, uint16_t id) {
    return dynamic_cast<jxcSlider*>(menu.findComponant(int16_t(id)));
}

// A missing slider reads as 0, and the callers convert that like a real position: channelOf makes
// 255 of it.
float sliderValue(const jxcMenu& menu, uint16_t id) {
    const jxcSlider* slider = sliderOf(menu, id);
    return slider ? slider->getSliderValue() : 0.0f;
}

gameOptions* settings() {
    return theJx.settings;
}

// Finds the open screen by its dialog id. The slider callbacks are static and get only the slider,
// so this is their way to the menu. Null when the dialog is not open or is of another type.
template <class Menu> Menu* openScreen() {
    return dynamic_cast<Menu*>(theObjectDialog.menus[Menu::kDialogId]);
}

// The id is not needed, since each screen is registered under its own kDialogId. All four screens
// use the rectangle of the in-game message box, so a question lies exactly over the screen that
// asks it.
template <class Menu> jxcMenu* makeScreen(int32_t) {
    return new Menu(dInfo(160, 120, 320, 260, 4, 0, 0));
}

// These constants exist for their initialisers, which register the four screens during static
// initialisation.
[[maybe_unused]] const objectDialog::dialogMaker registeredOptions =
    objectDialog::registerDialog(inGameOptionsMenu::kDialogId, makeScreen<inGameOptionsMenu>);
[[maybe_unused]] const objectDialog::dialogMaker registeredControls =
    objectDialog::registerDialog(inGameControlOptions::kDialogId, makeScreen<inGameControlOptions>);
[[maybe_unused]] const objectDialog::dialogMaker registeredGraphics =
    objectDialog::registerDialog(inGameGraphicOptions::kDialogId, makeScreen<inGameGraphicOptions>);
[[maybe_unused]] const objectDialog::dialogMaker registeredSound =
    objectDialog::registerDialog(inGameSoundOptions::kDialogId, makeScreen<inGameSoundOptions>);

} // namespace

// Stops input recording, the game state, the panels and the sounds together, and notes it in
// menuPauseActive. resumeGameFromMenu undoes these only if that flag is set, so the two lists must
// be kept in step.
void pauseGameForMenu() {
    // The pause box may have paused already: the recorder and the sounds are not paused twice.
    if (menuPauseActive)
        return;
    inputRecorder::setPaused(true);
    GAME_STATE = GAME_PAUSED;
    menuPauseActive = true;
    for (int32_t id : kPausedPanels)
        theObjectDialog.commandDialog(id, DIALOG_DEACTIVATE);
    if (theJx.panel)
        theJx.panel->hideItem(0);
    theSoundSystem.pauseAll();
}

// Undoes pauseGameForMenu. The game state is changed last, because the clock step inside the block
// has to see the game as still paused.
void resumeGameFromMenu() {
    if (menuPauseActive) {
        menuPauseActive = false;
        inputRecorder::setPaused(false);
        for (int32_t id : kPausedPanels)
            theObjectDialog.commandDialog(id, DIALOG_ACTIVATE);
        theSoundSystem.resumeAll();
        // One step with the state still paused, so that the clock takes up from here and the
        // time spent in the menu is not played.
        gameClock.update(false);
    }
    // Done in both cases: without an active menu pause the game is still set running, but
    // recorder, panels, sounds and clock are left as they are.
    GAME_STATE = GAME_RUNNING;
}

// ---- The options menu ------------------------------------------------------------------------

namespace {
constexpr JXSTRING_TYPE kDefaultsQuestion = 731;
constexpr JXSTRING_TYPE kDefaultsQuestionEnd = 299;
// Room for both parts of the question and the space between them; snprintf cuts a longer text at
// 511 characters.
constexpr int kQuestionSize = 512;
} // namespace

inGameOptionsMenu::inGameOptionsMenu(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    const oxCColour colour = profileTextColour();
    addTitle(*this, 268, colour);
    addButton(*this, 112, 50, 96, 24, kControlsButton, 402, colour);
    addButton(*this, 112, 98, 96, 24, kSoundButton, 403, colour);
    addButton(*this, 112, 146, 96, 24, kGraphicsButton, 404, colour);
    addButton(*this, 134, 212, 52, 26, kDefaultsButton, 585, colour);
    addAcceptAndCancel(*this, colour);
}

inGameOptionsMenu::~inGameOptionsMenu() = default;

// A release only picks the next dialog in the switch; the shared code after it checks the button,
// opens that dialog and closes this one. The defaults button is the exception: it asks its
// question and leaves this menu open.
int32_t inGameOptionsMenu::command(int32_t message, jxComponant* componant, int32_t key,
                                   int32_t buttons) {
    const uint16_t id = idOf(componant);
    if (message == kRelease && componant) {
        int32_t next = 0;
        switch (id) {
        case kDefaultsButton: {
            if (!overIt(buttons))
                return kNothing;
            char question[kQuestionSize];
            std::snprintf(question, sizeof question, "%s %s", getString(kDefaultsQuestion),
                          getString(kDefaultsQuestionEnd));
            // ask runs the game's tick inside the call, so this menu is deactivated meanwhile and
            // activated again after any answer.
            theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
            const int32_t answer = ingameMessage::ask(nullptr, question, getString(kAcceptText),
                                                      getString(kCancelText), nullptr);
            // The accept caption is A and answers 0. Cancel is B and answers 2, and an unanswered
            // question gives -1, so both leave the settings alone.
            if (answer == 0 && settings()) {
                settings()->setDefaults(true);
                // setDefaults changes the stored values; this hands the resulting display options
                // to the running game.
                settings()->applyVideoOptions(settings()->getCurrentDisplay(), true);
            }
            theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
            return kNothing;
        }
        case kControlsButton:
            next = inGameControlOptions::kDialogId;
            break;
        case kSoundButton:
            next = inGameSoundOptions::kDialogId;
            break;
        case kGraphicsButton:
            next = inGameGraphicOptions::kDialogId;
            break;
        // Has its own button check, because the saving must not happen on a release that does not
        // count; the check after the switch would come too late.
        case kAccept:
            if (!overIt(buttons))
                return kNothing;
            if (theJx.profile)
                theJx.profile->save();
            // The control and graphic screens take over their values without calling save, so
            // accepting here is what stores them.
            if (settings())
                settings()->save();
            next = kInGameMenu;
            break;
        // Leaves without saving. Values that a screen below has already accepted are not taken
        // back here.
        case kCancel:
            next = kInGameMenu;
            break;
        default:
            return SecondaryCommandProc(message, componant, key, buttons);
        }
        if (!overIt(buttons))
            return kNothing;
        releaseFeedback(componant, key);
        theObjectDialog.openDialog(next, 0, kOpenAfterInput, false);
        return kClose;
    }
    if (message == kPress && overIt(buttons) && componant)
        pressFeedback(componant, key);
    return SecondaryCommandProc(message, componant, key, buttons);
}

// ---- The control options -----------------------------------------------------------------------

namespace {

constexpr JXSTRING_TYPE kAcknowledgeOn = 232;
constexpr JXSTRING_TYPE kAcknowledgeOff = 231;

// How a camera setting sits on its slider: the knob fraction of a setting and the setting of a
// slider value. The divisors (turn, pitch, scroll) run inverted: to the right is faster.
struct speedSlider {
    // One row ties a slider to its setting. A setting runs from offset to offset + maximum, for
    // example 0.5 to 5.5 for zoom, while the slider runs from 0 to maximum.
    uint16_t id;
    float maximum;
    float offset;
    bool inverted;
    // The getter is a member of baseOptions and the setter one of gameOptions, hence the two
    // pointer types.
    float (baseOptions::*get)() const;
    void (gameOptions::*set)(float);

    // Gives the knob place from 0 to 1. For the inverted turn slider (maximum 5, offset 0.5) a
    // setting of 2.5 gives value 2, then (5 - 2) / 5 = 0.6.
    float fraction(float setting) const {
        const float value = setting - offset;
        return (inverted ? maximum - value : value) / maximum;
    }
    // The inverse of fraction, but on the slider value: the knob at 0.6 of 5 reads 3, and 5 - 3 +
    // 0.5 gives 2.5 again. Both must change together.
    float setting(float value) const { return (inverted ? maximum - value : value) + offset; }
};

// The constructor pairs these rows by index with its labels and rows arrays, so the order here is
// also the order on the screen. A further row needs an entry in both arrays and a higher loop
// count.
const speedSlider kSpeedSliders[] = {
    {inGameControlOptions::kTurnSlider, 5.0f, 0.5f, true, &baseOptions::getRotateSpeed,
     &gameOptions::setRotateSpeed},
    {inGameControlOptions::kPitchSlider, 15.4f, 0.1f, true, &baseOptions::getPitchSpeed,
     &gameOptions::setPitchSpeed},
    {inGameControlOptions::kZoomSlider, 5.0f, 0.5f, false, &baseOptions::getZoomSpeed,
     &gameOptions::setZoomSpeed},
    {inGameControlOptions::kScrollSlider, 7.5f, 0.5f, true, &baseOptions::getScrollSpeed,
     &gameOptions::setScrollSpeed},
};

bool isSpeedSlider(uint16_t id) {
    return std::any_of(std::begin(kSpeedSliders), std::end(kSpeedSliders),
                       [id](const speedSlider& s) { return s.id == id; });
}

} // namespace

inGameControlOptions::inGameControlOptions(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    const oxCColour colour = profileTextColour();
    addTitle(*this, 410, colour);
    const JXSTRING_TYPE labels[] = {442, 443, 444, 581};
    const float rows[] = {56.0f, 85.25f, 114.5f, 143.75f};
    for (int i = 0; i < 4; ++i) {
        const speedSlider& s = kSpeedSliders[i];
        jxcUVSlider* slider = addSlider(*this, 88, rows[i], 150, 12, s.id, -1, 0);
        if (!slider)
            continue;
        slider->setLabel(frontEnd::white(kLabelFont), getString(labels[i]), 0, 0, 16, false);
        // Accept passes getSliderValue to speedSlider::setting, which expects a value from 0 to
        // this maximum.
        slider->setMaximum(s.maximum);
        if (settings())
            slider->setFraction(s.fraction((settings()->*s.get)()));
    }
    // The switch writes the global at once, so cancel needs the value from before. The sliders
    // need no such copy, because their settings are written on accept only.
    acknowledgeAtOpen = deselectAfterOrderSwitch;
    auto* ack =
        new jxcTextBloo(frontEnd::record(222, 173, 48, 16, kAcknowledgeSwitch),
                        getString(deselectAfterOrderSwitch == 1 ? kAcknowledgeOn : kAcknowledgeOff),
                        frontEnd::white(kLabelFont), 1, jxcText::kNone, false);
    ack->setLabel(frontEnd::white(kLabelFont), getString(734), 0, 132, 0, true);
    addOrDrop(*this, ack);
    addAcceptAndCancel(*this, colour);
}

inGameControlOptions::~inGameControlOptions() = default;

int32_t inGameControlOptions::command(int32_t message, jxComponant* componant, int32_t key,
                                      int32_t buttons) {
    const uint16_t id = idOf(componant);
    // The releases handled here are the switch, accept, cancel and the speed sliders; others go to
    // the base class at the end.
    if (message == kRelease && componant &&
        (id == kAcknowledgeSwitch || id == kAccept || id == kCancel || isSpeedSlider(id))) {
        if (!overIt(buttons))
            return kNothing;
        releaseFeedback(componant, key);
        if (id == kAcknowledgeSwitch) {
            // Only 1 counts as on, so any other value becomes 1 and 1 becomes 0.
            deselectAfterOrderSwitch = deselectAfterOrderSwitch != 1 ? 1 : 0;
            auto* text = static_cast<jxcText*>(componant);
            const char* shown =
                getString(deselectAfterOrderSwitch == 1 ? kAcknowledgeOn : kAcknowledgeOff);
            // A text that owns its copy must replace it through setText, since overwriting the
            // pointer would lose the copy. Otherwise the pointer is simply turned to the other
            // string.
            if (text->ownsCopy)
                text->setText(shown);
            else
                text->text = shown;
            // The two strings can differ in width, so the text is laid out again.
            text->layout();
            return kNothing;
        }
        if (id == kAccept) {
            // The slider positions become settings only here. Without settings there is nothing to
            // write to, and the screen just closes.
            if (gameOptions* o = settings())
                for (const speedSlider& s : kSpeedSliders)
                    (o->*s.set)(s.setting(sliderValue(*this, s.id)));
        } else if (id == kCancel) {
            deselectAfterOrderSwitch = acknowledgeAtOpen;
        } else {
            // Reached by the speed sliders: releasing the knob changes no setting yet, and accept
            // reads its position later.
            return kNothing;
        }
        theObjectDialog.openDialog(inGameOptionsMenu::kDialogId, 0, kOpenNow, false);
        return kClose;
    }
    if (message == kPress && componant && isSpeedSlider(id)) {
        pressFeedback(componant, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

// ---- The graphic options -----------------------------------------------------------------------

namespace {

// One row of the check box list; field points to the member of videoOptions that the box switches.
struct checkBox {
    uint16_t id;
    float y;
    JXSTRING_TYPE label;
    int32_t videoOptions::*field;
};

// The constructor, refreshSwitches and command all walk this table, so a new row gets its box, its
// picture and its toggling from here. Its effect on the engine has to be added in refreshSwitches.
const checkBox kCheckBoxes[] = {
    {inGameGraphicOptions::kDetailTexturesBox, 36, 432, &videoOptions::detailTextures},
    {inGameGraphicOptions::kReflectionsBox, 53, 433, &videoOptions::reflections},
    {inGameGraphicOptions::kShadowsBox, 70, 434, &videoOptions::shadows},
    {inGameGraphicOptions::kForceFxBox, 87, 697, &videoOptions::forceFx},
    {inGameGraphicOptions::kParticlesBox, 104, 696, &videoOptions::particles},
};

// Null for an id that is not a check box; command uses that as its test.
const checkBox* checkBoxOf(uint16_t id) {
    for (const checkBox& b : kCheckBoxes)
        if (b.id == id)
            return &b;
    return nullptr;
}

// The colour sliders: x, and the label's text.
struct colourSlider {
    float x;
    JXSTRING_TYPE label;
};
// Panel red, green, blue and alpha, then text red, green and blue. The channels arrays in the
// constructor and in updateColours use the same order, and slider i has the id kFirstColourSlider
// + i.
const colourSlider kColourSliders[] = {{185, 589}, {207, 590}, {229, 591}, {251, 592},
                                       {52, 589},  {74, 590},  {96, 591}};
// A little more than the channel needs: 8 * 33 is 264, so the clamp in channelOf reaches 0 just
// before the end of the slider.
constexpr float kColourMaximum = 33.0f;

// 255 at the top down to 0 in steps of 11 over the 24 knob places.
uint8_t channelOf(float value) {
    // A value of 10 gives 255 - 80 = 175. At 33 the result would be -9 and is clamped to 0 before
    // the cast, which would otherwise wrap it to 247.
    return uint8_t(std::clamp(int32_t(255.0f - 8.0f * value), 0, 255));
}

// The knob place for a stored channel, with 255 at the top: 175 gives 80 / 256 = 0.3125, and 0
// gives 255 / 256, just short of the end.
float fractionOfChannel(int channel) {
    return std::clamp((255.0f - float(channel)) / 256.0f, 0.0f, 1.0f);
}

} // namespace

inGameGraphicOptions::inGameGraphicOptions(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    // The screen edits this copy and previews from it, while live points to the record of the
    // settings. Accept copies working to live, and cancel applies live again. live is set only
    // when there is a current display, so both test it.
    working = new videoOptions();
    if (settings() && settings()->getCurrentDisplay()) {
        live = settings()->getCurrentDisplay();
        videoOptions::copy(live, working);
    }
    addTitle(*this, 408, kToolkitBlue);
    // The heading at 218 belongs to the four panel sliders (x 185 to 251), the one at 74 to the
    // three text sliders (x 52 to 96). Both carry the id 1022, which nothing here looks up.
    auto heading = [this](float x, JXSTRING_TYPE text) {
        addOrDrop(*this,
                  new jxcTextBloo(frontEnd::record(x, 156, 10, 32, 1022), getString(text),
                                  frontEnd::white(kSmallFont), 0, jxcText::kCentredX, false));
    };
    heading(218, 520);
    heading(74, 521);
    for (const checkBox& b : kCheckBoxes) {
        auto* box = addOrDrop(
            *this, new jxcTexImage(frontEnd::record(244, b.y, 12, 12, b.id), kCheckBoxTexture));
        if (box)
            box->setLabel(frontEnd::white(kLabelFont), getString(b.label), 0, 210, 0, true);
    }
    if (jxcUVSlider* detail = addSlider(*this, 128, 121, 150, 12, kDetailSlider, -1, 0)) {
        detail->setLabel(frontEnd::white(kLabelFont), getString(435), 0, 96, 0, false);
        detail->setMaximum(3.0f);
        detail->setChangeCallback(sliderChanged);
        // The inverse of the formula in sliderChanged: level 3 puts the knob at 0.75.
        detail->setFraction(working->detailLevel * 0.25f);
    }
    if (jxcUVSlider* gamma = addSlider(*this, 128, 138, 150, 12, kGammaSlider, -1, 0)) {
        gamma->setLabel(frontEnd::white(kLabelFont), getString(584), 0, 96, 0, false);
        gamma->setSecondValue(0.5f);
        gamma->setMaximum(2.0f);
        gamma->setChangeCallback(sliderChanged);
        // Gamma runs from 0.5 to 2.0, so the factor is 1 / 1.5: gamma 1.25 gives 0.75 / 1.5 = 0.5.
        // sliderChanged holds the inverse.
        gamma->setFraction((working->gamma - 0.5f) * 0.6666667f);
    }
    if (theJx.profile) {
        // Read before updateColours runs at the end of the constructor, because that call already
        // writes the slider colours into the profile. Cancel restores these two.
        panelAtOpen = theJx.profile->getPanelColour();
        textAtOpen = theJx.profile->getTextColour();
    }
    const int channels[] = {panelAtOpen.getRed(),   panelAtOpen.getGreen(), panelAtOpen.getBlue(),
                            panelAtOpen.getAlpha(), textAtOpen.getRed(),    textAtOpen.getGreen(),
                            textAtOpen.getBlue()};
    for (int i = 0; i < 7; ++i) {
        jxcUVSlider* slider = addSlider(*this, kColourSliders[i].x, 164, 12, 32,
                                        uint16_t(kFirstColourSlider + i), 1, 8);
        if (!slider)
            continue;
        slider->setMaximum(kColourMaximum);
        slider->setFraction(fractionOfChannel(channels[i]));
    }
    addAcceptAndCancel(*this, kToolkitBlue);
    // These two come last because they find the boxes and sliders by id and read their positions;
    // a widget added later would be missed.
    refreshSwitches();
    updateColours();
}

inGameGraphicOptions::~inGameGraphicOptions() {
    // live is not deleted, as it belongs to the settings.
    delete working;
}

// Shows the working switches in the boxes and applies them to the running engine, along with
// gamma. It sets each state outright instead of toggling it, so command can call it after any
// change.
void inGameGraphicOptions::refreshSwitches() {
    const oxCBox2d on = guiTexels(kCheckBoxTexture, 80, 112, 96, 128);
    const oxCBox2d off = guiTexels(kCheckBoxTexture, 64, 112, 80, 128);
    for (const checkBox& b : kCheckBoxes) {
        auto* box = dynamic_cast<jxcTexImage*>(findComponant(int16_t(b.id)));
        const int32_t value = working->*b.field;
        if (box) {
            // An unset switch shows the off picture and is disabled as well, which marks an option
            // that cannot be chosen.
            box->setUV(value == VIDEO_SWITCH_ON ? on : off);
            if (value == VIDEO_SWITCH_UNSET)
                box->state |= jxComponant::kDisabled;
        }
    }
    oxCMap::detailsOn = working->detailTextures == VIDEO_SWITCH_ON;
    // Both values are tested by name, so an unset switch neither adds nor removes the forces.
    if (working->forceFx == VIDEO_SWITCH_ON)
        addAirUnitForces();
    else if (working->forceFx == VIDEO_SWITCH_OFF)
        removeAirUnitForces();
    // Particles not available here: the engine keeps its own switch.
    if (working->particles != VIDEO_SWITCH_UNSET)
        oxCEmitter::particlesDisabled = working->particles != VIDEO_SWITCH_ON;
    // Engine, map, light and render context are each tested, so the screen also works when one of
    // them is absent; the choice then stays in the working copy.
    if (the3dEngine && the3dEngine->map) {
        if (working->reflections == VIDEO_SWITCH_ON)
            the3dEngine->map->setFlag(OX_MAP_REFLECTION);
        else
            the3dEngine->map->clearFlag(OX_MAP_REFLECTION);
    }
    if (oxCLight* sun = the3dEngine ? the3dEngine->lights[0] : nullptr) {
        if (working->shadows == VIDEO_SWITCH_ON)
            sun->setOption(kSunShadowOption);
        else
            sun->clearOption(kSunShadowOption);
    }
    if (renderContext)
        renderContext->setGamma(working->gamma);
}

// Carries the seven slider positions into the profile. It runs with each draw, so a colour follows
// the knob while it is being dragged, before any release.
void inGameGraphicOptions::updateColours() {
    uint8_t channels[7];
    for (int i = 0; i < 7; ++i) {
        const uint16_t id = uint16_t(kFirstColourSlider + i);
        channels[i] = channelOf(sliderValue(*this, id));
        if (jxcSlider* slider = sliderOf(*this, id))
            slider->setLabel(frontEnd::white(kSmallFont), getString(kColourSliders[i].label), 0, 2,
                             -34, false);
    }
    if (!theJx.profile)
        return;
    theJx.profile->setPanelColour(oxCColour(channels[0], channels[1], channels[2], channels[3]));
    // Text has no alpha slider and is kept opaque.
    theJx.profile->setTextColour(oxCColour(channels[4], channels[5], channels[6], 255));
}

void inGameGraphicOptions::draw(int32_t layer) {
    jxcMenu::draw(layer);
    // Comes after the menu has been drawn, so a moved colour slider shows from the next picture
    // on.
    updateColours();
    if (theJx.profile)
        theJx.profile->applyTextColour();
}

// The preview of the detail and gamma sliders. It changes only the working copy and the engine,
// which lets cancel return to the live record.
void inGameGraphicOptions::sliderChanged(jxcSlider* slider) {
    inGameGraphicOptions* menu = openScreen<inGameGraphicOptions>();
    if (!menu || !slider || !slider->layout)
        return;
    // Keeps the knob continuous; in steps the detail level and gamma could not take the values in
    // between.
    slider->setIntegerMode(false);
    const float f = slider->getFraction();
    videoOptions& w = *menu->working;
    switch (uint16_t(slider->layout->componantId)) {
    case kDetailSlider:
        // Continuous 0..4: the slider's maximum plays no part in it.
        w.detailLevel = f * 4.0f;
        // Level 0 asks for 6 and 5, level 2 for 12 and 9, level 4 for 18 and 13.
        if (the3dEngine && the3dEngine->map)
            the3dEngine->map->setDesiredGlobalRes(w.detailLevel * 3.0f + 6.0f,
                                                  w.detailLevel * 2.0f + 5.0f);
        break;
    case kGammaSlider:
        // The knob in the middle gives 0.5 * 1.5 + 0.5 = 1.25.
        w.gamma = f * 1.5f + 0.5f;
        if (renderContext)
            renderContext->setGamma(w.gamma);
        break;
    default:
        break;
    }
}

int32_t inGameGraphicOptions::command(int32_t message, jxComponant* componant, int32_t key,
                                      int32_t buttons) {
    const uint16_t id = idOf(componant);
    // Presses end here and do not reach the base class, whether or not the left button is down.
    if (message == kPress) {
        if (overIt(buttons) && componant)
            pressFeedback(componant, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    if (const checkBox* box = checkBoxOf(id)) {
        releaseFeedback(componant, key);
        // A reference into the working copy, so the toggle below changes the option itself and
        // refreshSwitches sees it.
        int32_t& value = working->*box->field;
        // Not available on this adapter: it stays so.
        if (value != VIDEO_SWITCH_UNSET)
            value = value == VIDEO_SWITCH_ON ? VIDEO_SWITCH_OFF : VIDEO_SWITCH_ON;
        refreshSwitches();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (id == kDetailSlider && overIt(buttons)) {
        releaseFeedback(componant, key);
        refreshSwitches();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    // Does not return: the next block takes the gamma slider too and finishes its release.
    if (id == kGammaSlider && overIt(buttons)) {
        componant->lostFocus(jxComponant::kKeyboard, key);
        refreshSwitches();
    }
    // Relies on the colour sliders having consecutive ids, as the constructor gives them.
    if (id == kGammaSlider || (id >= kFirstColourSlider && id <= kLastColourSlider)) {
        releaseFeedback(componant, key);
        updateColours();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (id == kCancel || id == kAccept) {
        if (!overIt(buttons))
            return kNothing;
        releaseFeedback(componant, 0);
        if (id == kCancel) {
            // updateColours has been writing the slider colours into the profile all along, so the
            // ones from the opening are put back.
            if (theJx.profile) {
                theJx.profile->setPanelColour(panelAtOpen);
                theJx.profile->setTextColour(textAtOpen);
            }
            // The live record was never touched: applying it undoes the previews.
            if (settings() && live)
                settings()->applyVideoOptions(live, true);
        } else if (live) {
            // The engine already shows the working options through the previews, so only the
            // record is brought up to date. It is saved when the options menu is accepted.
            videoOptions::copy(working, live);
        }
        theObjectDialog.openDialog(inGameOptionsMenu::kDialogId, 0, kOpenNow, false);
        return kClose;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

// ---- The sound options -------------------------------------------------------------------------

namespace {

// Each volume's slider, in the order of the volumes (kVolumeChannels).
const volumeSlider kVolumeSliders[5] = {
    {inGameSoundOptions::kMasterSlider, 168}, {inGameSoundOptions::kSfxSlider, 40},
    {inGameSoundOptions::kSpeechSlider, 72},  {inGameSoundOptions::kAmbientSlider, 136},
    {inGameSoundOptions::kMusicSlider, 104},
};

} // namespace

inGameSoundOptions::inGameSoundOptions(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    const oxCColour colour = profileTextColour();
    addTitle(*this, 409, colour);
    // Laid out from the top: sound effects, speech, music, ambient, master.
    const int order[] = {1, 2, 4, 3, 0};
    // Serves twice: as the starting positions of the sliders and as the volumes that cancel sets
    // again.
    readVolumes(settings(), volumesAtOpen);
    // i stays the index of the volume, which the slider table, kVolumeChannels and volumesAtOpen
    // share. The order decides only in which sequence the sliders are added; their places come
    // from y.
    for (int i : order) {
        const volumeSlider& v = kVolumeSliders[i];
        jxcUVSlider* slider = addSlider(*this, 128, v.y, 150, 12, v.id, -1, 0);
        if (!slider)
            continue;
        slider->setLabel(frontEnd::white(kLabelFont), getString(kVolumeChannels[i].label), 0, 96, 0,
                         false);
        slider->setMaximum(kMaxVolume);
        slider->setIntegerMode(true);
        slider->setChangeCallback(sliderChanged);
        // Volumes are stored from 0 to kMaxVolume and the knob wants 0 to 1; half the maximum puts
        // it in the middle.
        slider->setFraction(volumesAtOpen[i] / kMaxVolume);
    }
    addAcceptAndCancel(*this, colour);
}

inGameSoundOptions::~inGameSoundOptions() = default;

// Hands over all the sliders, whichever one moved, so the parameter is not needed. Changes go to
// the settings during the drag, which is why cancel has to set the old volumes again.
void inGameSoundOptions::sliderChanged(jxcSlider*) {
    if (inGameSoundOptions* menu = openScreen<inGameSoundOptions>())
        takeVolumesFromSliders(settings(), *menu, kVolumeSliders);
}

int32_t inGameSoundOptions::command(int32_t message, jxComponant* componant, int32_t key,
                                    int32_t buttons) {
    const uint16_t id = idOf(componant);
    if (message == kPress) {
        if (overIt(buttons) && componant)
            pressFeedback(componant, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    // Done for each release before the id is looked at, so a slider loses its pressed state too.
    // Without the left button the keyboard focus is dropped instead of the pointer's.
    componant->lostFocus(overIt(buttons) ? jxComponant::kPointer : jxComponant::kKeyboard, key);
    if (id != kCancel && id != kAccept)
        return SecondaryCommandProc(message, componant, key, buttons);
    if (!overIt(buttons))
        return kNothing;
    // Accept needs no counterpart, because the callback has already passed the slider volumes on.
    if (id == kCancel)
        setVolumes(settings(), volumesAtOpen);
    releaseFeedback(componant, 0);
    // This screen saves the profile itself on accept; the control and graphic screens leave saving
    // to the options menu.
    if (id == kAccept && theJx.profile)
        theJx.profile->save();
    theObjectDialog.openDialog(inGameOptionsMenu::kDialogId, 0, kOpenNow, false);
    return kClose;
}
