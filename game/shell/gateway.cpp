// gateway: opening and closing the screen, the fonts, the frame bracket with the 3-D scene and
// the 2-D overlay, the screen text queue, measuring and placing texts.
#include "shell/gateway.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "buildings/effectcleanup.h"
#include "buildings/powerup.h"
#include "buildings/weatherlightning.h"
#include "gui/gameoptions.h"
#include "ingame/aidebug.h"
#include "ingame/minimap.h"
#include "ingame/mousep.h"
#include "ingame/pathmarkers.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfont.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "players/arclines.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/trace.h"
#include "winmessagebox.h"
#include "winwindow.h"
#include "world/apath.h"
#include "world/fogofwar.h"
#include "world/selectunit.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

gateway theGateway;
C3dEngine* the3dEngine = nullptr;
oxCRenderDevice* renderDevice = nullptr;
oxCRenderContext* renderContext = nullptr;
oxCWindow* window2d = nullptr;
oxCViewport* viewport2d = nullptr;
oxCFont* fonts[kFontCount] = {};

int32_t screenTextCount = 0;
screenText screenTexts[gateway::kMaxTexts];
oxCFont* screenTextFonts[gateway::kMaxTexts] = {};

textColours whiteTextStyles[kFontCount] = {
    {0, {255, 255, 255, 255}, 0, {0, 0, 0, 255}, 1},
    {1, {255, 255, 255, 255}, 0, {0, 0, 0, 255}, 1},
    {2, {255, 255, 255, 255}, 0, {0, 0, 0, 255}, 1},
    {3, {255, 255, 255, 255}, 0, {0, 0, 0, 255}, 1},
    {4, {255, 255, 255, 255}, 0, {0, 0, 0, 255}, 1},
};
textColours yellowTextStyles[kFontCount] = {
    {0, {238, 208, 0, 255}, 0, {0, 0, 0, 255}, 1}, {1, {238, 208, 0, 255}, 0, {0, 0, 0, 255}, 1},
    {2, {238, 208, 0, 255}, 0, {0, 0, 0, 255}, 1}, {3, {238, 208, 0, 255}, 0, {0, 0, 0, 255}, 1},
    {4, {238, 208, 0, 255}, 0, {0, 0, 0, 255}, 1},
};

namespace {

// The pick-up tint's opacity with d ms of it left (d > 0; a pick-up gives 30 s): 0.7 from 12 s
// to 2 s before its end, rising to it over the first 2 s and falling from it over the last 2 s,
// so that it fades in and out and never goes below 0.
float pickupTintOpacity(int64_t d) {
    constexpr float kFull = 0.7f, kRate = 0.00035f;
    if (d < 2000)
        return float(d) * kRate;
    if (d <= 12000)
        return kFull;
    return std::clamp(float(30000 - d) * kRate, 0.0f, kFull);
}

// The game frame whose scene update ran last and the animation clock's frame and time it set;
// -1 none.
int64_t sceneUpdatedFrame = -1;
int32_t sceneAnimationFrame = -1;
float sceneAnimationTime = -1.0f;

// Whether this draw repeats a running game frame whose scene update already ran: a machine that
// waits for the others draws the frame again. Nothing has moved or reset the animation clock
// since that update.
bool repeatsUpdatedFrame() {
    return GAME_STATE == GAME_RUNNING && gameClock.getFrameCount() == sceneUpdatedFrame &&
           oxCAnimator::getFrameCount() == sceneAnimationFrame &&
           oxCAnimator::getTime() == sceneAnimationTime;
}

struct FontFile {
    const char* name;
    const char* file;
    int size;
};
constexpr FontFile kFonts[kFontCount] = {{"FONT8", "font8a.tga", 8},
                                         {"FONT12", "font12a.tga", 12},
                                         {"FONT16", "font16a.tga", 16},
                                         {"FONT24", "font24.tga", 24},
                                         {"FONT32", "font32.tga", 32}};

oxCFont* fontOf(int32_t id) {
    return id >= 0 && id < kFontCount ? fonts[id] : nullptr;
}

bool levelShown() {
    return the3dEngine && the3dEngine->levelLoaded && the3dEngine->scene;
}

} // namespace

