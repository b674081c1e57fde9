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

// Implements a render context that draws nothing: calls are written to call_log with their
// arguments, and the state they change is kept in members that later calls read back. A typical
// method opens a CallLog::Scope, records itself, then updates state, and many call one another, as
// beginFrame does with applyDefaultStates and selectWindow. Objects come from the create methods,
// sit in one list per kind, and are deleted by the matching destroy method or by destroyAll. The
// selection pointers do not own what they point to, so a destroy method clears them before the
// object goes.
const char* const kObject = "context";

// Searches in creation order. The create methods do not check for a name already in use, so of two
// objects with the same name the one created first is found.
template <class T> T* findIn(const std::vector<T*>& list, const oxCName& name) {
    for (T* item : list)
        if (item->getName() == name)
            return item;
    return nullptr;
}

// Negative: the current object; past the end: null.
template <class T> T* getIn(const std::vector<T*>& list, int index, T* current) {
    if (index < 0)
        return current;
    return index < int(list.size()) ? list[size_t(index)] : nullptr;
}

// Unlike getIn this has no current object to fall back on, so a negative index gives null. It
// serves meshes, vertex buffers and images, which have no selection of their own.
template <class T> T* itemIn(const std::vector<T*>& list, int index) {
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

// Removes every occurrence and deletes the object. An object the context does not hold is
// noted and left alone: deleting it could only be a second deletion.
template <class T> bool destroyIn(CallLog& log, std::vector<T*>& list, T* object, const char* op) {
    if (!object)
        return false;
    // The result is true here as well; false means only that the pointer was null. The entry in
    // the log is what tells an unknown object from a destroyed one.
    if (std::find(list.begin(), list.end(), object) == list.end()) {
        log.noteProblem("%s: the object is not one of the context's", op);
        return true;
    }
    // The pointer leaves the list before the delete, so code run by the destructor can no longer
    // find the object there.
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    delete object;
    return true;
}

// The pointers stay in the list until the loop is done, so a destructor run from here must not
// look through the list: earlier entries are already deleted.
template <class T> void deleteAll(std::vector<T*>& list) {
    for (T* item : list)
        delete item;
    list.clear();
}

} // namespace

// --- construction -------------------------------------------------------------------------

RecordingContext::RecordingContext() {
    // The scope is opened with no record of its own, unlike in the driver calls further down.
    CallLog::Scope quiet(call_log);
    // The default window and material also go into the ordinary lists. They are therefore counted,
    // found by name and deleted like the others, and a new context reports one window and one
    // material.
    default_window = new RecordingWindow(this, oxCName("_DEFAULTWINDOW"));
    windows.push_back(default_window);
    default_material = new RecordingMaterial(this, oxCName("_DEFAULTMATERIAL"));
    materials.push_back(default_material);
    // changeMode and setAntialiasing index adapters with selected_adapter and do not test it, so
    // there must be an adapter, and selectAdapter must keep refusing an index out of range.
    adapters.resize(1);
    oxAdapterRecord& adapter = adapters[0];
    adapter.setDescription("Recording adapter");
    adapter.screen32Supported = 1;
    adapter.mipMapsSupported = 1;
    adapter.probed = 1;
    adapter.addMode(800, 600, 16);
    adapter.addMode(1024, 768, 32);
    enabled = true;
}

RecordingContext::~RecordingContext() {
    CallLog::Scope quiet(call_log);
    destroyAll();
}

// Viewports go before windows because they hold pointers to them. The lists are emptied without
// the destroy methods, so the pointers into them are reset by hand below; a new pointer of that
// kind needs a line here too. The default window and material are not made again, which is why
// other methods test default_window for null.
void RecordingContext::destroyAll() {
    deleteAll(viewports);
    deleteAll(windows);
    deleteAll(textures);
    deleteAll(fonts);
    deleteAll(materials);
    deleteAll(meshes);
    deleteAll(vertex_buffers);
    deleteAll(images);
    current_window = default_window = nullptr;
    current_viewport = nullptr;
    current_font = nullptr;
    current_texture = nullptr;
    current_material = default_material = nullptr;
    cursor_image = nullptr;
    fan_buffer = nullptr;
    last_fan_buffer = nullptr;
}

// --- helpers ------------------------------------------------------------------------------

Call* RecordingContext::record(const char* op) {
    return call_log.record(this, kObject, op);
}

// Arguments of a variadic function cannot be handed straight to another one, so they travel as a
// va_list to recordV. Callers pass names and finished text through "%s", so that a percent sign in
// them is not read as a format.
Call* RecordingContext::record(const char* op, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Call* c = call_log.recordV(this, kObject, op, format, args);
    va_end(args);
    return c;
}

// Stores what is selected at the moment of the draw, so a later select does not alter an earlier
// entry. Material, texture and font are stored as they stand in the selection, without taking
// ownership: once the object is destroyed, they are good for comparing addresses only. Without a
// viewport, world and hasWorld are left untouched.
void RecordingContext::noteDrawState(Call* call) {
    if (!call)
        return;
    call->drawing = true;
    call->material = current_material;
    call->texture = current_texture;
    call->font = current_font;
    call->teamPalette = team_palette;
    call->depthMode = depth_mode;
    if (current_viewport) {
        call->hasWorld = true;
        call->world = current_viewport->world();
    }
}

Call* RecordingContext::recordDraw(const char* op) {
    Call* c = record(op);
    noteDrawState(c);
    return c;
}

// Repeats the body of the formatted record because the variable arguments cannot be forwarded to
// it, then adds the draw state. Keep the two in step.
Call* RecordingContext::recordDraw(const char* op, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Call* c = call_log.recordV(this, kObject, op, format, args);
    va_end(args);
    noteDrawState(c);
    return c;
}

// The text is cut to 255 characters and kept in reported_errors whether or not a callback is set.
// The callback gets a pointer to the local buffer, which is valid only until it returns.
void RecordingContext::reportError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reported_errors.push_back(text);
    if (error_callback)
        error_callback(text);
}

// Negative sizes become 0, so -5 by 600 gives 0 by 600. The default window is resized at once;
// other windows keep their place.
void RecordingContext::setScreenSize(int width, int height) {
    screen_width = std::max(width, 0);
    screen_height = std::max(height, 0);
    if (default_window)
        default_window->place(0, 0, screen_width, screen_height);
}

oxCWindow* RecordingContext::defaultWindow() const {
    return default_window;
}

oxCDeviceMaterial* RecordingContext::defaultMaterial() const {
    return default_material;
}

// Both resolve methods use this as their test for a candidate, so adding or removing a case
// changes the formats that textures and images end up with.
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
    // Only a textureDepth of exactly 32 on the first adapter counts as wide. A test that sets this
    // field has to do so before the format is resolved.
    const bool wide = !adapters.empty() && adapters[0].textureDepth == 32;
    return oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, format, wide, screenPixelFormat(),
                                [this](oxImagePixelFormat f) { return isPixelFormatSupported(f); });
}

