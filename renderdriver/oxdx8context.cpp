// The render context's life: construction and destruction, open and close, the device
// objects around resets, the frame with lost-device recovery, clearing, the display-mode
// change, antialiasing, gamma, adapters, error reporting and the plain settings.
#include "oxdx8context.h"

#include "oxanimator.h"
#include "oxdx8display.h"
#include "oxdx8viewport.h"
#include "oxdx8window.h"
#include "oxpalette.h"
#include "winwindow.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace {

// The default for `sleeper`. It blocks the calling thread, so while a lost device refuses its
// reset, beginFrame holds the caller for 500 ms per failed attempt.
void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const oxCColour kOpaqueWhite(255, 255, 255, 255);

} // namespace

// --- construction ---------------------------------------------------------------------------

oxCDX8RenderContext::oxCDX8RenderContext() {
    // The desktop size serves only until open, which replaces it with the size the display
    // reports.
    int32_t w = 0, h = 0;
    winGetScreenSize(&w, &h);
    screenWidth = w;
    screenHeight = h;
    sleeper = sleepFor;

    // The default window goes into the ordinary window list, so the destructor's loop over
    // `windows` deletes it and it must not be deleted a second time.
    defaultWindow = new oxCDX8Window(this, oxCName("_DEFAULTWINDOW"));
    windows.add(defaultWindow);
    createDefaultMaterial();

    backgroundColour = oxCColour(0, 0, 0, 255);
    drawingColour = kOpaqueWhite;
    defaultMaterialRecord = gfxMaterial{};
    defaultMaterialRecord.diffuse = gfxColourValue{1.0f, 1.0f, 1.0f, 0.0f};
    for (oxDX8Vertex2d& v : scratch)
        v = oxDX8Vertex2d{};

    // The display must be made before the adapters are counted: it is constructed on `gfxState`,
    // whose `system` is read next. With no system the count is 0 and no adapter is probed.
    display = new oxCDX8Display(gfxState);
    const uint32_t count = gfxState.system ? gfxState.system->getAdapterCount() : 0;
    // The cap keeps the index inside `adapters`: a system reporting 8 adapters gives 6 records, 0
    // to 5. A failed probe still counts towards `adapterCount`; only `probedAdapters` tells how
    // many succeeded.
    adapterCount = int32_t(std::min(count, uint32_t(kMaxAdapters)));
    for (int i = 0; i < adapterCount; ++i) {
        adapters[i].reset();
        if (display->probeAdapter(&adapters[i], i))
            ++probedAdapters;
    }
    cache.forgetAll();
    enabled = true;
}

// The order matters: bindings and buffers are dropped first, while the device still exists, then
// the objects the context handed out, and last close, which deletes the display. The count of each
// list and the current pointers are cleared right after their objects, so that later steps find no
// deleted window or viewport.
oxCDX8RenderContext::~oxCDX8RenderContext() {
    clearTeamPalettes();
    releaseDeviceObjects();
    for (int i = 0; i < viewports.count; ++i)
        delete viewports[i];
    viewports.count = 0;
    currentViewport = nullptr;
    for (int i = 0; i < windows.count; ++i)
        delete windows[i];
    windows.count = 0;
    currentWindow = defaultWindow = nullptr;
    // Device objects still listed would otherwise be lost for good: nothing can reach them once
    // the context is gone. Fonts go first: they destroy their textures.
    deleteFontFamily();
    deleteTextureFamily();
    deleteMaterialFamily();
    deleteMeshAndVertexBufferFamilies();
    close();
}

void oxCDX8RenderContext::setSleepFunction(SleepFunction fn) {
    sleeper = fn ? fn : sleepFor;
}

// --- reporting ------------------------------------------------------------------------------

int oxCDX8RenderContext::setErrorCallback(oxErrorCallback callback) {
    errorCallback = callback;
    return 1;
}

void oxCDX8RenderContext::reportError(const char* format, ...) {
    if (!errorCallback)
        return;
    // One static buffer serves every report. Longer text is cut to 1023 characters plus the
    // terminator, and the next report overwrites it, so a callback that keeps the text has to copy
    // it.
    static char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    errorCallback(text);
}

// Returns the value the flag had before, so a caller can put it back afterwards. While the context
// is not enabled the flag stays as it is and the answer is false.
bool oxCDX8RenderContext::setEngineFlag() {
    if (!enabled)
        return false;
    const bool was = engineFlag;
    engineFlag = true;
    return was;
}

