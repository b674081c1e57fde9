// The particle family's textures: the smoke strip of 4 x 4 frames, the spark, the splash ring and
// the fragments' alpha-only shadow.
#pragma once

#include "fxtextures.h"

#include <vector>

std::vector<FxTexture> fxParticleTextures();
