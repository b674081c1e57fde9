// Look-ups in the driver's table of usable texture formats.
#include "oxdx8devicestate.h"

// Translates texture formats between device and engine by scanning the same table in either
// direction. Rows not marked usable are skipped, the first match wins, and the unknown format is
// returned when none fits.
oxImagePixelFormat oxDX8DeviceState::engineFormatOf(gfxFormat deviceFormat) const {
    for (int i = 0; i < textureFormatCount; ++i)
        if (textureFormats[i].usable && textureFormats[i].deviceFormat == deviceFormat)
            return textureFormats[i].engineFormat;
    return OX_PIXEL_UNKNOWN;
}

gfxFormat oxDX8DeviceState::deviceFormatOf(oxImagePixelFormat engineFormat) const {
    for (int i = 0; i < textureFormatCount; ++i)
        if (textureFormats[i].usable && textureFormats[i].engineFormat == engineFormat)
            return textureFormats[i].deviceFormat;
    return gfxFmtUnknown;
}
