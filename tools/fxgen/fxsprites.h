// The sprite family's textures: a strip of eight numbered animation cells in four columns and
// two rows (frames 0-3 on top, 4-7 below), and the flame texture that flame jets scroll along.
#pragma once

#include "fxtextures.h"

#include <vector>

std::vector<FxTexture> fxSpriteTextures();

// The strip: side x side pixels, each cell a disc of its own colour with its number in dark
// strokes on it, transparent around the disc, both stretched to the cell's height so that they
// show round on a square sprite.
TgPicture fxNumberedStrip(int side);
// The flame: u runs along the jet and repeats seamlessly, v runs from the fin's outer edge
// (row 0: dim and transparent) to the centre line (last row: white-hot and opaque).
TgPicture fxFlame(int side);
