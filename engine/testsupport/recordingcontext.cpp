// The recording render context.
#include "recordingcontext.h"

#include "oxpixelconversion.h"

#include "recordingfont.h"
#include "recordingimage.h"
#include "recordingmaterial.h"
#include "recordingmesh.h"
#include "recordingtexture.h"
#include "recordingvertexbuffer.h"
#include "recordingviewport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace oxtest {

namespace {

const char* const kObject = "context";

template <class T>
T* findIn(const std::vector<T*>& list, const oxCName& name) {
    for (T* item : list)
        if (item->getName() == name)
            return item;
    return nullptr;
}

// Negative: the current object; past the end: null.
template <class T>
T* getIn(const std::vector<T*>& list, int index, T* current) {
    if (index < 0)
        return current;
    return index < int(list.size()) ? list[size_t(index)] : nullptr;
}

template <class T>
T* itemIn(const std::vector<T*>& list, int index) {
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

// Removes every occurrence and deletes the object. An object the context does not hold is
// noted and left alone: deleting it could only be a second deletion.
template <class T>
bool destroyIn(CallLog& log, std::vector<T*>& list, T* object, const char* op) {
    if (!object)
        return false;
    if (std::find(list.begin(), list.end(), object) == list.end()) {
        log.noteProblem("%s: the object is not one of the context's", op);
        return true;
    }
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    delete object;
    return true;
}

template <class T>
void deleteAll(std::vector<T*>& list) {
    for (T* item : list)
        delete item;
    list.clear();
}

} // namespace

// --- construction -------------------------------------------------------------------------

RecordingContext::RecordingContext() {
    CallLog::Scope quiet(log_);
    defaultWindow_ = new RecordingWindow(this, oxCName("_DEFAULTWINDOW"));
    windows_.push_back(defaultWindow_);
    defaultMaterial_ = new RecordingMaterial(this, oxCName("_DEFAULTMATERIAL"));
    materials_.push_back(defaultMaterial_);
    adapters_.resize(1);
    oxAdapterRecord& adapter = adapters_[0];
    adapter.setDescription("Recording adapter");
    adapter.screen32Supported = 1;
    adapter.mipMapsSupported = 1;
    adapter.probed = 1;
    adapter.addMode(800, 600, 16);
    adapter.addMode(1024, 768, 32);
    enabled_ = true;
}

RecordingContext::~RecordingContext() {
    CallLog::Scope quiet(log_);
    destroyAll();
}

void RecordingContext::destroyAll() {
    deleteAll(viewports_);
    deleteAll(windows_);
    deleteAll(textures_);
    deleteAll(fonts_);
    deleteAll(materials_);
    deleteAll(meshes_);
    deleteAll(vertexBuffers_);
    deleteAll(images_);
    currentWindow_ = defaultWindow_ = nullptr;
    currentViewport_ = nullptr;
    currentFont_ = nullptr;
    currentTexture_ = nullptr;
    currentMaterial_ = defaultMaterial_ = nullptr;
    cursorImage_ = nullptr;
    fanBuffer_ = nullptr;
    lastFanBuffer_ = nullptr;
}

// --- helpers ------------------------------------------------------------------------------

Call* RecordingContext::record(const char* op) { return log_.record(this, kObject, op); }

Call* RecordingContext::record(const char* op, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Call* c = log_.recordV(this, kObject, op, format, args);
    va_end(args);
    return c;
}

void RecordingContext::noteDrawState(Call* call) {
    if (!call)
        return;
    call->drawing = true;
    call->material = currentMaterial_;
    call->texture = currentTexture_;
    call->font = currentFont_;
    call->teamPalette = teamPalette_;
    call->depthMode = depthMode_;
    if (currentViewport_) {
        call->hasWorld = true;
        call->world = currentViewport_->world();
    }
}

Call* RecordingContext::recordDraw(const char* op) {
    Call* c = record(op);
    noteDrawState(c);
    return c;
}

Call* RecordingContext::recordDraw(const char* op, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Call* c = log_.recordV(this, kObject, op, format, args);
    va_end(args);
    noteDrawState(c);
    return c;
}

void RecordingContext::reportError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportedErrors_.push_back(text);
    if (errorCallback_)
        errorCallback_(text);
}

void RecordingContext::setScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 0);
    screenHeight_ = std::max(height, 0);
    if (defaultWindow_)
        defaultWindow_->place(0, 0, screenWidth_, screenHeight_);
}

oxCWindow* RecordingContext::defaultWindow() const { return defaultWindow_; }

oxCDeviceMaterial* RecordingContext::defaultMaterial() const { return defaultMaterial_; }

bool RecordingContext::isPixelFormatSupported(oxImagePixelFormat format) const {
    switch (format) {
    case OX_PIXEL_X8R8G8B8:
    case OX_PIXEL_A8R8G8B8:
    case OX_PIXEL_X1R5G5B5:
    case OX_PIXEL_R5G6B5:
    case OX_PIXEL_A1R5G5B5:
    case OX_PIXEL_A4R4G4B4:
        return true;
    default:
        return false;
    }
}

// The chains of candidates the driver walks until the device supports one.
oxImagePixelFormat RecordingContext::resolveTextureFormat(oxImagePixelFormat format) {
    const bool wide = !adapters_.empty() && adapters_[0].textureDepth == 32;
    return oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, format, wide, screenPixelFormat(),
                                [this](oxImagePixelFormat f) { return isPixelFormatSupported(f); });
}

oxImagePixelFormat RecordingContext::resolveImageFormat(oxImagePixelFormat format) {
    const bool wide = !adapters_.empty() && adapters_[0].textureDepth == 32;
    return oxResolvePixelFormat(oxPixelFormatChain::IMAGE, format, wide, screenPixelFormat(),
                                [this](oxImagePixelFormat f) { return isPixelFormatSupported(f); });
}

