// Viewports: projection, transforms, frustum, clip codes, screen mapping, user clip planes and
// lights.
#include "oxdx8viewport.h"

#include "oxdx8context.h"
#include "oxdx8matrix.h"
#include "oxdx8window.h"
#include "oxvertex.h"

#include <algorithm>
#include <cmath>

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

oxCDX8Viewport::oxCDX8Viewport(oxCDX8RenderContext* context_, const oxCName& name_,
                               oxCDX8Window* window_)
    : oxCViewport(context_, name_), window(window_), world(identityMatrix()),
      view(identityMatrix()), projection(identityMatrix()) {
    dx8().setCachedRenderState(gfxRsClipPlaneEnable, 0);
    computeProjection();
}

oxCDX8Viewport::~oxCDX8Viewport() = default;

oxCDX8RenderContext& oxCDX8Viewport::dx8() const {
    return *static_cast<oxCDX8RenderContext*>(context);
}

const oxCVector4d& oxCDX8Viewport::getFrustumPlane(uint32_t bit) const {
    const int i = bitIndex(bit);
    return frustum[i < 0 ? 0 : i];
}

void oxCDX8Viewport::forgetWindow(oxCWindow* w) {
    if (window == w)
        window = nullptr;
}

void oxCDX8Viewport::computeProjection() {
    if (!window)
        return;
    clearLights();
    knownLights.count = 0;
    const float w = float(window->getWidth());
    const float h = float(window->getHeight());
    windowX = float(window->getX());
    windowY = float(window->getY());
    halfWidth = w / 2.0f;
    halfHeight = h / 2.0f;
    screenScaleX = (w - 1.0f) / (maxX - minX);
    screenScaleY = screenScaleX;
    centreX = windowX + halfWidth;
    centreY = halfHeight + windowY;
    focalScaleX = screenScaleX * focal;
    focalScaleY = screenScaleY * focal;
    setWorldMatrix(identityMatrix());
    setViewMatrix(identityMatrix());

    float a, b;
    if (h <= w) {
        a = maxX;
        b = h * maxY / w;
    } else {
        a = w * maxX / h;
        b = maxY;
    }
    projection = oxCMatrix4d(nearZ / a, 0, 0, 0,                                          //
                             0, nearZ / b, 0, 0,                                          //
                             0, 0, farZ / (farZ - nearZ), -farZ * nearZ / (farZ - nearZ), //
                             0, 0, 1, 0);
    if (gfxDevice* device = dx8().device())
        device->setTransform(gfxTransformProjection, oxDX8DeviceMatrix(projection));
}

void oxCDX8Viewport::frustumCorners(oxCVector3d out[8]) const {
    const float w = window ? float(window->getWidth()) : 0.0f;
    const float h = window ? float(window->getHeight()) : 0.0f;
    const float r = w != 0.0f ? h / w : 0.0f;
    const float f = farZ / nearZ;
    const oxCVector3d eye[8] = {
        {-1, -r, nearZ},    {1, -r, nearZ},    {-1, r, nearZ},    {1, r, nearZ},
        {-f, -r * f, farZ}, {f, -r * f, farZ}, {-f, r * f, farZ}, {f, r * f, farZ},
    };
    const oxCMatrix4d toWorld = view.inverse();
    for (int i = 0; i < 8; ++i)
        out[i] = toWorld * eye[i];
}

void oxCDX8Viewport::computeFrustum() {
    oxCVector3d p[8];
    frustumCorners(p);
    frustum[2] = planeFrom3Points(p[1], p[0], p[2]); // near
    frustum[3] = planeFrom3Points(p[4], p[5], p[7]); // far
    frustum[0] = planeFrom3Points(p[0], p[4], p[6]); // left
    frustum[1] = planeFrom3Points(p[5], p[1], p[3]); // right
    frustum[4] = planeFrom3Points(p[3], p[2], p[6]); // top
    frustum[5] = planeFrom3Points(p[0], p[1], p[5]); // bottom
}

uint32_t oxCDX8Viewport::codeOfWorldPoint(const oxCVector3d& p) const {
    uint32_t code = 0;
    for (int k = 0; k < 6; ++k) {
        const uint32_t bit = 1u << k;
        if (!(clipMask & bit))
            continue;
        const float d = frustum[k].pointOnPlane(p);
        if (bit == OX_CLIP_NEAR ? d <= 0.0001f : d <= 0.0f)
            code |= bit;
    }
    for (int u = 0; u < 2; ++u) {
        const uint32_t bit = OX_CLIP_USER0 << u;
        if ((clipMask & bit) && userPlaneEnabled[u] && userPlanes[u].pointOnPlane(p) <= 0.0f)
            code |= bit;
    }
    return code;
}