bool oxCDX8RenderContext::clearEngineFlag() {
    if (!enabled)
        return false;
    const bool was = engineFlag;
    engineFlag = false;
    return was;
}

// --- open and close ---------------------------------------------------------------------------

void oxCDX8RenderContext::resizeDefaultWindow() {
    if (defaultWindow)
        defaultWindow->place(0, 0, screenWidth, screenHeight);
}

// Makes the device on the first call, or again after close; if one already exists it is kept and
// `window` is not used. The three unnamed sizes are ignored: the screen size comes from the
// display. On failure it returns before any setting changes, and the display is kept for another
// try.
bool oxCDX8RenderContext::open(void* window, int, int, int, bool virtualCoords, int virtualW,
                               int virtualH) {
    if (!display)
        display = new oxCDX8Display(gfxState);
    if (!gfxState.device) {
        windowHandle = static_cast<winWindow*>(window);
        if (!display->createDevice(windowHandle))
            return false;
    }
    setGamma(1.0f);
    screenWidth = int32_t(display->getScreenWidth());
    screenHeight = int32_t(display->getScreenHeight());
    resizeDefaultWindow();
    virtualCoordinates = virtualCoords;
    // Without virtual coordinates the earlier virtual size stays stored, at first 640 x 480.
    if (virtualCoordinates) {
        virtualWidth = virtualW;
        virtualHeight = virtualH;
    }
    scaleX = scaleY = 1.0f;
    currentViewport = nullptr;
    setPresentMode(0);
    applyDefaultStates();
    setFiltering(1);
    setCursor(2, nullptr);
    setCursorPosition(screenWidth / 2, screenHeight / 2);
    restoreDeviceObjects();
    return true;
}

// Everything that lives on the device is given up before the display is deleted. The context
// itself stays usable: open makes a new display when it finds none.
void oxCDX8RenderContext::close() {
    releaseDeviceObjects();
    destroyAllImages();
    destroyCursorTexture();
    releaseTextureSurfaces();
    // Their device buffers must go before the device; their vertices stay for the next open.
    releaseMeshBuffers();
    releaseVertexBufferFamily();
    delete display;
    display = nullptr;
    inScene = false;
    // The next device may have another back buffer format, so the remembered answer is dropped.
    screenPixelFormat = OX_PIXEL_UNKNOWN;
}

// --- device objects ---------------------------------------------------------------------------

void oxCDX8RenderContext::restoreDeviceObjects() {
    // Releasing first makes a second call harmless: the surface references taken below would
    // otherwise overwrite ones still held.
    releaseDeviceObjects();
    gfxDevice* d = gfxState.device;
    if (!d)
        return;
    d->getBackBuffer(0, &gfxState.backBuffer);
    d->getDepthStencilSurface(&gfxState.depthSurface);
    buffers.create(d, gfxState);
    // The 2-D and text buffers are new and empty.
    vertex2dCursor = 0;
    textCursor = 0;
    createCursorObjects();
    setPresentMode(0);
    applyDefaultStates();
    // The device came back with its filters at their start values, whatever was applied before.
    filtering = 2;
    setFiltering(1);
    rebuildDrawTables();
    deviceObjectsValid = true;
    cache.forgetAll();
    lineMode = 2;
    // Every state the current render mode and material set is gone from the device too.
    pendingStates = true;
}

// Can be called repeatedly, and without a device: the surface pointers are nulled once released,
// and only the unbinding needs a device. Callers rely on this, since a reset path may release
// several times before one restore.
void oxCDX8RenderContext::releaseDeviceObjects() {
    if (gfxDevice* d = gfxState.device) {
        d->setTexture(0, nullptr);
        d->setTexture(1, nullptr);
        // Bindings hold references: a bound default-pool buffer would make every reset fail.
        d->setStreamSource(0, nullptr, 0);
        d->setIndices(nullptr, 0);
    }
    buffers.release();
    if (gfxState.backBuffer) {
        gfxState.backBuffer->release();
        gfxState.backBuffer = nullptr;
    }
    if (gfxState.depthSurface) {
        gfxState.depthSurface->release();
        gfxState.depthSurface = nullptr;
    }
    deviceObjectsValid = false;
}