void RecordingContext::applyDefaultStates() {
    setDepthMode(5);
    setStoredMode1(0);
    setClipping(1, 255);
    setFogMode(0);
    setStoredMode2(2);
    setColour(oxCColour(255, 255, 255, 255));
}

// --- set-up and frame ---------------------------------------------------------------------

void RecordingContext::setRenderMode(int mode) {
    CallLog::Scope scope(log_);
    record("setRenderMode", "%d", mode);
    if (mode == renderMode_ && !pending_)
        return;
    switch (mode) {
    case 1:
        pending_ = true;
        break;
    case 2:
        currentMaterial_ = nullptr;
        applyDefaultStates();
        setFiltering(scaleX_ != 1.0f ? 1 : 0);
        setClipping(0, 255);
        setDepthMode(3);
        pending_ = false;
        break;
    case 0:
    case 3:
        setClipping(0, 255);
        setDepthMode(3);
        selectFont(nullptr);
        pending_ = false;
        break;
    default:
        break;
    }
    renderMode_ = mode;
}

void RecordingContext::reserved1(int unused) {
    CallLog::Scope scope(log_);
    record("reserved1", "%d", unused);
}

int RecordingContext::getMaxTextureSize() {
    CallLog::Scope scope(log_);
    record("getMaxTextureSize");
    return 2048;
}

int RecordingContext::setErrorCallback(oxErrorCallback callback) {
    CallLog::Scope scope(log_);
    if (Call* c = record("setErrorCallback"))
        c->pointers.push_back(reinterpret_cast<const void*>(callback));
    errorCallback_ = callback;
    return 1;
}

bool RecordingContext::open(void* window, int width, int height, int unused,
                            bool virtualCoordinates, int virtualWidth, int virtualHeight) {
    CallLog::Scope scope(log_);
    if (Call* c = record("open", "%d,%d,%d,%d,%d,%d", width, height, unused,
                         int(virtualCoordinates), virtualWidth, virtualHeight))
        c->pointers.push_back(window);
    windowHandle_ = window;
    setGamma(1.0f);
    if (defaultWindow_)
        defaultWindow_->place(0, 0, screenWidth_, screenHeight_);
    virtual_ = virtualCoordinates;
    if (virtual_) {
        virtualWidth_ = virtualWidth;
        virtualHeight_ = virtualHeight;
    }
    scaleX_ = scaleY_ = 1.0f;
    currentViewport_ = nullptr;
    setPresentMode(0);
    applyDefaultStates();
    setFiltering(1);
    setCursor(2, nullptr);
    cursorX_ = screenWidth_ / 2;
    cursorY_ = screenHeight_ / 2;
    open_ = true;
    return true;
}

void RecordingContext::close() {
    CallLog::Scope scope(log_);
    record("close");
    while (!images_.empty())
        destroyImage(images_.front());
    open_ = false;
}

bool RecordingContext::isEngineFlagSet() {
    CallLog::Scope scope(log_);
    record("isEngineFlagSet");
    return engineFlag_;
}

bool RecordingContext::setEngineFlag() {
    CallLog::Scope scope(log_);
    record("setEngineFlag");
    if (!enabled_)
        return false;
    const bool was = engineFlag_;
    engineFlag_ = true;
    return was;
}

bool RecordingContext::clearEngineFlag() {
    CallLog::Scope scope(log_);
    record("clearEngineFlag");
    if (!enabled_)
        return false;
    const bool was = engineFlag_;
    engineFlag_ = false;
    return was;
}

void RecordingContext::beginFrame() {
    CallLog::Scope scope(log_);
    record("beginFrame");
    if (inFrame_)
        log_.noteProblem("beginFrame: the previous frame was not ended");
    inFrame_ = true;
    if (defaultWindow_)
        defaultWindow_->place(0, 0, screenWidth_, screenHeight_);
    if (currentViewport_)
        currentViewport_->setWindow(currentWindow_);
    std::fill(std::begin(frameCounters_), std::end(frameCounters_), 0);
    currentMaterial_ = nullptr;
    currentFont_ = nullptr;
    currentTexture_ = nullptr;
    teamPalette_ = -1;
    resetStateStack();
    applyDefaultStates();
    setFiltering(1);
    switch (presentMode_) {
    case 0:
        clear(false);
        break;
    case 1:
        selectWindow(nullptr);
        break;
    default:
        selectWindow(nullptr);
        clear(false);
        break;
    }
}

void RecordingContext::setRenderMode3d() {
    CallLog::Scope scope(log_);
    record("setRenderMode3d");
    setRenderMode(1);
}

void RecordingContext::endFrame() {
    CallLog::Scope scope(log_);
    record("endFrame");
    if (!inFrame_)
        log_.noteProblem("endFrame without beginFrame");
    inFrame_ = false;
    ++frames_;
    setDepthMode(3);
    setRenderMode(1);
}

void RecordingContext::finish() {
    CallLog::Scope scope(log_);
    record("finish");
}

int32_t* RecordingContext::getFrameStatistics() {
    CallLog::Scope scope(log_);
    record("getFrameStatistics");
    return frameCounters_;
}

int RecordingContext::getScreenWidth() {
    CallLog::Scope scope(log_);
    record("getScreenWidth");
    return screenWidth_;
}

int RecordingContext::getScreenHeight() {
    CallLog::Scope scope(log_);
    record("getScreenHeight");
    return screenHeight_;
}

oxImagePixelFormat RecordingContext::getScreenPixelFormat() {
    CallLog::Scope scope(log_);
    record("getScreenPixelFormat");
    return screenPixelFormat();
}

// --- windows ------------------------------------------------------------------------------

int RecordingContext::getNumWindows() {
    CallLog::Scope scope(log_);
    record("getNumWindows");
    return int(windows_.size());
}

oxCWindow* RecordingContext::createWindow(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createWindow", "%s", name.getString());
    auto* window = new RecordingWindow(this, name);
    windows_.push_back(window);
    if (c)
        c->pointers.push_back(window);
    return window;
}

