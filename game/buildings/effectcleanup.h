// Per-frame effect housekeeping. Declared here as far as the shell uses it; its code comes with
// the buildings and effects.
#pragma once

// While set (around the scene update) no node goes back to the model database.
void setDeferModelFrees(bool on);
// Right after the scene update.
void updateRouteDisplay();
// Once per frame, after the 2-D overlay: the effect pool releases its nodes.
void endFrameEffectCleanup();
// Scene clean-up: the per-level counters and lists of the effects.
void resetEffectVisuals();
