// The screens that take over while the game is not played: the pause box (dialog 21) over a
// paused game, the loading screen drawn before a level or the front end loads, and the splash
// pictures that fade in and out when the front end loads and when the program quits.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class oxCImage;

class pauseBox : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 21;
    // The text that resumes the game when released.
    static constexpr uint16_t kResume = 36876;

    // Pauses the game unless it is paused already: the recorder, GAME_PAUSED, the panels 47, 52
    // and 51 off, the command panel's item hidden, every sound paused.
    explicit pauseBox(const dInfo& layout);
    ~pauseBox() override;

    void draw(int32_t layer) override;
    // The pause key held, or a left release of the text, resumes the game and closes the box.
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
};

// The loading screen: the picture of the level's terrain (variant 0 or 1, drawn at random for any
// value but 3) or the generic one (3, without hint), the "loading" text and a hint, four frames.
void showLoadingScreen(int32_t variant);

// One frame's drawing of the loading screen, on the frame begun: the picture (when there is one)
// over the screen, the loading text and three hint texts (null: none).
void drawLoadingFrame(oxCImage* picture, const int32_t* hints);

// The time a splash reads, in milliseconds since it started, and its wait between frames.
class splashTimer {
  public:
    virtual ~splashTimer() = default;
    virtual void start() = 0;
    virtual int64_t elapsedMs() = 0;
    // Returns once the elapsed time has reached ms (at once when it has).
    virtual void waitUntilMs(int64_t ms) = 0;
};

// A splash picture of the kind (2..6) fading in over fadeMs, shown until durationMs and fading
// out before; kinds 5 and 6 end early when the first mouse button is down, every kind when the
// program is asked to close. The environment's JX_SPLASH_MS (a number) caps the duration. A frame
// starts at most every 16 ms (a display's refresh): the frames of the start-up splashes are never
// presented, and without the wait a splash drew as many as the processor could.
void showSplashScreen(int32_t kind, uint32_t durationMs, uint32_t fadeMs);
// The same on the timer given.
void showSplashScreen(int32_t kind, uint32_t durationMs, uint32_t fadeMs, splashTimer& timer);
// The brightness 0..1 of a splash at t ms.
float splashBrightness(int64_t t, uint32_t durationMs, uint32_t fadeMs);
// The file of a splash kind (the kind-6 picture by the language); null for another kind.
const char* splashPicture(int32_t kind, int32_t language);
// The file of a loading picture: variant 0 or 1 of the terrain type 0..5, anything else the
// generic one; null for a terrain type outside 0..5 in variants 0 and 1.
const char* loadingPicture(int32_t variant, int32_t terrainType);

// Once the fonts and bitmaps of the front end are loaded: the level preview is loaded anew when
// next asked for.
void prepareFrontEndScreens();
