// gameOptions: the game's reader of the settings file's main block, its load and save, the
// defaults, the volume setters and the application of a display record.
#include "gui/gameoptions.h"

#include "audio/ambientscape.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "buildings/sharedtextures.h"
#include "buildings/trails.h"
#include "gui/camplayer.h"
#include "gui/jxcmenu.h"
#include "gui/jxcslider.h"
#include "gui/settings/qopnsymbols.h"
#include "ingame/mouse3d.h"
#include "oxadapterrecord.h"
#include "oxemitter.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxrendercontext.h"
#include "oxviewport.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "sysprocess.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <algorithm>
#include <string>

#include "oxlockstep.h"

// Keeps the settings and the systems they steer in step. Volumes are stored as 0..127 and handed
// to the sound code as 0..1, and the volume table lets the sound screens read, set and restore all
// five by position. Loading opens the settings file, running the set-up program once if that
// fails, then reads the main block; volumes go out during the read, the language only after it.
// Display changes come from a display record: its detail switches are applied at once, and outside
// a running game the screen size is taken and the mode changed, with fonts, textures and bitmaps
// released before and loaded again after.
uint8_t deselectAfterOrderSwitch = 0;
int32_t screenWidth = 640;
int32_t screenHeight = 480;

// The position in this table is the link between the volume arrays and the slider arrays, so a new
// order here needs the same order in each slider array. Music stands after master because the
// master setter sends out the music volume stored so far; the last step then replaces it with the
// new one.
const volumeChannel kVolumeChannels[5] = {
    {425, &baseOptions::getMasterVolume, &gameOptions::setMasterVolume},
    {405, &baseOptions::getSfxVolume, &gameOptions::setSfxVolume},
    {406, &baseOptions::getSpeechVolume, &gameOptions::setSpeechVolume},
    {580, &baseOptions::getAmbientVolume, &gameOptions::setAmbientVolume},
    {407, &baseOptions::getMusicVolume, &gameOptions::setMusicVolume},
};

void readVolumes(const gameOptions* o, float (&volumes)[5]) {
    for (int i = 0; i < 5; ++i)
        volumes[i] = o ? (o->*kVolumeChannels[i].get)() : 0.0f;
}

void setVolumes(gameOptions* o, const float (&volumes)[5]) {
    if (o)
        for (int i = 0; i < 5; ++i)
            (o->*kVolumeChannels[i].set)(volumes[i]);
}

void takeVolumesFromSliders(gameOptions* o, const jxcMenu& menu, const volumeSlider (&sliders)[5]) {
    if (!o)
        return;
    // The cast gives null both for an id that is not in the menu and for a component of another
    // type, and either way the stored volume stays. The id is narrowed to a signed 16-bit number
    // for the search, so one above 32767 is looked up as a negative number.
    for (int i = 0; i < 5; ++i)
        if (const auto* s = dynamic_cast<jxcSlider*>(menu.findComponant(int16_t(sliders[i].id))))
            (o->*kVolumeChannels[i].set)(s->getSliderValue());
}