gateway::gateway() {
    for (screenText& t : screenTexts) {
        t.colourA = oxCColour(0xFFFFFFFFu);
        t.colourB = oxCColour(0xFFFFFFFFu);
    }
}

gateway::~gateway() {
    for (int32_t i = 0; i < screenTextCount; ++i)
        delete[] screenTexts[i].text;
    screenTextCount = 0;
}

bool gateway::openscreen() {
    const int width = screenWidth;
    const int height = screenHeight;
    screenSize = objsize(float(width), 0.0f, float(height));
    trace("gateway::setScreenXSize X done");
    trace("gateway::setScreenXSize Y done");
    fence::setClipRect(0, 0, width, height);
    for (int i = 1; i <= 4; ++i)
        trace("gateway::fence bits %d done", i);
    secondSize = screenSize;

    the3dEngine = new C3dEngine;
    if (!the3dEngine->init(mainWindow, width, height)) {
        winMessageBox(mainWindow, "No DirectX compatible display found", "Error", winBoxOk,
                      winIconNone);
        return false;
    }
    renderDevice = the3dEngine->device;
    renderContext = the3dEngine->context;
    window2d = the3dEngine->window2d;
    viewport2d = the3dEngine->viewport2d;
    trace("gateway::Render Device-All Systems Go ");
    trace("gateway::starting loadBitmaps ");
    winShowCursor(false);
    return true;
}

void gateway::closeScreen() {
    fence::releaseBitmaps();
    // The context takes its fonts with it: no pointer to them may outlive it.
    for (oxCFont*& font : fonts)
        font = nullptr;
    delete the3dEngine;
    the3dEngine = nullptr;
    renderDevice = nullptr;
    renderContext = nullptr;
    window2d = nullptr;
    viewport2d = nullptr;
    trace("Context destroyed-Render Device Dead.");
}

void gateway::loadFonts() {
    if (fonts[FONT8] || !renderContext)
        return;
    for (int i = 0; i < kFontCount; ++i) {
        oxCFont* font = renderContext->createFont(oxCName(kFonts[i].name));
        if (!font || !font->load(kFonts[i].file, 0, kFonts[i].size, true)) {
            if (font)
                renderContext->destroyFont(font);
            trace("gateway::Couldnt open font%d.tga", kFonts[i].size);
            break;
        }
        // The font keys out magenta.
        font->setThird(1, oxCColour(255, 0, 255, 255));
        fonts[i] = font;
    }
    for (int i = 0; i < kFontCount; ++i)
        textWriter::forFont(i)->refreshMetrics();
}

void gateway::releaseFonts() {
    for (oxCFont*& font : fonts) {
        if (font && renderContext)
            renderContext->destroyFont(font);
        font = nullptr;
    }
}

void gateway::beginFrame() {
    if (frameBegun || !renderContext)
        return;
    frameBegun = true;
    sceneDrawn = true;
    renderContext->setCursorColour(oxCColour(255, 255, 255, 255));
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->scene->setGridMode(0);
    renderContext->beginFrame();
    renderContext->selectWindow(window2d);
    renderContext->selectViewport(viewport2d);
}

