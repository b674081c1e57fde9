// Vehicle trails, the shared textures (buildings/sharedtextures.h) and the engine callbacks of the
// world. Declared here as far as the shell uses them; the trails and the callbacks come with the
// buildings and effects.
#pragma once

#include "buildings/sharedtextures.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxvector.h"

class nodeCallback {
  public:
    static void onRenderInfo(oxCNode* node, oxNodeRenderInfo& info);
    static void onAnimatorEvent(oxAnimatorMessage message, uint32_t animData);
    static void onSplash(oxCVector3d position);
};

// ---- Used by the settings ----
// The force-field effect of every aircraft on or off (the graphics detail switch): the switch is
// kept for aircraft made later, and in a running or paused game each air unit gets its force
// node, or loses it.
void addAirUnitForces();
void removeAirUnitForces();
// Whether the switch is on: an aircraft made now takes its force node.
bool airUnitForcesOn();
// ---- End of the settings ----