bool RecordingContext::destroyWindow(oxCWindow* window) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyWindow"))
        c->pointers.push_back(window);
    auto* w = static_cast<RecordingWindow*>(window);
    if (w && std::find(windows_.begin(), windows_.end(), w) != windows_.end()) {
        // Viewports drawing into the window let go of it rather than keep a dangling pointer.
        for (RecordingViewport* v : viewports_)
            v->forgetWindow(w);
        if (defaultWindow_ == w)
            defaultWindow_ = nullptr;
        if (currentWindow_ == w)
            currentWindow_ = defaultWindow_;
    }
    return destroyIn(log_, windows_, w, "destroyWindow");
}

bool RecordingContext::selectWindow(oxCWindow* window) {
    CallLog::Scope scope(log_);
    if (Call* c = record("selectWindow"))
        c->pointers.push_back(window);
    RecordingWindow* w = window ? static_cast<RecordingWindow*>(window) : defaultWindow_;
    currentWindow_ = w;
    if (!w)
        return true;
    w->apply();
    if (virtual_ && virtualWidth_ > 0 && virtualHeight_ > 0) {
        scaleX_ = float(w->width()) / float(virtualWidth_);
        scaleY_ = float(w->height()) / float(virtualHeight_);
    } else {
        scaleX_ = scaleY_ = 1.0f;
    }
    return true;
}

oxCWindow* RecordingContext::findWindow(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findWindow", "%s", name.getString());
    return findIn(windows_, name);
}

oxCWindow* RecordingContext::getWindow(int index) {
    CallLog::Scope scope(log_);
    record("getWindow", "%d", index);
    return getIn(windows_, index, currentWindow_);
}

// --- viewports ----------------------------------------------------------------------------

int RecordingContext::getNumViewports() {
    CallLog::Scope scope(log_);
    record("getNumViewports");
    return int(viewports_.size());
}

oxCViewport* RecordingContext::createViewport(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createViewport", "%s", name.getString());
    auto* viewport = new RecordingViewport(this, name, defaultWindow_);
    viewports_.push_back(viewport);
    if (c)
        c->pointers.push_back(viewport);
    return viewport;
}

bool RecordingContext::destroyViewport(oxCViewport* viewport) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyViewport"))
        c->pointers.push_back(viewport);
    auto* v = static_cast<RecordingViewport*>(viewport);
    if (v && currentViewport_ == v &&
        std::find(viewports_.begin(), viewports_.end(), v) != viewports_.end())
        currentViewport_ = nullptr;
    return destroyIn(log_, viewports_, v, "destroyViewport");
}

bool RecordingContext::selectViewport(oxCViewport* viewport) {
    CallLog::Scope scope(log_);
    if (Call* c = record("selectViewport"))
        c->pointers.push_back(viewport);
    if (!viewport)
        return false;
    auto* v = static_cast<RecordingViewport*>(viewport);
    if (v == currentViewport_)
        return true;
    if (currentViewport_)
        currentViewport_->clearLights();
    v->clearLights();
    selectWindow(v->getWindow());
    currentViewport_ = v;
    v->setClipMask(255);
    return true;
}

oxCViewport* RecordingContext::findViewport(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findViewport", "%s", name.getString());
    return findIn(viewports_, name);
}

oxCViewport* RecordingContext::getViewport(int index) {
    CallLog::Scope scope(log_);
    record("getViewport", "%d", index);
    return getIn(viewports_, index, currentViewport_);
}

// --- textures -----------------------------------------------------------------------------

int RecordingContext::getNumTextures() {
    CallLog::Scope scope(log_);
    record("getNumTextures");
    return int(textures_.size());
}

oxCDeviceTexture* RecordingContext::createTexture(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createTexture", "%s", name.getString());
    auto* texture = new RecordingTexture(this, name);
    textures_.push_back(texture);
    if (c)
        c->pointers.push_back(texture);
    return texture;
}

bool RecordingContext::destroyTexture(oxCDeviceTexture* texture) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyTexture"))
        c->pointers.push_back(texture);
    auto* t = static_cast<RecordingTexture*>(texture);
    if (t && currentTexture_ == t &&
        std::find(textures_.begin(), textures_.end(), t) != textures_.end())
        currentTexture_ = nullptr;
    return destroyIn(log_, textures_, t, "destroyTexture");
}

bool RecordingContext::selectTexture(oxCDeviceTexture* texture) {
    CallLog::Scope scope(log_);
    if (Call* c = record("selectTexture"))
        c->pointers.push_back(texture);
    if (!texture) {
        currentTexture_ = nullptr;
        return false;
    }
    texture->select();
    currentTexture_ = static_cast<RecordingTexture*>(texture);
    return true;
}

oxCDeviceTexture* RecordingContext::findTexture(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findTexture", "%s", name.getString());
    return findIn(textures_, name);
}

oxCDeviceTexture* RecordingContext::getTexture(int index) {
    CallLog::Scope scope(log_);
    record("getTexture", "%d", index);
    return getIn(textures_, index, currentTexture_);
}

// --- fonts --------------------------------------------------------------------------------

int RecordingContext::getNumFonts() {
    CallLog::Scope scope(log_);
    record("getNumFonts");
    return int(fonts_.size());
}

oxCFont* RecordingContext::createFont(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createFont", "%s", name.getString());
    auto* font = new RecordingFont(this, name);
    fonts_.push_back(font);
    if (c)
        c->pointers.push_back(font);
    return font;
}

bool RecordingContext::destroyFont(oxCFont* font) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyFont"))
        c->pointers.push_back(font);
    auto* f = static_cast<RecordingFont*>(font);
    if (f && currentFont_ == f && std::find(fonts_.begin(), fonts_.end(), f) != fonts_.end())
        currentFont_ = nullptr;
    return destroyIn(log_, fonts_, f, "destroyFont");
}

