// The runner's placement preview scene (--preview): in the skirmish level, alone, the
// construction cursor's grid is shown over a site, coloured by the site test: once over free
// open land (every cell passes), once with a structure's cells over part of it (they fail). The two
// screenshots, side by side, are compared with the golden image
// game/tests/runner/golden/placement_preview.png; the colours and the count of failing cells are
// noted in the record and checked against the map.
#pragma once

#include "scenekit.h"

#include <string>

namespace previewScene {

// The --preview option: the level plays this scene instead of the others.
extern sceneKit::Start start;

// One pass of the running level: the cursor is made at the scene's start frame, then each
// preview is shown and its screenshot asked for in turn.
void play();

// Before the level is left: the grid is hidden, the cursor goes and the structure's cells are
// freed.
void end();

// Empty when both previews were coloured as the map says and the two screenshots match the
// golden image (written side by side as a PNG file to pictureCopy when given), else what went
// wrong.
std::string fault(const char* pictureCopy);

} // namespace previewScene
