// The recording context's windows and viewports. The viewport's maths is the driver's:
// projection from the projection box and the window, frustum planes rebuilt from the view
// matrix, clip codes of points, rectangles, boxes and spheres, screen-to-world and projection
// of vertices.
#pragma once

#include "oxviewport.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingContext;

class RecordingWindow final : public oxCWindow {
public:
    RecordingWindow(RecordingContext* context, const oxCName& name);
    ~RecordingWindow();

    const std::string& label() const { return label_; }
    // Times apply ran (also when it changed nothing).
    int appliedCount() const { return applied_; }
    // Without logging, for the context's own use.
    void place(int x, int y, int width, int height);
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setPosition(int x, int y, bool virtualUnits) override;
    void setSize(int width, int height, bool virtualUnits) override;
    int getX() override;
    int getY() override;
    int getWidth() override;
    int getHeight() override;
    void apply() override;

private:
    RecordingContext& rc() const;

    std::string label_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int applied_ = 0;
};

class RecordingViewport final : public oxCViewport {
public:
    struct Light {
        oxCLight* light;
        oxCVector3d position;
        oxCVector3d direction;
    };

    // Attached to the given window (the default window), projection computed.
    RecordingViewport(RecordingContext* context, const oxCName& name, RecordingWindow* window);
    ~RecordingViewport();

    const std::string& label() const { return label_; }
    const oxCMatrix4d& world() const { return world_; }
    const oxCMatrix4d& view() const { return view_; }
    const oxCMatrix4d& projection() const { return projection_; }
    uint32_t clipMask() const { return mask_; }
    float focalFactor() const { return focal_; }
    const oxCColour& ambient() const { return ambient_; }
    const oxCVector3d& lightScale() const { return lightScale_; }
    bool globalFlag() const;
    // The frustum plane of a clip bit (1, 2, 4, 8, 16 or 32) as (normal, d), in world space.
    const oxCVector4d& frustumPlane(uint32_t bit) const;
    // The lights added since the last clearLights (at most 8).
    const std::vector<Light>& lights() const { return lights_; }
    // Lets go of a window that is being destroyed.
    void forgetWindow(RecordingWindow* window);

    void setWindow(oxCWindow* window) override;
    void setProjectionBox(const oxCBox3d& box) override;
    void setFieldOfView(float degrees) override;
    void setWorldMatrix(const oxCMatrix4d& m) override;
    void multiplyWorldMatrix(const oxCMatrix4d& m) override;
    void resetWorldMatrix() override;
    void setViewMatrix(const oxCMatrix4d& m) override;
    oxCWindow* getWindow() override;
    void getProjectionBox(oxCBox3d* box) override;
    float getFieldOfView() override;
    oxCMatrix4d* getWorldMatrix() override;
    void setClipMask(uint32_t mask) override;
    uint32_t clipTestPoint(const oxCVector3d& p) override;
    uint32_t clipTestRect(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c,
                          const oxCVector3d& d) override;
    uint32_t clipTestMinMax(oxCVector3d least, oxCVector3d greatest) override;
    uint32_t clipTestBox(const oxCBox3d& box) override;
    void screenToWorld(float x, float y, oxCVector3d* out) override;
    bool projectPoint(const oxCVector3d& world, float* x, float* y) override;
    void getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a,
                             oxCVector3d* b, oxCVector3d* c, oxCVector3d* d) override;
    void setClipPlane(int index, const oxCVector3d& point, const oxCVector3d& normal) override;
    void disableClipPlane(int index) override;
    bool isClipPlaneEnabled(int index) override;
    bool hasClipPlanes() override;
    void clearLights() override;
    void addLight(oxCLight* light, const oxCVector3d& position,
                  const oxCVector3d& direction) override;
    bool reservedQuery25() override;
    void setAmbient(const oxCColour& colour) override;
    void setLightScale(const oxCVector3d& scale) override;
    bool projectVertex(const oxCVertex& vertex, float* x, float* y, float* reciprocalW) override;
    int clipTestSpheres(const oxCList<oxCVector3d>& centres, const oxCList<float>& radii,
                        oxCList<int32_t>& results) override;
    void getFrustumCorners(oxCVector3d corners[8]) override;
    void setGlobalFlag() override;
    void clearGlobalFlag() override;

private:
    RecordingContext& rc() const;
    void computeProjection();
    void computeFrustum();
    // The eye-space corners of the view volume carried into the world.
    void frustumCorners(oxCVector3d out[8]) const;
    uint32_t codeOfWorldPoint(const oxCVector3d& p) const;
    uint32_t codeOfBox(const oxCVector3d& least, const oxCVector3d& greatest) const;
    // The halves of the screen that 2-D positions refer to (virtual or pixels).
    void screenHalves(int& hw, int& hh) const;

    std::string label_;
    RecordingWindow* window_;
    float windowX_ = 0, windowY_ = 0, halfWidth_ = 0, halfHeight_ = 0;
    float minX_ = -1, minY_ = -1, maxX_ = 1, maxY_ = 1, near_ = 1, far_ = 100;
    float fieldOfView_ = 90;
    float focal_ = 1;
    float screenScale_ = 0, centreX_ = 0, centreY_ = 0, focalScale_ = 0;
    oxCMatrix4d world_, view_, projection_;
    uint32_t mask_ = 255;
    oxCVector3d lightScale_{1, 1, 1};
    bool lightScaled_ = false;
    oxCVector4d userPlanes_[2];
    bool userEnabled_[2] = {false, false};
    oxCVector4d frustum_[6]; // by clip bit: left, right, near, far, top, bottom
    oxCColour ambient_{0u};
    std::vector<Light> lights_;
};

} // namespace oxtest
