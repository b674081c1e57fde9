// videoOptions: the settings of one display adapter: its name, the eight graphics switches,
// the terrain detail level, screen and texture formats with what the adapter offers, the
// resolution, gamma and the adapter number; and `resolution`, one selectable screen size.
#pragma once

#include "oxlist.h"

#include <cstdint>

struct resolution {
    int32_t width = 0;
    int32_t height = 0;
};

// The values of a switch; a tri-state switch (anti-aliasing, mip-mapping) uses 0 for "the
// adapter cannot".
enum : int32_t { VIDEO_SWITCH_UNSET = 0, VIDEO_SWITCH_OFF = 1, VIDEO_SWITCH_ON = 2 };

class videoOptions {
  public:
    static constexpr int kNameSize = 128; // 127 characters and a zero
    static constexpr const char* kDefaultName = "ZIRUD DISPLAY";

    // The default record: "ZIRUD DISPLAY", every switch on, detail 0 of 4, screen and texture
    // formats 16, every format offered, resolution 0 of 640 x 480 and 800 x 600, gamma 1,
    // adapter 0.
    videoOptions();
    ~videoOptions();
    // Records own their resolution lists: copies go through copy.
    videoOptions(const videoOptions&) = delete;
    videoOptions& operator=(const videoOptions&) = delete;

    // Every field, the name and the resolutions (the target's list emptied and refilled).
    static void copy(const videoOptions* from, videoOptions* to);
    // Whether the fields whose change needs a new display mode are equal: screen and texture
    // formats, resolution index, anti-aliasing, mip-mapping and vsync.
    static bool sameMode(const videoOptions* a, const videoOptions* b);

    // Keeps at most 127 characters of the text (null: empty), made safe for the text form of a
    // script: a double quote becomes a single one, control characters spaces, 0xFF '?'.
    void setName(const char* text);
    static void copyName(char (&out)[kNameSize], const char* text);
    void clearResolutions();
    void addResolution(int32_t width, int32_t height);

    char name[kNameSize];
    int32_t detailTextures = VIDEO_SWITCH_ON;
    int32_t reflections = VIDEO_SWITCH_ON;
    int32_t shadows = VIDEO_SWITCH_ON;
    int32_t mipmapping = VIDEO_SWITCH_ON;
    int32_t vsync = VIDEO_SWITCH_ON;
    int32_t antialiasing = VIDEO_SWITCH_ON;
    int32_t forceFx = VIDEO_SWITCH_ON;
    int32_t particles = VIDEO_SWITCH_ON;
    float detailLevel = 0.0f;
    float maxDetailLevel = 4.0f;
    int32_t screenFormat = 16;                     // 0 = 16-bit screen, any other value 32-bit
    uint8_t screenFormatAvailable[2] = {1, 1};     // 16-bit, 32-bit screens offered
    uint8_t textureFormatAvailable[3] = {1, 1, 1}; // 8-, 16-, 32-bit textures offered
    int32_t textureFormat = 16;                    // 0 = 8-bit, 1 = 16-bit, else 32-bit
    int32_t resolutionIndex = 0;
    oxCList<resolution*> resolutions;
    float gamma = 1.0f;
    int32_t adapterIndex = 0;
};
