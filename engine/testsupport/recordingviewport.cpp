// Windows and viewports of the recording context.
#include "recordingviewport.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

namespace {

oxCMatrix4d identityMatrix() {
    oxCMatrix4d m;
    m.identity();
    return m;
}

int bitIndex(uint32_t bit) {
    for (int i = 0; i < 6; ++i)
        if (bit == (1u << i))
            return i;
    return -1;
}

} // namespace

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
        x_ = int(float(rc().screenWidth()) * 0.0015625f * float(x));
        y_ = int(float(rc().screenHeight()) * 0.0020833334f * float(y));
    } else {
        x_ = x;
        y_ = y;
    }
}

void RecordingWindow::setSize(int width, int height, bool virtualUnits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setSize", "%d,%d,%d", width, height, int(virtualUnits));
    if (virtualUnits) {
        width = int(float(rc().screenWidth()) * 0.0015625f * float(width));
        height = int(float(rc().screenHeight()) * 0.0020833334f * float(height));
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
      window_(window), world_(identityMatrix()), view_(identityMatrix()),
      projection_(identityMatrix()) {
    computeProjection();
}

RecordingViewport::~RecordingViewport() = default;

RecordingContext& RecordingViewport::rc() const {
    return *static_cast<RecordingContext*>(context);
}

bool RecordingViewport::globalFlag() const { return rc().viewportGlobalFlag(); }

const oxCVector4d& RecordingViewport::frustumPlane(uint32_t bit) const {
    const int i = bitIndex(bit);
    return frustum_[i < 0 ? 0 : i];
}

void RecordingViewport::forgetWindow(RecordingWindow* window) {
    if (window_ == window)
        window_ = nullptr;
}

void RecordingViewport::computeProjection() {
    if (!window_)
        return;
    lights_.clear();
    const int w = window_->width();
    const int h = window_->height();
    windowX_ = float(window_->x());
    windowY_ = float(window_->y());
    halfWidth_ = float(w) / 2.0f;
    halfHeight_ = float(h) / 2.0f;
    screenScale_ = (float(w) - 1.0f) / (maxX_ - minX_);
    centreX_ = windowX_ + halfWidth_;
    centreY_ = halfHeight_ + windowY_;
    focalScale_ = screenScale_ * focal_;
    world_.identity();
    view_.identity();
    computeFrustum();

    float a, b;
    if (h <= w) {
        a = maxX_;
        b = float(h) * maxY_ / float(w);
    } else {
        a = float(w) * maxX_ / float(h);
        b = maxY_;
    }
    projection_ = oxCMatrix4d(near_ / a, 0, 0, 0, //
                              0, near_ / b, 0, 0, //
                              0, 0, far_ / (far_ - near_), -far_ * near_ / (far_ - near_), //
                              0, 0, 1, 0);
}

void RecordingViewport::frustumCorners(oxCVector3d out[8]) const {
    const float w = window_ ? float(window_->width()) : 0.0f;
    const float h = window_ ? float(window_->height()) : 0.0f;
    const float r = w != 0.0f ? h / w : 0.0f;
    const float f = far_ / near_;
    const oxCVector3d eye[8] = {
        {-1, -r, near_},         {1, -r, near_},         {-1, r, near_},         {1, r, near_},
        {-f, -r * f, far_},      {f, -r * f, far_},      {-f, r * f, far_},      {f, r * f, far_},
    };
    const oxCMatrix4d toWorld = view_.inverse();
    for (int i = 0; i < 8; ++i)
        out[i] = toWorld * eye[i];
}

void RecordingViewport::computeFrustum() {
    if (!window_)
        return;
    oxCVector3d p[8];
    frustumCorners(p);
    frustum_[2] = planeFrom3Points(p[1], p[0], p[2]); // near
    frustum_[3] = planeFrom3Points(p[4], p[5], p[7]); // far
    frustum_[0] = planeFrom3Points(p[0], p[4], p[6]); // left
    frustum_[1] = planeFrom3Points(p[5], p[1], p[3]); // right
    frustum_[4] = planeFrom3Points(p[3], p[2], p[6]); // top
    frustum_[5] = planeFrom3Points(p[0], p[1], p[5]); // bottom
}

uint32_t RecordingViewport::codeOfWorldPoint(const oxCVector3d& p) const {
    uint32_t code = 0;
    for (int k = 0; k < 6; ++k) {
        const uint32_t bit = 1u << k;
        if (!(mask_ & bit))
            continue;
        const float d = frustum_[k].pointOnPlane(p);
        if (bit == OX_CLIP_NEAR ? d <= 0.0001f : d <= 0.0f)
            code |= bit;
    }
    for (int u = 0; u < 2; ++u) {
        const uint32_t bit = OX_CLIP_USER0 << u;
        if ((mask_ & bit) && userEnabled_[u] && userPlanes_[u].pointOnPlane(p) <= 0.0f)
            code |= bit;
    }
    return code;
}

uint32_t RecordingViewport::codeOfBox(const oxCVector3d& least, const oxCVector3d& greatest) const {
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < 8; ++i) {
        const oxCVector3d corner(i & 1 ? greatest.x : least.x, i & 2 ? greatest.y : least.y,
                                 i & 4 ? greatest.z : least.z);
        const uint32_t code = codeOfWorldPoint(world_ * corner);
        all &= code;
        any |= code;
    }
    return all ? OX_CLIP_OUTSIDE : any;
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
    minX_ = box.getMinX();
    minY_ = box.getMinY();
    maxX_ = box.getMaxX();
    maxY_ = box.getMaxY();
    near_ = std::fmin(box.getMinZ(), box.getMaxZ());
    far_ = std::fmax(box.getMinZ(), box.getMaxZ());
    computeProjection();
}

void RecordingViewport::setFieldOfView(float degrees) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setFieldOfView", "%g", double(degrees));
    fieldOfView_ = degrees;
    focal_ = 1.0f / std::tan(oxDegToRad(degrees / 2.0f));
    computeProjection();
}

