// Per-frame effect housekeeping. Declared here as far as the shell uses it; its code comes with
// the buildings and effects.
#pragma once

class oxCNode;

// While set (around the scene update) no node goes back to the model database.
void setDeferModelFrees(bool on);
bool areModelFreesDeferred();
// Appends a node to the returns deferred to the end of the frame.
void deferModelFree(oxCNode* node);
// Right after the scene update.
void updateRouteDisplay();
// Once per frame, after the 2-D overlay: the effect pool releases its nodes.
void endFrameEffectCleanup();
// Scene clean-up: the per-level counters and lists of the effects.
void resetEffectVisuals();
// The rally beam of a building for this frame, from its centre to its rally point.
void showRallyLine(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
