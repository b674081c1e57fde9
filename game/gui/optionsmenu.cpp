// The front end's options menu and its control and sound screens (see optionsmenu.h).
#include "gui/optionsmenu.h"

#include "gui/camplayer.h"
#include "gui/credits.h"
#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxcslider.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/wininit.h"

#include "oxadapterrecord.h"
#include "oxrendercontext.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

// Builds the options screen of the front end and the control, sound and graphics screens behind
// it, each a 640x480 menu whose maker is registered under its dialog id while static objects are
// initialised. A constructor fills its screen with widgets and then command() reacts: a press only
// gives focus, a release does the work. The screens change places through handOver, which finishes
// the closing animation before the next one opens. They differ in when a change counts: speeds are
// written on OK, volumes and the deselect switch at once with a value kept for Cancel, and video
// choices collect in a working copy until Apply or OK.
constexpr int32_t kMainMenu = 16;
constexpr int32_t kCredits = 50;
constexpr uint16_t kOk = frontEnd::kOkButton;
constexpr uint16_t kCancel = frontEnd::kBackButton;
constexpr int32_t kLabelFont = FONT12;
constexpr JXSTRING_TYPE kSwitchOn = 232;
constexpr JXSTRING_TYPE kSwitchOff = 231;

// Tests the left-button bit that comes with a release. The button cases of the command methods run
// only when it is set; otherwise the message goes on to SecondaryCommandProc, apart from the cases
// handled before this test.
bool overIt(int32_t buttons) {
    return (buttons & frontEnd::kLeftButton) != 0;
}

// The cast to unsigned lets ids above 32767, such as 36902, compare correctly even if the layout
// holds them in a signed 16-bit field. A null componant or one without a layout gives 0.
uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

gameOptions* settings() {
    return theJx.settings;
}

// Takes charge of a freshly made widget: when the menu refuses it with a negative result, it is
// deleted here and null is returned. Callers that go on using the widget must therefore test the
// pointer, and must not delete it after success.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// What the four screens share: the backdrop with the small frame, the title, OK and Cancel.
void buildCommon(jxcMenu& menu, JXSTRING_TYPE title) {
    frontEnd::setUpBackdrop(menu);
    addOrDrop(menu, new jxcTextBloo(frontEnd::titleRecord(5), getString(title),
                                    frontEnd::gold(FONT16), 0, jxcText::kCentredX, false));
    addOrDrop(menu,
              new jxcPlasmaButton(frontEnd::record(222, 392, 52, 26, kOk),
                                  getString(frontEnd::kOkText), labelStyleGold, labelStyleYellow));
    addOrDrop(menu, new jxcPlasmaButton(frontEnd::record(360, 392, 64, 26, kCancel),
                                        getString(frontEnd::kBackText), labelStyleGold,
                                        labelStyleYellow));
}

void addButton(jxcMenu& menu, float x, float y, float w, float h, uint16_t id,
               JXSTRING_TYPE caption) {
    addOrDrop(menu, new jxcPlasmaButton(frontEnd::record(x, y, w, h, id), getString(caption),
                                        labelStyleGold, labelStyleYellow));
}

// Closes the screen with its animation and opens the next one.
int32_t handOver(int32_t self, int32_t next) {
    // From here on only dialog ids are used, no menu pointer, because closeAnimated runs the
    // game's tick and may end with the dialog gone. It also leaves the menu itself to its caller,
    // which is why kClose is returned.
    theObjectDialog.closeAnimated(self);
    theObjectDialog.openDialog(next, 0, frontEnd::kOpenDrawn, false);
    return jxcMenu::kClose;
}

// Runs the frame's tick until the menu's 3-D frame has moved to its end, or the program is asked
// to quit.
void waitForFrame(jxcMenu& menu) {
    // The frame is tested first, so one already at its end costs neither a message pump nor a
    // tick. Each further round takes the window messages before it ticks, so a request to quit
    // ends the wait.
    while (!menu.isFrameAnimationDone() && !theWininit.takeWaitingMessages())
        theJx.tick();
}