uint32_t oxCDX8Viewport::codeOfBox(const oxCVector3d& least, const oxCVector3d& greatest) const {
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < 8; ++i) {
        const oxCVector3d corner(i & 1 ? greatest.x : least.x, i & 2 ? greatest.y : least.y,
                                 i & 4 ? greatest.z : least.z);
        const uint32_t code = codeOfWorldPoint(world * corner);
        all &= code;
        any |= code;
    }
    return all ? uint32_t(OX_CLIP_OUTSIDE) : any;
}

void oxCDX8Viewport::screenHalves(int& hw, int& hh) const {
    const oxCDX8RenderContext& c = dx8();
    if (c.usesVirtualCoordinates()) {
        hw = c.getVirtualWidth() / 2;
        hh = c.getVirtualHeight() / 2;
    } else {
        hw = c.getScreenWidthPixels() / 2;
        hh = c.getScreenHeightPixels() / 2;
    }
}

void oxCDX8Viewport::sendWorld() {
    if (gfxDevice* device = dx8().device())
        device->setTransform(gfxTransformWorld, oxDX8DeviceMatrix(world));
}

void oxCDX8Viewport::sendToDevice() {
    gfxDevice* device = dx8().device();
    if (!device)
        return;
    device->setTransform(gfxTransformProjection, oxDX8DeviceMatrix(projection));
    device->setTransform(gfxTransformView, oxDX8DeviceMatrix(view));
    device->setTransform(gfxTransformWorld, oxDX8DeviceMatrix(world));
    for (int i = 0; i < 2; ++i) {
        if (!userPlaneEnabled[i])
            continue;
        const oxCVector4d& p = userPlanes[i];
        const float plane[4] = {p.x, p.y, p.z, p.w};
        device->setClipPlane(uint32_t(i), plane);
    }
    sendClipPlaneEnable();
}

void oxCDX8Viewport::setWindow(oxCWindow* w) {
    clearLights();
    knownLights.count = 0;
    window = static_cast<oxCDX8Window*>(w);
    computeProjection();
}

void oxCDX8Viewport::setProjectionBox(const oxCBox3d& box) {
    minX = box.getMinX();
    minY = box.getMinY();
    maxX = box.getMaxX();
    maxY = box.getMaxY();
    nearZ = std::fmin(box.getMinZ(), box.getMaxZ());
    farZ = std::fmax(box.getMinZ(), box.getMaxZ());
    computeProjection();
}

void oxCDX8Viewport::setFieldOfView(float degrees) {
    fieldOfView = degrees;
    focal = 1.0f / std::tan(oxDegToRad(degrees / 2.0f));
    computeProjection();
}

void oxCDX8Viewport::setWorldMatrix(const oxCMatrix4d& m) {
    world = m;
    sendWorld();
}

void oxCDX8Viewport::multiplyWorldMatrix(const oxCMatrix4d& m) {
    world = world * m;
    sendWorld();
}

void oxCDX8Viewport::resetWorldMatrix() {
    world.identity();
    sendWorld();
}

void oxCDX8Viewport::setViewMatrix(const oxCMatrix4d& m) {
    view = m;
    computeFrustum();
    if (gfxDevice* device = dx8().device())
        device->setTransform(gfxTransformView, oxDX8DeviceMatrix(view));
}

oxCWindow* oxCDX8Viewport::getWindow() {
    return window;
}

void oxCDX8Viewport::getProjectionBox(oxCBox3d* box) {
    if (!box)
        return;
    *box = oxCBox3d(std::fmin(minX, maxX), std::fmin(minY, maxY), nearZ, std::fmax(minX, maxX),
                    std::fmax(minY, maxY), farZ);
}

uint32_t oxCDX8Viewport::clipTestPoint(const oxCVector3d& p) {
    return codeOfWorldPoint(world * p);
}

uint32_t oxCDX8Viewport::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                      const oxCVector3d& c, const oxCVector3d& d) {
    const uint32_t codes[4] = {codeOfWorldPoint(world * a), codeOfWorldPoint(world * b),
                               codeOfWorldPoint(world * c), codeOfWorldPoint(world * d)};
    const uint32_t any = codes[0] | codes[1] | codes[2] | codes[3];
    if (any == 0)
        return 0;
    if (codes[0] & codes[1] & codes[2] & codes[3] & 0xFFu)
        return OX_CLIP_OUTSIDE;
    return any;
}

uint32_t oxCDX8Viewport::clipTestMinMax(oxCVector3d least, oxCVector3d greatest) {
    const oxCVector3d lo(std::fmin(least.x, greatest.x), std::fmin(least.y, greatest.y),
                         std::fmin(least.z, greatest.z));
    const oxCVector3d hi(std::fmax(least.x, greatest.x), std::fmax(least.y, greatest.y),
                         std::fmax(least.z, greatest.z));
    return codeOfBox(lo, hi);
}

uint32_t oxCDX8Viewport::clipTestBox(const oxCBox3d& box) {
    return codeOfBox(box.getMin(), box.getMax());
}

