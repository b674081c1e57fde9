// Windows and viewports of the recording context.
#include "recordingviewport.h"

#include "oxlight.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

// --- window -------------------------------------------------------------------------------

RecordingWindow::RecordingWindow(RecordingContext* context, const oxCName& name)
    : oxCWindow(context, name), log_label(std::string("window:") + name.getString()) {
    // A new window covers the whole screen. Its position needs no line here, because the members
    // start at 0, 0 in the class.
    pixel_width = context->screenWidth();
    pixel_height = context->screenHeight();
}

RecordingWindow::~RecordingWindow() = default;

RecordingContext& RecordingWindow::rc() const {
    // The constructor accepts nothing but a RecordingContext, which is what makes this unchecked
    // downcast of the base's pointer valid.
    return *static_cast<RecordingContext*>(context);
}

// Takes pixels as they are, with no conversion from layout units. A negative size becomes 0, so a
// width of -5 is stored as 0, while a negative position is kept.
void RecordingWindow::place(int x, int y, int width, int height) {
    pixel_x = x;
    pixel_y = y;
    pixel_width = width < 0 ? 0 : width;
    pixel_height = height < 0 ? 0 : height;
}

void RecordingWindow::setPosition(int x, int y, bool virtualUnits) {
    CallLog::Scope scope(rc().log());
    // Recorded before the conversion, so the log holds the caller's own numbers and the unit flag,
    // not the pixels they turn into.
    rc().log().record(this, log_label, "setPosition", "%d,%d,%d", x, y, int(virtualUnits));
    // Layout units are turned into pixels once, with the screen size of this moment. Only the
    // pixels are stored, so a later change of the screen's size does not move the window by
    // itself.
    if (virtualUnits) {
        pixel_x = oxLayoutToScreenX(rc().screenWidth(), x);
        pixel_y = oxLayoutToScreenY(rc().screenHeight(), y);
    } else {
        pixel_x = x;
        pixel_y = y;
    }
}

void RecordingWindow::setSize(int width, int height, bool virtualUnits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setSize", "%d,%d,%d", width, height, int(virtualUnits));
    if (virtualUnits) {
        // Sizes go through the same conversion functions as positions; the parameters are
        // overwritten so that both kinds of unit share the clamp below.
        width = oxLayoutToScreenX(rc().screenWidth(), width);
        height = oxLayoutToScreenY(rc().screenHeight(), height);
    }
    // Clamped after the conversion, so that a negative size ends as 0 in either unit and the
    // viewport never reads a negative width or height.
    pixel_width = width < 0 ? 0 : width;
    pixel_height = height < 0 ? 0 : height;
}

// The four logged getters answer the same fields as x(), y(), width() and height(). Helper code
// should use those instead, or its own reads would call the log too.
int RecordingWindow::getX() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getX");
    return pixel_x;
}

int RecordingWindow::getY() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getY");
    return pixel_y;
}

int RecordingWindow::getWidth() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getWidth");
    return pixel_width;
}

int RecordingWindow::getHeight() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getHeight");
    return pixel_height;
}

void RecordingWindow::apply() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "apply");
    // Nothing is left to do but count: setPosition and setSize have already changed the stored
    // pixels, without waiting for this call.
    ++applied;
}

// --- viewport -----------------------------------------------------------------------------

RecordingViewport::RecordingViewport(RecordingContext* context, const oxCName& name,
                                     RecordingWindow* window)
    : oxCViewport(context, name), log_label(std::string("viewport:") + name.getString()),
      attached_window(window) {
    // Runs in the body because it uses the maths and the light list, which are members built after
    // attached_window. With a null window it returns at once and the maths keeps its initial
    // projection.
    computeProjection();
}

RecordingViewport::~RecordingViewport() = default;

RecordingContext& RecordingViewport::rc() const {
    return *static_cast<RecordingContext*>(context);
}

// The flag lives in the context, so all viewports of one context answer the same value.
bool RecordingViewport::globalFlag() const {
    return rc().viewportGlobalFlag();
}

const oxCVector4d& RecordingViewport::frustumPlane(uint32_t bit) const {
    return maths.getFrustumPlane(bit);
}

// The viewport holds a plain pointer and does not own the window, so this has to run before the
// window is freed; otherwise windowWidth and computeProjection would read dead memory. Viewports
// attached to another window are left alone. The last projection stays as it was.
void RecordingViewport::forgetWindow(RecordingWindow* window) {
    if (attached_window == window)
        attached_window = nullptr;
}

// Read from the window at each call, so a resize shows here at once. The projection does not
// follow by itself: it is computed again only by setWindow, setProjectionBox or setFieldOfView.
float RecordingViewport::windowWidth() const {
    return attached_window ? float(attached_window->width()) : 0.0f;
}

float RecordingViewport::windowHeight() const {
    return attached_window ? float(attached_window->height()) : 0.0f;
}

