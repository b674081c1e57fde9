// cam_map: the level scene drawn a second time, from a camera of its own, into a small window of
// the screen (the leader camera panel; the engine front object keeps one for the tracking
// camera). It can follow a unit, looking straight down on it.
#pragma once

#include <cstdint>

class objpos;
class objsize;
class oxCNode;
class oxCRenderContext;
class oxCViewport;
class oxCWindow;

class cam_map {
  public:
    // The window and viewport are made under the name ("cam_map::" without one) at the place
    // and size, the flag passed to the window's setters. The camera: none when noCamera is set,
    // else the given node, else a new camera node added to the scene (the view's own).
    cam_map(int x, int y, int width, int height, oxCNode* camera, const char* name, bool noCamera,
            bool flag);
    // The window, viewport and camera nodes belong to the context and the scene.
    ~cam_map() = default;
    cam_map(const cam_map&) = delete;
    cam_map& operator=(const cam_map&) = delete;

    void setPosition(int x, int y);
    void setSize(int width, int height);
    // Map x and z; the window's setters without their flag.
    void setPosition(const objpos& position);
    void setSize(const objsize& size);
    // The node, or the view's own camera for null.
    void selectCamera(oxCNode* node);
    void clearCamera();
    // Off when on; on only when there is a camera.
    void toggle();
    // The scene's camera node after the current one, the first after the last or when the
    // current one is not among them.
    void nextSceneCamera();
    // True when it cannot follow (no camera, or following already).
    bool followTarget(int32_t handle);
    void stopFollowing();
    void setViewOffset(float x, float y, float z);
    // Draws the scene from the view's camera into its window (nothing without a camera), then
    // selects the engine's 3-D window, viewport and camera again.
    void render(oxCRenderContext* context);

    char name[64] = {};
    bool on = false;
    bool following = false;
    oxCNode* camera = nullptr;
    oxCNode* ownCamera = nullptr;
    oxCWindow* window = nullptr;
    oxCViewport* viewport = nullptr;
    float viewOffset[3] = {0.0f, 0.0f, 0.0f};
    int32_t followedUnit = 0;
};
