// The effect textures the game loads from GfxData/Fx/oxTexture (sky faces, trails, weather,
// sprites, flames, smoke, sparks, splashes, fragment shadows, the players' team textures),
// generated at build time. Each family of effects has a file of its own that lists its textures;
// fxAllTextures gathers them.
#pragma once

#include "tgpicture.h"

#include <cstdio>
#include <string>
#include <vector>

struct FxTexture {
    std::string name; // the file name, lower case
    TgPicture picture;
};

// Every texture of every family, in a fixed order.
std::vector<FxTexture> fxAllTextures();

// The folder under the stage that the textures go to.
const char* fxTextureFolder();

// Writes every texture under stage; progress lines go to progress (when not null).
bool fxStageTextures(const std::string& stage, FILE* progress, std::string& error);
