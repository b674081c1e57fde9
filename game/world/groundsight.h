// The terrain and sight questions the world's searches share: the ground height under a point,
// and the line of sight between two points asked through the engine front's two marker nodes.
// Without an engine front the ground lies at 0 and every line is free.
#pragma once

class objpos;

namespace groundSight {

// The terrain height at (x, z).
float groundHeight(float x, float z);
// The first (eye) and second (aim) marker node go to the point.
void placeMarkerA(const objpos& p);
void placeMarkerB(const objpos& p);
// Whether the two marker nodes see each other (bothAir: both ends fly).
bool markersSeeEachOther(bool bothAir);

} // namespace groundSight
