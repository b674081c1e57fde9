// Reads a level's scene script of the form the terrain generator stages: a scene header of
// texture blocks, then a map block. Until the scene reads whole scripts itself, tests of the
// staged terrain read it with this, through the engine's own texture and map readers.
#pragma once

#include <string>

class oxCMap;
class oxCScene;

namespace oxtest {

// The textures are registered with the scene and selected; the map links itself into the scene.
// The file is found through the engine's search paths. False with a reason on failure.
bool readLevelScene(oxCScene& scene, const char* file, oxCMap*& map, std::string& error);

} // namespace oxtest
