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

} // namespace oxtest
