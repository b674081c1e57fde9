// getLevelFileName: the file names of the parts of a level (terrain map script, level script,
// terrain colour and height images).
#pragma once

#include <cstdint>

enum : int32_t {
    LEVEL_FILE_MAP = 0,
    LEVEL_FILE_SCRIPT = 1,
    LEVEL_FILE_COLOUR = 2,
    LEVEL_FILE_HEIGHT = 3,
};

// The name of the part of a level of the level list, or of the "current" folder's level -n for
// a negative index; -1 and indices past the list's end mean the current level. Null for an
// unknown part. The text lives in the part's own buffer of 260 bytes until the next call for
// that part.
const char* getLevelFileName(int32_t part, int32_t levelIndex);