bool RecordingContext::selectFont(oxCFont* font) {
    CallLog::Scope scope(log_);
    if (Call* c = record("selectFont"))
        c->pointers.push_back(font);
    auto* f = static_cast<RecordingFont*>(font);
    if (!f) {
        currentFont_ = nullptr;
    } else if (f != currentFont_) {
        currentFont_ = f;
        f->prepare();
    }
    return true;
}

oxCFont* RecordingContext::findFont(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findFont", "%s", name.getString());
    return findIn(fonts_, name);
}

oxCFont* RecordingContext::getFont(int index) {
    CallLog::Scope scope(log_);
    record("getFont", "%d", index);
    return getIn(fonts_, index, currentFont_);
}

// --- materials ----------------------------------------------------------------------------

int RecordingContext::getNumMaterials() {
    CallLog::Scope scope(log_);
    record("getNumMaterials");
    return int(materials_.size());
}

oxCDeviceMaterial* RecordingContext::createMaterial(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createMaterial", "%s", name.getString());
    auto* material = new RecordingMaterial(this, name);
    materials_.push_back(material);
    if (c)
        c->pointers.push_back(material);
    return material;
}

bool RecordingContext::destroyMaterial(oxCDeviceMaterial* material) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyMaterial"))
        c->pointers.push_back(material);
    auto* m = static_cast<RecordingMaterial*>(material);
    if (m && std::find(materials_.begin(), materials_.end(), m) != materials_.end()) {
        if (currentMaterial_ == m)
            currentMaterial_ = nullptr;
        if (defaultMaterial_ == m)
            defaultMaterial_ = nullptr;
    }
    return destroyIn(log_, materials_, m, "destroyMaterial");
}

bool RecordingContext::selectMaterial(oxCDeviceMaterial* material) {
    CallLog::Scope scope(log_);
    if (Call* c = record("selectMaterial"))
        c->pointers.push_back(material);
    if (!material)
        return false;
    auto* m = static_cast<RecordingMaterial*>(material);
    if (m != currentMaterial_ || pending_) {
        currentMaterial_ = m;
        m->select();
        pending_ = true;
    }
    if (m->takeChanged())
        pending_ = true;
    return true;
}

oxCDeviceMaterial* RecordingContext::findMaterial(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findMaterial", "%s", name.getString());
    return findIn(materials_, name);
}

oxCDeviceMaterial* RecordingContext::getMaterial(int index) {
    CallLog::Scope scope(log_);
    record("getMaterial", "%d", index);
    return getIn(materials_, index, currentMaterial_);
}

// --- meshes, vertex buffers, images -------------------------------------------------------

int RecordingContext::getNumMeshes() {
    CallLog::Scope scope(log_);
    record("getNumMeshes");
    return int(meshes_.size());
}

oxCDeviceMesh* RecordingContext::createMesh(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createMesh", "%s", name.getString());
    auto* mesh = new RecordingMesh(this, name);
    mesh->setFlags(1); // a new device mesh carries format option bit 1
    meshes_.push_back(mesh);
    if (c)
        c->pointers.push_back(mesh);
    return mesh;
}

bool RecordingContext::destroyMesh(oxCDeviceMesh* mesh) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyMesh"))
        c->pointers.push_back(mesh);
    return destroyIn(log_, meshes_, static_cast<RecordingMesh*>(mesh), "destroyMesh");
}

oxCDeviceMesh* RecordingContext::findMesh(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findMesh", "%s", name.getString());
    return findIn(meshes_, name);
}

oxCDeviceMesh* RecordingContext::getMesh(int index) {
    CallLog::Scope scope(log_);
    record("getMesh", "%d", index);
    return itemIn(meshes_, index);
}

int RecordingContext::getNumVertexBuffers() {
    CallLog::Scope scope(log_);
    record("getNumVertexBuffers");
    return int(vertexBuffers_.size());
}

oxCDeviceVertexBuffer* RecordingContext::createVertexBuffer(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createVertexBuffer", "%s", name.getString());
    auto* buffer = new RecordingVertexBuffer(this, name);
    vertexBuffers_.push_back(buffer);
    if (c)
        c->pointers.push_back(buffer);
    return buffer;
}

bool RecordingContext::destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyVertexBuffer"))
        c->pointers.push_back(buffer);
    auto* b = static_cast<RecordingVertexBuffer*>(buffer);
    if (b && std::find(vertexBuffers_.begin(), vertexBuffers_.end(), b) != vertexBuffers_.end()) {
        if (fanBuffer_ == b)
            fanBuffer_ = nullptr;
        if (lastFanBuffer_ == b)
            lastFanBuffer_ = nullptr;
    }
    return destroyIn(log_, vertexBuffers_, b, "destroyVertexBuffer");
}

oxCDeviceVertexBuffer* RecordingContext::findVertexBuffer(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findVertexBuffer", "%s", name.getString());
    return findIn(vertexBuffers_, name);
}

oxCDeviceVertexBuffer* RecordingContext::getVertexBuffer(int index) {
    CallLog::Scope scope(log_);
    record("getVertexBuffer", "%d", index);
    return itemIn(vertexBuffers_, index);
}

int RecordingContext::getNumImages() {
    CallLog::Scope scope(log_);
    record("getNumImages");
    return int(images_.size());
}

oxCImage* RecordingContext::createImage(const oxCName& name) {
    CallLog::Scope scope(log_);
    Call* c = record("createImage", "%s", name.getString());
    auto* image = new RecordingImage(this, name);
    images_.push_back(image);
    if (c)
        c->pointers.push_back(image);
    return image;
}

bool RecordingContext::destroyImage(oxCImage* image) {
    CallLog::Scope scope(log_);
    if (Call* c = record("destroyImage"))
        c->pointers.push_back(image);
    auto* i = static_cast<RecordingImage*>(image);
    if (i && cursorImage_ == i && std::find(images_.begin(), images_.end(), i) != images_.end())
        cursorImage_ = nullptr;
    return destroyIn(log_, images_, i, "destroyImage");
}

