// The pause box, the loading screen and the splash pictures.
#include "gui/frontendscreens.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/gameoptions.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "ingame/ingameoptions.h"
#include "ingame/inputrecorder.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "ingame/userinterface.h"
#include "oxanimator.h"
#include "oximage.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxviewport.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/wininit.h"
#include "tistopwatch.h"
#include "winevent.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "oxlockstep.h"

namespace {

// The panels a pause deactivates: the minimap, the leader camera and the message log.
constexpr JXSTRING_TYPE kPausedText = 281;
constexpr JXSTRING_TYPE kLoadingText = 701;
constexpr int32_t kGenericVariant = 3;
constexpr int32_t kLoadingFrames = 4;
constexpr float kLoadingTextY = 440.0f;
constexpr float kHintY[] = {8.0f, 22.0f, 36.0f};
constexpr float kScreenCentreX = 320.0f;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
// The layer of the picture screens' texts: above everything the overlay draws.
constexpr int16_t kTextLayer = 1000;
constexpr int32_t kCursorImage = 0;
// The hint sets: three texts each; the draw reaches the first two.
constexpr JXSTRING_TYPE kHintSets[][3] = {
    {713, 714, 715}, {716, 717, 718}, {718, 720, 715}, {722, 723, 725}, {725, 726, 727}};
// Indexed by terrain type. loadingPicture checks the index against this table's length only, so
// kLoadingB must keep the same number of entries.
constexpr const char* kLoadingA[] = {"load_des_a.tga", "load_for_a.tga", "load_vol_a.tga",
                                     "load_ice_a.tga", "load_jun_a.tga", "load_out_a.tga"};
constexpr const char* kLoadingB[] = {"load_des_b.tga", "load_for_b.tga", "load_vol_b.tga",
                                     "load_ice_b.tga", "load_jun_b.tga", "load_out_b.tga"};
constexpr const char* kLoadingGeneric = "load_gen_a.tga";
constexpr const char* kLanguageSplashes[] = {"splashusp.tga",   "splashusp_f.tga",
                                             "splashusp_g.tga", "splashusp_s.tga",
                                             "splashusp_i.tga", "splashusp_p.tga"};
constexpr int32_t kLastDarkFrames = 3;
constexpr int64_t kSplashFrameMs = 16;
// The splash kinds the first mouse button ends.
constexpr int32_t kSkippableKinds[] = {5, 6};
constexpr const char* kSplashCap = "JX_SPLASH_MS";

// ---- Shared steps of the picture screens ----

// The picture screens draw over the front end's state, whatever the game was doing.
class frontEndState {
  public:
    // The constructor and destructor pair restores the previous state on every way out of a
    // screen. Copying is deleted because a second copy would write the saved state back again.
    frontEndState() : saved(GAME_STATE) { GAME_STATE = GAME_FRONTEND; }
    ~frontEndState() { GAME_STATE = saved; }
    frontEndState(const frontEndState&) = delete;
    frontEndState& operator=(const frontEndState&) = delete;

  private:
    int32_t saved;
};

void clearScreenState() {
    if (gamePointer)
        gamePointer->setCursor(kCursorImage);
    fence::releaseBitmaps();
    fence::clear();
}

void selectFullScreen() {
    if (!window2d || !viewport2d)
        return;
    renderContext->selectWindow(window2d);
    renderContext->selectViewport(viewport2d);
    window2d->setSize(kScreenWidth, kScreenHeight, true);
}

// The image "loading" with the picture, or null (nothing drawn) when it does not load.
oxCImage* loadPicture(const char* file) {
    // The caller owns the result and hands it to releasePicture. A null file name, as the picture
    // lookups return for an unknown kind or terrain, takes the same path as a failed load.
    oxCImage* image = renderContext->createImage(oxCName("loading"));
    if (!image)
        return nullptr;
    // The "_a" of a loading picture's name is its variant: the alpha-only rule of such names is
    // not for these pictures.
    if (!file || !image->load(file, OX_PIXEL_A8R8G8B8, true)) {
        renderContext->destroyImage(image);
        return nullptr;
    }
    return image;
}

void releasePicture(oxCImage* image) {
    if (image)
        renderContext->destroyImage(image);
}

// Centres by measuring first: a text 100 units wide starts at 320 - 50 = 270. The font indexes
// whiteTextStyles unchecked, so it must be a valid font number.
void queueCentred(const char* text, float y, int32_t font) {
    objsize size;
    theGateway.measureText(text, size, font);
    const textColours& style = whiteTextStyles[font];
    theGateway.queueText(style, objpos(kScreenCentreX - size.x / 2.0f, 0.0f, y), text, font,
                         kTextLayer);
}

// The draw of 0 .. n-1 from the C library's generator (two of it when it gives its largest).
int32_t drawVariant(float scale, float offset) {
    // The conversion truncates. With scale 2 and offset 0, a random 16383 gives 0, 16384 gives 1,
    // and only 32767 gives 2.
    return int32_t(float(oxRand()) * scale / 32767.0f + offset);
}

// The cap can only shorten a splash. An unset, empty, negative or non-numeric value leaves the
// duration alone, while digits followed by other text count as their leading number.
uint32_t cappedDuration(uint32_t durationMs) {
    const char* cap = std::getenv(kSplashCap);
    if (!cap || !*cap)
        return durationMs;
    char* end = nullptr;
    const long value = std::strtol(cap, &end, 10);
    if (end == cap || value < 0)
        return durationMs;
    return std::min(durationMs, uint32_t(std::min(value, long(UINT32_MAX))));
}

class stopwatchTimer : public splashTimer {
  public:
    void start() override { watch.start(); }
    int64_t elapsedMs() override { return watch.elapsedMs(); }
    void waitUntilMs(int64_t ms) override {
        const int64_t left = ms - watch.elapsedMs();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }

