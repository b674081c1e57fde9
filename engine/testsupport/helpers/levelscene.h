// Reads a level's scene script whole (oxCScene::readScript) and finds its map, for the tests of
// the staged level.
#pragma once

#include <string>

class oxCMap;
class oxCScene;

namespace oxtest {

// The file is found through the engine's search paths; map is the level's first map node. False
// with a reason on failure.
bool readLevelScene(oxCScene& scene, const char* file, oxCMap*& map, std::string& error);

// The level's terrain alone, for tests of the terrain and of scenes laid over it: the level is
// read whole, then the top-level nodes it brought other than its map are deleted and the fog,
// ambient light and grid go back to those of a fresh scene. Nodes the scene held before stay.
bool readLevelTerrain(oxCScene& scene, const char* file, oxCMap*& map, std::string& error);

} // namespace oxtest
