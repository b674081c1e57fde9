// minimapMenu: the minimap panel (dialog 47). Declared here as far as the pointer uses it; its
// code comes with the minimap panel.
#pragma once

class objpos;

class minimapMenu {
  public:
    // ---- What the pointer uses ----
    // A band drawn on the map is finished: the pointer selects what it covers.
    static void finishBand();
    // Where the terrain image lies in the panel (x, y on the 640x480 base, from the panel's
    // corner); false when there is no panel.
    static bool getMapImageOffset(float& x, float& y);
    // ---- End of the pointer ----
    // ---- What the minimap uses ----
    // The point (640x480 base) lies on the panel's terrain image.
    static bool hitTestMap(const objpos& point);
};
