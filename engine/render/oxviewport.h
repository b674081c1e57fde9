// oxCWindow and oxCViewport: the render driver's window (a rectangle of the screen) and camera
// set-up bound to a window (projection, world and view transforms, frustum and user clip
// planes, lights). The engine declares them; the driver implements them. Callers in other
// libraries reach the operations by their position, so the order below is a contract.
#pragma once

#include "oxbox.h"
#include "oxcolour.h"
#include "oxdeviceobject.h"
#include "oxlist.h"
#include "oxmatrix.h"
#include "oxvector.h"

#include <cstdint>

class oxCLight;
class oxCVertex;

// Clip codes: one bit per plane; 256 means wholly outside, 0 wholly inside.
enum : uint32_t {
    OX_CLIP_LEFT = 1,
    OX_CLIP_RIGHT = 2,
    OX_CLIP_NEAR = 4,
    OX_CLIP_FAR = 8,
    OX_CLIP_TOP = 16,
    OX_CLIP_BOTTOM = 32,
    OX_CLIP_USER0 = 64,
    OX_CLIP_USER1 = 128,
    OX_CLIP_ALL_PLANES = 255,
    OX_CLIP_OUTSIDE = 256
};

class oxCWindow : public oxCDeviceObject {
  public:
    // With virtualUnits the values are in the 640 x 480 layout, scaled to the screen.
    virtual void setPosition(int x, int y, bool virtualUnits) = 0; // 0
    // Negative results become 0.
    virtual void setSize(int width, int height, bool virtualUnits) = 0; // 1
    virtual int getX() = 0;                                             // 2
    virtual int getY() = 0;                                             // 3
    virtual int getWidth() = 0;                                         // 4
    virtual int getHeight() = 0;                                        // 5
    // Makes the window the device's drawing rectangle.
    virtual void apply() = 0; // 6

  protected:
    oxCWindow(oxCRenderContext* context, const oxCName& name) : oxCDeviceObject(context, name) {}
    // Only the driver that made a window destroys it.
    ~oxCWindow() = default;
};

class oxCViewport : public oxCDeviceObject {
  public:
    virtual void setWindow(oxCWindow* window) = 0; // 0
    // x and y limits at the near distance; the smallest z is the near, the largest the far.
    virtual void setProjectionBox(const oxCBox3d& box) = 0; // 1
    virtual void setFieldOfView(float degrees) = 0;         // 2
    virtual void setWorldMatrix(const oxCMatrix4d& m) = 0;  // 3
    // world = world x m
    virtual void multiplyWorldMatrix(const oxCMatrix4d& m) = 0; // 4
    virtual void resetWorldMatrix() = 0;                        // 5
    // The camera's inverse; rebuilds the frustum planes.
    virtual void setViewMatrix(const oxCMatrix4d& m) = 0;     // 6
    virtual oxCWindow* getWindow() = 0;                       // 7
    virtual void getProjectionBox(oxCBox3d* box) = 0;         // 8
    virtual float getFieldOfView() = 0;                       // 9
    virtual oxCMatrix4d* getWorldMatrix() = 0;                // 10
    virtual void setClipMask(uint32_t mask) = 0;              // 11
    virtual uint32_t clipTestPoint(const oxCVector3d& p) = 0; // 12
    virtual uint32_t clipTestRect(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c,
                                  const oxCVector3d& d) = 0; // 13
    // The box with these corners, limits sorted first.
    virtual uint32_t clipTestMinMax(oxCVector3d least, oxCVector3d greatest) = 0; // 14
    virtual uint32_t clipTestBox(const oxCBox3d& box) = 0;                        // 15
    // The world point under a screen point.
    virtual void screenToWorld(float x, float y, oxCVector3d* out) = 0;          // 16
    virtual bool projectPoint(const oxCVector3d& world, float* x, float* y) = 0; // 17
    // The world points under (x1, y1), (x2, y1), (x1, y2) and (x2, y2).
    virtual void getScreenCornerRays(float x1, float y1, float x2, float y2, oxCVector3d* a,
                                     oxCVector3d* b, oxCVector3d* c,
                                     oxCVector3d* d) = 0; // 18
    // Points p with normal . (p - point) > 0 stay visible.
    virtual void setClipPlane(int index, const oxCVector3d& point,
                              const oxCVector3d& normal) = 0; // 19
    virtual void disableClipPlane(int index) = 0;             // 20
    virtual bool isClipPlaneEnabled(int index) = 0;           // 21
    virtual bool hasClipPlanes() = 0;                         // 22
    virtual void clearLights() = 0;                           // 23
    virtual void addLight(oxCLight* light, const oxCVector3d& position,
                          const oxCVector3d& direction) = 0; // 24
    // True would mean that lights are given in the drawn node's own frame.
    virtual bool reservedQuery25() = 0;                       // 25
    virtual void setAmbient(const oxCColour& colour) = 0;     // 26
    virtual void setLightScale(const oxCVector3d& scale) = 0; // 27
    // Screen position and 1 / w of a vertex; false (nothing written) when it is clipped.
    virtual bool projectVertex(const oxCVertex& vertex, float* x, float* y,
                               float* reciprocalW) = 0; // 28
    // For each sphere: 256 when it lies wholly outside an enabled frustum plane, else 0.
    // Answers the number of spheres tested.
    virtual int clipTestSpheres(const oxCList<oxCVector3d>& centres, const oxCList<float>& radii,
                                oxCList<int32_t>& results) = 0; // 29
    virtual void getFrustumCorners(oxCVector3d corners[8]) = 0; // 30
    virtual void setGlobalFlag() = 0;                           // 31
    virtual void clearGlobalFlag() = 0;                         // 32

  protected:
    oxCViewport(oxCRenderContext* context, const oxCName& name) : oxCDeviceObject(context, name) {}
    ~oxCViewport() = default;
};
