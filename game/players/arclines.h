// Electric arc lines: bursts of jagged bolts around an object, each line lingering for three more
// frames as it fades. Declared here as far as the stun uses it; its code comes with the arcs.
#pragma once

class oxCVector3d;

// One burst around the centre inside a box of the size; its lines join the newest list.
void drawArcBolts(const oxCVector3d& centre, float size);
