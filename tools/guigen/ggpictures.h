// The full-screen pictures of the front end: the loading pictures (a and b of each of the six
// terrain types, and the generic one) and the splash pictures (the opening three, the closing
// screenshots and the closing picture in each language), 640 x 480, staged where the game's
// search paths look for GUI images.
#pragma once

#include "ggbitmaps.h"

#include <cstdio>
#include <string>
#include <vector>

// The file names, in the order they are written.
const std::vector<std::string>& ggPictureFiles();

// The picture of one of those files (empty for another name).
ggPicture ggDrawPicture(const std::string& file);

// Writes every picture into STAGE/<ggArchiveFolder>; false with the error on failure.
bool ggStagePictures(const std::string& stage, FILE* progress, std::string& error);