  private:
    tiCStopwatch watch;
};

} // namespace

// ---- The pause box ----------------------------------------------------------------------------

pauseBox::pauseBox(const dInfo& layout) : jxcMenu(layout) {
    // The game is paused before the text is built; command undoes this through resumeGameFromMenu
    // when it closes the box.
    pauseGameForMenu();
    backgroundRed = backgroundGreen = backgroundBlue = 8;
    panelTexture = 6;
    auto* text = new jxcTextTest(frontEnd::record(0, 10, 160, 40, kResume), getString(kPausedText),
                                 frontEnd::gold(FONT24), 1, jxcText::kCentred, false);
    text->setColour(profileTextColour());
    // A negative result means the menu did not take the text, so it is still ours to delete.
    if (add(text) < 0)
        delete text;
}

pauseBox::~pauseBox() = default;

void pauseBox::draw(int32_t layer) {
    jxcMenu::draw(layer);
}

int32_t pauseBox::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool pauseKey = theJx.keyboard && theJx.keyboard->isPauseKey();
    // The record holds the id as int16_t, where 36876 becomes -28660; the cast back to uint16_t is
    // what lets it equal kResume.
    const bool resume =
        pauseKey || (message == kRelease && (buttons & frontEnd::kLeftButton) && componant &&
                     componant->layout && uint16_t(componant->layout->componantId) == kResume);
    if (resume) {
        resumeGameFromMenu();
        pauseRequest = false;
        return kClose;
    }
    // Every press ends here, whichever button it was; only a left press over a componant moves the
    // focus. Other messages go on to SecondaryCommandProc.
    if (message == kPress) {
        if ((buttons & frontEnd::kLeftButton) && componant)
            componant->gainedFocus(kPointer, key);
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

// ---- The loading screen -----------------------------------------------------------------------

const char* loadingPicture(int32_t variant, int32_t terrainType) {
    // Also catches the 2 that drawVariant yields for the largest random number, so that value
    // never reaches the terrain tables.
    if (variant != 0 && variant != 1)
        return kLoadingGeneric;
    if (terrainType < 0 || terrainType >= int32_t(std::size(kLoadingA)))
        return nullptr;
    return (variant == 0 ? kLoadingA : kLoadingB)[terrainType];
}

void drawLoadingFrame(oxCImage* picture, const int32_t* hints) {
    if (picture)
        renderContext->drawImage(0, 0, picture);
    queueCentred(getString(kLoadingText), kLoadingTextY, FONT24);
    // A null hints pointer ends the loop before its first pass, leaving the loading text alone.
    for (int i = 0; hints && i < 3; ++i)
        queueCentred(getString(hints[i]), kHintY[i], FONT12);
    theGateway.beginOverlay();
}

// Draws its four frames in one call and returns with the previous GAME_STATE restored. The first
// frame is begun before the picture loads, and the loop begins each later one.
void showLoadingScreen(int32_t variant) {
    if (!renderContext)
        return;
    clearScreenState();
    frontEndState state;
    resetSfxChannels();
    renderContext->beginFrame();
    if (variant != kGenericVariant)
        variant = drawVariant(2.0f, 0.0f);
    oxCImage* picture = loadPicture(loadingPicture(variant, levelTerrainType));
    selectFullScreen();
    oxCAnimator::setTime(0.0f, true);
    // Scale 1.9 and offset 1 give 1.0 to 2.9, which truncates to index 1 or 2. The draw is made
    // even when no hint is shown, so showHints does not change how many random numbers are used.
    const JXSTRING_TYPE* hints = kHintSets[drawVariant(1.9f, 1.0f)];
    const bool showHints = variant != kGenericVariant && !isFixedStepClock();
    for (int32_t frame = 0; frame < kLoadingFrames; ++frame) {
        drawLoadingFrame(picture, showHints ? hints : nullptr);
        renderContext->endFrame();
        // The last pass begins no new frame, so every beginFrame has its endFrame when the
        // function returns.
        if (frame + 1 < kLoadingFrames)
            renderContext->beginFrame();
        // The result is ignored here: unlike in a splash, a request to close does not cut the
        // loading screen short.
        theWininit.takeWaitingMessages();
    }
    releasePicture(picture);
    oxCAnimator::setTime(0.0f, true);
}

// ---- The splash pictures ----------------------------------------------------------------------

const char* splashPicture(int32_t kind, int32_t language) {
    switch (kind) {
    case 2:
        return "splashfirst.tga";
    case 3:
        return "splashsecond.tga";
    case 4:
        return "splashgame.tga";
    case 5:
        return "splashshots.tga";
    case 6:
        // Languages 1 to 5 have their own picture; any other value falls back to the first entry,
        // which keeps the index inside the table.
        return kLanguageSplashes[language >= 1 && language <= 5 ? language : 0];
    default:
        return nullptr;
    }
}

// With a duration of 3000 and a fade of 500, t = 250 gives 0.5, t = 1500 gives 1 and t = 2750
// gives 0.5 again. The signed 64-bit arithmetic keeps the difference right when the fade is longer
// than the duration, and the clamp turns a t past the end into 0. Where the two fades overlap, the
// fade-in wins. A fade of 0 means full brightness throughout.
float splashBrightness(int64_t t, uint32_t durationMs, uint32_t fadeMs) {
    float brightness = 1.0f;
    if (fadeMs > 0 && t < int64_t(fadeMs))
        brightness = float(t) / float(fadeMs);
    else if (fadeMs > 0 && t > int64_t(durationMs) - int64_t(fadeMs))
        brightness = float(int64_t(durationMs) - t) / float(fadeMs);
    return std::clamp(brightness, 0.0f, 1.0f);
}

void showSplashScreen(int32_t kind, uint32_t durationMs, uint32_t fadeMs) {
    stopwatchTimer timer;
    showSplashScreen(kind, durationMs, fadeMs, timer);
}

// Blocks until the splash is over. Time comes only from the timer passed in, so the caller decides
// how fast the loop runs.
void showSplashScreen(int32_t kind, uint32_t durationMs, uint32_t fadeMs, splashTimer& timer) {
    if (!renderContext)
        return;
    durationMs = cappedDuration(durationMs);
    clearScreenState();
    frontEndState state;
    resetSfxChannels();
    renderContext->setAntialiasing(false);
    selectFullScreen();
    const gameOptions* settings = cJx::getSettings();
    oxCImage* picture = loadPicture(splashPicture(kind, settings ? settings->getLanguage() : 0));
    const bool skippable = std::find(std::begin(kSkippableKinds), std::end(kSkippableKinds),
                                     kind) != std::end(kSkippableKinds);
    timer.start();
    for (int64_t t = timer.elapsedMs(); t <= int64_t(durationMs); t = timer.elapsedMs()) {
        const float brightness = splashBrightness(t, durationMs, fadeMs);
        renderContext->beginFrame();
        if (picture)
            renderContext->drawImage(0, 0, picture);
        // The fade is a black rectangle over the picture, its alpha the inverse of the brightness:
        // 1 gives alpha 0, 0.25 gives 191 and 0 gives 255, fully black.
        renderContext->setColour(oxCColour(0, 0, 0, int(255.0f - 255.0f * brightness)));
        renderContext->drawRectangle(0, 0, kScreenWidth, kScreenHeight, true);
        renderContext->endFrame();
        // Messages are taken first on every frame, so a request to close ends even the kinds that
        // the mouse cannot skip.
        if (theWininit.takeWaitingMessages() || (skippable && (mousex::readButtons() & 1)))
            break;
        // The wait is cut at one past the duration so that the loop can end: at t = 995 of 1000 it
        // waits until 1001, not 1011. Stopping at 1000 would still meet the loop's condition and
        // draw again.
        timer.waitUntilMs(std::min(t + kSplashFrameMs, int64_t(durationMs) + 1));
    }
    // Runs after an early break too, so a splash ended at full brightness still leaves the screen
    // black.
    for (int32_t i = 0; i < kLastDarkFrames; ++i) {
        renderContext->beginFrame();
        renderContext->setColour(oxCColour(0, 0, 0, 255));
        renderContext->drawRectangle(0, 0, kScreenWidth, kScreenHeight, true);
        renderContext->endFrame();
    }
    releasePicture(picture);
    // Switched on regardless of how it was set before the call.
    renderContext->setAntialiasing(true);
}

void prepareFrontEndScreens() {
    forgetLevelPreviewBitmap();
}

namespace {

// The pause box, centred, from the dialog manager's factory.
jxcMenu* makePauseBox(int32_t) {
    // Centred on the 640x480 base: (640 - 160) / 2 = 240 and (480 - 60) / 2 = 210.
    return new pauseBox(dInfo(240, 210, 160, 60, 4, 0, 0));
}

// The variable exists for its initialiser, which registers the factory during static
// initialisation; nothing in this file reads it afterwards.
[[maybe_unused]] const objectDialog::dialogMaker registeredPauseBox =
    objectDialog::registerDialog(pauseBox::kDialogId, makePauseBox);

} // namespace
