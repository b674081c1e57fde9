// Windows and viewports of the recording context.
#include "recordingviewport.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

// --- window -------------------------------------------------------------------------------

RecordingWindow::RecordingWindow(RecordingContext* context, const oxCName& name)
    : oxCWindow(context, name), label_(std::string("window:") + name.getString()) {
    width_ = context->screenWidth();
    height_ = context->screenHeight();
}

RecordingWindow::~RecordingWindow() = default;

RecordingContext& RecordingWindow::rc() const { return *static_cast<RecordingContext*>(context); }

void RecordingWindow::place(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

void RecordingWindow::setPosition(int x, int y, bool virtualUnits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setPosition", "%d,%d,%d", x, y, int(virtualUnits));
    if (virtualUnits) {
        x_ = oxLayoutToScreenX(rc().screenWidth(), x);
        y_ = oxLayoutToScreenY(rc().screenHeight(), y);
    } else {
        x_ = x;
        y_ = y;
    }
}

void RecordingWindow::setSize(int width, int height, bool virtualUnits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setSize", "%d,%d,%d", width, height, int(virtualUnits));
    if (virtualUnits) {
        width = oxLayoutToScreenX(rc().screenWidth(), width);
        height = oxLayoutToScreenY(rc().screenHeight(), height);
    }
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

int RecordingWindow::getX() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getX");
    return x_;
}

int RecordingWindow::getY() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getY");
    return y_;
}

int RecordingWindow::getWidth() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWidth");
    return width_;
}

int RecordingWindow::getHeight() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getHeight");
    return height_;
}

void RecordingWindow::apply() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "apply");
    ++applied_;
}

// --- viewport -----------------------------------------------------------------------------

RecordingViewport::RecordingViewport(RecordingContext* context, const oxCName& name,
                                     RecordingWindow* window)
    : oxCViewport(context, name), label_(std::string("viewport:") + name.getString()),
      window_(window) {
    computeProjection();
}

RecordingViewport::~RecordingViewport() = default;

RecordingContext& RecordingViewport::rc() const {
    return *static_cast<RecordingContext*>(context);
}

bool RecordingViewport::globalFlag() const { return rc().viewportGlobalFlag(); }

const oxCVector4d& RecordingViewport::frustumPlane(uint32_t bit) const {
    return maths_.getFrustumPlane(bit);
}

void RecordingViewport::forgetWindow(RecordingWindow* window) {
    if (window_ == window)
        window_ = nullptr;
}

float RecordingViewport::windowWidth() const { return window_ ? float(window_->width()) : 0.0f; }

float RecordingViewport::windowHeight() const {
    return window_ ? float(window_->height()) : 0.0f;
}

void RecordingViewport::computeProjection() {
    if (!window_)
        return;
    lights_.clear();
    maths_.computeProjection(float(window_->x()), float(window_->y()), windowWidth(),
                             windowHeight());
}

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
    if (Call* c = rc().log().record(this, label_, "setWindow"))
        c->pointers.push_back(window);
    clearLights();
    window_ = static_cast<RecordingWindow*>(window);
    lights_.clear();
    computeProjection();
}

void RecordingViewport::setProjectionBox(const oxCBox3d& box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setProjectionBox", "%s,%s",
                      vectorText(box.getMin()).c_str(), vectorText(box.getMax()).c_str());
    maths_.setProjectionBox(box);
    computeProjection();
}

void RecordingViewport::setFieldOfView(float degrees) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setFieldOfView", "%g", double(degrees));
    maths_.setFieldOfView(degrees);
    computeProjection();
}

void RecordingViewport::setWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setWorldMatrix", "%s", matrixText(m).c_str());
    maths_.setWorld(m);
}

void RecordingViewport::multiplyWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "multiplyWorldMatrix", "%s", matrixText(m).c_str());
    maths_.multiplyWorld(m);
}

void RecordingViewport::resetWorldMatrix() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "resetWorldMatrix");
    maths_.resetWorld();
}

void RecordingViewport::setViewMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setViewMatrix", "%s", matrixText(m).c_str());
    maths_.setView(m, windowWidth(), windowHeight());
}

oxCWindow* RecordingViewport::getWindow() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWindow");
    return window_;
}

void RecordingViewport::getProjectionBox(oxCBox3d* box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getProjectionBox");
    if (box)
        *box = maths_.getProjectionBox();
}

float RecordingViewport::getFieldOfView() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getFieldOfView");
    return maths_.getFieldOfView();
}

oxCMatrix4d* RecordingViewport::getWorldMatrix() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWorldMatrix");
    return maths_.getWorldPointer();
}

void RecordingViewport::setClipMask(uint32_t mask) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setClipMask", "%u", mask);
    maths_.setClipMask(mask);
}

uint32_t RecordingViewport::clipTestPoint(const oxCVector3d& p) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestPoint", "%s", vectorText(p).c_str());
    return maths_.clipTestPoint(p);
}

