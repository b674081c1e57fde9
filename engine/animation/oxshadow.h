// oxCShadow: the soft projected shadow of an object or group node, generated in software and
// laid on the terrain. One light, shared by all shadows, is the sun that casts complex shadows.
#pragma once

class oxCLight;

enum oxShadowMode : int {
    oxSHADOW_NONE = 0,
    oxSHADOW_SIMPLE = 1, // the node's outline seen from above in its own axes
    oxSHADOW_COMPLEX = 2 // the outline cast along the sun light onto the ground
};

class oxCShadow {
  public:
    // The light treated as the sun; null when none. The scene's clear forgets it.
    static void setSunLight(oxCLight* light) { sunlight = light; }
    static oxCLight* getSunLight() { return sunlight; }

  private:
    static oxCLight* sunlight;
};