// Without a window there is no size to project onto, so the previous projection is kept.
void RecordingViewport::computeProjection() {
    if (!attached_window)
        return;
    // With a window attached, every recomputation also empties the light list. Lights therefore
    // have to be added after setFieldOfView or setProjectionBox, not before.
    light_list.clear();
    maths.computeProjection(float(attached_window->x()), float(attached_window->y()), windowWidth(),
                            windowHeight());
}

// Uses the screen, not the attached window. The division is on integers, so an odd size loses its
// half: 641 gives 320.
void RecordingViewport::screenHalves(int& hw, int& hh) const {
    if (rc().usesVirtualCoordinates()) {
        hw = rc().virtualWidth() / 2;
        hh = rc().virtualHeight() / 2;
    } else {
        hw = rc().screenWidth() / 2;
        hh = rc().screenHeight() / 2;
    }
}

void RecordingViewport::setWindow(oxCWindow* window) {
    CallLog::Scope scope(rc().log());
    // The window is kept as a pointer beside the entry, since the text has no arguments. record
    // can answer null, hence the test.
    if (Call* c = rc().log().record(this, log_label, "setWindow"))
        c->pointers.push_back(window);
    clearLights();
    // The window must be a RecordingWindow, as the cast does not check. Null is allowed and
    // detaches the viewport, after which computeProjection changes nothing.
    attached_window = static_cast<RecordingWindow*>(window);
    light_list.clear();
    computeProjection();
}

void RecordingViewport::setProjectionBox(const oxCBox3d& box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setProjectionBox", "%s,%s",
                      vectorText(box.getMin()).c_str(), vectorText(box.getMax()).c_str());
    maths.setProjectionBox(box);
    // Without a window the box is still stored in the maths, and the next setWindow computes the
    // projection with it.
    computeProjection();
}

void RecordingViewport::setFieldOfView(float degrees) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setFieldOfView", "%g", double(degrees));
    maths.setFieldOfView(degrees);
    computeProjection();
}

void RecordingViewport::setWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setWorldMatrix", "%s", matrixText(m).c_str());
    maths.setWorld(m);
}

void RecordingViewport::multiplyWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "multiplyWorldMatrix", "%s", matrixText(m).c_str());
    maths.multiplyWorld(m);
}

void RecordingViewport::resetWorldMatrix() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "resetWorldMatrix");
    maths.resetWorld();
}

void RecordingViewport::setViewMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setViewMatrix", "%s", matrixText(m).c_str());
    // The frustum planes are rebuilt with the window's size of this moment, which is 0 by 0 when
    // no window is attached.
    maths.setView(m, windowWidth(), windowHeight());
}

oxCWindow* RecordingViewport::getWindow() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getWindow");
    // Null after setWindow(nullptr) or once forgetWindow has dropped the window.
    return attached_window;
}

void RecordingViewport::getProjectionBox(oxCBox3d* box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getProjectionBox");
    if (box)
        *box = maths.getProjectionBox();
}

float RecordingViewport::getFieldOfView() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getFieldOfView");
    return maths.getFieldOfView();
}

oxCMatrix4d* RecordingViewport::getWorldMatrix() {
    CallLog::Scope scope(rc().log());
    // Only the call itself is logged; changes the caller makes through the returned pointer leave
    // no entry.
    rc().log().record(this, log_label, "getWorldMatrix");
    return maths.getWorldPointer();
}

void RecordingViewport::setClipMask(uint32_t mask) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setClipMask", "%u", mask);
    maths.setClipMask(mask);
}

uint32_t RecordingViewport::clipTestPoint(const oxCVector3d& p) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clipTestPoint", "%s", vectorText(p).c_str());
    return maths.clipTestPoint(p);
}

uint32_t RecordingViewport::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                         const oxCVector3d& c, const oxCVector3d& d) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clipTestRect", "%s,%s,%s,%s", vectorText(a).c_str(),
                      vectorText(b).c_str(), vectorText(c).c_str(), vectorText(d).c_str());
    return maths.clipTestRect(a, b, c, d);
}

uint32_t RecordingViewport::clipTestMinMax(oxCVector3d least, oxCVector3d greatest) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clipTestMinMax", "%s,%s", vectorText(least).c_str(),
                      vectorText(greatest).c_str());
    return maths.clipTestMinMax(least, greatest);
}

uint32_t RecordingViewport::clipTestBox(const oxCBox3d& box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clipTestBox", "%s,%s", vectorText(box.getMin()).c_str(),
                      vectorText(box.getMax()).c_str());
    return maths.clipTestBox(box);
}

void RecordingViewport::screenToWorld(float x, float y, oxCVector3d* out) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "screenToWorld", "%g,%g", double(x), double(y));
    if (!out)
        return;
    int hw, hh;
    screenHalves(hw, hh);
    *out = maths.screenToWorld(x, y, hw, hh, oxScreenYDivisor::HALF_WIDTH);
}

bool RecordingViewport::projectPoint(const oxCVector3d& world, float* x, float* y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "projectPoint", "%s", vectorText(world).c_str());
    // projectVertex wants a whole vertex, but only its coordinates enter the projection. The
    // reciprocal w it also delivers is dropped here.
    oxCVertex v;
    v.coords = world;
    float w;
    return projectVertex(v, x, y, &w);
}

