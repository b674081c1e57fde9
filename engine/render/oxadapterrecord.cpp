// The display adapter record.
#include "oxadapterrecord.h"

#include <cstring>

// The description must be null before reset runs, because reset calls setDescription, which
// deletes whatever the pointer holds; an uninitialised pointer would be freed there.
oxAdapterRecord::oxAdapterRecord() : description(nullptr) {
    reset();
}

// Starts from null for the same reason: the assignment ends up in setDescription, which frees the
// old text first held by this record.
oxAdapterRecord::oxAdapterRecord(const oxAdapterRecord& other) : description(nullptr) {
    *this = other;
}

oxAdapterRecord& oxAdapterRecord::operator=(const oxAdapterRecord& other) {
    if (this == &other)
        return *this;
    screen16Offered = other.screen16Offered;
    screen32Supported = other.screen32Supported;
    waitForRetrace = other.waitForRetrace;
    texture8Offered = other.texture8Offered;
    texture32Offered = other.texture32Offered;
    mipMapsSupported = other.mipMapsSupported;
    mipMapping = other.mipMapping;
    multisampleSupported = other.multisampleSupported;
    probed = other.probed;
    spareFlag = other.spareFlag;
    antialiasing = other.antialiasing;
    spareOption1 = other.spareOption1;
    spareOption2 = other.spareOption2;
    spareOption3 = other.spareOption3;
    // The text is copied, not the pointer, since each record deletes its own array in the
    // destructor; a shared pointer would be deleted twice.
    setDescription(other.description);
    spareInt = other.spareInt;
    spareFloat = other.spareFloat;
    screenDepth = other.screenDepth;
    textureDepth = other.textureDepth;
    modeIndex = other.modeIndex;
    modes = other.modes;
    return *this;
}

oxAdapterRecord::~oxAdapterRecord() {
    delete[] description;
}

void oxAdapterRecord::reset() {
    screen16Offered = 1;
    screen32Supported = 0;
    waitForRetrace = 1;
    texture8Offered = 1;
    texture32Offered = 1;
    mipMapsSupported = 0;
    mipMapping = 0;
    multisampleSupported = 0;
    probed = 0;
    spareFlag = 0;
    antialiasing = 0;
    spareOption1 = spareOption2 = spareOption3 = 1;
    setDescription(nullptr);
    spareInt = 0;
    spareFloat = 1.0f;
    screenDepth = 16;
    textureDepth = 16;
    modeIndex = 0;
    // Emptying the list first leaves the default mode as the sole entry, at index 0, matching
    // modeIndex.
    modes.count = 0;
    modes.add(oxAdapterMode{640, 480, 16});
}

// The copy is made before the old text is freed, so text may point into the current description,
// and a failed allocation leaves the record unchanged.
void oxAdapterRecord::setDescription(const char* text) {
    char* copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text);
        copy = new char[n + 1];
        std::memcpy(copy, text, n + 1);
    }
    delete[] description;
    description = copy;
}

// Depth is not compared, so the first entry of a size wins: after reset, adding 640 x 480 x 32
// changes nothing and the 16-bit entry stays.
void oxAdapterRecord::addMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel) {
    for (int i = 0; i < modes.count; ++i)
        if (modes[i].width == width && modes[i].height == height)
            return;
    modes.add(oxAdapterMode{width, height, bitsPerPixel});
}
