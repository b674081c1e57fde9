// jxcMenu: the container of up to 256 componants on which every screen, dialog and panel stands.
// Declared here as far as the world objects use it; its code comes with the GUI toolkit.
#pragma once

class jxcMenu {
  public:
    virtual ~jxcMenu() = default;
};