namespace {

constexpr float kVolumeScale = 127.0f;
// The language entry is a byte: a larger value (or a negative one) reads as 0.
constexpr int32_t kLargestLanguageByte = 255;
// The sun light's option bit that makes it cast shadows.
constexpr uint32_t kSunShadowOption = 0x8;
// The cursors the front end shows again after a mode change.
constexpr int32_t kFrontEndCursor = 1;
constexpr int32_t kNetworkCursor = 99;

// Maps the stored range to the sound code's: 127 gives 1.0 and 57.15 gives 0.45. Nothing is
// clamped here.
float toUnit(float volume) {
    return volume / kVolumeScale;
}

void setEffectsVolume(float unit) {
    theSoundSystem.setMasterVolume(unit);
}

void setInterfaceVolume(float unit) {
    theSoundSystem.setSpeechVolume(unit);
}

// A stored volume above 127 would pass 1.0, so the upper end is held here: 254 becomes 2.0 and
// then 1.0. The value is set first and then applied.
void setAmbient(float unit) {
    theAmbientScape.setVolume(std::min(unit, 1.0f));
    theAmbientScape.applyVolume();
}

// Falls back to language 0 for a number without a language: 6 stays 6, while 7 and -1 become 0.
int32_t validLanguage(int32_t language) {
    return language >= 0 && language < gameOptions::kLanguages ? language : 0;
}

void clearDeselectSwitch() {
    if (gamePointer)
        deselectAfterOrderSwitch = 0;
}

// The screen size of a display record: its resolution, or the first when the index has none.
void takeScreenSize(const videoOptions* d) {
    // Without a record or any resolution the size keeps its last value, which is 640 x 480 at
    // start.
    if (!d || d->resolutions.count == 0)
        return;
    const int32_t index = d->resolutionIndex >= 0 && d->resolutionIndex < d->resolutions.count
                              ? d->resolutionIndex
                              : 0;
    const resolution* r = d->resolutions[index];
    // A resolution with a zero or negative side is ignored too, so the globals never receive an
    // empty screen from here.
    if (r && r->width > 0 && r->height > 0) {
        screenWidth = r->width;
        screenHeight = r->height;
    }
}

// The texts and the briefings in the new language.
void switchLanguage(int32_t language) {
    // Only the text file is chosen by the argument. The briefing reader is called without a
    // language, so the caller stores the new one before coming here.
    const std::string texts = std::string(kTextStringsFile) + languageSuffix(language);
    theJx.readBriefing();
    reloadTextStrings(texts.c_str());
}

// The display mode of the record: what the mode change loses goes first and is loaded again
// after it.
void changeDisplayMode(const videoOptions* d) {
    // Everything down to the scene clean-up has to come before the mode change. The text queue is
    // flushed ahead of the fonts' release so that no queued text is left waiting for a font that
    // is gone.
    fence::releaseBitmaps();
    fence::clear();
    theGateway.flushTextQueue();
    theGateway.releaseFonts();
    resetTrailTextures();
    if (the3dEngine)
        the3dEngine->cleanScene();
    // The mode change selects adapter record 0, whatever adapter the screen was opened on.
    if (oxAdapterRecord* a = renderContext->selectAdapter(0)) {
        // Only the ON value turns a feature on; UNSET, which stands for an unsupported feature,
        // counts as off like OFF.
        a->antialiasing = d->antialiasing == VIDEO_SWITCH_ON ? 1 : 0;
        a->mipMapping = d->mipmapping == VIDEO_SWITCH_ON ? 1 : 0;
        a->waitForRetrace = d->vsync == VIDEO_SWITCH_ON ? 1 : 0;
        const int32_t modes = a->modes.count;
        // The index is checked against the adapter's own mode list, which need not be as long as
        // the record's: index 5 with 4 modes selects mode 0.
        a->modeIndex =
            int16_t(d->resolutionIndex >= 0 && d->resolutionIndex < modes ? d->resolutionIndex : 0);
        // The record holds small choice numbers, the adapter bit depths. Screen format 0 is 16
        // bits and any other 32; texture format 0 is 8 bits, 1 is 16 and any other 32.
        a->screenDepth = int16_t(d->screenFormat != 0 ? 32 : 16);
        a->textureDepth = int16_t(d->textureFormat == 0 ? 8 : d->textureFormat == 1 ? 16 : 32);
    }
    renderContext->changeMode();
    // The caller has already set the gamma once; it is set again here so that it is also given
    // after the mode change.
    renderContext->setGamma(d->gamma);
    if (the3dEngine)
        loadSharedTextures(the3dEngine->scene);
    winShowCursor(false);
    if (GAME_STATE == GAME_FRONTEND)
        jxcMenu::loadMenuFrames();
    fence::loadBitmaps(1);
    if (oxCWindow* window = renderContext->getWindow(-1)) {
        // The window is set to 640 x 480 whatever resolution was chosen, then it and its viewport
        // are selected again.
        window->setSize(640, 480, true);
        renderContext->selectWindow(window);
        if (oxCViewport* viewport = renderContext->getViewport(-1))
            renderContext->selectViewport(viewport);
    }
    theGateway.loadFonts();
    if (GAME_STATE == GAME_FRONTEND && gamePointer) {
        // The order counts: the second call is the last cursor set.
        gamePointer->setCursor(kFrontEndCursor);
        gamePointer->setCursor(kNetworkCursor);
    }
}

} // namespace

gameOptions::gameOptions() {
    pushDefaultVolumes();
    clearDeselectSwitch();
}

gameOptions::~gameOptions() = default;

// The values come in pairs, a stored volume and the same one divided by 127: 101.6 goes with 0.8,
// 57.15 with 0.45 and 114.3 with 0.9. A changed default needs both numbers changed, or the sound
// would differ from what the sliders show. The stream is set to 0 first and gets its real volume
// once the music volume is stored.
void gameOptions::pushDefaultVolumes() {
    setEffectsVolume(1.0f);
    streamOutput::setVolume(0.0f);
    masterVolume = kVolumeScale;
    ambientVolume = 101.6f;
    setAmbient(0.8f);
    musicVolume = 57.15f;
    streamOutput::setVolume(0.45f);
    sfxVolume = kVolumeScale;
    setInterfaceVolume(0.9f);
    speechVolume = 114.3f;
}