oxCImage* RecordingContext::findImage(const oxCName& name) {
    CallLog::Scope scope(log_);
    record("findImage", "%s", name.getString());
    return findIn(images_, name);
}

oxCImage* RecordingContext::getImage(int index) {
    CallLog::Scope scope(log_);
    record("getImage", "%d", index);
    return itemIn(images_, index);
}

// --- settings and states ------------------------------------------------------------------

int RecordingContext::getWindowWidth() {
    CallLog::Scope scope(log_);
    record("getWindowWidth");
    return currentWindow_ ? currentWindow_->width() : 0;
}

int RecordingContext::getWindowHeight() {
    CallLog::Scope scope(log_);
    record("getWindowHeight");
    return currentWindow_ ? currentWindow_->height() : 0;
}

const oxCColour& RecordingContext::getBackgroundColour() {
    CallLog::Scope scope(log_);
    record("getBackgroundColour");
    return backgroundColour_;
}

void RecordingContext::setBackgroundColour(const oxCColour& colour) {
    CallLog::Scope scope(log_);
    record("setBackgroundColour", "%08x", colour.getARGB());
    if (colour != backgroundColour_)
        pending_ = true;
    backgroundColour_ = colour;
}

const oxCColour& RecordingContext::getColour() {
    CallLog::Scope scope(log_);
    record("getColour");
    return colour_;
}

void RecordingContext::setColour(const oxCColour& colour) {
    CallLog::Scope scope(log_);
    record("setColour", "%08x", colour.getARGB());
    if (colour != colour_)
        pending_ = true;
    colour_ = colour;
}

int RecordingContext::getPresentMode() {
    CallLog::Scope scope(log_);
    record("getPresentMode");
    return presentMode_;
}

void RecordingContext::setPresentMode(int mode) {
    CallLog::Scope scope(log_);
    record("setPresentMode", "%d", mode);
    if (mode != presentMode_)
        pending_ = true;
    presentMode_ = mode;
}

int RecordingContext::getDepthMode() {
    CallLog::Scope scope(log_);
    record("getDepthMode");
    return depthMode_;
}

void RecordingContext::setDepthMode(int mode) {
    CallLog::Scope scope(log_);
    record("setDepthMode", "%d", mode);
    if (mode == 8) {
        switch (depthMode_) {
        case 1: mode = 2; break;
        case 2: mode = 1; break;
        case 4: mode = 6; break;
        case 6: mode = 4; break;
        default: break;
        }
    }
    depthMode_ = mode;
}

int RecordingContext::getFiltering() {
    CallLog::Scope scope(log_);
    record("getFiltering");
    return filtering_;
}

void RecordingContext::setFiltering(int filtering) {
    CallLog::Scope scope(log_);
    record("setFiltering", "%d", filtering);
    filtering_ = filtering;
}

int RecordingContext::getStoredMode1() {
    CallLog::Scope scope(log_);
    record("getStoredMode1");
    return storedMode1_;
}

void RecordingContext::setStoredMode1(int mode) {
    CallLog::Scope scope(log_);
    record("setStoredMode1", "%d", mode);
    if (mode != storedMode1_)
        pending_ = true;
    storedMode1_ = mode;
}

int RecordingContext::getClipping() {
    CallLog::Scope scope(log_);
    record("getClipping");
    return clipping_;
}

void RecordingContext::setClipping(int enable, int planeMask) {
    CallLog::Scope scope(log_);
    record("setClipping", "%d,%d", enable, planeMask);
    clipping_ = enable;
    if (currentViewport_)
        currentViewport_->setClipMask(uint32_t(planeMask));
}

int RecordingContext::getFogMode() {
    CallLog::Scope scope(log_);
    record("getFogMode");
    return fogMode_;
}

void RecordingContext::setFogMode(int mode) {
    CallLog::Scope scope(log_);
    record("setFogMode", "%d", mode);
    if (mode != fogMode_)
        pending_ = true;
    fogMode_ = mode;
}

void RecordingContext::setFog(const oxFogSettings* fog) {
    CallLog::Scope scope(log_);
    if (Call* c = record("setFog")) {
        c->pointers.push_back(fog);
        if (fog) {
            char text[128];
            std::snprintf(text, sizeof text, "%d,%08x,%g,%g,%g,%g", fog->mode,
                          fog->colour.getARGB(), double(fog->density), double(fog->distance),
                          double(fog->nearDistance), double(fog->farDistance));
            c->args = text;
        }
    }
    if (!fog) {
        log_.noteProblem("setFog: null settings");
        return;
    }
    setFogMode(fog->mode);
    fog_ = *fog;
    pending_ = true;
}

int RecordingContext::getStoredMode2() {
    CallLog::Scope scope(log_);
    record("getStoredMode2");
    return storedMode2_;
}

void RecordingContext::setStoredMode2(int mode) {
    CallLog::Scope scope(log_);
    record("setStoredMode2", "%d", mode);
    if (mode != storedMode2_)
        pending_ = true;
    storedMode2_ = mode;
}

void RecordingContext::resetStateStack() {
    CallLog::Scope scope(log_);
    record("resetStateStack");
    stateDepth_ = 0;
}

void RecordingContext::pushState(uint32_t flags) {
    CallLog::Scope scope(log_);
    record("pushState", "%u", flags);
    if (stateDepth_ >= 100) {
        reportError("State stack overflow!!");
        return;
    }
    StateEntry& e = stateStack_[stateDepth_];
    e.flags = flags;
    if (flags & OX_STATE_CLIPPING) {
        e.clipping = clipping_;
        e.mask = currentViewport_ ? int32_t(currentViewport_->clipMask()) : 255;
    }
    if (flags & OX_STATE_WORLD_MATRIX) {
        if (currentViewport_)
            e.world = currentViewport_->world();
        else
            e.world.identity();
    }
    ++stateDepth_;
}