oxImagePixelFormat RecordingContext::resolveImageFormat(oxImagePixelFormat format) {
    const bool wide = !adapters.empty() && adapters[0].textureDepth == 32;
    return oxResolvePixelFormat(oxPixelFormatChain::IMAGE, format, wide, screenPixelFormat(),
                                [this](oxImagePixelFormat f) { return isPixelFormatSupported(f); });
}

// Uses the public setters rather than plain assignments because they do more: setClipping passes
// its mask on to the current viewport, and a changed fog mode, stored mode or colour raises
// pending. Filtering is not covered, so callers set it themselves.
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
    CallLog::Scope scope(call_log);
    record("setRenderMode", "%d", mode);
    // pending means that state has changed since the mode was last put into effect. Asking for the
    // mode already set is skipped only while it is false.
    if (mode == render_mode && !pending)
        return;
    switch (mode) {
    // Mode 1 just raises pending. The 3-D draws call setRenderMode(1) and then lower pending
    // themselves, which leaves mode 1 in force with nothing outstanding.
    case 1:
        pending = true;
        break;
    case 2:
        // The defaults must come first: they set clipping 1 and depth mode 5, which the calls
        // below replace with 0 and 3. Dropping the material makes the next selectMaterial select
        // it afresh.
        current_material = nullptr;
        applyDefaultStates();
        // Filtering is on only when the window is scaled horizontally. A window 1024 wide over 640
        // virtual units has a scale_x of 1.6 and gets 1; an unscaled one gets 0.
        setFiltering(scale_x != 1.0f ? 1 : 0);
        setClipping(0, 255);
        setDepthMode(3);
        pending = false;
        break;
    case 0:
    case 3:
        setClipping(0, 255);
        setDepthMode(3);
        // With no font selected, the next selectFont runs prepare again even for the font used
        // before.
        selectFont(nullptr);
        pending = false;
        break;
    default:
        break;
    }
    // Reached for a mode not listed above too: it is stored, and pending stays as it was.
    render_mode = mode;
}

void RecordingContext::reserved1(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved1", "%d", unused);
}

int RecordingContext::getMaxTextureSize() {
    CallLog::Scope scope(call_log);
    record("getMaxTextureSize");
    return 2048;
}

int RecordingContext::setErrorCallback(oxErrorCallback callback) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("setErrorCallback"))
        c->pointers.push_back(reinterpret_cast<const void*>(callback));
    error_callback = callback;
    return 1;
}

// width, height and unused go to the log only. The screen size is whatever setScreenSize last
// gave, and the default window and the cursor are placed from it: on an 800 by 600 screen the
// cursor starts at 400,300.
bool RecordingContext::open(void* window, int width, int height, int unused,
                            bool virtualCoordinates, int virtualWidth, int virtualHeight) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("open", "%d,%d,%d,%d,%d,%d", width, height, unused,
                         int(virtualCoordinates), virtualWidth, virtualHeight))
        c->pointers.push_back(window);
    window_handle = window;
    setGamma(1.0f);
    if (default_window)
        default_window->place(0, 0, screen_width, screen_height);
    virtual_units = virtualCoordinates;
    // With the flag off, the virtual size of an earlier open stays in the members, but
    // selectWindow ignores it because it tests virtual_units first.
    if (virtual_units) {
        virtual_width = virtualWidth;
        virtual_height = virtualHeight;
    }
    scale_x = scale_y = 1.0f;
    // Cleared before the default states are applied, so that setClipping does not reach a viewport
    // selected before the open.
    current_viewport = nullptr;
    setPresentMode(0);
    applyDefaultStates();
    setFiltering(1);
    setCursor(2, nullptr);
    cursor_x = screen_width / 2;
    cursor_y = screen_height / 2;
    opened = true;
    return true;
}

void RecordingContext::close() {
    CallLog::Scope scope(call_log);
    record("close");
    // Each destroyImage takes the first image out of the list, so the loop ends when the list is
    // empty, and cursor_image is cleared on the way. Other kinds of object outlive close and go in
    // the destructor.
    while (!images.empty())
        destroyImage(images.front());
    opened = false;
}

bool RecordingContext::isEngineFlagSet() {
    CallLog::Scope scope(call_log);
    record("isEngineFlagSet");
    return engine_flag;
}

bool RecordingContext::setEngineFlag() {
    CallLog::Scope scope(call_log);
    record("setEngineFlag");
    // The result is the flag's earlier value, but a context that is not enabled also answers false
    // and leaves the flag alone. clearEngineFlag works the same way.
    if (!enabled)
        return false;
    const bool was = engine_flag;
    engine_flag = true;
    return was;
}

bool RecordingContext::clearEngineFlag() {
    CallLog::Scope scope(call_log);
    record("clearEngineFlag");
    if (!enabled)
        return false;
    const bool was = engine_flag;
    engine_flag = false;
    return was;
}

void RecordingContext::beginFrame() {
    CallLog::Scope scope(call_log);
    record("beginFrame");
    // A missing endFrame is noted, and the new frame then starts as usual. frames is not raised
    // for the one left open.
    if (in_frame)
        call_log.noteProblem("beginFrame: the previous frame was not ended");
    in_frame = true;
    // The batches of the last frame stay readable after endFrame and are dropped only here, so
    // tests look at them before the next frame begins.
    fan_batches.clear();
    if (default_window)
        default_window->place(0, 0, screen_width, screen_height);
    // The selected viewport survives from frame to frame and is given the window selected at this
    // point.
    if (current_viewport)
        current_viewport->setWindow(current_window);
    std::fill(std::begin(frame_counters), std::end(frame_counters), 0);
    // Material, font, texture and team palette do not carry over. A draw made before anything is
    // selected is logged with none of them.
    current_material = nullptr;
    current_font = nullptr;
    current_texture = nullptr;
    team_palette = -1;
    resetStateStack();
    applyDefaultStates();
    setFiltering(1);
    // Mode 0 clears without touching the selected window, mode 1 selects the default window
    // without clearing, and the remaining modes do both, window first.
    switch (present_mode) {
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
    CallLog::Scope scope(call_log);
    record("setRenderMode3d");
    setRenderMode(1);
}

void RecordingContext::endFrame() {
    CallLog::Scope scope(call_log);
    record("endFrame");
    // An endFrame with no frame open is noted but still adds one to frames.
    if (!in_frame)
        call_log.noteProblem("endFrame without beginFrame");
    in_frame = false;
    ++frames;
    setDepthMode(3);
    setRenderMode(1);
}

void RecordingContext::finish() {
    CallLog::Scope scope(call_log);
    record("finish");
}

// Returns the live array, not a copy. The caller sees the counters grow with later draws and fall
// to 0 at the next beginFrame, so figures to be compared have to be copied.
int32_t* RecordingContext::getFrameStatistics() {
    CallLog::Scope scope(call_log);
    record("getFrameStatistics");
    return frame_counters;
}

int RecordingContext::getScreenWidth() {
    CallLog::Scope scope(call_log);
    record("getScreenWidth");
    return screen_width;
}

int RecordingContext::getScreenHeight() {
    CallLog::Scope scope(call_log);
    record("getScreenHeight");
    return screen_height;
}

oxImagePixelFormat RecordingContext::getScreenPixelFormat() {
    CallLog::Scope scope(call_log);
    record("getScreenPixelFormat");
    return screenPixelFormat();
}

// --- windows ------------------------------------------------------------------------------

int RecordingContext::getNumWindows() {
    CallLog::Scope scope(call_log);
    record("getNumWindows");
    return int(windows.size());
}

// The entry is written before the object exists and is given its address afterwards, which is why
// the Call is kept and tested. The other create methods follow the same pattern.
oxCWindow* RecordingContext::createWindow(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createWindow", "%s", name.getString());
    auto* window = new RecordingWindow(this, name);
    windows.push_back(window);
    if (c)
        c->pointers.push_back(window);
    return window;
}

bool RecordingContext::destroyWindow(oxCWindow* window) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyWindow"))
        c->pointers.push_back(window);
    auto* w = static_cast<RecordingWindow*>(window);
    // Nothing is let go for a pointer the context does not hold; it is merely compared with the
    // list here and then noted by destroyIn.
    if (w && std::find(windows.begin(), windows.end(), w) != windows.end()) {
        // Viewports drawing into the window let go of it rather than keep a dangling pointer.
        for (RecordingViewport* v : viewports)
            v->forgetWindow(w);
        // default_window is cleared before current_window falls back to it. Destroying the default
        // window while it is selected thus leaves no window selected, and not a deleted one.
        if (default_window == w)
            default_window = nullptr;
        if (current_window == w)
            current_window = default_window;
    }
    return destroyIn(call_log, windows, w, "destroyWindow");
}

