// Electric arc lines: bursts of jagged bolts around an object (a stunned unit), each line drawn
// bright in the frame that made it and lingering for the three following frames at falling
// opacity (192, 128, 64).
#pragma once

#include "oxlist.h"
#include "oxvector.h"

// One burst around the centre inside a box of about the size: trunc(size x 4) bolts, its lines
// drawn at once and queued in the newest list. A size that is not a finite number draws
// nothing.
void drawArcBolts(const oxCVector3d& centre, float size);
// Once per frame from the render pass: the three lists drawn and aged.
void drawFadingArcLines();
// The scene's clean-up: the three lists emptied at once.
void clearArcLines();

namespace arcLines {
// Two points a line: the lines of this frame, of the last one and of the one before.
oxCList<oxCVector3d>& newest();
oxCList<oxCVector3d>& middle();
oxCList<oxCVector3d>& oldest();
} // namespace arcLines
