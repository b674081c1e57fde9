// oxAdapterRecord: one display adapter as the render driver offers it. The driver keeps the
// records; the game and the set-up program read and change their choice fields in place
// through the pointer that the render context's selectAdapter answers.
#pragma once

#include "oxlist.h"

#include <cstdint>

struct oxAdapterMode {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitsPerPixel = 0;
};

struct oxAdapterRecord {
    oxAdapterRecord();
    oxAdapterRecord(const oxAdapterRecord& other);
    oxAdapterRecord& operator=(const oxAdapterRecord& other);
    ~oxAdapterRecord();

    // Back to the defaults: the flags below, no description, one mode 640 x 480 x 16.
    void reset();
    // Stores a copy of the text (null clears it).
    void setDescription(const char* text);
    // Appends the mode unless one of the same width and height is listed already.
    void addMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel);

    uint8_t screen16Offered;
    uint8_t screen32Supported;
    uint8_t waitForRetrace;
    uint8_t texture8Offered;
    uint8_t texture32Offered;
    uint8_t mipMapsSupported;
    uint8_t mipMapping;
    uint8_t multisampleSupported;
    uint8_t probed;
    uint8_t spareFlag;
    uint8_t antialiasing;
    uint8_t spareOption1;
    uint8_t spareOption2;
    uint8_t spareOption3;
    char* description; // owned
    int32_t spareInt;
    float spareFloat;
    int16_t screenDepth;
    int16_t textureDepth;
    int16_t modeIndex;
    oxCList<oxAdapterMode> modes;
};