bool RecordingContext::selectWindow(oxCWindow* window) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("selectWindow"))
        c->pointers.push_back(window);
    // Null stands for the default window.
    RecordingWindow* w = window ? static_cast<RecordingWindow*>(window) : default_window;
    current_window = w;
    // Only when the default window has been destroyed as well; the scales then keep their earlier
    // values.
    if (!w)
        return true;
    w->apply();
    // The scale is real size over virtual size: a 1024 by 768 window over 640 by 480 units gives
    // 1.6 both ways. The tests for sizes above 0 keep the division from having a zero divisor.
    if (virtual_units && virtual_width > 0 && virtual_height > 0) {
        scale_x = float(w->width()) / float(virtual_width);
        scale_y = float(w->height()) / float(virtual_height);
    } else {
        scale_x = scale_y = 1.0f;
    }
    return true;
}

oxCWindow* RecordingContext::findWindow(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findWindow", "%s", name.getString());
    return findIn(windows, name);
}

oxCWindow* RecordingContext::getWindow(int index) {
    CallLog::Scope scope(call_log);
    record("getWindow", "%d", index);
    return getIn(windows, index, current_window);
}

// --- viewports ----------------------------------------------------------------------------

int RecordingContext::getNumViewports() {
    CallLog::Scope scope(call_log);
    record("getNumViewports");
    return int(viewports.size());
}

oxCViewport* RecordingContext::createViewport(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createViewport", "%s", name.getString());
    // A new viewport starts on the default window, even when another window is selected.
    auto* viewport = new RecordingViewport(this, name, default_window);
    viewports.push_back(viewport);
    if (c)
        c->pointers.push_back(viewport);
    return viewport;
}

bool RecordingContext::destroyViewport(oxCViewport* viewport) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyViewport"))
        c->pointers.push_back(viewport);
    auto* v = static_cast<RecordingViewport*>(viewport);
    // The selection is dropped before destroyIn deletes the viewport. Draws logged after that have
    // no world matrix until another viewport is selected.
    if (v && current_viewport == v &&
        std::find(viewports.begin(), viewports.end(), v) != viewports.end())
        current_viewport = nullptr;
    return destroyIn(call_log, viewports, v, "destroyViewport");
}

bool RecordingContext::selectViewport(oxCViewport* viewport) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("selectViewport"))
        c->pointers.push_back(viewport);
    // Null is refused and the current viewport stays selected, whereas selectTexture(nullptr)
    // drops the selection.
    if (!viewport)
        return false;
    auto* v = static_cast<RecordingViewport*>(viewport);
    // Selecting the current viewport again ends here, so its lights and clip mask are kept.
    if (v == current_viewport)
        return true;
    // Lights are cleared on the viewport being left and on the one being entered, so they have to
    // be added after the viewport is selected.
    if (current_viewport)
        current_viewport->clearLights();
    v->clearLights();
    // Selecting a viewport also selects its window and so can change the scale. The mask is set to
    // 255 afterwards, replacing what an earlier setClipping had given this viewport.
    selectWindow(v->getWindow());
    current_viewport = v;
    v->setClipMask(255);
    return true;
}

oxCViewport* RecordingContext::findViewport(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findViewport", "%s", name.getString());
    return findIn(viewports, name);
}

oxCViewport* RecordingContext::getViewport(int index) {
    CallLog::Scope scope(call_log);
    record("getViewport", "%d", index);
    return getIn(viewports, index, current_viewport);
}

// --- textures -----------------------------------------------------------------------------

int RecordingContext::getNumTextures() {
    CallLog::Scope scope(call_log);
    record("getNumTextures");
    return int(textures.size());
}

oxCDeviceTexture* RecordingContext::createTexture(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createTexture", "%s", name.getString());
    auto* texture = new RecordingTexture(this, name);
    textures.push_back(texture);
    if (c)
        c->pointers.push_back(texture);
    return texture;
}

bool RecordingContext::destroyTexture(oxCDeviceTexture* texture) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyTexture"))
        c->pointers.push_back(texture);
    auto* t = static_cast<RecordingTexture*>(texture);
    if (t && current_texture == t &&
        std::find(textures.begin(), textures.end(), t) != textures.end())
        current_texture = nullptr;
    return destroyIn(call_log, textures, t, "destroyTexture");
}

bool RecordingContext::selectTexture(oxCDeviceTexture* texture) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("selectTexture"))
        c->pointers.push_back(texture);
    // Null is the way to draw without a texture: the selection is cleared, though the result is
    // false.
    if (!texture) {
        current_texture = nullptr;
        return false;
    }
    // Called even when the texture is already current, unlike prepare for fonts.
    texture->select();
    current_texture = static_cast<RecordingTexture*>(texture);
    return true;
}

oxCDeviceTexture* RecordingContext::findTexture(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findTexture", "%s", name.getString());
    return findIn(textures, name);
}

oxCDeviceTexture* RecordingContext::getTexture(int index) {
    CallLog::Scope scope(call_log);
    record("getTexture", "%d", index);
    return getIn(textures, index, current_texture);
}

// --- fonts --------------------------------------------------------------------------------

int RecordingContext::getNumFonts() {
    CallLog::Scope scope(call_log);
    record("getNumFonts");
    return int(fonts.size());
}

oxCFont* RecordingContext::createFont(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createFont", "%s", name.getString());
    auto* font = new RecordingFont(this, name);
    fonts.push_back(font);
    if (c)
        c->pointers.push_back(font);
    return font;
}

