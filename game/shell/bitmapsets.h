// The GUI bitmap sets of the 2-D overlay: for each set, its archive file and the table of its
// entries in archive order ({file name, bitmap id, colour-key mode, no-pixels flag}), ended by a
// null name. The game's overlay loads them; the bitmap generator in tools/ writes the archives
// from the same tables, so that a record's position ties it to its entry on both sides.
#pragma once

#include <cstdint>

struct bitmapEntry {
    const char* file;
    int32_t id;
    uint8_t colourKeyMode;
    uint8_t noPixels;
};

// Set 0, "images.jx": the pointer cursor frames and the large error box.
inline constexpr bitmapEntry kBitmapSet0[] = {
    {"attack1.tga", 1, 1, 0},
    {"attack2.tga", 2, 1, 0},
    {"attack3.tga", 3, 1, 0},
    {"attack4.tga", 4, 1, 0},
    {"bomb1.tga", 5, 1, 0},
    {"bomb2.tga", 6, 1, 0},
    {"bomb3.tga", 7, 1, 0},
    {"bomb4.tga", 8, 1, 0},
    {"disarmdpack1.tga", 9, 1, 0},
    {"disarmdpack2.tga", 10, 1, 0},
    {"disarmdpack3.tga", 11, 1, 0},
    {"disarmdpack4.tga", 12, 1, 0},
    {"disarmdpack5.tga", 13, 1, 0},
    {"disarmdpack6.tga", 14, 1, 0},
    {"disarmdpack7.tga", 15, 1, 0},
    {"disarmdpack8.tga", 16, 1, 0},
    {"dpack1.tga", 17, 1, 0},
    {"dpack2.tga", 18, 1, 0},
    {"dpack3.tga", 19, 1, 0},
    {"dpack4.tga", 20, 1, 0},
    {"dpack5.tga", 21, 1, 0},
    {"dpack6.tga", 22, 1, 0},
    {"dpack7.tga", 23, 1, 0},
    {"dpack8.tga", 24, 1, 0},
    {"enter1.tga", 29, 1, 0},
    {"enter2.tga", 30, 1, 0},
    {"enter3.tga", 31, 1, 0},
    {"enter4.tga", 32, 1, 0},
    {"exit1.tga", 25, 1, 0},
    {"exit2.tga", 26, 1, 0},
    {"exit3.tga", 27, 1, 0},
    {"exit4.tga", 28, 1, 0},
    {"grab1.tga", 33, 1, 0},
    {"grab2.tga", 34, 1, 0},
    {"grab3.tga", 35, 1, 0},
    {"grab4.tga", 36, 1, 0},
    {"land1.tga", 37, 1, 0},
    {"land2.tga", 38, 1, 0},
    {"land3.tga", 39, 1, 0},
    {"land4.tga", 40, 1, 0},
    {"lmine1.tga", 41, 1, 0},
    {"lmine2.tga", 42, 1, 0},
    {"lmine3.tga", 43, 1, 0},
    {"lmine4.tga", 44, 1, 0},
    {"lmine5.tga", 45, 1, 0},
    {"lmine6.tga", 46, 1, 0},
    {"lmine7.tga", 47, 1, 0},
    {"lmine8.tga", 48, 1, 0},
    {"move.tga", 49, 1, 0},
    {"nogo1.tga", 50, 1, 0},
    {"nogo2.tga", 51, 1, 0},
    {"nogo3.tga", 52, 1, 0},
    {"nogo4.tga", 53, 1, 0},
    {"pvirus1.tga", 54, 1, 0},
    {"pvirus2.tga", 55, 1, 0},
    {"pvirus3.tga", 56, 1, 0},
    {"pvirus4.tga", 57, 1, 0},
    {"rallyp1.tga", 58, 1, 0},
    {"rallyp2.tga", 59, 1, 0},
    {"rallyp3.tga", 60, 1, 0},
    {"rallyp4.tga", 61, 1, 0},
    {"repair1.tga", 62, 1, 0},
    {"repair2.tga", 63, 1, 0},
    {"repair3.tga", 64, 1, 0},
    {"repair4.tga", 65, 1, 0},
    {"stun1.tga", 66, 1, 0},
    {"stun2.tga", 67, 1, 0},
    {"stun3.tga", 68, 1, 0},
    {"stun4.tga", 69, 1, 0},
    {"waypoint1.tga", 70, 1, 0},
    {"waypoint2.tga", 71, 1, 0},
    {"waypoint3.tga", 72, 1, 0},
    {"waypoint4.tga", 73, 1, 0},
    {"convert0000.tga", 74, 1, 0},
    {"convert0001.tga", 75, 1, 0},
    {"convert0002.tga", 76, 1, 0},
    {"convert0003.tga", 77, 1, 0},
    {"convert0004.tga", 78, 1, 0},
    {"convert0005.tga", 79, 1, 0},
    {"convert0006.tga", 80, 1, 0},
    {"convert0007.tga", 81, 1, 0},
    {"eject1.tga", 82, 1, 0},
    {"eject2.tga", 83, 1, 0},
    {"eject3.tga", 84, 1, 0},
    {"eject4.tga", 85, 1, 0},
    {"lightning1.tga", 86, 1, 0},
    {"lightning2.tga", 87, 1, 0},
    {"lightning3.tga", 88, 1, 0},
    {"lightning4.tga", 89, 1, 0},
    {"meteor1.tga", 90, 1, 0},
    {"meteor2.tga", 91, 1, 0},
    {"meteor3.tga", 92, 1, 0},
    {"meteor4.tga", 93, 1, 0},
    {"seamine1.tga", 94, 1, 0},
    {"seamine2.tga", 95, 1, 0},
    {"seamine3.tga", 96, 1, 0},
    {"seamine4.tga", 97, 1, 0},
    {"normal.tga", 98, 1, 0},
    {"cursor.tga", 99, 1, 0},
    {"bigerrorbox1.tga", 100, 0, 0},
    {nullptr, 0, 0, 0},
};

// Set 1, "fimages.jx": the front end's cursor and error box.
inline constexpr bitmapEntry kBitmapSet1[] = {
    {"cursor.tga", 99, 1, 0},
    {"bigerrorbox1.tga", 100, 0, 0},
    {nullptr, 0, 0, 0},
};

// Set 2, "limages.jx": the cursor alone.
inline constexpr bitmapEntry kBitmapSet2[] = {
    {"cursor.tga", 99, 1, 0},
    {nullptr, 0, 0, 0},
};

inline constexpr const char* kBitmapArchives[3] = {"images.jx", "fimages.jx", "limages.jx"};

// The table of a set (null for an unknown set).
inline const bitmapEntry* bitmapSetTable(int32_t set) {
    switch (set) {
    case 0:
        return kBitmapSet0;
    case 1:
        return kBitmapSet1;
    case 2:
        return kBitmapSet2;
    default:
        return nullptr;
    }
}

// The archive file of a set (null for an unknown set).
inline const char* bitmapSetArchive(int32_t set) {
    return set >= 0 && set <= 2 ? kBitmapArchives[set] : nullptr;
}
