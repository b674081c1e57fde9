// cam_map: a secondary camera view drawn into a small window of the screen. Declared here as far
// as the front end uses it; its code comes with the camera.
#pragma once

class oxCNode;
class oxCRenderContext;

class cam_map {
  public:
    cam_map(int x, int y, int width, int height, oxCNode* camera, const char* name, bool noCamera,
            bool flag);
    ~cam_map();
    void setPosition(int x, int y);
    void setSize(int width, int height);
    void render(oxCRenderContext* context);
};
