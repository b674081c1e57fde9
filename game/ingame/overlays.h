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

// The progress shown over the object: its kind 0..9 (9 nothing in progress) with the value and
// maximum.
int getProgressInfo(commandObj* object, float& value, float& maximum);
// The countdown of the object's progress centred at x, its top at y; false when the kind has
// none.
bool drawCountdown(commandObj* object, int32_t cx, int32_t y);
// A text box drawn at once, centred on x when asked, kept inside the 640-unit width.
void drawNameBox(const char* text, int32_t alpha, int32_t x, int32_t y, bool centred);
// The short bar of an object that is neither selected first nor under the pointer.
void drawShortBar(commandObj* object);
