// The set-up program's own texts, compiled in: five languages of 19 texts each, as
// Windows-1252 bytes, with the names of the five readme files ahead of them, whose position
// gives the language a readme file stands for.
#pragma once

inline constexpr int SETUP_LANGUAGES = 5;
inline constexpr int SETUP_TEXTS = 19;

enum setupTextId : int {
    TEXT_DEVICE_SELECTION = 0,
    TEXT_RESOLUTION_SELECTION = 1,
    TEXT_SCREEN_FORMAT = 2,
    TEXT_TEXTURE_FORMAT = 3,
    TEXT_DETAIL_OPTIONS = 4,
    TEXT_REFLECTIONS = 5,
    TEXT_SHADOWS = 6,
    TEXT_DETAIL_TEXTURES = 7,
    TEXT_FORCE_FX = 8,
    TEXT_MIPMAPPING = 9,
    TEXT_ANTIALIASING = 10,
    TEXT_PARTICLES = 11,
    TEXT_VSYNC = 12,
    TEXT_PROFILE = 13,
    TEXT_SYSTEM_INFO = 14,
    TEXT_CLOSE = 15,
    TEXT_LOADING = 16,   // drawn on the profile run's first frame
    TEXT_PROFILING = 17, // every timed frame: a format with one float, the frame rate
    TEXT_CAPTION = 18
};

// The readme names, then text n of language L at 5 + 19 L + n.
extern const char* const setupTextTable[SETUP_LANGUAGES + SETUP_LANGUAGES * SETUP_TEXTS];

// The readme file that selects the language (0 English, 1 French, 2 German, 3 Spanish,
// 4 Italian); null outside 0..4.
const char* setupReadmeName(int language);
// Text n of the language; a language or text outside the table reads as English, or "".
const char* setupText(int language, int n);
