// The shared GUI textures (the files of the interface's shared texture table): the panel art the
// widgets and menus cut their pieces from, each piece drawn at the texel rectangle the interface
// reads it from, and the table's other images as plain placeholders until their own subsystems
// draw them. Texels outside every piece are clear (alpha 0).
#pragma once

#include "ggbitmaps.h"

#include <cstdio>
#include <string>
#include <vector>

// One piece of a texture: the texels (left, top) to (right, bottom), right and bottom excluded.
struct ggPiece {
    const char* name;
    int left, top, right, bottom;
};

struct ggTexture {
    const char* file;
    int size; // edge length in texels
    std::vector<ggPiece> pieces;
};

// Every texture the generator draws, in the order of the shared table.
const std::vector<ggTexture>& ggTextures();

// The picture of a texture file of ggTextures (an empty picture for any other name).
ggPicture ggDrawTexture(const char* file);

// The folder of the textures below the stage.
const char* ggTextureFolder();

// Writes every texture as a TGA file into STAGE/<folder>; false with the error on failure.
bool ggStageTextures(const std::string& stage, FILE* progress, std::string& error);