void RecordingViewport::getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a,
                                            oxCVector3d* b, oxCVector3d* c, oxCVector3d* d) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getScreenCornerRays", "%g,%g,%g,%g", double(x1), double(y1),
                      double(x2), double(y2));
    // The corners go row by row, not around the edge: for 0,0 to 640,480, b belongs to 640,0, c to
    // 0,480 and d to 640,480. Any of the four outputs may be null, because screenToWorld then
    // writes nothing.
    screenToWorld(x1, y1, a);
    screenToWorld(x2, y1, b);
    screenToWorld(x1, y2, c);
    screenToWorld(x2, y2, d);
}

void RecordingViewport::setClipPlane(int index, const oxCVector3d& point,
                                     const oxCVector3d& normal) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setClipPlane", "%d,%s,%s", index, vectorText(point).c_str(),
                      vectorText(normal).c_str());
    // There are two user clip planes, 0 and 1. An index such as -1 or 2 is noted as a problem and
    // never reaches the maths.
    if (index < 0 || index > 1) {
        rc().log().noteProblem("%s setClipPlane: index %d", log_label.c_str(), index);
        return;
    }
    maths.setClipPlane(index, point, normal);
}

void RecordingViewport::disableClipPlane(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "disableClipPlane", "%d", index);
    // The same range as in setClipPlane, so a wrong index changes no plane.
    if (index < 0 || index > 1) {
        rc().log().noteProblem("%s disableClipPlane: index %d", log_label.c_str(), index);
        return;
    }
    maths.disableClipPlane(index);
}

bool RecordingViewport::isClipPlaneEnabled(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "isClipPlaneEnabled", "%d", index);
    return maths.isClipPlaneEnabled(index);
}

bool RecordingViewport::hasClipPlanes() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "hasClipPlanes");
    // Tells whether clip planes are supported, as set by setClipPlaneSupport, not whether one is
    // enabled at the moment.
    return clip_planes;
}

void RecordingViewport::clearLights() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clearLights");
    // The ambient colour and the light scale are not part of the list and stay as they are.
    light_list.clear();
}

void RecordingViewport::addLight(oxCLight* light, const oxCVector3d& position,
                                 const oxCVector3d& direction) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "addLight", "%s,%s",
                                    vectorText(position).c_str(), vectorText(direction).c_str()))
        c->pointers.push_back(light);
    // As the driver: a light that is off takes no slot.
    if (!light || light->getState() == OX_LIGHT_OFF || light_list.size() >= 8)
        return;
    // The state is tested only on adding, so a light switched off later keeps its slot. A ninth
    // light is dropped without a problem note, though its call is recorded. The pointer is not
    // owned, so the light must outlive its entry.
    light_list.push_back(Light{light, position, direction});
}

bool RecordingViewport::reservedQuery25() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reservedQuery25");
    return false;
}

void RecordingViewport::setAmbient(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setAmbient", "%08x", colour.getARGB());
    ambient_colour = colour;
}

void RecordingViewport::setLightScale(const oxCVector3d& scale) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setLightScale", "%s", vectorText(scale).c_str());
    light_scale = scale;
    light_scaled = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
}

bool RecordingViewport::projectVertex(const oxCVertex& vertex, float* x, float* y,
                                      float* reciprocalW) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "projectVertex", "%s", vertexText(vertex).c_str());
    // Screen halves again, in virtual units or pixels, so projectPoint, which comes through here,
    // and screenToWorld share one 2-D coordinate system.
    int hw, hh;
    screenHalves(hw, hh);
    return maths.projectPoint(vertex.coords, hw, hh, x, y, reciprocalW);
}

int RecordingViewport::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                       const oxCList<float>& radii, oxCList<int32_t>& results) {
    CallLog::Scope scope(rc().log());
    // Only the number of spheres is logged. The radii and results lists need at least that many
    // entries: 3 centres with 2 radii are noted as a problem, while longer lists are accepted.
    rc().log().record(this, log_label, "clipTestSpheres", "%d", centres.count);
    if (radii.count < centres.count || results.count < centres.count)
        rc().log().noteProblem("%s clipTestSpheres: %d centres, %d radii, %d results",
                               log_label.c_str(), centres.count, radii.count, results.count);
    return maths.clipTestSpheres(centres, radii, results);
}

void RecordingViewport::getFrustumCorners(oxCVector3d corners[8]) {
    CallLog::Scope scope(rc().log());
    // The array parameter is really a pointer, so null can be tested for, but its length cannot:
    // the caller must provide room for eight corners.
    rc().log().record(this, log_label, "getFrustumCorners");
    if (corners)
        maths.frustumCorners(windowWidth(), windowHeight(), corners);
}

void RecordingViewport::setGlobalFlag() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setGlobalFlag");
    // Set on the context, so it holds for its other viewports too, until one of them calls
    // clearGlobalFlag.
    rc().setViewportGlobalFlag(true);
}

void RecordingViewport::clearGlobalFlag() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clearGlobalFlag");
    rc().setViewportGlobalFlag(false);
}

} // namespace oxtest