void gateway::renderFrame(bool asItStands) {
    if (!levelShown() || the3dEngine->renderSuspended)
        return;
    C3dEngine& engine = *the3dEngine;
    oxCScene& scene = *engine.scene;
    apath::discard();
    // A drawn-only repeat of a game frame shows the scene as its first draw left it and changes
    // nothing of the world: the animation clock (whose frame count starts the level's intro)
    // stays, and the scene update, which animates the units' paths, places nodes on the ground
    // and hands the frame's contacts to the game, does not run again.
    const bool repeat = asItStands || repeatsUpdatedFrame();
    if (!repeat)
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
    if (!asItStands) {
        sceneUpdatedFrame = gameClock.getFrameCount();
        sceneAnimationFrame = oxCAnimator::getFrameCount();
        sceneAnimationTime = oxCAnimator::getTime();
    }
    if (isTrackingCamDone() && engine.cameraList)
        engine.cameraList->homeCamera(false);
    // A machine that waits for the others draws frames without simulating them: the trace's
    // draw must come from the second generator, or the machines' gameplay draws drift apart.
    // A repeat draws nothing: the effects (hit sounds, then the sparks through the sounds'
    // picks) would otherwise turn out by how often a frame was drawn.
    const float draw = repeat ? 0.0f : effectRandom.get(1000.0f);
    trace("gateway::renderFrame %lld %f", static_cast<long long>(gameClock.getTime()), draw);

    if (!repeat) {
        setDeferModelFrees(true);
        scene.update();
        setDeferModelFrees(false);
    }
    updateRouteDisplay();

    if (isTrackingCamDone()) {
        const int64_t d = shadesUntil - gameClock.getTime();
        if (d <= 0) {
            scene.setVPostOpacity(0.0f);
        } else {
            scene.setVPostColour(oxCColour(128, 64, 0, 255));
            scene.setVPostOpacity(pickupTintOpacity(d));
        }
    }

    if (activePointer) {
        objpos ground;
        activePointer->pick(ground);
    }

    renderContext->setFiltering(true);
    renderContext->selectWindow(engine.window3d);
    renderContext->selectViewport(engine.viewport3d);
    if (oxCCamera* camera = scene.getCamera())
        camera->setFarZ(100.0f);
    sceneDrawn = sceneDrawInterval <= 1 || screenshotCount > 0 ||
                 gameClock.getFrameCount() % sceneDrawInterval == 0;
    if (sceneDrawn)
        scene.render(renderContext);
    // The stunned units' arcs fade over the frames after their bursts; the lists age every
    // frame, drawn or not.
    drawFadingArcLines();
    // The weather centres' lightning as their last updates made it, over the scene drawn.
    if (sceneDrawn)
        drawWeatherLightning();

    if (oxCViewport* viewport = renderContext->getViewport(-1)) {
        oxCVector3d corners[8];
        viewport->getFrustumCorners(corners);
        if (theMinimap)
            theMinimap->setViewCorners(corners);
    }
    if (theFogOfWar)
        theFogOfWar->drawAttributeOverlay();
    engine.updateTerritories();
    engine.drawPlacementGrid();
    engine.drawBuildCursors();
}

int gateway::endFrame() {
    if (!frameBegun || !renderContext)
        return 0;
    updatePathMarkers();
    renderContext->setFiltering(true);
    fence::draw();
    flushTextQueue();
    if (levelShown() && GAME_STATE == GAME_RUNNING && theMinimap)
        theMinimap->drawViewCone();
    selectUnit::drawBand();
    if (GAME_STATE != 3 && GAME_STATE != GAME_FRONTEND && GAME_STATE != GAME_PAUSED &&
        GAME_STATE != GAME_END_STATS) {
        renderContext->selectFont(fonts[FONT8]);
        if (aiDebugPageMode == 1)
            drawAiDebugPage();
        else if (aiDebugPageMode == 2)
            drawAiDebugShortPage();
    }
    renderContext->endFrame();
    endFrameEffectCleanup();
    if (the3dEngine && the3dEngine->scene)
        theSoundSystem.updateListener(the3dEngine->scene->getCamera(), sfxDistanceFactor,
                                      sfxDopplerFactor, sfxRolloffFactor, sfxHorizontalScale,
                                      sfxVerticalScale);
    theSoundSystem.update();
    flushDeferredNodes();
    frameBegun = false;
    return 0;
}

void gateway::beginOverlay() {
    if (renderContext)
        renderContext->setFiltering(true);
    fence::draw();
    flushTextQueue();
}

void gateway::queueText(const textColours& colours, const objpos& position, const char* text,
                        int32_t font, int16_t layer) {
    if (screenTextCount >= kMaxTexts || !text)
        return;
    screenText& t = screenTexts[screenTextCount];
    const size_t n = strnlen(text, kMaxTextLength);
    t.text = new char[n + 1];
    std::memcpy(t.text, text, n);
    t.text[n] = 0;
    t.x = int32_t(position.x);
    t.y = int32_t(position.z);
    t.layer = layer;
    t.colourA = colours.colourA;
    t.flagA = colours.flagA;
    t.colourB = colours.colourB;
    t.flagB = colours.flagB;
    screenTextFonts[screenTextCount] = fontOf(font);
    ++screenTextCount;
}

