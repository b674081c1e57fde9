// videoOptions: the default display record, copies, mode comparison and the resolution list.
#include "gui/settings/videooptions.h"

#include <cstring>

#include "oxlockstep.h"

// Fills, copies and compares display records that own their lists of heap-allocated sizes.
// Construction names the record and adds two sizes; copying empties the target's list and
// allocates new entries, so two records share no pointer. Names pass through one filter on entry,
// and a copy then takes the filtered bytes as they are.
videoOptions::videoOptions() {
    setName(kDefaultName);
    addResolution(640, 480);
    addResolution(800, 600);
}

videoOptions::~videoOptions() {
    clearResolutions();
}

// A 200-character text gives n = 127, so the zero lands on out[127], the last byte. The unsigned
// cast keeps bytes from 0x80 up from comparing as negative, which would turn them into spaces.
void videoOptions::copyName(char (&out)[kNameSize], const char* text) {
    const size_t n = text ? strnlen(text, kNameSize - 1) : 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A quote would end the name's string, a line break its line, 0xFF the whole file.
        out[i] = c == '"' ? '\'' : c < 0x20 ? ' ' : c == 0xFF ? '?' : char(c);
    }
    out[n] = 0;
}

void videoOptions::setName(const char* text) {
    copyName(name, text);
}

void videoOptions::clearResolutions() {
    for (int i = 0; i < resolutions.count; ++i)
        delete resolutions[i];
    resolutions.count = 0;
}

void videoOptions::addResolution(int32_t width, int32_t height) {
    auto* r = new resolution{width, height};
    // The list holds the pointer only if add succeeds; a refused size is deleted here and the
    // caller isn't told.
    if (resolutions.add(r) < 0)
        delete r;
}

void videoOptions::copy(const videoOptions* from, videoOptions* to) {
    // Copying a record onto itself must stop here: clearResolutions would delete the sizes before
    // the loop reads them.
    if (!from || !to || from == to)
        return;
    std::memcpy(to->name, from->name, kNameSize);
    to->detailTextures = from->detailTextures;
    to->reflections = from->reflections;
    to->shadows = from->shadows;
    to->mipmapping = from->mipmapping;
    to->vsync = from->vsync;
    to->antialiasing = from->antialiasing;
    to->forceFx = from->forceFx;
    to->particles = from->particles;
    to->detailLevel = from->detailLevel;
    to->maxDetailLevel = from->maxDetailLevel;
    to->screenFormat = from->screenFormat;
    std::memcpy(to->screenFormatAvailable, from->screenFormatAvailable,
                sizeof to->screenFormatAvailable);
    std::memcpy(to->textureFormatAvailable, from->textureFormatAvailable,
                sizeof to->textureFormatAvailable);
    to->textureFormat = from->textureFormat;
    to->resolutionIndex = from->resolutionIndex;
    to->gamma = from->gamma;
    to->adapterIndex = from->adapterIndex;
    to->clearResolutions();
    for (int i = 0; i < from->resolutions.count; ++i)
        to->addResolution(from->resolutions[i]->width, from->resolutions[i]->height);
}

bool videoOptions::sameMode(const videoOptions* a, const videoOptions* b) {
    // Two nulls count as the same mode, one null as a different one.
    if (!a || !b)
        return a == b;
    return a->screenFormat == b->screenFormat && a->textureFormat == b->textureFormat &&
           a->resolutionIndex == b->resolutionIndex && a->antialiasing == b->antialiasing &&
           a->mipmapping == b->mipmapping && a->vsync == b->vsync;
}