void oxCDX8Viewport::screenToWorld(float x, float y, oxCVector3d* out) {
    if (!out)
        return;
    int hw, hh;
    screenHalves(hw, hh);
    // Both axes are divided by the half width, so that the point keeps the window's aspect and
    // lies on the ray that the projection maps to (x, y).
    const float ex = (x - float(hw)) / float(hw - 1);
    const float ey = (float(hh) - y) / float(hw - 1);
    *out = view.inverse() * oxCVector3d(ex, ey, focal);
}

bool oxCDX8Viewport::projectPoint(const oxCVector3d& p, float* x, float* y) {
    oxCVertex v;
    v.coords = p;
    float w;
    return projectVertex(v, x, y, &w);
}

void oxCDX8Viewport::getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a,
                                         oxCVector3d* b, oxCVector3d* c, oxCVector3d* d) {
    screenToWorld(x1, y1, a);
    screenToWorld(x2, y1, b);
    screenToWorld(x1, y2, c);
    screenToWorld(x2, y2, d);
}

void oxCDX8Viewport::sendClipPlaneEnable() {
    const uint32_t bits = (userPlaneEnabled[0] ? 1u : 0u) | (userPlaneEnabled[1] ? 2u : 0u);
    dx8().setCachedRenderState(gfxRsClipPlaneEnable, bits);
}

void oxCDX8Viewport::setClipPlane(int index, const oxCVector3d& point, const oxCVector3d& normal) {
    if (index < 0 || index > 1)
        return;
    userPlanes[index] = oxCVector4d(normal, -(point * normal));
    userPlaneEnabled[index] = true;
    if (gfxDevice* device = dx8().device()) {
        const oxCVector4d& p = userPlanes[index];
        const float plane[4] = {p.x, p.y, p.z, p.w};
        device->setClipPlane(uint32_t(index), plane);
    }
    sendClipPlaneEnable();
}

void oxCDX8Viewport::disableClipPlane(int index) {
    if (index < 0 || index > 1)
        return;
    userPlaneEnabled[index] = false;
    sendClipPlaneEnable();
}

bool oxCDX8Viewport::isClipPlaneEnabled(int index) {
    return index >= 0 && index <= 1 && userPlaneEnabled[index];
}

void oxCDX8Viewport::clearLights() {
    if (gfxDevice* device = dx8().device())
        for (int i = 0; i < enabledLights.count; ++i)
            device->lightEnable(uint32_t(enabledLights[i]), false);
    enabledLights.count = 0;
}

bool oxCDX8Viewport::addLightSource(const void* key, const oxDX8LightSource& source,
                                    const oxCVector3d& position, const oxCVector3d& direction) {
    if (source.state == 0 || enabledLights.count >= kMaxLights)
        return false;
    gfxDevice* device = dx8().device();
    const int known = knownLights.find(key);
    if (known >= 0 && !source.changed) {
        if (device)
            device->lightEnable(uint32_t(known), true);
        enabledLights.add(known);
        return false;
    }
    const int index = known >= 0 ? known : knownLights.count;
    if (device) {
        device->setLight(uint32_t(index), oxDX8MakeDeviceLight(source, position, direction));
        device->lightEnable(uint32_t(index), true);
    }
    enabledLights.add(index);
    if (known < 0)
        knownLights.add(key);
    return true;
}

void oxCDX8Viewport::addLight(oxCLight* light, const oxCVector3d& position,
                              const oxCVector3d& direction) {
    oxDX8LightSource source;
    if (!oxDX8ReadEngineLight(light, &source))
        return;
    if (addLightSource(light, source, position, direction))
        oxDX8EngineLightSent(light);
}

void oxCDX8Viewport::setLightScale(const oxCVector3d& scale) {
    lightScale = scale;
    lightScaled = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
}

bool oxCDX8Viewport::projectVertex(const oxCVertex& vertex, float* x, float* y,
                                   float* reciprocalW) {
    const oxCVector3d& p = vertex.coords;
    if (codeOfWorldPoint(world * p) & ~uint32_t(OX_CLIP_USER0))
        return false;
    const oxCMatrix4d m = projection * view * world;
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

int oxCDX8Viewport::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                    const oxCList<float>& radii, oxCList<int32_t>& results) {
    const int n = std::min(centres.count, std::min(radii.count, results.count));
    for (int i = 0; i < n; ++i) {
        const oxCVector3d p = world * centres[i];
        int32_t code = 0;
        for (int k = 0; k < 6; ++k)
            if ((clipMask & (1u << k)) && frustum[k].pointOnPlane(p) <= -radii[i])
                code = int32_t(OX_CLIP_OUTSIDE);
        results[i] = code;
    }
    return n;
}

void oxCDX8Viewport::getFrustumCorners(oxCVector3d corners[8]) {
    if (corners)
        frustumCorners(corners);
}

void oxCDX8Viewport::setGlobalFlag() {
    dx8().setViewportGlobalFlag(true);
}

void oxCDX8Viewport::clearGlobalFlag() {
    dx8().setViewportGlobalFlag(false);
}
