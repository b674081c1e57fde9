// The terrain's scene script, as text in the engine's token script form: the textures its map
// uses, then the map block (settings, layer textures, lighting, fog, the details block).
#pragma once

#include "tgterrain.h"

#include <string>
#include <vector>

struct TgTextureName {
    std::string name; // the texture's name in the scene
    std::string file; // its image file
};

struct TgDecal {
    std::string texture;
    double x, z, size; // middle and half side, grid units
    double opacity;
};

// textures: the land, second land and water layers' textures first, then any others (the
// decals'). The script names the map "terrain".
std::string tgMapScript(const TgTerrain& terrain, const std::vector<TgTextureName>& textures,
                        const std::vector<TgDecal>& decals);
