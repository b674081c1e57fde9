// The dressing of our small level around the terrain generator's map block: fog and ambient light
// in the header with the materials and meshes of the level's own objects, then a camera, a sun
// that casts shadows, a few rocks and crates resting on the ground and a bridge over the basin.
#pragma once

#include <string>

// The terrain's scene script (a header, then the map block) with the level's entries added to
// its header and the level's nodes after it; empty when the script has no header to extend.
std::string mgLevelScript(const std::string& terrainScript);
// The skirmish level's scene in the same way: scenery, two cameras over the start areas and the
// sun.
std::string mgSkirmishScript(const std::string& terrainScript);
