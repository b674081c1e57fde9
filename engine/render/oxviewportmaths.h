// oxCViewportMaths: the one viewport maths of the engine, kept by the render driver's viewport
// and by the test support's recording viewport alike, so that what tests see is the driver's
// maths by construction: the projection from the projection box and the window, the world and
// view transforms, the six frustum planes rebuilt from the eight corners of the view volume,
// two user clip planes, clip codes of points, rectangles, boxes and spheres, screen-to-world and
// the projection of points to the screen. Plus the placement of windows given in layout units.
// The owner keeps what is its own (the window, the device, the lights, logging).
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxmatrix.h"
#include "oxvector.h"

#include <cstdint>

// A window position or size given in the 640 x 480 layout, on a screen of the given size. The
// factors are the single floats the layout always used, so positions land on the same pixels.
int oxLayoutToScreenX(int screenWidth, int x);
int oxLayoutToScreenY(int screenHeight, int y);

// The divisor of screen-to-world's y axis. By the half width, as the x axis: the point keeps the
// window's aspect and lies on the ray that the projection maps to the screen point; both
// viewports use it with and without virtual coordinates. By the half height: the y axis on a
// scale of its own, which reaches the view volume's top and bottom only on a square screen.
enum class oxScreenYDivisor { HALF_WIDTH, HALF_HEIGHT };

class oxCViewportMaths {
  public:
    oxCViewportMaths();

    // ---- projection ----------------------------------------------------------------------------
    // x and y limits at the near distance; the smaller z is the near, the larger the far. The
    // projection is computed again by the owner (computeProjection).
    void setProjectionBox(const oxCBox3d& box);
    oxCBox3d getProjectionBox() const;
    // Scales screenToWorld; it does not enter the projection matrix.
    void setFieldOfView(float degrees);
    float getFieldOfView() const { return field_of_view; }
    float getFocalFactor() const { return focal; }
    // The projection for a window at (x, y) of the given size; world and view become identity
    // and the frustum planes are rebuilt.
    void computeProjection(float x, float y, float width, float height);
    const oxCMatrix4d& getProjection() const { return projection; }

    // ---- transforms ----------------------------------------------------------------------------
    void setWorld(const oxCMatrix4d& m) { world = m; }
    void multiplyWorld(const oxCMatrix4d& m) { world = world * m; }
    void resetWorld() { world.identity(); }
    const oxCMatrix4d& getWorld() const { return world; }
    oxCMatrix4d* getWorldPointer() { return &world; }
    // The camera's inverse; the frustum planes are rebuilt for a window of the given size.
    void setView(const oxCMatrix4d& m, float windowWidth, float windowHeight);
    const oxCMatrix4d& getView() const { return view; }

    // ---- frustum and clip codes ----------------------------------------------------------------
    // The eye-space corners of the view volume of a window of the given size, in world space:
    // near plane (-1, -r), (1, -r), (-1, r), (1, r), then the same at the far plane.
    void frustumCorners(float windowWidth, float windowHeight, oxCVector3d out[8]) const;
    // The plane of a clip bit (1, 2, 4, 8, 16 or 32) as (normal, d), in world space.
    const oxCVector4d& getFrustumPlane(uint32_t bit) const;
    void setClipMask(uint32_t mask) { clip_mask = mask; }
    uint32_t getClipMask() const { return clip_mask; }
    // User planes 0 and 1: points p with normal . (p - point) > 0 stay visible. False for any
    // other index.
    bool setClipPlane(int index, const oxCVector3d& point, const oxCVector3d& normal);
    bool disableClipPlane(int index);
    bool isClipPlaneEnabled(int index) const;
    const oxCVector4d& getClipPlane(int index) const;
    // Clip codes in the current world space.
    uint32_t clipTestPoint(const oxCVector3d& p) const;
    uint32_t clipTestRect(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c,
                          const oxCVector3d& d) const;
    // The box with these corners, limits sorted first.
    uint32_t clipTestMinMax(const oxCVector3d& least, const oxCVector3d& greatest) const;
    uint32_t clipTestBox(const oxCBox3d& box) const;
    // For each of the first n spheres (n the shortest list's count): 256 when it lies wholly
    // outside an enabled frustum plane, else 0. Answers n.
    int clipTestSpheres(const oxCList<oxCVector3d>& centres, const oxCList<float>& radii,
                        oxCList<int32_t>& results) const;

    // ---- screen --------------------------------------------------------------------------------
    // halfWidth and halfHeight are the integer halves of the screen the positions refer to (the
    // virtual layout when the context uses it, else the screen in pixels).
    oxCVector3d screenToWorld(float x, float y, int halfWidth, int halfHeight,
                              oxScreenYDivisor yDivisor) const;
    // The screen position and 1 / w of a point in the current world space; false (nothing
    // written) when it is clipped by anything but user plane 0.
    bool projectPoint(const oxCVector3d& p, int halfWidth, int halfHeight, float* x, float* y,
                      float* reciprocalW) const;

  private:
    void computeFrustum(float windowWidth, float windowHeight);
    uint32_t codeOfWorldPoint(const oxCVector3d& p) const;
    uint32_t codeOfBox(const oxCVector3d& least, const oxCVector3d& greatest) const;

    float window_x = 0, window_y = 0;
    float half_width = 0, half_height = 0;
    float min_x = -1, min_y = -1, max_x = 1, max_y = 1;
    float near_z = 1, far_z = 100;
    float field_of_view = 90;
    float focal = 1;
    float screen_scale = 0;
    float centre_x = 0, centre_y = 0;
    float focal_scale = 0;
    oxCMatrix4d world;
    oxCMatrix4d view;
    oxCMatrix4d projection;
    uint32_t clip_mask = 255;
    oxCVector4d user_planes[2];
    bool user_plane_enabled[2] = {false, false};
    oxCVector4d frustum[6]; // by clip bit: left, right, near, far, top, bottom
};
