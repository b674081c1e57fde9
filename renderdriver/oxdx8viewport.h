// oxCDX8Viewport: a camera set-up bound to a window: the engine's viewport maths (projection,
// transforms, frustum and user clip planes, clip codes, screen mapping) with the transforms and
// user clip planes mirrored on the device, and the device lights on while it renders.
#pragma once

#include "oxdx8light.h"
#include "oxviewport.h"
#include "oxviewportmaths.h"

#include <cstdint>

class oxCDX8RenderContext;
class oxCDX8Window;

class oxCDX8Viewport final : public oxCViewport {
  public:
    static constexpr int kMaxLights = 8;

    // Attached to the given window (the default window; may be null), projection computed.
    oxCDX8Viewport(oxCDX8RenderContext* context, const oxCName& name, oxCDX8Window* window);
    ~oxCDX8Viewport();

    // --- read by the rest of the driver -----------------------------------------------------
    uint32_t getClipMask() const { return maths.getClipMask(); }
    const oxCColour& getAmbient() const { return ambient; }
    const oxCMatrix4d& getView() const { return maths.getView(); }
    const oxCMatrix4d& getProjection() const { return maths.getProjection(); }
    float getFocalFactor() const { return maths.getFocalFactor(); }
    bool isLightScaled() const { return lightScaled; }
    // The frustum plane of a clip bit (1, 2, 4, 8, 16 or 32), in world space.
    const oxCVector4d& getFrustumPlane(uint32_t bit) const { return maths.getFrustumPlane(bit); }
    // The device light indices switched on, in order.
    const oxCList<int32_t>& getEnabledLights() const { return enabledLights; }
    // Sends its projection, view and world transforms and its user clip planes to the device,
    // which may hold another viewport's (or, after the device was made again, none).
    void sendToDevice();
    // Lets go of a window that is being destroyed.
    void forgetWindow(oxCWindow* window);
    // Switches a light on for this viewport (see addLight); true when the light's values were
    // sent to the device, so that the caller lowers its changed flag. `key` identifies the
    // light from frame to frame.
    bool addLightSource(const void* key, const oxDX8LightSource& source,
                        const oxCVector3d& position, const oxCVector3d& direction);

    // --- the viewport interface --------------------------------------------------------------
    void setWindow(oxCWindow* window) override;
    void setProjectionBox(const oxCBox3d& box) override;
    void setFieldOfView(float degrees) override;
    void setWorldMatrix(const oxCMatrix4d& m) override;
    void multiplyWorldMatrix(const oxCMatrix4d& m) override;
    void resetWorldMatrix() override;
    void setViewMatrix(const oxCMatrix4d& m) override;
    oxCWindow* getWindow() override;
    void getProjectionBox(oxCBox3d* box) override;
    float getFieldOfView() override { return maths.getFieldOfView(); }
    oxCMatrix4d* getWorldMatrix() override { return maths.getWorldPointer(); }
    void setClipMask(uint32_t mask) override { maths.setClipMask(mask); }
    uint32_t clipTestPoint(const oxCVector3d& p) override;
    uint32_t clipTestRect(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c,
                          const oxCVector3d& d) override;
    uint32_t clipTestMinMax(oxCVector3d least, oxCVector3d greatest) override;
    uint32_t clipTestBox(const oxCBox3d& box) override;
    void screenToWorld(float x, float y, oxCVector3d* out) override;
    bool projectPoint(const oxCVector3d& world, float* x, float* y) override;
    void getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a, oxCVector3d* b,
                             oxCVector3d* c, oxCVector3d* d) override;
    void setClipPlane(int index, const oxCVector3d& point, const oxCVector3d& normal) override;
    void disableClipPlane(int index) override;
    bool isClipPlaneEnabled(int index) override;
    bool hasClipPlanes() override { return true; }
    void clearLights() override;
    void addLight(oxCLight* light, const oxCVector3d& position,
                  const oxCVector3d& direction) override;
    bool reservedQuery25() override { return false; }
    void setAmbient(const oxCColour& colour) override { ambient = colour; }
    void setLightScale(const oxCVector3d& scale) override;
    bool projectVertex(const oxCVertex& vertex, float* x, float* y, float* reciprocalW) override;
    int clipTestSpheres(const oxCList<oxCVector3d>& centres, const oxCList<float>& radii,
                        oxCList<int32_t>& results) override;
    void getFrustumCorners(oxCVector3d corners[8]) override;
    void setGlobalFlag() override;
    void clearGlobalFlag() override;

  private:
    oxCDX8RenderContext& dx8() const;
    void computeProjection();
    // The window's size as the frustum corners take it (0 x 0 without a window).
    float windowWidth() const;
    float windowHeight() const;
    // The halves of the screen that 2-D positions refer to (layout units or pixels).
    void screenHalves(int& hw, int& hh) const;
    void sendWorld();
    void sendClipPlane(int index);
    void sendClipPlaneEnable();

    oxCList<const void*> knownLights;
    oxCList<int32_t> enabledLights;
    oxCDX8Window* window;
    oxCViewportMaths maths;
    oxCVector3d lightScale{1, 1, 1};
    bool lightScaled = false;
    oxCColour ambient{0u};
};
