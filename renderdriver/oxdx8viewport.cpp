// Viewports: the engine's viewport maths mirrored on the device, and lights.
#include "oxdx8viewport.h"

#include "oxdx8context.h"
#include "oxdx8matrix.h"
#include "oxdx8window.h"
#include "oxvertex.h"

#include <algorithm>
#include <cmath>

oxCDX8Viewport::oxCDX8Viewport(oxCDX8RenderContext* context_, const oxCName& name_,
                               oxCDX8Window* window_)
    : oxCViewport(context_, name_), window(window_) {
    // A new viewport has no user clip planes on, so any that another viewport left enabled are
    // switched off.
    dx8().setCachedRenderState(gfxRsClipPlaneEnable, 0);
    computeProjection();
}

oxCDX8Viewport::~oxCDX8Viewport() = default;

oxCDX8RenderContext& oxCDX8Viewport::dx8() const {
    return *static_cast<oxCDX8RenderContext*>(context);
}

// Afterwards the size reads as 0 x 0 and computeProjection does nothing, so the last projection
// stays until setWindow attaches another window.
void oxCDX8Viewport::forgetWindow(oxCWindow* w) {
    if (window == w)
        window = nullptr;
}

float oxCDX8Viewport::windowWidth() const {
    return window ? float(window->getWidth()) : 0.0f;
}

float oxCDX8Viewport::windowHeight() const {
    return window ? float(window->getHeight()) : 0.0f;
}

// Recomputes the maths from the window's place and size and sends all three transforms. Without a
// window nothing changes, lights included; without a device the maths is still brought up to date
// and sendToDevice can pass it on later.
void oxCDX8Viewport::computeProjection() {
    if (!window)
        return;
    clearLights();
    // Forgetting the known lights makes each one be sent in full when it is next added, with
    // device indices starting again from 0.
    knownLights.count = 0;
    maths.computeProjection(float(window->getX()), float(window->getY()), windowWidth(),
                            windowHeight());
    if (gfxDevice* device = dx8().device()) {
        device->setTransform(gfxTransformWorld, oxDX8DeviceMatrix(maths.getWorld()));
        device->setTransform(gfxTransformView, oxDX8DeviceMatrix(maths.getView()));
        device->setTransform(gfxTransformProjection, oxDX8DeviceMatrix(maths.getProjection()));
    }
}

// Halves are whole numbers, so an odd size rounds down: 1023 gives 511. Both directions of the
// screen mapping take them from here and so agree on the centre.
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
        device->setTransform(gfxTransformWorld, oxDX8DeviceMatrix(maths.getWorld()));
}

void oxCDX8Viewport::sendToDevice() {
    gfxDevice* device = dx8().device();
    if (!device)
        return;
    device->setTransform(gfxTransformProjection, oxDX8DeviceMatrix(maths.getProjection()));
    device->setTransform(gfxTransformView, oxDX8DeviceMatrix(maths.getView()));
    device->setTransform(gfxTransformWorld, oxDX8DeviceMatrix(maths.getWorld()));
    // Equations are sent just for the planes in use, but the enable bits go out even when both are
    // off, since the device may still have another viewport's planes switched on.
    for (int i = 0; i < 2; ++i)
        if (maths.isClipPlaneEnabled(i))
            sendClipPlane(i);
    sendClipPlaneEnable();
}

void oxCDX8Viewport::setWindow(oxCWindow* w) {
    // Done here as well as in computeProjection, which returns early for a null window and would
    // leave the lights on.
    clearLights();
    knownLights.count = 0;
    // The cast is unchecked: w must be null or a window of this driver.
    window = static_cast<oxCDX8Window*>(w);
    computeProjection();
}

// Recomputing the projection also drops the lights, so lights have to be added after this call, as
// after setFieldOfView and setWindow. Without a window the box is kept and takes effect at the
// next computeProjection that has one.
void oxCDX8Viewport::setProjectionBox(const oxCBox3d& box) {
    maths.setProjectionBox(box);
    computeProjection();
}

void oxCDX8Viewport::setFieldOfView(float degrees) {
    maths.setFieldOfView(degrees);
    computeProjection();
}

void oxCDX8Viewport::setWorldMatrix(const oxCMatrix4d& m) {
    maths.setWorld(m);
    sendWorld();
}

void oxCDX8Viewport::multiplyWorldMatrix(const oxCMatrix4d& m) {
    maths.multiplyWorld(m);
    sendWorld();
}

void oxCDX8Viewport::resetWorldMatrix() {
    maths.resetWorld();
    sendWorld();
}

void oxCDX8Viewport::setViewMatrix(const oxCMatrix4d& m) {
    // The maths takes the window size along with the matrix, 0 x 0 when there is no window. Lights
    // stay on, unlike after a projection change.
    maths.setView(m, windowWidth(), windowHeight());
    if (gfxDevice* device = dx8().device())
        device->setTransform(gfxTransformView, oxDX8DeviceMatrix(maths.getView()));
}

oxCWindow* oxCDX8Viewport::getWindow() {
    return window;
}

void oxCDX8Viewport::getProjectionBox(oxCBox3d* box) {
    if (box)
        *box = maths.getProjectionBox();
}

uint32_t oxCDX8Viewport::clipTestPoint(const oxCVector3d& p) {
    return maths.clipTestPoint(p);
}

uint32_t oxCDX8Viewport::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                      const oxCVector3d& c, const oxCVector3d& d) {
    return maths.clipTestRect(a, b, c, d);
}