void RecordingContext::popState() {
    CallLog::Scope scope(log_);
    record("popState");
    if (stateDepth_ == 0) {
        reportError("State stack underflow!!");
        return;
    }
    const StateEntry& e = stateStack_[--stateDepth_];
    if (e.flags & OX_STATE_CLIPPING)
        setClipping(e.clipping, e.mask);
    if ((e.flags & OX_STATE_WORLD_MATRIX) && currentViewport_)
        currentViewport_->setWorldMatrix(e.world);
}

// --- 2-D drawing --------------------------------------------------------------------------

void RecordingContext::drawPoint(int x, int y) {
    CallLog::Scope scope(log_);
    recordDraw("drawPoint", "%d,%d", x, y);
}

void RecordingContext::drawPoints(int count, const int32_t* xy) {
    CallLog::Scope scope(log_);
    std::string text = std::to_string(count);
    for (int i = 0; xy && i < count && i < 64; ++i)
        text += "," + std::to_string(xy[2 * i]) + " " + std::to_string(xy[2 * i + 1]);
    recordDraw("drawPoints", "%s", text.c_str());
}

void RecordingContext::drawLine(int x1, int y1, int x2, int y2) {
    CallLog::Scope scope(log_);
    recordDraw("drawLine", "%d,%d,%d,%d", x1, y1, x2, y2);
}

void RecordingContext::drawRectangle(int x, int y, int width, int height, bool filled) {
    CallLog::Scope scope(log_);
    recordDraw("drawRectangle", "%d,%d,%d,%d,%d", x, y, width, height, int(filled));
}

void RecordingContext::drawTexturedQuad(oxCBox2d screenBox, oxCBox2d textureBox,
                                        float angleDegrees) {
    CallLog::Scope scope(log_);
    recordDraw("drawTexturedQuad", "%g,%g,%g,%g,%g,%g,%g,%g,%g",
               double(screenBox.getMin().x), double(screenBox.getMin().y),
               double(screenBox.getMax().x), double(screenBox.getMax().y),
               double(textureBox.getMin().x), double(textureBox.getMin().y),
               double(textureBox.getMax().x), double(textureBox.getMax().y), double(angleDegrees));
}

void RecordingContext::drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, bool filled,
                                    bool fadeCorners) {
    CallLog::Scope scope(log_);
    recordDraw("drawTriangle", "%d,%d,%d,%d,%d,%d,%d,%d", x1, y1, x2, y2, x3, y3, int(filled),
               int(fadeCorners));
}

void RecordingContext::drawImage(int x, int y, oxCImage* image) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawImage", "%d,%d", x, y))
        c->pointers.push_back(image);
    if (!image)
        log_.noteProblem("drawImage: null image");
}

void RecordingContext::drawImageSection(int x, int y, oxCImage* image, int sourceX, int sourceY,
                                        int width, int height) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawImageSection", "%d,%d,%d,%d,%d,%d", x, y, sourceX, sourceY,
                             width, height))
        c->pointers.push_back(image);
    if (!image)
        log_.noteProblem("drawImageSection: null image");
}

void RecordingContext::drawCircle(int x, int y, int radius, bool filled) {
    CallLog::Scope scope(log_);
    recordDraw("drawCircle", "%d,%d,%d,%d", x, y, radius, int(filled));
}

void RecordingContext::drawEllipse(int x, int y, int radiusX, int radiusY, bool filled) {
    CallLog::Scope scope(log_);
    recordDraw("drawEllipse", "%d,%d,%d,%d,%d", x, y, radiusX, radiusY, int(filled));
}

void RecordingContext::print(int x, int y, const char* format, ...) {
    CallLog::Scope scope(log_);
    std::string text;
    if (format) {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text = buffer;
    }
    recordDraw("print", "%d,%d,%s", x, y, text.c_str());
}

// --- 3-D drawing --------------------------------------------------------------------------

void RecordingContext::drawPoint3d(const oxCVertex& point) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawPoint3d", "%s", vertexText(point).c_str()))
        c->vertices = {point};
    setRenderMode(1);
    pending_ = false;
}

void RecordingContext::drawLine3d(const oxCVertex& from, const oxCVertex& to) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawLine3d", "%s,%s", vertexText(from).c_str(),
                             vertexText(to).c_str()))
        c->vertices = {from, to};
    if (lineMode_ == 2) {
        setRenderMode(1);
        pending_ = false;
    }
}

void RecordingContext::reserved99(int unused) {
    CallLog::Scope scope(log_);
    record("reserved99", "%d", unused);
}

void RecordingContext::reserved100(int unused) {
    CallLog::Scope scope(log_);
    record("reserved100", "%d", unused);
}

void RecordingContext::addFan(int count, const uint16_t* indices, int unused) {
    CallLog::Scope scope(log_);
    std::string text = std::to_string(count) + "," + std::to_string(unused);
    for (int i = 0; indices && i < count && i < 64; ++i)
        text += (i ? " " : ",") + std::to_string(indices[i]);
    recordDraw("addFan", "%s", text.c_str());
    if (!fanBuffer_) {
        log_.noteProblem("addFan outside beginFans/endFans");
        return;
    }
    if (count < 0 || (count > 0 && !indices)) {
        log_.noteProblem("addFan: %d indices at %p", count, static_cast<const void*>(indices));
        return;
    }
    size_t total = 0;
    for (const auto& fan : fans_)
        total += fan.size();
    if (total + size_t(count) > 16384)
        log_.noteProblem("addFan: the batch exceeds 16384 indices");
    std::vector<uint16_t> fan(indices, indices + count);
    for (uint16_t i : fan)
        if (int(i) >= fanBuffer_->capacity()) {
            log_.noteProblem("addFan: index %d beyond the buffer's %d vertices", int(i),
                             fanBuffer_->capacity());
            break;
        }
    fans_.push_back(std::move(fan));
}

