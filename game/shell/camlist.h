// cam_list: the cameras of a level and its camera events and bookmarks. Declared here as far as
// the front end uses it; its code comes with the camera.
#pragma once

class camera;

class cam_list {
  public:
    ~cam_list();
    // The player's camera (the head of the ring), or null.
    camera* getCamera();
    // With fly, the autopilot flies to the home camera; without, the home camera becomes the
    // head at once. The name of the new camera node, or null while switching is not allowed.
    const char* homeCamera(bool fly);
};