uint32_t RecordingViewport::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                         const oxCVector3d& c, const oxCVector3d& d) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestRect", "%s,%s,%s,%s", vectorText(a).c_str(),
                      vectorText(b).c_str(), vectorText(c).c_str(), vectorText(d).c_str());
    return maths_.clipTestRect(a, b, c, d);
}

uint32_t RecordingViewport::clipTestMinMax(oxCVector3d least, oxCVector3d greatest) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestMinMax", "%s,%s", vectorText(least).c_str(),
                      vectorText(greatest).c_str());
    return maths_.clipTestMinMax(least, greatest);
}

uint32_t RecordingViewport::clipTestBox(const oxCBox3d& box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestBox", "%s,%s", vectorText(box.getMin()).c_str(),
                      vectorText(box.getMax()).c_str());
    return maths_.clipTestBox(box);
}

void RecordingViewport::screenToWorld(float x, float y, oxCVector3d* out) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "screenToWorld", "%g,%g", double(x), double(y));
    if (!out)
        return;
    int hw, hh;
    screenHalves(hw, hh);
    *out = maths_.screenToWorld(x, y, hw, hh, oxScreenYDivisor::HALF_WIDTH);
}

bool RecordingViewport::projectPoint(const oxCVector3d& world, float* x, float* y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "projectPoint", "%s", vectorText(world).c_str());
    oxCVertex v;
    v.coords = world;
    float w;
    return projectVertex(v, x, y, &w);
}

void RecordingViewport::getScreenCornerRays(float x1, float y1, float x2, float y2,
                                            oxCVector3d* a, oxCVector3d* b, oxCVector3d* c,
                                            oxCVector3d* d) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getScreenCornerRays", "%g,%g,%g,%g", double(x1),
                      double(y1), double(x2), double(y2));
    screenToWorld(x1, y1, a);
    screenToWorld(x2, y1, b);
    screenToWorld(x1, y2, c);
    screenToWorld(x2, y2, d);
}

void RecordingViewport::setClipPlane(int index, const oxCVector3d& point,
                                     const oxCVector3d& normal) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setClipPlane", "%d,%s,%s", index, vectorText(point).c_str(),
                      vectorText(normal).c_str());
    if (index < 0 || index > 1) {
        rc().log().noteProblem("%s setClipPlane: index %d", label_.c_str(), index);
        return;
    }
    maths_.setClipPlane(index, point, normal);
}

void RecordingViewport::disableClipPlane(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "disableClipPlane", "%d", index);
    if (index < 0 || index > 1) {
        rc().log().noteProblem("%s disableClipPlane: index %d", label_.c_str(), index);
        return;
    }
    maths_.disableClipPlane(index);
}

bool RecordingViewport::isClipPlaneEnabled(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "isClipPlaneEnabled", "%d", index);
    return maths_.isClipPlaneEnabled(index);
}

bool RecordingViewport::hasClipPlanes() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "hasClipPlanes");
    return true;
}

void RecordingViewport::clearLights() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clearLights");
    lights_.clear();
}

void RecordingViewport::addLight(oxCLight* light, const oxCVector3d& position,
                                 const oxCVector3d& direction) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "addLight", "%s,%s",
                                    vectorText(position).c_str(), vectorText(direction).c_str()))
        c->pointers.push_back(light);
    if (!light || lights_.size() >= 8)
        return;
    lights_.push_back(Light{light, position, direction});
}

bool RecordingViewport::reservedQuery25() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "reservedQuery25");
    return false;
}

void RecordingViewport::setAmbient(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setAmbient", "%08x", colour.getARGB());
    ambient_ = colour;
}

void RecordingViewport::setLightScale(const oxCVector3d& scale) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setLightScale", "%s", vectorText(scale).c_str());
    lightScale_ = scale;
    lightScaled_ = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
}

bool RecordingViewport::projectVertex(const oxCVertex& vertex, float* x, float* y,
                                      float* reciprocalW) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "projectVertex", "%s", vertexText(vertex).c_str());
    int hw, hh;
    screenHalves(hw, hh);
    return maths_.projectPoint(vertex.coords, hw, hh, x, y, reciprocalW);
}

int RecordingViewport::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                       const oxCList<float>& radii, oxCList<int32_t>& results) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestSpheres", "%d", centres.count);
    if (radii.count < centres.count || results.count < centres.count)
        rc().log().noteProblem("%s clipTestSpheres: %d centres, %d radii, %d results",
                               label_.c_str(), centres.count, radii.count, results.count);
    return maths_.clipTestSpheres(centres, radii, results);
}

void RecordingViewport::getFrustumCorners(oxCVector3d corners[8]) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getFrustumCorners");
    if (corners)
        maths_.frustumCorners(windowWidth(), windowHeight(), corners);
}

void RecordingViewport::setGlobalFlag() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setGlobalFlag");
    rc().setViewportGlobalFlag(true);
}

void RecordingViewport::clearGlobalFlag() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clearGlobalFlag");
    rc().setViewportGlobalFlag(false);
}

} // namespace oxtest