// Gives null when the menu refuses the slider. The maximum is set here so that callers can place
// the knob by fraction straight afterwards.
jxcUVSlider* addSlider(jxcMenu& menu, float y, float w, uint16_t id, JXSTRING_TYPE label,
                       float maximum) {
    jxcUVSlider* slider =
        addOrDrop(menu, new jxcUVSlider(frontEnd::record(243, y, w, 12, id), -1, 0));
    if (slider) {
        slider->setLabel(frontEnd::white(kLabelFont), getString(label), 0, 0, 16, false);
        slider->setMaximum(maximum);
    }
    return slider;
}

// Gives each menu class a function of the dialogMaker signature. The id is ignored because the
// template argument already fixes the class.
template <class Menu> jxcMenu* makeScreen(int32_t) {
    return new Menu(dInfo(0, 0, 640, 480, 4, 0, 0));
}

// The registration is the side effect of this initialiser. The constant only receives the maker
// registered before, which nothing here reads, hence maybe_unused.
[[maybe_unused]] const objectDialog::dialogMaker registeredOptions =
    objectDialog::registerDialog(optionsMenu::kDialogId, makeScreen<optionsMenu>);
[[maybe_unused]] const objectDialog::dialogMaker registeredControls =
    objectDialog::registerDialog(controlOptions::kDialogId, makeScreen<controlOptions>);
[[maybe_unused]] const objectDialog::dialogMaker registeredSound =
    objectDialog::registerDialog(soundOptions::kDialogId, makeScreen<soundOptions>);
[[maybe_unused]] const objectDialog::dialogMaker registeredGraphics =
    objectDialog::registerDialog(graphicOptions::kDialogId, makeScreen<graphicOptions>);

} // namespace

// ---- The options menu ---------------------------------------------------------------------------

optionsMenu::optionsMenu(const dInfo& layout) : jxcMenu(layout) {
    buildCommon(*this, 268);
    addButton(*this, 272, 120, 96, 24, kControlsButton, 402);
    addButton(*this, 272, 184, 96, 24, kSoundButton, 403);
    addButton(*this, 272, 248, 96, 24, kGraphicsButton, 404);
    addButton(*this, 272, 312, 96, 24, kCreditsButton, 235);
    // Fits between the shared buttons of the bottom row: OK covers x 222 to 274, this one 294 to
    // 346, and Cancel starts at 360.
    addButton(*this, 294, 392, 52, 26, kDefaultsButton, 585);
}

optionsMenu::~optionsMenu() = default;

void optionsMenu::restoreDefaults() {
    // An active dialog is drawn and takes input, so the menu steps aside while the question is up.
    // The last line of this method activates it again on every path.
    theObjectDialog.commandDialog(kDialogId, DIALOG_DEACTIVATE);
    const std::string question = std::string(getString(731)) + " " + getString(299);
    const int32_t answer =
        ingameMessage::ask("Jx", question.c_str(), getString(58), getString(59), nullptr);
    jxcMenu* const self = this;
    // Only answer 0 restores anything. The slot is compared with this menu because the menu may
    // have been closed while the question was up; the comparison uses the pointer's value without
    // touching the object.
    if (answer == 0 && theObjectDialog.menus[kDialogId] == self) {
        closeSmallFrame();
        waitForFrame(*this);
        if (gameOptions* o = settings()) {
            // The defaults go in first, so that the display options fetched on the next line are
            // the restored ones. The false there is what applyWorking passes when the mode
            // differs, so the mode is not taken as unchanged.
            o->setDefaults(false);
            o->applyVideoOptions(o->getCurrentDisplay(), false);
        }
        // Applying the video options may have cost the menu its slot, so this is checked again
        // before the frame is reopened.
        if (theObjectDialog.menus[kDialogId] == self)
            openSmallFrame();
    }
    // Works by id, and commandDialog answers 0 for a missing dialog, so this needs no check that
    // the menu survived.
    theObjectDialog.commandDialog(kDialogId, DIALOG_ACTIVATE);
}

