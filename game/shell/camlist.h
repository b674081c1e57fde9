// cam_list: the cameras of a level and its camera events and bookmarks. Declared here as far as
// the front end uses it; its code comes with the camera.
#pragma once

class oxCScript;

class cam_list {
  public:
    ~cam_list();
    // Reads the level script's camera block (after symbol 173); false on a malformed block.
    bool readScript(oxCScript* script);
    // With fly, the autopilot flies to the home camera; without, the home camera becomes the
    // head at once. The name of the new camera node, or null while switching is not allowed.
    const char* homeCamera(bool fly);
};