void RecordingContext::addTriangle3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) {
    CallLog::Scope scope(log_);
    if (Call* call = recordDraw("addTriangle3d", "%s,%s,%s", vertexText(a).c_str(),
                                vertexText(b).c_str(), vertexText(c).c_str()))
        call->vertices = {a, b, c};
    if (!inTriangles_)
        log_.noteProblem("addTriangle3d outside beginTriangles3d/endTriangles3d");
}

void RecordingContext::beginTriangles3d() {
    CallLog::Scope scope(log_);
    recordDraw("beginTriangles3d");
    setRenderMode(1);
    pending_ = false;
    inTriangles_ = true;
}

void RecordingContext::endTriangles3d() {
    CallLog::Scope scope(log_);
    recordDraw("endTriangles3d");
    inTriangles_ = false;
}

void RecordingContext::drawQuad3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c,
                                  const oxCVertex& d) {
    CallLog::Scope scope(log_);
    if (Call* call = recordDraw("drawQuad3d", "%s,%s,%s,%s", vertexText(a).c_str(),
                                vertexText(b).c_str(), vertexText(c).c_str(),
                                vertexText(d).c_str()))
        call->vertices = {a, b, c, d};
    setRenderMode(1);
    pending_ = false;
}

void RecordingContext::drawMesh(oxCMesh* mesh) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawMesh"))
        c->pointers.push_back(mesh);
    if (!mesh)
        return;
    setRenderMode(1);
    pending_ = false;
    ++frameCounters_[4];
}

void RecordingContext::drawParticles(int count, const oxCDeviceParticle* particles, int kind,
                                     int flag, int unused, int tiles) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("drawParticles", "%d,%d,%d,%d,%d", count, kind, flag, unused, tiles))
        c->pointers.push_back(particles);
    if (count <= 0)
        return;
    if (kind == 5 && (clipping_ == 0 || clipping_ == 1))
        frameCounters_[2] += 2 * count;
}

void RecordingContext::drawSprite(float x0, float y0, float x1, float y1, const oxCVector2d* uvA,
                                  const oxCVector2d* uvB, const oxCVector2d* uvC,
                                  const oxCVector2d* uvD, const oxCColour* colour) {
    CallLog::Scope scope(log_);
    auto uv = [](const oxCVector2d* p) {
        char text[48];
        std::snprintf(text, sizeof text, "%g %g", p ? double(p->x) : 0.0, p ? double(p->y) : 0.0);
        return std::string(text);
    };
    recordDraw("drawSprite", "%g,%g,%g,%g,%s,%s,%s,%s,%08x", double(x0), double(y0), double(x1),
               double(y1), uv(uvA).c_str(), uv(uvB).c_str(), uv(uvC).c_str(), uv(uvD).c_str(),
               colour ? colour->getARGB() : 0u);
    if (!uvA || !uvB || !uvC || !uvD || !colour)
        log_.noteProblem("drawSprite: null texture coordinates or colour");
    setRenderMode(1);
    pending_ = false;
    frameCounters_[2] += 2;
}

int RecordingContext::clipTest(const oxCBox3d& box) {
    CallLog::Scope scope(log_);
    record("clipTest", "%s,%s", vectorText(box.getMin()).c_str(), vectorText(box.getMax()).c_str());
    if (!currentViewport_)
        return int(OX_CLIP_OUTSIDE);
    return int(currentViewport_->clipTestBox(box));
}

// --- cursor, screen, debug, palettes, adapters --------------------------------------------

void RecordingContext::setCursorPosition(int x, int y) {
    CallLog::Scope scope(log_);
    record("setCursorPosition", "%d,%d", x, y);
    cursorX_ = x;
    cursorY_ = y;
}

void RecordingContext::setCursor(int shape, oxCImage* image) {
    CallLog::Scope scope(log_);
    if (Call* c = record("setCursor", "%d", shape))
        c->pointers.push_back(image);
    cursorShape_ = shape;
    if (shape == 4 || image)
        cursorImage_ = image;
}

void RecordingContext::setViewReference(const oxCVector3d& v) {
    CallLog::Scope scope(log_);
    record("setViewReference", "%s", vectorText(v).c_str());
    viewReference_ = v;
}

void RecordingContext::setGamma(float factor) {
    CallLog::Scope scope(log_);
    record("setGamma", "%g", double(factor));
    gamma_ = factor;
}

void RecordingContext::clear(bool depthOnly) {
    CallLog::Scope scope(log_);
    record("clear", "%d", int(depthOnly));
}

bool RecordingContext::testDebugFlags(uint32_t bits) {
    CallLog::Scope scope(log_);
    record("testDebugFlags", "%u", bits);
    return (debugFlags_ & bits) != 0;
}

void RecordingContext::clearDebugFlags(uint32_t bits) {
    CallLog::Scope scope(log_);
    record("clearDebugFlags", "%u", bits);
    debugFlags_ &= ~bits;
}

void RecordingContext::setDebugFlags(uint32_t bits) {
    CallLog::Scope scope(log_);
    record("setDebugFlags", "%u", bits);
    debugFlags_ |= bits;
}

int RecordingContext::reserved118() {
    CallLog::Scope scope(log_);
    record("reserved118");
    return 0;
}

void RecordingContext::reserved119(int unused) {
    CallLog::Scope scope(log_);
    record("reserved119", "%d", unused);
}

int RecordingContext::getTeamPalette() {
    CallLog::Scope scope(log_);
    record("getTeamPalette");
    return teamPalette_;
}

void RecordingContext::setTeamPalette(int index) {
    CallLog::Scope scope(log_);
    record("setTeamPalette", "%d", index);
    teamPalette_ = std::max(-1, std::min(index, int(teamPalettes_.size()) - 1));
    pending_ = true;
}

void RecordingContext::clearTeamPalettes() {
    CallLog::Scope scope(log_);
    record("clearTeamPalettes");
    teamPalettes_.clear();
}

