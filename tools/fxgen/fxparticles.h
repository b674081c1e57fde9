// The particle family's textures: the smoke strip of 4 x 4 frames, the spark, the splash ring,
// the fragments' and the robots' alpha-only shadows ("fragshadow_a.tga", "robshad_a.tga") and
// the camera's look-at marker ("jism.tga").
#pragma once

#include "fxtextures.h"

#include <vector>

std::vector<FxTexture> fxParticleTextures();
