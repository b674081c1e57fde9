// gateway: the game's render front end, one static object through which the program opens and
// closes the screen, loads the five bitmap fonts, brackets every drawn frame (begin, the 3-D
// scene, the 2-D overlay and present) and queues the screen texts that the overlay draws layer
// by layer. It also measures and draws texts directly.
#pragma once

#include "catalogue/objsize.h"
#include "oxcolour.h"
#include "world/objpos.h"

#include <cstdint>

class C3dEngine;
class oxCFont;
class oxCRenderContext;
class oxCRenderDevice;
class oxCViewport;
class oxCWindow;

// The five fonts.
enum : int32_t { FONT8 = 0, FONT12 = 1, FONT16 = 2, FONT24 = 3, FONT32 = 4, kFontCount = 5 };

// The colours of a screen text: colour A with flag A is the font's first colour option, colour B
// with flag B its drop shadow.
struct textColours {
    int32_t font = 0;
    oxCColour colourA{255, 255, 255, 255};
    uint8_t flagA = 0;
    oxCColour colourB{0, 0, 0, 255};
    uint8_t flagB = 1;
};

// One queued screen text.
struct screenText {
    char* text = nullptr; // owned copy
    int32_t x = 0;
    int32_t y = 0;
    int16_t layer = 0;
    oxCColour colourA{0xFFFFFFFFu};
    uint8_t flagA = 0;
    oxCColour colourB{0xFFFFFFFFu};
    uint8_t flagB = 0;
};

class gateway {
  public:
    static constexpr int kMaxTexts = 512;
    static constexpr int kMaxTextLength = 255;

    gateway();
    virtual ~gateway();

    // Opens the screen at the resolution of the video options; false (after its box) when there
    // is no display.
    bool openscreen();
    // Releases the GUI bitmaps and deletes the engine front object.
    void closeScreen();
    void loadFonts();
    void releaseFonts();
    void beginFrame();
    // The running frame's scene: its update (animation clock, scene update, the effects' draw)
    // once per game frame, then its drawing. asItStands draws the scene as the last update left
    // it and changes nothing, not even what makes the next draw the frame's first (a modal
    // screen's extra frame between two game frames).
    void renderFrame(bool asItStands = false);
    int endFrame();
    // The 2-D pass without the game overlay.
    void beginOverlay();
    // Appends a screen text (cut to 255 characters); the 513th text of a frame is dropped.
    void queueText(const textColours& colours, const objpos& position, const char* text,
                   int32_t font, int16_t layer);
    // The same, through a copy of the text cut to 1,024 bytes first.
    void queueTextCopy(const textColours& colours, const objpos& position, const char* text,
                       int32_t font, int16_t layer);
    // Frees the queued texts and resets every font's colours.
    void flushTextQueue();
    // x = width, z = height of the text in the font; 1 by 1 for no text.
    objsize& measureText(const char* text, objsize& size, int32_t font);
    void drawText(int32_t font, const objpos& position, const char* text);
    // Places the text by the alignments (1: right or bottom at the position, 2: centred) and
    // queues it through the font's writer.
    void printAt(const objpos& position, const char* text, int32_t horizontal, int32_t vertical,
                 int16_t layer, int32_t font);
    // Queues a FONT8 text under the previous one.
    void printBelow(const objpos& position, float gap, const char* text, const char* previous,
                    int32_t horizontal, int32_t vertical, int16_t layer);
    void toggleEngineFlag();
    void cycleFrameIndex();

    // The running level's scene is drawn on every nth game frame only (and whenever a screenshot
    // is wanted); the frames between still update it, so the world goes on as when drawn. 1,
    // the default, draws every frame: for long unattended runs that nobody watches.
    int32_t sceneDrawInterval = 1;
    // Whether the frame begun draws the level's scene: false on the frames the interval skips,
    // when the overlay skips the scene's second view (the leader camera panel) as well.
    bool sceneDrawn = true;

    int32_t screenMode = 1;
    objsize screenSize;
    objsize secondSize;
    int32_t debugCycle = 0;
    bool frameBegun = false;
};

// The one render front end and the globals it keeps.
extern gateway theGateway;
extern C3dEngine* the3dEngine;
extern oxCRenderDevice* renderDevice;
extern oxCRenderContext* renderContext;
extern oxCWindow* window2d;
extern oxCViewport* viewport2d;
extern oxCFont* fonts[kFontCount];

// The screen text queue.
extern int32_t screenTextCount;
extern screenText screenTexts[gateway::kMaxTexts];
extern oxCFont* screenTextFonts[gateway::kMaxTexts];

// The text styles: five (ids 0..4) in white with a black outline, five in yellow.
extern textColours whiteTextStyles[kFontCount];
extern textColours yellowTextStyles[kFontCount];

// Sorts {item, key} pairs by key, ascending (comb sort).
struct sortPair {
    int32_t item;
    int32_t key;
};
void sortPairsAscending(sortPair* pairs, int32_t count);