void RecordingViewport::setWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setWorldMatrix", "%s", matrixText(m).c_str());
    world_ = m;
}

void RecordingViewport::multiplyWorldMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "multiplyWorldMatrix", "%s", matrixText(m).c_str());
    world_ = world_ * m;
}

void RecordingViewport::resetWorldMatrix() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "resetWorldMatrix");
    world_.identity();
}

void RecordingViewport::setViewMatrix(const oxCMatrix4d& m) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setViewMatrix", "%s", matrixText(m).c_str());
    view_ = m;
    computeFrustum();
}

oxCWindow* RecordingViewport::getWindow() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWindow");
    return window_;
}

void RecordingViewport::getProjectionBox(oxCBox3d* box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getProjectionBox");
    if (!box)
        return;
    *box = oxCBox3d(std::fmin(minX_, maxX_), std::fmin(minY_, maxY_), near_,
                    std::fmax(minX_, maxX_), std::fmax(minY_, maxY_), far_);
}

float RecordingViewport::getFieldOfView() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getFieldOfView");
    return fieldOfView_;
}

oxCMatrix4d* RecordingViewport::getWorldMatrix() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWorldMatrix");
    return &world_;
}

void RecordingViewport::setClipMask(uint32_t mask) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setClipMask", "%u", mask);
    mask_ = mask;
}

uint32_t RecordingViewport::clipTestPoint(const oxCVector3d& p) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestPoint", "%s", vectorText(p).c_str());
    return codeOfWorldPoint(world_ * p);
}

