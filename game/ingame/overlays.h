// The overlays drawn over command objects: bars, range rings, a building's rally beam, the guard
// line.
#pragma once

#include <cstdint>

class commandObj;
class objpos;

// The bars over an object, its health bar alone, its weapon range rings in the colour.
void drawOverheadBars(commandObj* object);
void drawHealthBar(commandObj* object);
void drawRangeRings(commandObj* object, uint32_t colour);
// The line from a guarded object to its guard.
void drawTargetLine(const objpos& from, const objpos& to);
// A selected or candidate building's extra overlay.
void drawBuildingOverlay(commandObj* object);