void RecordingContext::addTeamPalette(oxCPalette* palette) {
    CallLog::Scope scope(log_);
    if (Call* c = record("addTeamPalette"))
        c->pointers.push_back(palette);
    if (palette)
        teamPalettes_.push_back(palette);
}

void RecordingContext::reserved124(int unused) {
    CallLog::Scope scope(log_);
    record("reserved124", "%d", unused);
}

void RecordingContext::setWindowHandle(void* window) {
    CallLog::Scope scope(log_);
    if (Call* c = record("setWindowHandle"))
        c->pointers.push_back(window);
    windowHandle_ = window;
}

bool RecordingContext::isFullscreen() {
    CallLog::Scope scope(log_);
    record("isFullscreen");
    return true;
}

void RecordingContext::resetDepthBias() {
    CallLog::Scope scope(log_);
    record("resetDepthBias");
}

void RecordingContext::reserved128(int unused) {
    CallLog::Scope scope(log_);
    record("reserved128", "%d", unused);
}

void RecordingContext::flushTriangles() {
    CallLog::Scope scope(log_);
    record("flushTriangles");
}

oxAdapterRecord* RecordingContext::selectAdapter(int index) {
    CallLog::Scope scope(log_);
    record("selectAdapter", "%d", index);
    if (index < 0 || index >= int(adapters_.size())) {
        log_.noteProblem("selectAdapter: adapter %d of %d", index, int(adapters_.size()));
        return nullptr;
    }
    selectedAdapter_ = index;
    return &adapters_[size_t(index)];
}

void RecordingContext::changeMode() {
    CallLog::Scope scope(log_);
    record("changeMode");
    while (!fonts_.empty())
        destroyFont(fonts_.front());
    while (!textures_.empty())
        destroyTexture(textures_.front());
    while (!materials_.empty())
        destroyMaterial(materials_.front());
    while (!images_.empty())
        destroyImage(images_.front());
    const oxAdapterRecord& adapter = adapters_[size_t(selectedAdapter_)];
    mipMaps_ = adapter.mipMapping != 0;
    if (adapter.modeIndex >= 0 && adapter.modeIndex < adapter.modes.count) {
        const oxAdapterMode& mode = adapter.modes[adapter.modeIndex];
        setScreenSize(mode.width, mode.height);
    }
    currentFont_ = nullptr;
    cursorImage_ = nullptr;
    filtering_ = 0;
    setFiltering(1);
    applyDefaultStates();
}

void RecordingContext::beginFans(oxCDeviceVertexBuffer* buffer) {
    CallLog::Scope scope(log_);
    if (Call* c = recordDraw("beginFans"))
        c->pointers.push_back(buffer);
    setRenderMode(1);
    pending_ = false;
    fans_.clear();
    fanBuffer_ = static_cast<RecordingVertexBuffer*>(buffer);
    if (!fanBuffer_) {
        log_.noteProblem("beginFans: null vertex buffer");
        return;
    }
    fanBuffer_->unlockForDrawing();
}

void RecordingContext::endFans() {
    CallLog::Scope scope(log_);
    size_t total = 0;
    for (const auto& fan : fans_)
        total += fan.size();
    if (Call* c = recordDraw("endFans", "%d,%zu", int(fans_.size()), total))
        c->pointers.push_back(fanBuffer_);
    lastFans_ = std::move(fans_);
    fans_.clear();
    lastFanBuffer_ = fanBuffer_;
    fanBuffer_ = nullptr;
}

int RecordingContext::getNumAdapters() {
    CallLog::Scope scope(log_);
    record("getNumAdapters");
    return int(adapters_.size());
}

const char* RecordingContext::getAdapterDescription(int index) {
    CallLog::Scope scope(log_);
    record("getAdapterDescription", "%d", index);
    if (index < 0 || index >= int(adapters_.size()) || !adapters_[size_t(index)].description)
        return "";
    return adapters_[size_t(index)].description;
}

const char* RecordingContext::getDriverInfo(int unused) {
    CallLog::Scope scope(log_);
    record("getDriverInfo", "%d", unused);
    return "recording render context\n\n";
}

bool RecordingContext::reservedQuery137(int unused) {
    CallLog::Scope scope(log_);
    record("reservedQuery137", "%d", unused);
    return false;
}

bool RecordingContext::reservedQuery138(int unused) {
    CallLog::Scope scope(log_);
    record("reservedQuery138", "%d", unused);
    return true;
}

bool RecordingContext::reservedQuery139(int unused) {
    CallLog::Scope scope(log_);
    record("reservedQuery139", "%d", unused);
    return false;
}

void RecordingContext::reserved140() {
    CallLog::Scope scope(log_);
    record("reserved140");
}

void RecordingContext::setLineMode(int mode) {
    CallLog::Scope scope(log_);
    record("setLineMode", "%d", mode);
    lineMode_ = mode;
}

void RecordingContext::playMovie(const char* fileName, int volume) {
    CallLog::Scope scope(log_);
    record("playMovie", "%s,%d", fileName ? fileName : "(null)", volume);
}

bool RecordingContext::isMoviePlaying() {
    CallLog::Scope scope(log_);
    record("isMoviePlaying");
    return false;
}

void RecordingContext::stopMovie() {
    CallLog::Scope scope(log_);
    record("stopMovie");
}

void RecordingContext::setCursorColour(const oxCColour& colour) {
    CallLog::Scope scope(log_);
    record("setCursorColour", "%08x", colour.getARGB());
    cursorColour_ = colour;
}

void RecordingContext::setAntialiasing(bool on) {
    CallLog::Scope scope(log_);
    record("setAntialiasing", "%d", int(on));
    const oxAdapterRecord& adapter = adapters_[size_t(selectedAdapter_)];
    if (adapter.multisampleSupported && adapter.antialiasing)
        antialiasing_ = on;
}

} // namespace oxtest