bool RecordingContext::destroyFont(oxCFont* font) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyFont"))
        c->pointers.push_back(font);
    auto* f = static_cast<RecordingFont*>(font);
    if (f && current_font == f && std::find(fonts.begin(), fonts.end(), f) != fonts.end())
        current_font = nullptr;
    return destroyIn(call_log, fonts, f, "destroyFont");
}

bool RecordingContext::selectFont(oxCFont* font) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("selectFont"))
        c->pointers.push_back(font);
    auto* f = static_cast<RecordingFont*>(font);
    // Null deselects the font and still counts as success.
    if (!f) {
        current_font = nullptr;
    } else if (f != current_font) {
        // prepare runs only when the font changes, and after current_font is set, so whatever it
        // calls already sees the new font.
        current_font = f;
        f->prepare();
    }
    return true;
}

oxCFont* RecordingContext::findFont(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findFont", "%s", name.getString());
    return findIn(fonts, name);
}

oxCFont* RecordingContext::getFont(int index) {
    CallLog::Scope scope(call_log);
    record("getFont", "%d", index);
    return getIn(fonts, index, current_font);
}

// --- materials ----------------------------------------------------------------------------

int RecordingContext::getNumMaterials() {
    CallLog::Scope scope(call_log);
    record("getNumMaterials");
    return int(materials.size());
}

oxCDeviceMaterial* RecordingContext::createMaterial(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createMaterial", "%s", name.getString());
    auto* material = new RecordingMaterial(this, name);
    materials.push_back(material);
    if (c)
        c->pointers.push_back(material);
    return material;
}

bool RecordingContext::destroyMaterial(oxCDeviceMaterial* material) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyMaterial"))
        c->pointers.push_back(material);
    auto* m = static_cast<RecordingMaterial*>(material);
    // The default material can be destroyed like the rest, and changeMode does so;
    // defaultMaterial() returns null from then on.
    if (m && std::find(materials.begin(), materials.end(), m) != materials.end()) {
        if (current_material == m)
            current_material = nullptr;
        if (default_material == m)
            default_material = nullptr;
    }
    return destroyIn(call_log, materials, m, "destroyMaterial");
}

bool RecordingContext::selectMaterial(oxCDeviceMaterial* material) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("selectMaterial"))
        c->pointers.push_back(material);
    // Null is refused and the material selected before stays in use.
    if (!material)
        return false;
    auto* m = static_cast<RecordingMaterial*>(material);
    // Pending state forces a new select of the same material. Select A and draw a mesh, which
    // lowers pending: selecting A again then skips this block. After a setColour with a new colour
    // it is entered.
    if (m != current_material || pending) {
        current_material = m;
        m->select();
        pending = true;
    }
    // Asked on every select, including one that skipped the block above, so a change reported by
    // the current material still raises pending.
    if (m->takeChanged())
        pending = true;
    return true;
}

oxCDeviceMaterial* RecordingContext::findMaterial(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findMaterial", "%s", name.getString());
    return findIn(materials, name);
}

oxCDeviceMaterial* RecordingContext::getMaterial(int index) {
    CallLog::Scope scope(call_log);
    record("getMaterial", "%d", index);
    return getIn(materials, index, current_material);
}

// --- meshes, vertex buffers, images -------------------------------------------------------

int RecordingContext::getNumMeshes() {
    CallLog::Scope scope(call_log);
    record("getNumMeshes");
    return int(meshes.size());
}

oxCDeviceMesh* RecordingContext::createMesh(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createMesh", "%s", name.getString());
    auto* mesh = new RecordingMesh(this, name);
    mesh->setFlags(1); // a new device mesh carries format option bit 1
    meshes.push_back(mesh);
    if (c)
        c->pointers.push_back(mesh);
    return mesh;
}

bool RecordingContext::destroyMesh(oxCDeviceMesh* mesh) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyMesh"))
        c->pointers.push_back(mesh);
    // Meshes are never selected, so there is no pointer to clear first.
    return destroyIn(call_log, meshes, static_cast<RecordingMesh*>(mesh), "destroyMesh");
}

oxCDeviceMesh* RecordingContext::findMesh(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findMesh", "%s", name.getString());
    return findIn(meshes, name);
}

oxCDeviceMesh* RecordingContext::getMesh(int index) {
    CallLog::Scope scope(call_log);
    record("getMesh", "%d", index);
    return itemIn(meshes, index);
}

int RecordingContext::getNumVertexBuffers() {
    CallLog::Scope scope(call_log);
    record("getNumVertexBuffers");
    return int(vertex_buffers.size());
}

oxCDeviceVertexBuffer* RecordingContext::createVertexBuffer(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createVertexBuffer", "%s", name.getString());
    auto* buffer = new RecordingVertexBuffer(this, name);
    vertex_buffers.push_back(buffer);
    if (c)
        c->pointers.push_back(buffer);
    return buffer;
}

bool RecordingContext::destroyVertexBuffer(oxCDeviceVertexBuffer* buffer) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyVertexBuffer"))
        c->pointers.push_back(buffer);
    auto* b = static_cast<RecordingVertexBuffer*>(buffer);
    // With fan_buffer cleared, further addFan calls are noted as outside a batch. Entries in
    // fan_batches keep the buffer's address, which may then only be compared; the vertices stored
    // beside it remain usable.
    if (b && std::find(vertex_buffers.begin(), vertex_buffers.end(), b) != vertex_buffers.end()) {
        if (fan_buffer == b)
            fan_buffer = nullptr;
        if (last_fan_buffer == b)
            last_fan_buffer = nullptr;
    }
    return destroyIn(call_log, vertex_buffers, b, "destroyVertexBuffer");
}

oxCDeviceVertexBuffer* RecordingContext::findVertexBuffer(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findVertexBuffer", "%s", name.getString());
    return findIn(vertex_buffers, name);
}

oxCDeviceVertexBuffer* RecordingContext::getVertexBuffer(int index) {
    CallLog::Scope scope(call_log);
    record("getVertexBuffer", "%d", index);
    return itemIn(vertex_buffers, index);
}

int RecordingContext::getNumImages() {
    CallLog::Scope scope(call_log);
    record("getNumImages");
    return int(images.size());
}

oxCImage* RecordingContext::createImage(const oxCName& name) {
    CallLog::Scope scope(call_log);
    Call* c = record("createImage", "%s", name.getString());
    auto* image = new RecordingImage(this, name);
    images.push_back(image);
    if (c)
        c->pointers.push_back(image);
    return image;
}

bool RecordingContext::destroyImage(oxCImage* image) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("destroyImage"))
        c->pointers.push_back(image);
    auto* i = static_cast<RecordingImage*>(image);
    // The cursor must let go of the image before destroyIn deletes it. changeMode and close rely
    // on this when they empty the list.
    if (i && cursor_image == i && std::find(images.begin(), images.end(), i) != images.end())
        cursor_image = nullptr;
    return destroyIn(call_log, images, i, "destroyImage");
}

oxCImage* RecordingContext::findImage(const oxCName& name) {
    CallLog::Scope scope(call_log);
    record("findImage", "%s", name.getString());
    return findIn(images, name);
}