// The setters at the top compare with the stored settings and mark the states pending on a change;
// the render states below go through the state cache. It runs at open, after each restore, at each
// frame start and after a mode change.
void oxCDX8RenderContext::applyDefaultStates() {
    setDepthMode(5);
    setStoredMode1(0);
    setClipping(1, 255);
    setFogMode(0);
    setStoredMode2(2);
    setColour(kOpaqueWhite);
    setCachedRenderState(gfxRsColourVertex, 1);
    setCachedRenderState(gfxRsDiffuseMaterialSource, gfxMcsMaterial);
    setCachedRenderState(gfxRsSpecularMaterialSource, gfxMcsMaterial);
    setCachedRenderState(gfxRsAmbientMaterialSource, gfxMcsMaterial);
    setCachedRenderState(gfxRsEmissiveMaterialSource, gfxMcsMaterial);
    setCachedRenderState(gfxRsLighting, 0);
    setCachedRenderState(gfxRsSpecularEnable, 0);
    setCachedRenderState(gfxRsCullMode, gfxCullNone);
}

// --- frame --------------------------------------------------------------------------------

void oxCDX8RenderContext::beginFrame() {
    gfxDevice* d = gfxState.device;
    if (!d)
        return;
    // A lost device holds the frame until it has been reset; the game cannot draw before.
    while (gfxFailed(d->testCooperativeLevel())) {
        releaseDeviceObjects();
        releaseVertexBufferFamily();
        if (gfxFailed(d->reset(&gfxState.presentParams))) {
            sleeper(500);
        } else {
            restoreDeviceObjects();
            restoreVertexBufferFamily();
        }
    }

    d->setRenderTarget(gfxState.backBuffer, gfxState.depthSurface);
    d->beginScene();
    inScene = true;

    // The screen size may have changed since the last frame, so the default window is fitted again
    // before the current viewport and window are applied.
    resizeDefaultWindow();
    if (currentViewport) {
        currentViewport->setWindow(currentWindow);
        if (currentWindow)
            currentWindow->apply();
    }

    d->setMaterial(defaultMaterialRecord);

    for (int32_t& c : frameCounters)
        c = 0;
    // Selections do not carry over from one frame to the next: material, font, texture and team
    // palette must be chosen again after each frame start.
    currentMaterial = nullptr;
    currentFont = nullptr;
    currentTexture = nullptr;
    teamPalette = -1;

    resetStateStack();
    applyDefaultStates();
    setFiltering(1);

    // Together with the test in endFrame this makes four behaviours: mode 0 clears and presents,
    // mode 1 does neither, so the picture builds up, mode 2 clears without presenting, and mode 3
    // clears and presents. Modes other than 0 also select the default window.
    switch (presentMode) {
    case 0:
        clear(false);
        break;
    case 1:
        selectWindow(defaultWindow);
        break;
    default:
        selectWindow(defaultWindow);
        clear(false);
        break;
    }
}

void oxCDX8RenderContext::endFrame() {
    gfxDevice* d = gfxState.device;
    if (!d)
        return;
    // The cursor is drawn last, over the finished picture, and before endScene because it needs
    // the open scene.
    drawCursor();
    if (inScene) {
        d->endScene();
        inScene = false;
    }
    // Nothing is presented while the animator's frame count is still 0.
    if (oxCAnimator::getFrameCount() != 0 && presentMode != 1 && presentMode != 2 && display)
        display->present();
    setDepthMode(3);
    setRenderMode(1);
}

// The clear runs under depth mode 3, and the caller's depth mode is put back afterwards.
// `depthOnly` is passed on to the display along with the background colour.
void oxCDX8RenderContext::clear(bool depthOnly) {
    const int32_t saved = depthMode;
    setDepthMode(3);
    if (display)
        display->clear(backgroundColour.getARGB(), depthOnly);
    setDepthMode(saved);
}

// --- display modes --------------------------------------------------------------------------

oxImagePixelFormat oxCDX8RenderContext::getScreenPixelFormat() {
    if (screenPixelFormat != OX_PIXEL_UNKNOWN || !gfxState.device)
        return screenPixelFormat;
    const gfxFormat f = gfxState.presentParams.backBufferFormat;
    oxImagePixelFormat p = gfxState.engineFormatOf(f);
    if (p == OX_PIXEL_UNKNOWN) {
        switch (f) {
        case gfxFmtX8R8G8B8:
            p = OX_PIXEL_X8R8G8B8;
            break;
        case gfxFmtR5G6B5:
            p = OX_PIXEL_R5G6B5;
            break;
        case gfxFmtX1R5G5B5:
            p = OX_PIXEL_X1R5G5B5;
            break;
        default:
            break;
        }
    }
    screenPixelFormat = p;
    return p;
}

int oxCDX8RenderContext::getMaxTextureSize() {
    return int(gfxState.caps.maxTextureHeight);
}

