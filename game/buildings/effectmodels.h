// The effect-model table (explosions, fires, construction and range-ring models loaded by key)
// and the two sets of range rings. Declared here as far as the shell uses them; their code comes
// with the buildings and effects.
#pragma once

// Loads every model of the table into the model database (at every level load).
void preloadEffectModels();
// Places the three rings of set B (following the terrain) / set A (above the water) around the
// centre; a radius of 0 hides its ring.
void showRangeRings(float x, float y, float z, float radius1, float radius2, float radius3);
void showRangeRingsAboveWater(float x, float y, float z, float radius1, float radius2,
                              float radius3);