oxCImage* RecordingContext::getImage(int index) {
    CallLog::Scope scope(call_log);
    record("getImage", "%d", index);
    return itemIn(images, index);
}

// --- settings and states ------------------------------------------------------------------

int RecordingContext::getWindowWidth() {
    CallLog::Scope scope(call_log);
    record("getWindowWidth");
    // Without a selected window both sizes are 0, so a caller that divides by them has to test
    // first.
    return current_window ? current_window->width() : 0;
}

int RecordingContext::getWindowHeight() {
    CallLog::Scope scope(call_log);
    record("getWindowHeight");
    return current_window ? current_window->height() : 0;
}

const oxCColour& RecordingContext::getBackgroundColour() {
    CallLog::Scope scope(call_log);
    record("getBackgroundColour");
    // This is a reference to the member: it shows the new colour after the next
    // setBackgroundColour. getColour behaves alike.
    return background_colour;
}

void RecordingContext::setBackgroundColour(const oxCColour& colour) {
    CallLog::Scope scope(call_log);
    record("setBackgroundColour", "%08x", colour.getARGB());
    // Setting the value already held leaves pending as it is. Present mode, fog mode, colour and
    // both stored modes keep the same rule, while the setters for depth mode, filtering and
    // clipping do not raise pending themselves.
    if (colour != background_colour)
        pending = true;
    background_colour = colour;
}

const oxCColour& RecordingContext::getColour() {
    CallLog::Scope scope(call_log);
    record("getColour");
    return current_colour;
}

void RecordingContext::setColour(const oxCColour& colour) {
    CallLog::Scope scope(call_log);
    record("setColour", "%08x", colour.getARGB());
    if (colour != current_colour)
        pending = true;
    current_colour = colour;
}

int RecordingContext::getPresentMode() {
    CallLog::Scope scope(call_log);
    record("getPresentMode");
    return present_mode;
}

void RecordingContext::setPresentMode(int mode) {
    CallLog::Scope scope(call_log);
    record("setPresentMode", "%d", mode);
    if (mode != present_mode)
        pending = true;
    present_mode = mode;
}

int RecordingContext::getDepthMode() {
    CallLog::Scope scope(call_log);
    record("getDepthMode");
    return depth_mode;
}

void RecordingContext::setDepthMode(int mode) {
    CallLog::Scope scope(call_log);
    record("setDepthMode", "%d", mode);
    // 8 asks for the partner of the current mode: 1 and 2 swap, and so do 4 and 6. From 4, one
    // call with 8 gives 6 and a second gives 4 again. The log holds the 8 as passed, so read
    // getDepthMode for the result.
    if (mode == 8) {
        switch (depth_mode) {
        case 1:
            mode = 2;
            break;
        case 2:
            mode = 1;
            break;
        case 4:
            mode = 6;
            break;
        case 6:
            mode = 4;
            break;
        default:
            break;
        }
    }
    depth_mode = mode;
}

int RecordingContext::getFiltering() {
    CallLog::Scope scope(call_log);
    record("getFiltering");
    return filter_mode;
}

void RecordingContext::setFiltering(int filtering) {
    CallLog::Scope scope(call_log);
    record("setFiltering", "%d", filtering);
    filter_mode = filtering;
}

int RecordingContext::getStoredMode1() {
    CallLog::Scope scope(call_log);
    record("getStoredMode1");
    return stored_mode1;
}

void RecordingContext::setStoredMode1(int mode) {
    CallLog::Scope scope(call_log);
    record("setStoredMode1", "%d", mode);
    if (mode != stored_mode1)
        pending = true;
    stored_mode1 = mode;
}

int RecordingContext::getClipping() {
    CallLog::Scope scope(call_log);
    record("getClipping");
    return clipping;
}

void RecordingContext::setClipping(int enable, int planeMask) {
    CallLog::Scope scope(call_log);
    record("setClipping", "%d,%d", enable, planeMask);
    // The enable value is kept by the context, but the mask lives in the viewport. With none
    // selected the mask goes only to the log, and a viewport selected later starts at 255.
    clipping = enable;
    if (current_viewport)
        current_viewport->setClipMask(uint32_t(planeMask));
}

int RecordingContext::getFogMode() {
    CallLog::Scope scope(call_log);
    record("getFogMode");
    return fog_mode;
}

void RecordingContext::setFogMode(int mode) {
    CallLog::Scope scope(call_log);
    record("setFogMode", "%d", mode);
    if (mode != fog_mode)
        pending = true;
    fog_mode = mode;
}

void RecordingContext::setFog(const oxFogSettings* fog) {
    CallLog::Scope scope(call_log);
    // The arguments are filled in by hand because a null fog has no fields to format: that call is
    // still logged, with a null pointer and no text.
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
        call_log.noteProblem("setFog: null settings");
        return;
    }
    // The mode is held twice, in fog_mode and in the copied fog_settings. A later setFogMode
    // changes the first only. pending is raised even when the settings are the same as before.
    setFogMode(fog->mode);
    fog_settings = *fog;
    pending = true;
}

int RecordingContext::getStoredMode2() {
    CallLog::Scope scope(call_log);
    record("getStoredMode2");
    return stored_mode2;
}

void RecordingContext::setStoredMode2(int mode) {
    CallLog::Scope scope(call_log);
    record("setStoredMode2", "%d", mode);
    if (mode != stored_mode2)
        pending = true;
    stored_mode2 = mode;
}

void RecordingContext::resetStateStack() {
    CallLog::Scope scope(call_log);
    record("resetStateStack");
    state_depth = 0;
}

void RecordingContext::pushState(uint32_t flags) {
    CallLog::Scope scope(call_log);
    record("pushState", "%u", flags);
    // A push beyond 100 entries is reported and saves nothing. After 101 pushes, the first 100
    // pops restore the entries held and the 101st reports an underflow.
    if (state_depth >= 100) {
        reportError("State stack overflow!!");
        return;
    }
    StateEntry& e = state_stack[state_depth];
    e.flags = flags;
    // Only the fields asked for are written, and entries are reused, so the others may hold values
    // of an earlier push. popState tests the same flags before it reads them.
    if (flags & OX_STATE_CLIPPING) {
        e.clipping = clipping;
        // 255 is also the mask selectViewport gives, so a state saved without a viewport restores
        // to that.
        e.mask = current_viewport ? int32_t(current_viewport->clipMask()) : 255;
    }
    if (flags & OX_STATE_WORLD_MATRIX) {
        if (current_viewport)
            e.world = current_viewport->world();
        else
            e.world.identity();
    }
    ++state_depth;
}

void RecordingContext::popState() {
    CallLog::Scope scope(call_log);
    record("popState");
    if (state_depth == 0) {
        reportError("State stack underflow!!");
        return;
    }
    // The entry stays in place after the depth is lowered, so the reference holds while the state
    // is restored. A push made during the restore would overwrite it.
    const StateEntry& e = state_stack[--state_depth];
    // Restored through setClipping, so the mask goes to the viewport selected now, which need not
    // be the one it was saved from. The world matrix likewise goes to the current viewport and is
    // skipped when there is none.
    if (e.flags & OX_STATE_CLIPPING)
        setClipping(e.clipping, e.mask);
    if ((e.flags & OX_STATE_WORLD_MATRIX) && current_viewport)
        current_viewport->setWorldMatrix(e.world);
}