uint32_t RecordingViewport::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                         const oxCVector3d& c, const oxCVector3d& d) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestRect", "%s,%s,%s,%s", vectorText(a).c_str(),
                      vectorText(b).c_str(), vectorText(c).c_str(), vectorText(d).c_str());
    const uint32_t codes[4] = {codeOfWorldPoint(world_ * a), codeOfWorldPoint(world_ * b),
                               codeOfWorldPoint(world_ * c), codeOfWorldPoint(world_ * d)};
    const uint32_t any = codes[0] | codes[1] | codes[2] | codes[3];
    if (any == 0)
        return 0;
    if (codes[0] & codes[1] & codes[2] & codes[3] & 0xFFu)
        return OX_CLIP_OUTSIDE;
    return any;
}

uint32_t RecordingViewport::clipTestMinMax(oxCVector3d least, oxCVector3d greatest) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestMinMax", "%s,%s", vectorText(least).c_str(),
                      vectorText(greatest).c_str());
    const oxCVector3d lo(std::fmin(least.x, greatest.x), std::fmin(least.y, greatest.y),
                         std::fmin(least.z, greatest.z));
    const oxCVector3d hi(std::fmax(least.x, greatest.x), std::fmax(least.y, greatest.y),
                         std::fmax(least.z, greatest.z));
    return codeOfBox(lo, hi);
}

uint32_t RecordingViewport::clipTestBox(const oxCBox3d& box) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestBox", "%s,%s", vectorText(box.getMin()).c_str(),
                      vectorText(box.getMax()).c_str());
    return codeOfBox(box.getMin(), box.getMax());
}

void RecordingViewport::screenToWorld(float x, float y, oxCVector3d* out) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "screenToWorld", "%g,%g", double(x), double(y));
    if (!out)
        return;
    int hw, hh;
    screenHalves(hw, hh);
    const float ex = (x - float(hw)) / float(hw - 1);
    const float ey = (float(hh) - y) / float(hw - 1);
    *out = view_.inverse() * oxCVector3d(ex, ey, focal_);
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
    userPlanes_[index] = oxCVector4d(normal, -(point * normal));
    userEnabled_[index] = true;
}

void RecordingViewport::disableClipPlane(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "disableClipPlane", "%d", index);
    if (index < 0 || index > 1) {
        rc().log().noteProblem("%s disableClipPlane: index %d", label_.c_str(), index);
        return;
    }
    userEnabled_[index] = false;
}

bool RecordingViewport::isClipPlaneEnabled(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "isClipPlaneEnabled", "%d", index);
    return index >= 0 && index <= 1 && userEnabled_[index];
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
    const oxCVector3d& p = vertex.coords;
    if (codeOfWorldPoint(world_ * p) & ~uint32_t(OX_CLIP_USER0))
        return false;
    const oxCMatrix4d m = projection_ * view_ * world_;
    const oxCVector4d q = m * oxCVector4d(p, 1.0f);
    const float rw = 1.0f / q.w;
    if (reciprocalW)
        *reciprocalW = rw;
    int hw, hh;
    screenHalves(hw, hh);
    if (x)
        *x = float(hw) + float(hw - 1) * q.x * rw;
    if (y)
        *y = float(hh) - float(hh - 1) * q.y * rw;
    return true;
}

int RecordingViewport::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                       const oxCList<float>& radii, oxCList<int32_t>& results) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "clipTestSpheres", "%d", centres.count);
    int n = centres.count;
    if (radii.count < n || results.count < n) {
        rc().log().noteProblem("%s clipTestSpheres: %d centres, %d radii, %d results",
                               label_.c_str(), centres.count, radii.count, results.count);
        n = std::min(n, std::min(radii.count, results.count));
    }
    for (int i = 0; i < n; ++i) {
        const oxCVector3d p = world_ * centres[i];
        int32_t code = 0;
        for (int k = 0; k < 6; ++k)
            if ((mask_ & (1u << k)) && frustum_[k].pointOnPlane(p) <= -radii[i])
                code = int32_t(OX_CLIP_OUTSIDE);
        results[i] = code;
    }
    return n;
}

void RecordingViewport::getFrustumCorners(oxCVector3d corners[8]) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getFrustumCorners");
    if (corners)
        frustumCorners(corners);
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