// ---- Volumes ---------------------------------------------------------------------------------

void gameOptions::setMasterVolume(float value) {
    masterVolume = value;
    setEffectsVolume(toUnit(value));
    // The stream receives the music volume unscaled by the master value: with master at 64 and
    // music at 57.15 it is still given 0.45.
    streamOutput::setVolume(toUnit(musicVolume));
}

void gameOptions::setMusicVolume(float value) {
    musicVolume = value;
    streamOutput::setVolume(toUnit(value));
}

void gameOptions::setSpeechVolume(float value) {
    setInterfaceVolume(toUnit(value));
    speechVolume = value;
}

void gameOptions::setAmbientVolume(float value) {
    ambientVolume = value;
    setAmbient(toUnit(value));
}

void gameOptions::setLanguage(int32_t value) {
    language = validLanguage(value);
}

// Answers false without a current display, and also while the switch is UNSET.
bool gameOptions::getEffectsOption() {
    return currentDisplay && currentDisplay->particles == VIDEO_SWITCH_ON;
}

bool gameOptions::getDeselectAfterOrder() {
    return deselectAfterOrderSwitch != 0;
}

// ---- Reading ---------------------------------------------------------------------------------

void gameOptions::volumeRead(int id, float value) {
    // Each volume takes effect as it is read, as its setter gives it; the sfx volume is only
    // stored.
    switch (id) {
    case QOPN_MUSICVOLUME:
        setMusicVolume(value);
        break;
    case QOPN_MASTERVOLUME:
        // The entries may come in any order: this sends out the music volume known so far, and a
        // music entry read later replaces it.
        setMasterVolume(value);
        break;
    case QOPN_SPEECHVOLUME:
        setSpeechVolume(value);
        break;
    case QOPN_AMBIENTVOLUME:
        setAmbientVolume(value);
        break;
    default:
        baseOptions::volumeRead(id, value);
        break;
    }
}

void gameOptions::languageRead(int value) {
    // The unsigned comparison catches both ends at once, since -1 turns into a huge number. 300
    // becomes 0, but 9 passes here and is only turned into 0 when the block has been read.
    languageInFile = uint32_t(value) > uint32_t(kLargestLanguageByte) ? 0 : value;
}

bool gameOptions::readScript(oxCScript* s) {
    const gameOptions* game = cJx::getSettings();
    // Taken before the read because the game's settings may be this very object, whose language is
    // replaced below.
    const int32_t held = game ? game->getLanguage() : language;
    // Starting from the present language means that a block without a language entry leaves it as
    // it was.
    languageInFile = language;
    if (!readMainBlock(s))
        return false;
    const int32_t read = languageInFile;
    language = validLanguage(read);
    // The raw number is compared, not the corrected one: a 9 in the file with language 0 held
    // stores 0 and still reloads the texts in language 0.
    if (read != held)
        switchLanguage(language);
    return true;
}

bool gameOptions::load() {
    bool ok = false;
    {
        oxCScript script;
        // The settings file is stored plain, never scrambled.
        bool opened = script.openRead(QOPN_OPTIONS_FILE, true);
        if (!opened) {
            int status = 0;
            // Only a failure to run the program counts here, its exit status is not looked at.
            // Whether it wrote a usable file shows in the second attempt to open it.
            if (!sys::runProgramAndWait(kSetupProgram, status)) {
                winMessageBox(mainWindow, "qsetup.exe not found.. BAD install", "Error", winBoxOk,
                              winIconNone);
                // This early return skips the end of the method, so the music volume has to be
                // sent out here as well.
                streamOutput::setVolume(toUnit(musicVolume));
                return false;
            }
            opened = script.openRead(QOPN_OPTIONS_FILE, true);
        }
        // The symbols are loaded before the block is read, because its entries are recognised by
        // symbol number. If they cannot be loaded, the file is not read and the answer is false.
        if (opened &&
            oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION))
            ok = readScript(&script);
        script.close();
    }
    // Done after a failed read too, with whatever the current display holds.
    takeScreenSize(currentDisplay);
    streamOutput::setVolume(toUnit(musicVolume));
    return ok;
}

