// The recording context's windows and viewports. The viewport's maths is the driver's, the
// engine's one viewport maths: projection from the projection box and the window, frustum
// planes rebuilt from the view matrix, clip codes of points, rectangles, boxes and spheres,
// screen-to-world and projection of vertices.
#pragma once

#include "oxviewport.h"
#include "oxviewportmaths.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingContext;

class RecordingWindow final : public oxCWindow {
  public:
    RecordingWindow(RecordingContext* context, const oxCName& name);
    ~RecordingWindow();

    const std::string& label() const { return log_label; }
    // Times apply ran (also when it changed nothing).
    int appliedCount() const { return applied; }
    // Without logging, for the context's own use.
    void place(int x, int y, int width, int height);
    int x() const { return pixel_x; }
    int y() const { return pixel_y; }
    int width() const { return pixel_width; }
    int height() const { return pixel_height; }

    void setPosition(int x, int y, bool virtualUnits) override;
    void setSize(int width, int height, bool virtualUnits) override;
    int getX() override;
    int getY() override;
    int getWidth() override;
    int getHeight() override;
    void apply() override;

  private:
    RecordingContext& rc() const;

    std::string log_label;
    int pixel_x = 0, pixel_y = 0, pixel_width = 0, pixel_height = 0;
    int applied = 0;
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

    const std::string& label() const { return log_label; }
    const oxCMatrix4d& world() const { return maths.getWorld(); }
    const oxCMatrix4d& view() const { return maths.getView(); }
    const oxCMatrix4d& projection() const { return maths.getProjection(); }
    uint32_t clipMask() const { return maths.getClipMask(); }
    float focalFactor() const { return maths.getFocalFactor(); }
    const oxCColour& ambient() const { return ambient_colour; }
    const oxCVector3d& lightScale() const { return light_scale; }
    bool globalFlag() const;
    // The frustum plane of a clip bit (1, 2, 4, 8, 16 or 32) as (normal, d), in world space.
    const oxCVector4d& frustumPlane(uint32_t bit) const;
    // The lights added since the last clearLights (at most 8).
    const std::vector<Light>& lights() const { return light_list; }
    // Lets go of a window that is being destroyed.
    void forgetWindow(RecordingWindow* window);
    // What hasClipPlanes answers (true, as the driver's viewports do, unless a test says not).
    void setClipPlaneSupport(bool on) { clip_planes = on; }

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
    void getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a, oxCVector3d* b,
                             oxCVector3d* c, oxCVector3d* d) override;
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
    // The window's size as the frustum corners take it (0 x 0 without a window).
    float windowWidth() const;
    float windowHeight() const;
    // The halves of the screen that 2-D positions refer to (virtual or pixels).
    void screenHalves(int& hw, int& hh) const;

    std::string log_label;
    RecordingWindow* attached_window;
    oxCViewportMaths maths;
    oxCVector3d light_scale{1, 1, 1};
    bool light_scaled = false;
    oxCColour ambient_colour{0u};
    std::vector<Light> light_list;
    bool clip_planes = true;
};

} // namespace oxtest
