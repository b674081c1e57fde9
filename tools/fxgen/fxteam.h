// The team textures the players' team material carries (one per player number 0..8): a light
// emblem on a transparent ground that the team colour tints; number 0, the neutral player's, is
// blank.
#pragma once

#include "fxtextures.h"

#include <vector>

// An emblem of `number` rays (0: nothing at all) on a square of the given side.
TgPicture fxTeamEmblem(int side, int number);

std::vector<FxTexture> fxTeamTextures();