int32_t optionsMenu::command(int32_t message, jxComponant* componant, int32_t key,
                             int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    const uint16_t id = idOf(componant);
    // A release on this button without the left bit opens nothing; it only sets the main menu as
    // the place to which the credits return.
    if (id == kCreditsButton && !overIt(buttons)) {
        creditsReturnDialogId = kMainMenu;
        return kNothing;
    }
    if (!overIt(buttons))
        return SecondaryCommandProc(message, componant, key, buttons);
    switch (id) {
    case kControlsButton:
        return handOver(kDialogId, controlOptions::kDialogId);
    case kSoundButton:
        return handOver(kDialogId, soundOptions::kDialogId);
    case kGraphicsButton:
        return handOver(kDialogId, graphicOptions::kDialogId);
    case kCreditsButton:
        // Must be set before handOver, which already opens the credits.
        creditsReturnDialogId = kDialogId;
        return handOver(kDialogId, kCredits);
    case kDefaultsButton:
        // This screen stays open after the question, so the button has to give up its focus here;
        // the cases that hand over to another screen don't need it.
        componant->lostFocus(kPointer, 0);
        restoreDefaults();
        return kNothing;
    case kOk:
        // This is where the choices of the other screens are saved, since their own OK only
        // changes the settings in memory. Cancel skips the saving but does not undo what those
        // screens have already set.
        if (theJx.profile)
            theJx.profile->save();
        if (settings())
            settings()->save();
        return handOver(kDialogId, kMainMenu);
    case kCancel:
        return handOver(kDialogId, kMainMenu);
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}

// ---- The control options --------------------------------------------------------------------

namespace {

// How a camera speed sits on its slider; the turn, pitch and scroll sliders run inverted.
struct speedSlider {
    uint16_t id;
    float y;
    JXSTRING_TYPE label;
    float maximum;
    // The lowest speed. A slider covers offset to offset + maximum, so the turn speed runs from
    // 0.5 to 5.5 and the pitch speed from 0.1 to 15.5.
    float offset;
    bool inverted;
    // Read through the base class and written through gameOptions; applying this pointer to the
    // settings relies on gameOptions deriving from baseOptions.
    float (baseOptions::*get)() const;
    void (gameOptions::*set)(float);

    // Turns a speed into a knob position from 0 to 1. For the inverted turn slider, speed 0.5
    // gives (5 - 0) / 5 = 1 and speed 5.5 gives 0; for zoom, speed 2.5 gives 2 / 5 = 0.4.
    float fraction(float speed) const {
        const float value = speed - offset;
        return (inverted ? maximum - value : value) / maximum;
    }
    // Undoes fraction(), but starts from the slider's value (0 to maximum) and not from its
    // fraction. Scroll value 2 becomes 7.5 - 2 + 0.5 = 6. Change both together, or opening the
    // screen and pressing OK would alter the speeds.
    float speed(float value) const { return (inverted ? maximum - value : value) + offset; }
};

// The row number is also the index into the menu's sliders, both when they are placed and when OK
// reads them, so the order must stay the same for both.
const speedSlider kSpeedSliders[4] = {
    {controlOptions::kTurnSlider, 120, 442, 5.0f, 0.5f, true, &baseOptions::getRotateSpeed,
     &gameOptions::setRotateSpeed},
    {controlOptions::kPitchSlider, 170, 443, 15.4f, 0.1f, true, &baseOptions::getPitchSpeed,
     &gameOptions::setPitchSpeed},
    {controlOptions::kZoomSlider, 220, 444, 5.0f, 0.5f, false, &baseOptions::getZoomSpeed,
     &gameOptions::setZoomSpeed},
    {controlOptions::kScrollSlider, 270, 581, 7.5f, 0.5f, true, &baseOptions::getScrollSpeed,
     &gameOptions::setScrollSpeed},
};

} // namespace

controlOptions::controlOptions(const dInfo& layout) : jxcMenu(layout) {
    buildCommon(*this, 410);
    for (int i = 0; i < 4; ++i) {
        const speedSlider& s = kSpeedSliders[i];
        sliders[i] = addSlider(*this, s.y, 150, s.id, s.label, s.maximum);
        if (sliders[i] && settings())
            sliders[i]->setFraction(s.fraction((settings()->*s.get)()));
    }
    // The switch writes its global at each click, so the value at opening is kept for Cancel.
    switchAtOpen = deselectAfterOrderSwitch;
    // The blank text is only a placeholder; showSwitch, called at the end, puts in the real state.
    switchText =
        addOrDrop(*this, new jxcTextBloo(frontEnd::record(375, 330, 48, 16, kDeselectSwitch), " ",
                                         frontEnd::white(kLabelFont), 1, jxcText::kNone, true));
    if (switchText)
        switchText->setLabel(frontEnd::white(kLabelFont), getString(734), 0, 132, 0, true);
    showSwitch();
}

controlOptions::~controlOptions() = default;

void controlOptions::showSwitch() {
    if (!switchText)
        return;
    // Any value but 1 shows as off, which matches the click handler: it turns 1 into 0 and
    // everything else into 1.
    switchText->setText(getString(deselectAfterOrderSwitch == 1 ? kSwitchOn : kSwitchOff));
    switchText->layout();
}

int32_t controlOptions::command(int32_t message, jxComponant* componant, int32_t key,
                                int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    const uint16_t id = idOf(componant);
    // Stands before the overIt test so that a knob dragged and let go elsewhere still loses its
    // focus. Nothing is stored, because the positions are read on OK.
    if (id >= kTurnSlider && id <= 36906) {
        componant->lostFocus(kPointer, 0);
        return kNothing;
    }
    if (!overIt(buttons))
        return SecondaryCommandProc(message, componant, key, buttons);
    switch (id) {
    case kDeselectSwitch:
        componant->lostFocus(kPointer, 0);
        deselectAfterOrderSwitch = deselectAfterOrderSwitch == 1 ? 0 : 1;
        showSwitch();
        return kNothing;
    case kOk:
        // The sliders must be read before handOver closes the menu that holds them. A slider that
        // could not be added leaves its speed unchanged.
        if (gameOptions* o = settings())
            for (int i = 0; i < 4; ++i)
                if (sliders[i])
                    (o->*kSpeedSliders[i].set)(
                        kSpeedSliders[i].speed(sliders[i]->getSliderValue()));
        return handOver(kDialogId, optionsMenu::kDialogId);
    case kCancel:
        // Only the switch needs putting back, as the slider positions have not been written to the
        // settings at this point.
        deselectAfterOrderSwitch = switchAtOpen;
        return handOver(kDialogId, optionsMenu::kDialogId);
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}

// ---- The sound options ----------------------------------------------------------------------

namespace {

// Each volume's slider, in the order of the volumes (kVolumeChannels).
const volumeSlider kVolumeSliders[5] = {
    {soundOptions::kMasterSlider, 288}, {soundOptions::kSfxSlider, 120},
    {soundOptions::kSpeechSlider, 176}, {soundOptions::kAmbientSlider, 344},
    {soundOptions::kMusicSlider, 232},
};

} // namespace

soundOptions::soundOptions(const dInfo& layout) : jxcMenu(layout) {
    buildCommon(*this, 409);
    // Read before the sliders exist, and used twice: to place the knobs, and to restore the
    // volumes on Cancel.
    readVolumes(settings(), volumesAtOpen);
    for (int i = 0; i < 5; ++i) {
        const volumeSlider& v = kVolumeSliders[i];
        jxcUVSlider* slider =
            addSlider(*this, v.y, 150, v.id, kVolumeChannels[i].label, kMaxVolume);
        if (!slider)
            continue;
        slider->setIntegerMode(true);
        slider->setFraction(volumesAtOpen[i] / kMaxVolume);
        // Attached last, so that placing the knob cannot run sliderChanged while the screen is
        // only partly built.
        slider->setChangeCallback(sliderChanged);
    }
}

soundOptions::~soundOptions() = default;

void soundOptions::sliderChanged(jxcSlider*) {
    // The callback receives no menu, so the screen is found through its dialog slot. The cast
    // yields null for an empty slot or a menu of another class, and the change is then ignored.
    if (auto* menu = dynamic_cast<soundOptions*>(theObjectDialog.menus[kDialogId]))
        takeVolumesFromSliders(settings(), *menu, kVolumeSliders);
}

int32_t soundOptions::command(int32_t message, jxComponant* componant, int32_t key,
                              int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    // Done before the id is looked at, so that a slider released anywhere loses its focus too.
    componant->lostFocus(kPointer, 0);
    const uint16_t id = idOf(componant);
    if ((id != kOk && id != kCancel) || !overIt(buttons))
        return SecondaryCommandProc(message, componant, key, buttons);
    // OK has nothing to store, because sliderChanged passes the volumes to the settings while a
    // knob moves. Cancel therefore has to set the old ones again.
    if (id == kCancel)
        setVolumes(settings(), volumesAtOpen);
    return handOver(kDialogId, optionsMenu::kDialogId);
}

// ---- The graphics options -------------------------------------------------------------------

namespace {

constexpr JXSTRING_TYPE kSwitchUnavailable = 423;
// Caps both the sizes taken from the adapter and the lines shown in the list.
constexpr int kMaxModes = 128;
// The detail knob's scale and the gamma slider's range.
constexpr float kDetailScale = 4.0f;
constexpr float kMinGamma = 0.5f;
// With the minimum of 0.5, gamma runs from 0.5 to 2.0.
constexpr float kGammaSpan = 1.5f;

struct switchToggle {
    float y;
    float w;
    JXSTRING_TYPE label;
    // A pointer to member, so that one loop can show and flip all the switches in whichever
    // videoOptions it is given.
    int32_t videoOptions::*field;
};
// Row i belongs to kSwitchIds[i] and toggles[i], so a switch added or moved here must be added or
// moved in the ids as well.
const switchToggle kToggles[graphicOptions::kSwitches] = {
    {174, 48, 432, &videoOptions::detailTextures}, {192, 48, 433, &videoOptions::reflections},
    {210, 48, 434, &videoOptions::shadows},        {228, 96, 699, &videoOptions::mipmapping},
    {246, 96, 700, &videoOptions::vsync},          {264, 96, 698, &videoOptions::antialiasing},
    {282, 96, 697, &videoOptions::forceFx},        {300, 96, 696, &videoOptions::particles},
};

// A texture format field as its code: 0 8-bit, 1 16-bit, 2 anything wider.
int32_t textureCode(int32_t format) {
    // Makes formats comparable by meaning: 2 and 32 both give 2, so a stored 32 still matches the
    // widest line of the list.
    return format == 0 || format == 1 ? format : 2;
}

jxcComboBox* addList(jxcMenu& menu, float y, float w, float h, uint16_t id,
                     const char* const* lines, JXSTRING_TYPE label) {
    jxcComboBox* list = addOrDrop(
        menu, new jxcComboBox(frontEnd::record(334, y, w, h, id), lines, frontEnd::white(1), true));
    if (list) {
        list->setLabel(frontEnd::white(kLabelFont), getString(label), 0, 132, 0, false);
        list->setColour(frontEnd::kBlue);
    }
    return list;
}

} // namespace

// Written out as a table because the ids are not consecutive: 1002 is followed by 1009.
const uint16_t graphicOptions::kSwitchIds[kSwitches] = {1000, 1001, 1002, 1009,
                                                        1010, 1011, 1012, 1013};

graphicOptions::graphicOptions(const dInfo& layout) : jxcMenu(layout) {
    buildCommon(*this, 408);
    const videoOptions* inUse = settings() ? settings()->getCurrentDisplay() : nullptr;
    // The screen edits this copy, so the options in use remain available for comparison and for
    // Cancel.
    if (inUse)
        videoOptions::copy(inUse, &working);

    // The resolutions are the modes of adapter 0, which the mode change sets; the working copy
    // lists the same sizes so that the screen size follows the chosen line.
    const oxAdapterRecord* adapter = renderContext ? renderContext->selectAdapter(0) : nullptr;
    // When the adapter is missing or lists no modes, the resolutions copied from the options in
    // use stay in the list.
    if (adapter && adapter->modes.count > 0) {
        working.clearResolutions();
        for (int32_t i = 0; i < adapter->modes.count && i < kMaxModes; ++i)
            working.addResolution(adapter->modes[i].width, adapter->modes[i].height);
    }
    for (int32_t i = 0; i < working.resolutions.count && i < kMaxModes; ++i) {
        // Two ints of at most 11 characters each, the 3 between them and the end mark make 26, so
        // no line is cut short.
        char line[32];
        std::snprintf(line, sizeof line, "%d x %d", int(working.resolutions[i]->width),
                      int(working.resolutions[i]->height));
        resolutionTexts.emplace_back(line);
    }
    // The pointers are collected only after every text is in place: a growing vector moves its
    // strings, and a short string keeps its characters inside itself, so pointers taken earlier
    // could dangle.
    for (const std::string& t : resolutionTexts)
        resolutionLines.push_back(t.c_str());
    // The list box is given no count, so a null pointer marks the end of the lines.
    resolutionLines.push_back(nullptr);
    lists[0] = addList(*this, 120, 96, 64, kResolutionList, resolutionLines.data(), 424);

    sixteenBitScreens = working.screenFormatAvailable[0] != 0;
    int n = 0;
    if (sixteenBitScreens)
        screenFormatLines[n++] = getString(437);
    screenFormatLines[n++] = getString(438);
    lists[1] = addList(*this, 138, 48, 16, kScreenFormatList, screenFormatLines, 439);
    if (lists[1]) {
        lists[1]->setValue(sixteenBitScreens && working.screenFormat == 0 ? 0 : n - 1);
        frontEnd::respond(lists[1], sixteenBitScreens);
    }

    n = 0;
    // Stays -1 when the current format is not among the available ones. The list then has no
    // chosen line, and takeLists leaves the format alone.
    int32_t textureLine = -1;
    for (int32_t code = 0; code < 3; ++code) {
        if (!working.textureFormatAvailable[code])
            continue;
        if (code == textureCode(working.textureFormat))
            textureLine = n;
        textureFormatCodes[n] = code;
        textureFormatLines[n++] = getString(JXSTRING_TYPE(436 + code));
    }
    lists[2] = addList(*this, 156, 48, 16, kTextureFormatList, textureFormatLines, 440);
    if (lists[2]) {
        lists[2]->setValue(textureLine);
        frontEnd::respond(lists[2], n > 1);
    }

    for (int i = 0; i < kSwitches; ++i) {
        const switchToggle& t = kToggles[i];
        toggles[i] = addOrDrop(
            *this, new jxcTextBloo(frontEnd::record(334, t.y, t.w, 16, kSwitchIds[i]), " ",
                                   frontEnd::white(kLabelFont), 1, jxcText::kNone, true));
        if (toggles[i])
            toggles[i]->setLabel(frontEnd::white(kLabelFont), getString(t.label), 0, 132, 0, true);
    }

    detailSlider =
        addOrDrop(*this, new jxcUVSlider(frontEnd::record(334, 318, 96, 12, kDetailSlider), -1, 0));
    if (detailSlider) {
        detailSlider->setLabel(frontEnd::white(kLabelFont), getString(435), 0, 132, 0, false);
        detailSlider->setMaximum(3.0f);
        // takeSliders multiplies by the same scale, so level 3 sits at fraction 0.75 and reads
        // back as 3.
        detailSlider->setFraction(working.detailLevel / kDetailScale);
        detailSlider->setChangeCallback(sliderChanged);
    }
    gammaSlider =
        addOrDrop(*this, new jxcUVSlider(frontEnd::record(334, 336, 96, 12, kGammaSlider), -1, 0));
    if (gammaSlider) {
        gammaSlider->setLabel(frontEnd::white(kLabelFont), getString(584), 0, 132, 0, false);
        gammaSlider->setSecondValue(kMinGamma);
        gammaSlider->setMaximum(kMinGamma + kGammaSpan);
        // Maps 0.5 to 2.0 onto 0 to 1: a gamma of 1.25 gives 0.75 / 1.5 = 0.5, the middle of the
        // slider.
        gammaSlider->setFraction((working.gamma - kMinGamma) / kGammaSpan);
        gammaSlider->setChangeCallback(sliderChanged);
    }
    applyButton =
        addOrDrop(*this, new jxcPlasmaButton(frontEnd::record(288, 392, 60, 26, kApplyButton),
                                             getString(535), labelStyleGold, labelStyleYellow));
    // Has to come last: it fills in the blank switch texts, selects the resolution line and
    // decides whether the Apply button responds, so all of these must have been made.
    refresh();
}

graphicOptions::~graphicOptions() = default;

jxcComboBox* graphicOptions::getList(uint16_t id) const {
    return id == kResolutionList      ? lists[0]
           : id == kScreenFormatList  ? lists[1]
           : id == kTextureFormatList ? lists[2]
                                      : nullptr;
}

// Points into the working copy, so writing through it changes no setting in use. The result is
// null outside the table; callers that dereference it at once stay within 0 to kSwitches - 1.
int32_t* graphicOptions::switchField(int i) {
    return i >= 0 && i < kSwitches ? &(working.*kToggles[i].field) : nullptr;
}

// Moves the chosen lines into the working copy. A missing list or a negative value means no choice
// and keeps the field as it was.
void graphicOptions::takeLists() {
    if (lists[0] && lists[0]->getValue() >= 0)
        working.resolutionIndex = lists[0]->getValue();
    // The line's meaning, not its index: without 16-bit screens the one line is 32-bit. A
    // format that means the same stays as it is, so that it counts as the same mode.
    if (lists[1] && lists[1]->getValue() >= 0) {
        const bool wide = !(sixteenBitScreens && lists[1]->getValue() == 0);
        // Any nonzero format counts as the 32-bit line. A stored 32 therefore stays 32 when that
        // line is chosen, and 16 is written only when the format was 0.
        if ((working.screenFormat != 0) != wide)
            working.screenFormat = wide ? 16 : 0;
    }
    const int32_t texture = lists[2] ? lists[2]->getValue() : -1;
    // The line number is checked against the array and its text before it is used as an index into
    // the codes.
    if (texture >= 0 && texture < 3 && textureFormatLines[texture] &&
        textureCode(working.textureFormat) != textureFormatCodes[texture])
        working.textureFormat = textureFormatCodes[texture];
}

void graphicOptions::takeSliders() {
    // Reverses the constructor's scaling: a fraction of 0.5 gives detail 2 and, below, gamma 0.5 x
    // 1.5 + 0.5 = 1.25.
    if (detailSlider)
        working.detailLevel = detailSlider->getFraction() * kDetailScale;
    if (gammaSlider)
        working.gamma = gammaSlider->getFraction() * kGammaSpan + kMinGamma;
}

void graphicOptions::sliderChanged(jxcSlider*) {
    // Gamma is shown live while the knob moves, whereas the detail level only reaches the working
    // copy and waits for Apply or OK. As with the volumes, the menu is looked up through its slot.
    if (auto* menu = dynamic_cast<graphicOptions*>(theObjectDialog.menus[kDialogId])) {
        menu->takeSliders();
        if (renderContext)
            renderContext->setGamma(menu->working.gamma);
    }
}

void graphicOptions::refresh() {
    const videoOptions* inUse = settings() ? settings()->getCurrentDisplay() : nullptr;
    // Apply responds only while the chosen mode differs from the one in use. Without display
    // options the left side is null, so sameMode is not called and the button does not respond.
    frontEnd::respond(applyButton, inUse && !videoOptions::sameMode(&working, inUse));
    for (int i = 0; i < kSwitches; ++i) {
        if (!toggles[i])
            continue;
        // A switch has three states: an unset one shows the unavailable text and does not respond,
        // while the other two show on or off.
        const int32_t value = *switchField(i);
        toggles[i]->setText(getString(value == VIDEO_SWITCH_UNSET ? kSwitchUnavailable
                                      : value == VIDEO_SWITCH_ON  ? kSwitchOn
                                                                  : kSwitchOff));
        toggles[i]->layout();
        frontEnd::respond(toggles[i], value != VIDEO_SWITCH_UNSET);
    }
    if (lists[0])
        lists[0]->setValue(working.resolutionIndex);
    if (renderContext)
        renderContext->setGamma(working.gamma);
}

void graphicOptions::applyWorking() {
    // The small frame is shut and its movement finished before the video options change. It stays
    // shut afterwards, so a caller that keeps the screen open must reopen it.
    closeSmallFrame();
    waitForFrame(*this);
    gameOptions* o = settings();
    // The second argument tells whether the mode stays the same, judged against the display
    // options still in use at this moment.
    if (o && o->getCurrentDisplay())
        o->applyVideoOptions(&working, videoOptions::sameMode(&working, o->getCurrentDisplay()));
}

int32_t graphicOptions::command(int32_t message, jxComponant* componant, int32_t key,
                                int32_t buttons) {
    if (message == kPress && componant) {
        componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    if (message != kRelease || !componant)
        return SecondaryCommandProc(message, componant, key, buttons);
    const uint16_t id = idOf(componant);
    for (int i = 0; i < kSwitches; ++i) {
        if (componant != toggles[i])
            continue;
        componant->lostFocus(kPointer, key);
        int32_t& field = *switchField(i);
        // An unset switch stays unset; a click moves the others between on and off.
        if (field != VIDEO_SWITCH_UNSET)
            field = field == VIDEO_SWITCH_ON ? VIDEO_SWITCH_OFF : VIDEO_SWITCH_ON;
        refresh();
        return kNothing;
    }
    if (id == kResolutionList || id == kScreenFormatList || id == kTextureFormatList) {
        componant->lostFocus(kPointer, key);
        // takeLists must run before refresh, which sets the resolution list from the working copy
        // and would otherwise put the old line back. The message still goes on to
        // SecondaryCommandProc.
        takeLists();
        refresh();
        return SecondaryCommandProc(message, componant, key, buttons);
    }
    if (id >= 36902 && id <= 36905) {
        componant->lostFocus(kPointer, 0);
        return kNothing;
    }
    if (!overIt(buttons))
        return SecondaryCommandProc(message, componant, key, buttons);
    gameOptions* const o = settings();
    videoOptions* const inUse = o ? o->getCurrentDisplay() : nullptr;
    jxcMenu* const self = this;
    switch (id) {
    case kDetailSlider:
    case kGammaSlider:
        componant->lostFocus(kPointer, 0);
        takeSliders();
        refresh();
        return kNothing;
    case kApplyButton:
        componant->lostFocus(kPointer, 0);
        // Lists and sliders are read again before applying, so the working copy matches what the
        // screen shows.
        takeLists();
        takeSliders();
        applyWorking();
        // applyWorking runs the game's tick, during which the menu may have been closed, so its
        // frame and widgets are touched only if the slot still holds it.
        if (theObjectDialog.menus[kDialogId] == self) {
            openSmallFrame();
            refresh();
        }
        return kNothing;
    case kOk:
        takeLists();
        takeSliders();
        applyWorking();
        // Copied only after applyWorking, which compares the two sets of options to see whether
        // the mode changes. Copied earlier, they would always look the same.
        if (inUse)
            videoOptions::copy(&working, inUse);
        return handOver(kDialogId, optionsMenu::kDialogId);
    case kCancel:
        closeSmallFrame();
        closing = true;
        waitForFrame(*this);
        if (o && inUse) {
            // The options in use are first applied with the mode taken as unchanged; the second
            // call, with false, follows only when the working copy's mode differs from theirs.
            o->applyVideoOptions(inUse, true);
            if (!videoOptions::sameMode(&working, inUse))
                o->applyVideoOptions(inUse, false);
        }
        return handOver(kDialogId, optionsMenu::kDialogId);
    default:
        return SecondaryCommandProc(message, componant, key, buttons);
    }
}