// Only releases and resets. Whatever the result, the caller must afterwards call
// restoreDeviceObjects and restoreVertexBufferFamily, and must have checked that a device exists.
gfxResult oxCDX8RenderContext::resetDevice(gfxPresentParams* params) {
    releaseDeviceObjects();
    releaseVertexBufferFamily();
    return gfxState.device->reset(params);
}

// Applies the selected adapter's record, which the caller may have edited through selectAdapter.
// Fonts, textures, materials and images are destroyed even when the parameters turn out equal, so
// pointers to them held outside are invalid afterwards.
void oxCDX8RenderContext::changeMode() {
    gfxDevice* d = gfxState.device;
    if (!d || !display)
        return;
    // A reset must not fall inside a scene, so an open one is ended here and begun again at the
    // end; a caller in mid-frame can then go on drawing.
    const bool wasInScene = inScene;
    if (inScene) {
        d->endScene();
        inScene = false;
    }
    releaseDeviceObjects();

    // The engine makes again what it needs of these; a family whose destroy refuses its first
    // item would otherwise never empty.
    while (fonts.count > 0 && destroyFont(fonts[0])) {
    }
    while (textures.count > 0 && destroyTexture(textures[0])) {
    }
    while (materials.count > 0 && destroyMaterial(materials[0])) {
    }
    while (images.count > 0 && destroyImage(images[0])) {
    }

    gfxState.previousParams = gfxState.presentParams;
    const oxAdapterRecord& record = adapters[selectedAdapter];
    gfxPresentParams next = display->modeParams(record);
    gfxState.mipMaps = record.mipMapping != 0;

    setCachedRenderState(gfxRsDitherEnable, 0);

    if (!(next == gfxState.presentParams)) {
        destroyCursorTexture();
        // Default-pool vertex buffers of the family would make the reset fail as well.
        gfxState.presentParams = next;
        if (gfxFailed(resetDevice(&gfxState.presentParams))) {
            // The old parameters go back into `presentParams` before the second reset, so the
            // screen size read below describes the mode in force, not the one refused.
            gfxState.presentParams = gfxState.previousParams;
            d->reset(&gfxState.presentParams);
        }
        screenWidth = int32_t(gfxState.presentParams.backBufferWidth);
        screenHeight = int32_t(gfxState.presentParams.backBufferHeight);
        resizeDefaultWindow();
        d->getViewport(&gfxState.viewport);
        screenPixelFormat = OX_PIXEL_UNKNOWN;
        for (int i = 0; i < 4; ++i) {
            d->beginScene();
            display->clear(0, false);
            d->endScene();
            display->present();
        }
        restoreDeviceObjects();
        restoreVertexBufferFamily();
    } else {
        // No reset is needed here, but the device objects were released above and still have to be
        // made again.
        restoreDeviceObjects();
    }

    currentFont = nullptr;
    // A value other than 1 makes the next call count as a change.
    filtering = 0;
    setFiltering(1);
    applyDefaultStates();
    if (wasInScene) {
        d->beginScene();
        inScene = true;
    }
}

void oxCDX8RenderContext::setAntialiasing(bool on) {
    const oxAdapterRecord& record = adapters[selectedAdapter];
    if (!record.multisampleSupported || !record.antialiasing)
        return;
    gfxDevice* d = gfxState.device;
    if (!d)
        return;
    const bool wasInScene = inScene;
    if (inScene) {
        d->endScene();
        inScene = false;
    }
    const gfxPresentParams kept = gfxState.presentParams;
    gfxState.presentParams.multiSampleType = on ? 4 : 0;
    // Direct3D 8 allows multisampling only with the discard swap effect, so the two fields have to
    // change together.
    gfxState.presentParams.swapEffect = on ? gfxSwapDiscard : gfxSwapFlip;
    // A device that cannot take the new parameters keeps the old ones rather than staying lost
    // for good (every frame start would retry the same failing reset).
    if (gfxFailed(resetDevice(&gfxState.presentParams))) {
        gfxState.presentParams = kept;
        d->reset(&gfxState.presentParams);
    }
    restoreDeviceObjects();
    restoreVertexBufferFamily();
    if (wasInScene) {
        d->beginScene();
        inScene = true;
    }
}

// --- adapters -----------------------------------------------------------------------------

oxAdapterRecord* oxCDX8RenderContext::selectAdapter(int index) {
    if (index < 0 || index >= adapterCount)
        return nullptr;
    selectedAdapter = index;
    gfxState.adapter = uint32_t(index);
    return &adapters[index];
}