// --- 2-D drawing --------------------------------------------------------------------------

void RecordingContext::drawPoint(int x, int y) {
    CallLog::Scope scope(call_log);
    recordDraw("drawPoint", "%d,%d", x, y);
}

void RecordingContext::drawPoints(int count, const int32_t* xy) {
    CallLog::Scope scope(call_log);
    // Two points with the values 1, 2, 3, 4 are logged as "2,1 2,3 4". At most 64 points are
    // written out, while the leading number is the full count; with a null xy it stands alone.
    std::string text = std::to_string(count);
    for (int i = 0; xy && i < count && i < 64; ++i) {
        text += ',';
        text += std::to_string(xy[2 * i]);
        text += ' ';
        text += std::to_string(xy[2 * i + 1]);
    }
    recordDraw("drawPoints", "%s", text.c_str());
}

void RecordingContext::drawLine(int x1, int y1, int x2, int y2) {
    CallLog::Scope scope(call_log);
    recordDraw("drawLine", "%d,%d,%d,%d", x1, y1, x2, y2);
}

void RecordingContext::drawRectangle(int x, int y, int width, int height, bool filled) {
    CallLog::Scope scope(call_log);
    recordDraw("drawRectangle", "%d,%d,%d,%d,%d", x, y, width, height, int(filled));
}

void RecordingContext::drawTexturedQuad(oxCBox2d screenBox, oxCBox2d textureBox,
                                        float angleDegrees) {
    CallLog::Scope scope(call_log);
    // The corners go in as minimum x and y, then maximum x and y, for the screen and then the
    // texture. %g keeps six significant digits, so 0.1234567 appears as 0.123457; compare such
    // values with that in mind.
    recordDraw("drawTexturedQuad", "%g,%g,%g,%g,%g,%g,%g,%g,%g", double(screenBox.getMin().x),
               double(screenBox.getMin().y), double(screenBox.getMax().x),
               double(screenBox.getMax().y), double(textureBox.getMin().x),
               double(textureBox.getMin().y), double(textureBox.getMax().x),
               double(textureBox.getMax().y), double(angleDegrees));
}

void RecordingContext::drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, bool filled,
                                    bool fadeCorners) {
    CallLog::Scope scope(call_log);
    recordDraw("drawTriangle", "%d,%d,%d,%d,%d,%d,%d,%d", x1, y1, x2, y2, x3, y3, int(filled),
               int(fadeCorners));
}

void RecordingContext::drawImage(int x, int y, oxCImage* image) {
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("drawImage", "%d,%d", x, y))
        c->pointers.push_back(image);
    // The draw stays in the log with its null pointer, and the problem is an addition to it.
    if (!image)
        call_log.noteProblem("drawImage: null image");
}

void RecordingContext::drawImageSection(int x, int y, oxCImage* image, int sourceX, int sourceY,
                                        int width, int height) {
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("drawImageSection", "%d,%d,%d,%d,%d,%d", x, y, sourceX, sourceY, width,
                             height))
        c->pointers.push_back(image);
    if (!image)
        call_log.noteProblem("drawImageSection: null image");
}

void RecordingContext::drawCircle(int x, int y, int radius, bool filled) {
    CallLog::Scope scope(call_log);
    recordDraw("drawCircle", "%d,%d,%d,%d", x, y, radius, int(filled));
}

void RecordingContext::drawEllipse(int x, int y, int radiusX, int radiusY, bool filled) {
    CallLog::Scope scope(call_log);
    recordDraw("drawEllipse", "%d,%d,%d,%d,%d", x, y, radiusX, radiusY, int(filled));
}

void RecordingContext::print(int x, int y, const char* format, ...) {
    CallLog::Scope scope(call_log);
    std::string text;
    // The text is expanded here, so the log shows what would appear on screen. It is cut to 1023
    // characters, and a null format logs an empty text after the position.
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
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("drawPoint3d", "%s", vertexText(point).c_str()))
        c->vertices = {point};
    setRenderMode(1);
    pending = false;
}

void RecordingContext::drawLine3d(const oxCVertex& from, const oxCVertex& to) {
    CallLog::Scope scope(call_log);
    if (Call* c =
            recordDraw("drawLine3d", "%s,%s", vertexText(from).c_str(), vertexText(to).c_str()))
        c->vertices = {from, to};
    // Lines enter 3-D mode only while line mode is 2. Otherwise the render mode and pending stay
    // as they were, unlike with drawPoint3d.
    if (line_mode == 2) {
        setRenderMode(1);
        pending = false;
    }
}

void RecordingContext::reserved99(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved99", "%d", unused);
}

void RecordingContext::reserved100(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved100", "%d", unused);
}

void RecordingContext::addFan(int count, const uint16_t* indices, int unused) {
    CallLog::Scope scope(call_log);
    // A fan of 0, 1, 2 with unused 0 is logged as "3,0,0 1 2": count, unused, then the indices.
    // The limit of 64 applies to this text only; the fan stored below is complete.
    std::string text = std::to_string(count) + "," + std::to_string(unused);
    for (int i = 0; indices && i < count && i < 64; ++i) {
        text += i ? ' ' : ',';
        text += std::to_string(indices[i]);
    }
    recordDraw("addFan", "%s", text.c_str());
    if (!fan_buffer) {
        call_log.noteProblem("addFan outside beginFans/endFans");
        return;
    }
    // Must come before the vector is built, since a negative count or a null pointer with a
    // positive count is no valid range. A count of 0 passes, with or without a pointer, and stores
    // an empty fan.
    if (count < 0 || (count > 0 && !indices)) {
        call_log.noteProblem("addFan: %d indices at %p", count, static_cast<const void*>(indices));
        return;
    }
    // The driver draws a full batch early and goes on; a single fan longer than a batch it
    // drops.
    if (count > 16384)
        call_log.noteProblem("addFan: a fan of %d indices exceeds a batch's 16384", count);
    // A fan that is too long is noted above but still stored in full, so a test can look at it.
    std::vector<uint16_t> fan(indices, indices + count);
    // Valid indices end one below the capacity: a buffer of 4 vertices takes 0 to 3. The first one
    // beyond is noted and the search stops, so a bad fan gives one problem and not one for each
    // index. The fan is stored all the same.
    for (uint16_t i : fan)
        if (int(i) >= fan_buffer->capacity()) {
            call_log.noteProblem("addFan: index %d beyond the buffer's %d vertices", int(i),
                                 fan_buffer->capacity());
            break;
        }
    fans.push_back(std::move(fan));
}

void RecordingContext::addTriangle3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) {
    CallLog::Scope scope(call_log);
    if (Call* call = recordDraw("addTriangle3d", "%s,%s,%s", vertexText(a).c_str(),
                                vertexText(b).c_str(), vertexText(c).c_str()))
        call->vertices = {a, b, c};
    // Noted only: the triangle is already in the log with its three vertices.
    if (!in_triangles)
        call_log.noteProblem("addTriangle3d outside beginTriangles3d/endTriangles3d");
}

