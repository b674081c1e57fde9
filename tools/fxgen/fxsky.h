// The sky, weather and trail textures: the five sky faces (walls with the sky in their upper
// half, the only half drawn, and the top), the weather particle, and the trail textures the game
// names for track prints, wakes and vapour trails.
#pragma once

#include "fxtextures.h"

#include <vector>

std::vector<FxTexture> fxSkyTextures();