bool gameOptions::save() {
    return saveFile(QOPN_OPTIONS_FILE);
}

// ---- Defaults --------------------------------------------------------------------------------

void gameOptions::setDefaults(bool keepMode) {
    rotateSpeed = 3.0f;
    pitchSpeed = 7.8f;
    zoomSpeed = 3.0f;
    scrollSpeed = 4.25f;
    swapMouseAxes = false;
    clearDeselectSwitch();
    pushDefaultVolumes();
    setting12 = setting13 = setting28 = true;
    setting30 = 1;
    if (theJx.profile) {
        theJx.profile->setPanelColour(oxCColour(72, 0, 0, 80));
        theJx.profile->setTextColour(oxCColour(255, 255, 255, 255));
    }
    videoOptions* d = currentDisplay;
    // The speeds, volumes, flags and profile colours are already reset at this point; the rest
    // needs a display record.
    if (!d)
        return;
    d->detailTextures = d->shadows = d->reflections = VIDEO_SWITCH_ON;
    d->forceFx = d->particles = d->vsync = VIDEO_SWITCH_ON;
    if (renderContext) {
        if (const oxAdapterRecord* a = renderContext->selectAdapter(d->adapterIndex)) {
            // Gives three states: an unsupported feature is UNSET, a supported one follows what
            // the adapter has set at present.
            const auto fit = [](bool supported, bool on) {
                return !supported ? VIDEO_SWITCH_UNSET : on ? VIDEO_SWITCH_ON : VIDEO_SWITCH_OFF;
            };
            d->antialiasing = fit(a->multisampleSupported != 0, a->antialiasing != 0);
            d->mipmapping = fit(a->mipMapsSupported != 0, a->mipMapping != 0);
            d->screenFormatAvailable[0] = a->screen16Offered ? 1 : 0;
            d->screenFormatAvailable[1] = a->screen32Supported ? 1 : 0;
            d->textureFormatAvailable[0] = a->texture8Offered ? 1 : 0;
            d->textureFormatAvailable[1] = 1;
            d->textureFormatAvailable[2] = a->texture32Offered ? 1 : 0;
        }
    }
    d->screenFormat = d->screenFormatAvailable[0] ? 1 : 0;
    d->textureFormat = 1;
    d->gamma = 1.0f;
    d->detailLevel = 0.0f;
    d->maxDetailLevel = 4.0f;
    if (!keepMode) {
        d->screenFormat = 0;
        d->textureFormat = 1;
        d->resolutionIndex = 0;
    }
}

// ---- Applying a display record ---------------------------------------------------------------

void gameOptions::applyVideoOptions(videoOptions* d, bool initial) {
    if (!d)
        return;
    // Brings a level stepped past either end back into range, and changes the record itself. With
    // a maximum of 4, a level of -1 wraps round to 4 and 5 goes back to 4.
    if (d->detailLevel < 0.0f)
        d->detailLevel = d->maxDetailLevel;
    else if (d->detailLevel > d->maxDetailLevel)
        d->detailLevel -= 1.0f;
    oxCMap::detailsOn = d->detailTextures == VIDEO_SWITCH_ON;
    if (d->forceFx == VIDEO_SWITCH_ON)
        addAirUnitForces();
    else
        removeAirUnitForces();
    // The emitter's flag has the opposite sense of the switch, so UNSET disables particles as
    // well.
    oxCEmitter::particlesDisabled = d->particles != VIDEO_SWITCH_ON;
    if (the3dEngine && the3dEngine->map) {
        oxCMap* map = the3dEngine->map;
        // Both numbers grow with the detail level: level 0 gives 6 and 5, level 4 gives 18 and 13.
        map->setDesiredGlobalRes(d->detailLevel * 3.0f + 6.0f, d->detailLevel * 2.0f + 5.0f);
        if (d->reflections == VIDEO_SWITCH_ON)
            map->setFlag(OX_MAP_REFLECTION);
        else
            map->clearFlag(OX_MAP_REFLECTION);
        if (oxCLight* sun = the3dEngine->lights[0]) {
            if (d->shadows == VIDEO_SWITCH_ON)
                sun->setOption(kSunShadowOption);
            else
                sun->clearOption(kSunShadowOption);
        }
    }
    if (renderContext)
        renderContext->setGamma(d->gamma);
    // Returning here leaves the screen size globals alone too, so they change only together with
    // the mode.
    if (initial || GAME_STATE == GAME_RUNNING || !renderContext)
        return;
    takeScreenSize(d);
    changeDisplayMode(d);
}