void RecordingContext::beginTriangles3d() {
    CallLog::Scope scope(call_log);
    recordDraw("beginTriangles3d");
    setRenderMode(1);
    pending = false;
    in_triangles = true;
}

void RecordingContext::endTriangles3d() {
    CallLog::Scope scope(call_log);
    recordDraw("endTriangles3d");
    in_triangles = false;
}

void RecordingContext::drawQuad3d(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c,
                                  const oxCVertex& d) {
    CallLog::Scope scope(call_log);
    if (Call* call =
            recordDraw("drawQuad3d", "%s,%s,%s,%s", vertexText(a).c_str(), vertexText(b).c_str(),
                       vertexText(c).c_str(), vertexText(d).c_str()))
        call->vertices = {a, b, c, d};
    setRenderMode(1);
    pending = false;
}

void RecordingContext::drawMesh(oxCMesh* mesh) {
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("drawMesh"))
        c->pointers.push_back(mesh);
    // A null mesh is logged but noted as no problem, and neither the render mode nor the mesh
    // counter changes.
    if (!mesh)
        return;
    setRenderMode(1);
    pending = false;
    ++frame_counters[4];
}

void RecordingContext::drawParticles(int count, const oxCDeviceParticle* particles, int kind,
                                     int flag, int unused, int tiles) {
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("drawParticles", "%d,%d,%d,%d,%d", count, kind, flag, unused, tiles))
        c->pointers.push_back(particles);
    if (count <= 0)
        return;
    // Each particle adds two to this counter, so 10 particles add 20, but only for kind 5 with
    // clipping 0 or 1. Other kinds are logged without being counted.
    if (kind == 5 && (clipping == 0 || clipping == 1))
        frame_counters[2] += 2 * count;
}

void RecordingContext::drawSprite(float x0, float y0, float x1, float y1, const oxCVector2d* uvA,
                                  const oxCVector2d* uvB, const oxCVector2d* uvC,
                                  const oxCVector2d* uvD, const oxCColour* colour) {
    CallLog::Scope scope(call_log);
    // Null coordinates are written as "0 0" and a null colour as 0, so the logged text has nine
    // fields in every case. The missing pointers are noted as a problem afterwards.
    auto uv = [](const oxCVector2d* p) {
        char text[48];
        std::snprintf(text, sizeof text, "%g %g", p ? double(p->x) : 0.0, p ? double(p->y) : 0.0);
        return std::string(text);
    };
    recordDraw("drawSprite", "%g,%g,%g,%g,%s,%s,%s,%s,%08x", double(x0), double(y0), double(x1),
               double(y1), uv(uvA).c_str(), uv(uvB).c_str(), uv(uvC).c_str(), uv(uvD).c_str(),
               colour ? colour->getARGB() : 0u);
    if (!uvA || !uvB || !uvC || !uvD || !colour)
        call_log.noteProblem("drawSprite: null texture coordinates or colour");
    setRenderMode(1);
    pending = false;
    // Two for a sprite, on the same counter that drawParticles raises by two for each particle.
    frame_counters[2] += 2;
}

int RecordingContext::clipTest(const oxCBox3d& box) {
    CallLog::Scope scope(call_log);
    record("clipTest", "%s,%s", vectorText(box.getMin()).c_str(), vectorText(box.getMax()).c_str());
    // Without a viewport there is nothing to test against and the box counts as outside, so a
    // caller that culls by this result draws nothing.
    if (!current_viewport)
        return int(OX_CLIP_OUTSIDE);
    return int(current_viewport->clipTestBox(box));
}

// --- cursor, screen, debug, palettes, adapters --------------------------------------------

void RecordingContext::setCursorPosition(int x, int y) {
    CallLog::Scope scope(call_log);
    record("setCursorPosition", "%d,%d", x, y);
    cursor_x = x;
    cursor_y = y;
}

void RecordingContext::setCursor(int shape, oxCImage* image) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("setCursor", "%d", shape))
        c->pointers.push_back(image);
    cursor_shape = shape;
    // A null image leaves the stored one in place unless the shape is 4. The setCursor(2, nullptr)
    // in open therefore keeps an earlier image, while setCursor(4, nullptr) removes it.
    if (shape == 4 || image)
        cursor_image = image;
}

void RecordingContext::setViewReference(const oxCVector3d& v) {
    CallLog::Scope scope(call_log);
    record("setViewReference", "%s", vectorText(v).c_str());
    view_reference = v;
}

void RecordingContext::setGamma(float factor) {
    CallLog::Scope scope(call_log);
    record("setGamma", "%g", double(factor));
    gamma_value = factor;
}

void RecordingContext::clear(bool depthOnly) {
    CallLog::Scope scope(call_log);
    record("clear", "%d", int(depthOnly));
}

bool RecordingContext::testDebugFlags(uint32_t bits) {
    CallLog::Scope scope(call_log);
    record("testDebugFlags", "%u", bits);
    // True when at least one of the bits is set, not only when all are: with flags 5, asking for 6
    // is true because they share 4, and asking for 2 is false. Asking for 0 is false.
    return (debug_flags & bits) != 0;
}

void RecordingContext::clearDebugFlags(uint32_t bits) {
    CallLog::Scope scope(call_log);
    record("clearDebugFlags", "%u", bits);
    debug_flags &= ~bits;
}

void RecordingContext::setDebugFlags(uint32_t bits) {
    CallLog::Scope scope(call_log);
    record("setDebugFlags", "%u", bits);
    debug_flags |= bits;
}

int RecordingContext::reserved118() {
    CallLog::Scope scope(call_log);
    record("reserved118");
    return 0;
}

void RecordingContext::reserved119(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved119", "%d", unused);
}

int RecordingContext::getTeamPalette() {
    CallLog::Scope scope(call_log);
    record("getTeamPalette");
    return team_palette;
}

void RecordingContext::setTeamPalette(int index) {
    CallLog::Scope scope(call_log);
    record("setTeamPalette", "%d", index);
    // The index is kept between -1, meaning none, and the last palette. With two palettes 5
    // becomes 1 and -7 becomes -1; with none the result is always -1. The log shows the index as
    // passed, and palettes must be added before one can be chosen.
    team_palette = std::max(-1, std::min(index, int(team_palettes.size()) - 1));
    pending = true;
}

void RecordingContext::clearTeamPalettes() {
    CallLog::Scope scope(call_log);
    record("clearTeamPalettes");
    team_palettes.clear();
}

// The order of the calls gives the indices for setTeamPalette, from 0; a null palette is logged
// but takes no index. The context keeps the pointers and does not delete the palettes, and
// clearTeamPalettes merely empties the list.
void RecordingContext::addTeamPalette(oxCPalette* palette) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("addTeamPalette"))
        c->pointers.push_back(palette);
    if (palette)
        team_palettes.push_back(palette);
}

void RecordingContext::reserved124(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved124", "%d", unused);
}

void RecordingContext::setWindowHandle(void* window) {
    CallLog::Scope scope(call_log);
    if (Call* c = record("setWindowHandle"))
        c->pointers.push_back(window);
    window_handle = window;
}