int oxCDX8RenderContext::getNumAdapters() {
    return adapterCount;
}

const char* oxCDX8RenderContext::getAdapterDescription(int index) {
    if (index < 0 || index >= adapterCount || !adapters[index].description)
        return "";
    return adapters[index].description;
}

const char* oxCDX8RenderContext::getDriverInfo(int) {
    return "super duper\nfunky dunky\ndirectx8\nmega card\n\n";
}

void oxCDX8RenderContext::setWindowHandle(void* window) {
    windowHandle = static_cast<winWindow*>(window);
    gfxState.deviceWindow = windowHandle;
}

// --- gamma --------------------------------------------------------------------------------

void oxCDX8RenderContext::setGamma(float factor) {
    float v = 0.0f;
    for (int i = 0; i < 256; ++i) {
        float c = v;
        // Written as a negated test so that a NaN also becomes 0, before the conversion to an
        // integer.
        if (!(c >= 0.0f))
            c = 0.0f;
        if (c > 255.99998f)
            c = 255.99998f;
        const uint16_t entry = uint16_t(int32_t(c * 256.0f));
        gammaRamp.red[i] = gammaRamp.green[i] = gammaRamp.blue[i] = entry;
        v += factor;
    }
    if (gfxState.device)
        gfxState.device->setGammaRamp(gfxGammaNoCalibration, gammaRamp);
}

// --- plain settings -----------------------------------------------------------------------

int oxCDX8RenderContext::getWindowWidth() {
    return currentWindow ? currentWindow->getWidth() : 0;
}

int oxCDX8RenderContext::getWindowHeight() {
    return currentWindow ? currentWindow->getHeight() : 0;
}

// Like the setters below, this only ever raises the pending flag: setting an equal value must not
// cancel a change still waiting to be applied.
void oxCDX8RenderContext::setBackgroundColour(const oxCColour& colour) {
    if (colour != backgroundColour)
        pendingStates = true;
    backgroundColour = colour;
}

void oxCDX8RenderContext::setColour(const oxCColour& colour) {
    if (colour != drawingColour)
        pendingStates = true;
    drawingColour = colour;
}

void oxCDX8RenderContext::setPresentMode(int mode) {
    if (mode != presentMode)
        pendingStates = true;
    presentMode = mode;
}

void oxCDX8RenderContext::setStoredMode1(int mode) {
    if (mode != storedMode1)
        pendingStates = true;
    storedMode1 = mode;
}

void oxCDX8RenderContext::setStoredMode2(int mode) {
    if (mode != storedMode2)
        pendingStates = true;
    storedMode2 = mode;
}

void oxCDX8RenderContext::setFogMode(int mode) {
    if (mode != fogMode)
        pendingStates = true;
    fogMode = mode;
}

// --- team palettes ------------------------------------------------------------------------

const oxDX8TeamPalette* oxCDX8RenderContext::getTeamPaletteTable() const {
    if (teamPalette < 0 || teamPalette >= teamPalettes.count)
        return nullptr;
    return teamPalettes[teamPalette];
}

// Indices past the end take the last palette: with three palettes, 5 selects 2, while -4, or any
// index when the list is empty, selects none (-1). The states become pending even if the choice is
// the same.
void oxCDX8RenderContext::setTeamPalette(int index) {
    if (teamPalettes.count == 0 || index < 0)
        teamPalette = -1;
    else
        teamPalette = index < teamPalettes.count - 1 ? index : teamPalettes.count - 1;
    pendingStates = true;
}

void oxCDX8RenderContext::clearTeamPalettes() {
    for (int i = 0; i < teamPalettes.count; ++i)
        delete teamPalettes[i];
    teamPalettes.count = 0;
    teamPalette = -1;
}

// Copies the colours, so the caller keeps its palette and later changes to it have no effect here.
// The alpha goes into the entry's `flags` byte.
void oxCDX8RenderContext::addTeamPalette(oxCPalette* palette) {
    if (!palette)
        return;
    auto* table = new oxDX8TeamPalette;
    for (int i = 0; i < 8; ++i) {
        const oxCColour c = palette->getColour(i);
        table->entries[i].red = uint8_t(c.getRed());
        table->entries[i].green = uint8_t(c.getGreen());
        table->entries[i].blue = uint8_t(c.getBlue());
        table->entries[i].flags = uint8_t(c.getAlpha());
    }
    // A negative result means the list did not take the table, so it is still owned here and has
    // to be deleted.
    if (teamPalettes.add(table) < 0)
        delete table;
}