void gateway::queueTextCopy(const textColours& colours, const objpos& position, const char* text,
                            int32_t font, int16_t layer) {
    char copy[1024];
    copyText(copy, text, sizeof copy);
    queueText(colours, position, copy, font, layer);
}

void gateway::flushTextQueue() {
    for (int32_t i = 0; i < screenTextCount; ++i) {
        delete[] screenTexts[i].text;
        screenTexts[i].text = nullptr;
        screenTextFonts[i] = nullptr;
    }
    screenTextCount = 0;
    for (oxCFont* font : fonts)
        if (font) {
            font->setTextColour(0, oxCColour(255, 255, 255, 255));
            font->setShadow(false, oxCColour(0, 0, 0, 255));
        }
}

objsize& gateway::measureText(const char* text, objsize& size, int32_t font) {
    oxCFont* f = fontOf(font);
    if (!f) {
        trace("Attempt to acces font-Render device not initialised");
        return size;
    }
    size.x = 1.0f;
    size.z = 1.0f;
    if (text) {
        int width = 0, height = 0;
        f->getTextSize(text, &width, &height);
        size.x = float(width);
        size.z = float(height);
    }
    return size;
}

void gateway::drawText(int32_t font, const objpos& position, const char* text) {
    oxCFont* f = fontOf(font);
    if (!renderContext || !f || !text)
        return;
    renderContext->setRenderMode(0);
    renderContext->selectFont(f);
    renderContext->setColour(oxCColour(0, 0, 0, 0));
    f->print(int(position.x), int(position.z), text);
}

void gateway::printAt(const objpos& position, const char* text, int32_t horizontal,
                      int32_t vertical, int16_t layer, int32_t font) {
    textWriter* writer = textWriter::forFont(font);
    if (!writer || !text)
        return;
    char copy[textWriter::kMaxText];
    copyText(copy, text, sizeof copy);
    objsize size;
    measureText(copy, size, font);
    objpos at = position;
    if (horizontal == 1)
        at.x -= size.x;
    else if (horizontal == 2)
        at.x -= size.x / 2.0f;
    if (vertical == 1)
        at.z -= size.z;
    else if (vertical == 2)
        at.z -= size.z / 2.0f;
    writer->setPosition(at);
    writer->write(whiteTextStyles[font], copy, 0, 0.0f, layer);
}

void gateway::printBelow(const objpos& position, float gap, const char* text, const char* previous,
                         int32_t horizontal, int32_t vertical, int16_t layer) {
    textWriter* writer = textWriter::forFont(FONT8);
    objsize previousSize;
    measureText(previous ? previous : "", previousSize, FONT8);
    objpos at(position.x, position.y, writer->getZ() + previousSize.z + gap);
    printAt(at, text, horizontal, vertical, layer, FONT8);
}

void gateway::toggleEngineFlag() {
    if (!renderContext)
        return;
    if (renderContext->isEngineFlagSet())
        renderContext->clearEngineFlag();
    else
        renderContext->setEngineFlag();
}

void gateway::cycleFrameIndex() {
    debugCycle = debugCycle >= 3 ? 0 : debugCycle + 1;
}

void sortPairsAscending(sortPair* pairs, int32_t count) {
    if (!pairs || count < 2)
        return;
    int32_t gap = count;
    bool swapped = true;
    while (gap > 1 || swapped) {
        gap = gap * 6 / 8;
        if (gap < 1)
            gap = 1;
        swapped = false;
        for (int32_t i = 0; i + gap < count; ++i)
            if (pairs[i + gap].key < pairs[i].key) {
                const sortPair t = pairs[i];
                pairs[i] = pairs[i + gap];
                pairs[i + gap] = t;
                swapped = true;
            }
    }
}
