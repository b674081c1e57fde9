// The GUI bitmaps of the 2-D overlay: a picture for every entry of the three bitmap sets (the
// pointer cursor frames, the normal cursor, the large error box), drawn by hand-written rules,
// and the archives that hold them: per entry in table order, a uint32 length and the picture's
// TGA bytes. Black is the key colour of the keyed entries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ggPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
};

// The picture of a bitmap file of the tables (by its name).
ggPicture ggDrawBitmap(const char* file);

// The archive of a set 0..2: its bytes.
std::vector<uint8_t> ggArchive(int set);

// The folder of the archives below the stage.
const char* ggArchiveFolder();

// Writes the three archives into STAGE/<folder>; false with the error on failure.
bool ggStageArchives(const std::string& stage, FILE* progress, std::string& error);
