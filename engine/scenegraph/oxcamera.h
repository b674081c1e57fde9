// oxCCamera: the scene node that defines a view. Its world transform places the eye; its field
// of view, zoom and clipping distances give the projection that copyToViewport hands to a
// viewport. A camera can orbit its target, carry a small world of its own (nodes and lights
// under it, drawn alone when the scene selects it), and shows a wire marker in editing views.
#pragma once

#include "oxnode.h"

#include <cstdint>

class oxCMesh;
class oxCViewport;

enum oxCameraType : int32_t { OX_CAMERA_PARALLEL = 0, OX_CAMERA_PERSPECTIVE = 1 };

enum oxCameraFlag : uint32_t {
    OX_CAMERA_INVISIBLE = 0x1, // no marker
    OX_CAMERA_ORBIT = 0x2,     // orbits its target at the orbit distance
    OX_CAMERA_OWN_WORLD = 0x4 // when selected, the scene draws only this subtree, lit by its lights
};

enum oxCameraObserveMode : int32_t { OX_OBSERVE_ALONG_HEADING = 0 };

class oxCCamera : public oxCNode {
  public:
    // Field of view 90, zoom 1, near 1, far 100, perspective, orbit distance 10.
    oxCCamera();
    // Copies the node part and the camera's fields; no tree links.
    oxCCamera(const oxCCamera& other);
    oxCCamera& operator=(const oxCCamera&) = delete;
    // Deletes the children.
    ~oxCCamera() override;

    // The camera block after its keyword.
    bool readScript(oxCScript* script) override;
    // "camera", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_CAMERA; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "camera"; }
    // The marker mesh of the camera's type, once the markers exist.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // Orbit, then the children.
    void update() override;

    // ---- settings -----------------------------------------------------------------------------
    // Clamped to 1..90 degrees.
    void setFieldOfView(float degrees);
    float getFieldOfView() const { return field_of_view; }
    // Clamped to 0.01..100.
    void setZoom(float z);
    float getZoom() const { return zoom; }
    // At least 1; the far distance follows when it would fall below.
    void setNearZ(float z);
    float getNearZ() const { return near_z; }
    // At least the near distance.
    void setFarZ(float z);
    float getFarZ() const { return far_z; }
    void setType(oxCameraType t) { type = t; }
    oxCameraType getType() const { return type; }
    // At least 0.1.
    void setOrbitDistance(float d);
    float getOrbitDistance() const { return orbit_distance; }
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits) { flags |= bits; }
    void clearFlag(uint32_t bits) { flags &= ~bits; }

    // Editor view presets; they do nothing.
    void setLeft() {}
    void setRight() {}
    void setFront() {}
    void setBack() {}
    void setTop() {}
    void setBottom() {}

    // Mode 0: moves the camera back along its present heading to look at the node from that
    // distance. A null node or another mode does nothing.
    void observe(oxCNode* node, oxCameraObserveMode mode, float distance);

    // The projection: near becomes 1 / tan(fov / 2); the box (-1/zoom, -1/zoom, near) ..
    // (1/zoom, 1/zoom, far) and the field of view go to the viewport.
    void copyToViewport(oxCViewport* viewport);
    // Projects a world point through the camera on the viewport (which keeps the camera's
    // projection, its world matrix and clip mask 255 afterwards); false when it is not on screen.
    bool worldToScreen(oxCViewport* viewport, oxCVector3d point, int& x, int& y);
    // Where the ray through the screen point meets the ground plane y = 0; false for a ray
    // parallel to it. The ray starts at the camera's own translation.
    bool screenToXZPlane(int x, int y, oxCViewport* viewport, oxCVector3d& out);

    // ---- class-wide marker meshes ---------------------------------------------------------------
    static void createDummyMeshes();
    static void destroyDummyMeshes();
    static bool dummyMeshesCreated() { return dummies_created; }

  private:
    // The marker of the camera's type, or null.
    oxCMesh* markerMesh() const;

    float field_of_view = 90.0f;
    float zoom = 1.0f;
    float near_z = 1.0f;
    float far_z = 100.0f;
    oxCameraType type = OX_CAMERA_PERSPECTIVE;
    float orbit_distance = 10.0f;
    uint32_t flags = 0;

    static oxCMesh* perspective_mesh;
    static oxCMesh* parallel_mesh;
    static bool dummies_created;
};