bool RecordingContext::isFullscreen() {
    CallLog::Scope scope(call_log);
    record("isFullscreen");
    return true;
}

void RecordingContext::resetDepthBias() {
    CallLog::Scope scope(call_log);
    record("resetDepthBias");
}

void RecordingContext::reserved128(int unused) {
    CallLog::Scope scope(call_log);
    record("reserved128", "%d", unused);
}

void RecordingContext::flushTriangles() {
    CallLog::Scope scope(call_log);
    record("flushTriangles");
}

oxAdapterRecord* RecordingContext::selectAdapter(int index) {
    CallLog::Scope scope(call_log);
    record("selectAdapter", "%d", index);
    // A bad index is noted and leaves the earlier choice in force.
    if (index < 0 || index >= int(adapters.size())) {
        call_log.noteProblem("selectAdapter: adapter %d of %d", index, int(adapters.size()));
        return nullptr;
    }
    selected_adapter = index;
    // The caller gets the record itself and may edit it. changeMode then reads its modeIndex and
    // mipMapping, and setAntialiasing its multisample fields.
    return &adapters[size_t(index)];
}

void RecordingContext::changeMode() {
    CallLog::Scope scope(call_log);
    record("changeMode");
    // Fonts, textures, materials and images do not survive a mode change, and the default material
    // goes with them, so callers must create theirs again. Going through the destroy methods
    // clears the selections as well. Windows, viewports, meshes and vertex buffers stay.
    while (!fonts.empty())
        destroyFont(fonts.front());
    while (!textures.empty())
        destroyTexture(textures.front());
    while (!materials.empty())
        destroyMaterial(materials.front());
    while (!images.empty())
        destroyImage(images.front());
    const oxAdapterRecord& adapter = adapters[size_t(selected_adapter)];
    mip_maps = adapter.mipMapping != 0;
    // A modeIndex outside the list, such as -1, leaves the screen size alone. A valid one also
    // resizes the default window through setScreenSize.
    if (adapter.modeIndex >= 0 && adapter.modeIndex < adapter.modes.count) {
        const oxAdapterMode& mode = adapter.modes[adapter.modeIndex];
        setScreenSize(mode.width, mode.height);
    }
    current_font = nullptr;
    cursor_image = nullptr;
    filter_mode = 0;
    setFiltering(1);
    applyDefaultStates();
}

void RecordingContext::beginFans(oxCDeviceVertexBuffer* buffer) {
    CallLog::Scope scope(call_log);
    if (Call* c = recordDraw("beginFans"))
        c->pointers.push_back(buffer);
    setRenderMode(1);
    pending = false;
    // Fans left from a batch that was never ended are dropped here and do not reach fan_batches.
    fans.clear();
    fan_buffer = static_cast<RecordingVertexBuffer*>(buffer);
    fan_vertices.clear();
    if (!fan_buffer) {
        call_log.noteProblem("beginFans: null vertex buffer");
        return;
    }
    // The number returned by the buffer is limited to its capacity, so vertex(i) stays within it:
    // 6 used of a capacity of 4 copies 4. The vertices are copied now, so that filling the buffer
    // again later does not change what this batch is seen to have drawn.
    const int used = std::min(fan_buffer->unlockForDrawing(), fan_buffer->capacity());
    for (int i = 0; i < used; ++i)
        fan_vertices.push_back(fan_buffer->vertex(i));
}

void RecordingContext::endFans() {
    CallLog::Scope scope(call_log);
    // Logged are the number of fans and the sum of their indices: fans of 3 and 4 indices give
    // "2,7".
    size_t total = 0;
    for (const auto& fan : fans)
        total += fan.size();
    if (Call* c = recordDraw("endFans", "%d,%zu", int(fans.size()), total))
        c->pointers.push_back(fan_buffer);
    // The fans are copied into the batch because they are still needed for last_fans, which takes
    // them over by move two lines down; the other way round the batch would be stored without
    // them. fan_batches collects until the next beginFrame, last_fans holds just the latest batch.
    fan_batches.push_back(FanBatch{fan_buffer, fans, std::move(fan_vertices)});
    fan_vertices.clear();
    last_fans = std::move(fans);
    fans.clear();
    last_fan_buffer = fan_buffer;
    // A null fan_buffer is what marks the batch as closed; addFan tests for it.
    fan_buffer = nullptr;
}

int RecordingContext::getNumAdapters() {
    CallLog::Scope scope(call_log);
    record("getNumAdapters");
    return int(adapters.size());
}

const char* RecordingContext::getAdapterDescription(int index) {
    CallLog::Scope scope(call_log);
    record("getAdapterDescription", "%d", index);
    // A bad index or a record without a description gives an empty string and not null, so the
    // result can be printed as it is.
    if (index < 0 || index >= int(adapters.size()) || !adapters[size_t(index)].description)
        return "";
    return adapters[size_t(index)].description;
}

const char* RecordingContext::getDriverInfo(int unused) {
    CallLog::Scope scope(call_log);
    record("getDriverInfo", "%d", unused);
    return "recording render context\n\n";
}

bool RecordingContext::reservedQuery137(int unused) {
    CallLog::Scope scope(call_log);
    record("reservedQuery137", "%d", unused);
    return false;
}

bool RecordingContext::reservedQuery138(int unused) {
    CallLog::Scope scope(call_log);
    record("reservedQuery138", "%d", unused);
    return true;
}

bool RecordingContext::reservedQuery139(int unused) {
    CallLog::Scope scope(call_log);
    record("reservedQuery139", "%d", unused);
    return false;
}

void RecordingContext::reserved140() {
    CallLog::Scope scope(call_log);
    record("reserved140");
}

void RecordingContext::setLineMode(int mode) {
    CallLog::Scope scope(call_log);
    record("setLineMode", "%d", mode);
    line_mode = mode;
}

void RecordingContext::playMovie(const char* fileName, int volume) {
    CallLog::Scope scope(call_log);
    record("playMovie", "%s,%d", fileName ? fileName : "(null)", volume);
}

bool RecordingContext::isMoviePlaying() {
    CallLog::Scope scope(call_log);
    record("isMoviePlaying");
    // No movie ever counts as playing, so a caller that waits for the end goes on at once after
    // playMovie.
    return false;
}

void RecordingContext::stopMovie() {
    CallLog::Scope scope(call_log);
    record("stopMovie");
}

void RecordingContext::setCursorColour(const oxCColour& colour) {
    CallLog::Scope scope(call_log);
    record("setCursorColour", "%08x", colour.getARGB());
    cursor_colour = colour;
}

void RecordingContext::setAntialiasing(bool on) {
    CallLog::Scope scope(call_log);
    record("setAntialiasing", "%d", int(on));
    const oxAdapterRecord& adapter = adapters[size_t(selected_adapter)];
    // The adapter must both support multisampling and have antialiasing chosen in its record.
    // Otherwise the request is only logged and antialiasing_on keeps its value.
    if (adapter.multisampleSupported && adapter.antialiasing)
        antialiasing_on = on;
}

} // namespace oxtest