uint32_t oxCDX8Viewport::clipTestMinMax(oxCVector3d least, oxCVector3d greatest) {
    return maths.clipTestMinMax(least, greatest);
}

uint32_t oxCDX8Viewport::clipTestBox(const oxCBox3d& box) {
    return maths.clipTestBox(box);
}

void oxCDX8Viewport::screenToWorld(float x, float y, oxCVector3d* out) {
    if (!out)
        return;
    int hw, hh;
    screenHalves(hw, hh);
    *out = maths.screenToWorld(x, y, hw, hh, oxScreenYDivisor::HALF_WIDTH);
}

// Wraps the point in a vertex to share projectVertex; the reciprocal w is dropped.
bool oxCDX8Viewport::projectPoint(const oxCVector3d& p, float* x, float* y) {
    oxCVertex v;
    v.coords = p;
    float w;
    return projectVertex(v, x, y, &w);
}

// The corners come row by row, not around the edge: a and b share y1, c and d share y2. A null
// pointer skips its corner.
void oxCDX8Viewport::getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a,
                                         oxCVector3d* b, oxCVector3d* c, oxCVector3d* d) {
    screenToWorld(x1, y1, a);
    screenToWorld(x2, y1, b);
    screenToWorld(x1, y2, c);
    screenToWorld(x2, y2, d);
}

void oxCDX8Viewport::sendClipPlane(int index) {
    if (gfxDevice* device = dx8().device()) {
        const oxCVector4d& p = maths.getClipPlane(index);
        const float plane[4] = {p.x, p.y, p.z, p.w};
        device->setClipPlane(uint32_t(index), plane);
    }
}

void oxCDX8Viewport::sendClipPlaneEnable() {
    // Bit n stands for plane n: plane 1 alone gives 2, both give 3.
    const uint32_t bits =
        (maths.isClipPlaneEnabled(0) ? 1u : 0u) | (maths.isClipPlaneEnabled(1) ? 2u : 0u);
    dx8().setCachedRenderState(gfxRsClipPlaneEnable, bits);
}

void oxCDX8Viewport::setClipPlane(int index, const oxCVector3d& point, const oxCVector3d& normal) {
    // When the maths refuses the plane, the device is left alone. Otherwise the equation goes out
    // before the enable bits, so the plane is not switched on with an old equation.
    if (!maths.setClipPlane(index, point, normal))
        return;
    sendClipPlane(index);
    sendClipPlaneEnable();
}

void oxCDX8Viewport::disableClipPlane(int index) {
    if (maths.disableClipPlane(index))
        sendClipPlaneEnable();
}

bool oxCDX8Viewport::isClipPlaneEnabled(int index) {
    return maths.isClipPlaneEnabled(index);
}

// Switches off just the lights this viewport turned on and keeps knownLights, so an unchanged
// light added again needs enabling but not sending.
void oxCDX8Viewport::clearLights() {
    if (gfxDevice* device = dx8().device())
        for (int i = 0; i < enabledLights.count; ++i)
            device->lightEnable(uint32_t(enabledLights[i]), false);
    enabledLights.count = 0;
}

bool oxCDX8Viewport::addLightSource(const void* key, const oxDX8LightSource& source,
                                    const oxCVector3d& position, const oxCVector3d& direction) {
    // The limit applies to lights enabled together. knownLights may grow past it, as it keeps
    // lights from earlier frames until computeProjection or setWindow empties it.
    if (source.state == 0 || enabledLights.count >= kMaxLights)
        return false;
    gfxDevice* device = dx8().device();
    const int known = knownLights.find(key);
    // The device still holds this light's values under its index, so enabling is enough. The
    // position and direction passed in are not used then; a moved light must have its changed flag
    // set to be sent again.
    if (known >= 0 && !source.changed) {
        if (device)
            device->lightEnable(uint32_t(known), true);
        enabledLights.add(known);
        return false;
    }
    // A light's place in knownLights is its device index. With three known, a new key gets index
    // 3, and the add below puts it in that place; a known but changed light overwrites its own
    // index.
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
    // The light's address is the key, and its changed flag is lowered only when addLightSource
    // reports the values as sent.
    if (addLightSource(light, source, position, direction))
        oxDX8EngineLightSent(light);
}

void oxCDX8Viewport::setLightScale(const oxCVector3d& scale) {
    lightScale = scale;
    // An exact comparison: any component other than 1 counts as scaled, so (1, 1, 0.5) sets the
    // flag and (1, 1, 1) clears it.
    lightScaled = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
}

bool oxCDX8Viewport::projectVertex(const oxCVertex& vertex, float* x, float* y,
                                   float* reciprocalW) {
    int hw, hh;
    screenHalves(hw, hh);
    return maths.projectPoint(vertex.coords, hw, hh, x, y, reciprocalW);
}

int oxCDX8Viewport::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                    const oxCList<float>& radii, oxCList<int32_t>& results) {
    return maths.clipTestSpheres(centres, radii, results);
}

void oxCDX8Viewport::getFrustumCorners(oxCVector3d corners[8]) {
    if (corners)
        maths.frustumCorners(windowWidth(), windowHeight(), corners);
}

void oxCDX8Viewport::setGlobalFlag() {
    // The flag is held by the context, so viewports of the same context share it and the last call
    // wins.
    dx8().setViewportGlobalFlag(true);
}

void oxCDX8Viewport::clearGlobalFlag() {
    dx8().setViewportGlobalFlag(false);
}
