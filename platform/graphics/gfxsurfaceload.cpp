// Loading surfaces from memory or other surfaces with conversion, scaling and a colour key, and
// filling mip levels.
#include "gfxsurfaceload.h"
#include "gfxdebug.h"
#include "gfxpixels.h"

#include <vector>

namespace {

// Moves pixels between memory, surfaces and mip levels by way of a plain array of gfxRgba values.
// A load decodes its source rectangle into that array, and writeInto then applies the colour key,
// scales the array to the destination rectangle and encodes it in the destination's format.
// gfxFilterTexture chains the same two halves, reading one level with readFrom and writing the
// next with writeInto. Bad arguments found here are reported as text through invalid, while a
// failed lock passes its own result up to the caller.
gfxResult invalid(const char* text) {
    gfxReport("%s", text);
    return gfxErrInvalidCall;
}

// Scales the pixels into a rectangle of the surface (null: all of it) and writes them there.
gfxResult writeInto(gfxSurface* destination, const gfxRect* destRect, std::vector<gfxRgba>& pixels,
                    uint32_t width, uint32_t height, uint32_t filter, uint32_t colourKey) {
    gfxSurfaceDesc desc;
    if (gfxFailed(destination->getDesc(&desc)))
        return gfxErrInvalidCall;
    if (!gfxIsColourFormat(desc.format))
        return invalid("surface load: the destination is not a colour surface");
    // The rectangle is checked before any pixel is touched. Right and bottom are exclusive, so on
    // a surface 640 wide a right of 640 passes and 641 fails. The signed tests come first in the
    // chain, so the casts to unsigned only see positive values.
    const gfxRect r =
        destRect ? *destRect : gfxRect{0, 0, int32_t(desc.width), int32_t(desc.height)};
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        uint32_t(r.right) > desc.width || uint32_t(r.bottom) > desc.height)
        return invalid("surface load: the destination rectangle leaves the surface");
    // Keying comes before scaling, because a filter that mixes neighbours would blend the key
    // colour into values that no longer equal it. The comparison includes alpha: 0xFFFF00FF
    // matches magenta read from an X8R8G8B8 source, 0x00FF00FF does not.
    if (colourKey != 0)
        for (gfxRgba& c : pixels)
            if (gfxArgbOfRgba(c) == colourKey)
                c = gfxRgba{};
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    // Only the low 16 bits choose the filter, so gfxFilterDefault compares as 0xFFFF. Linear with
    // the dither flag is 0x80003, masks to 3 and is passed on unchanged.
    if ((filter & gfxFilterMask) == (gfxFilterDefault & gfxFilterMask))
        filter = gfxFilterTriangle;
    std::vector<gfxRgba> scaled(size_t(w) * h);
    gfxResample(pixels.data(), width, height, scaled.data(), w, h, filter);
    gfxLockedRect locked;
    // The lock is taken only once the scaled pixels are ready, so no early return lies between it
    // and unlockRect. The bits are those of the rectangle's top left pixel, which is why the loop
    // adds no left or top offset.
    if (gfxResult res = destination->lockRect(&locked, &r, 0); gfxFailed(res))
        return res;
    for (uint32_t y = 0; y < h; ++y)
        gfxEncodePixels(desc.format, scaled.data() + size_t(y) * w, w,
                        static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
    return destination->unlockRect();
}

// Decodes the rectangle into tightly packed rows, width pixels each, whatever the surface's pitch.
// The rectangle is not checked here; lockRect is left to refuse it, and on that failure the
// outputs stay as they were.
gfxResult readFrom(gfxSurface* source, const gfxRect* sourceRect, std::vector<gfxRgba>* pixels,
                   uint32_t* width, uint32_t* height) {
    gfxSurfaceDesc desc;
    if (gfxFailed(source->getDesc(&desc)))
        return gfxErrInvalidCall;
    const gfxRect r =
        sourceRect ? *sourceRect : gfxRect{0, 0, int32_t(desc.width), int32_t(desc.height)};
    gfxLockedRect locked;
    if (gfxResult res = source->lockRect(&locked, &r, gfxLockReadOnly); gfxFailed(res))
        return res;
    *width = uint32_t(r.right - r.left);
    *height = uint32_t(r.bottom - r.top);
    pixels->resize(size_t(*width) * *height);
    for (uint32_t y = 0; y < *height; ++y)
        gfxDecodePixels(desc.format,
                        static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch, *width,
                        pixels->data() + size_t(y) * *width);
    return source->unlockRect();
}

} // namespace

gfxResult gfxLoadSurfaceFromMemory(gfxSurface* destination, const gfxPaletteEntry*,
                                   const gfxRect* destRect, const void* source,
                                   gfxFormat sourceFormat, uint32_t sourcePitch,
                                   const gfxPaletteEntry*, const gfxRect* sourceRect,
                                   uint32_t filter, uint32_t colourKey) {
    // The rectangle is required because raw memory carries no size of its own. The caller must
    // make sure that the rows down to its bottom exist, since only the pitch can be checked here.
    if (!destination || !source || !sourceRect)
        return invalid("gfxLoadSurfaceFromMemory: needs a destination, pixels and their rectangle");
    if (!gfxIsColourFormat(sourceFormat))
        return invalid("gfxLoadSurfaceFromMemory: the source format is not a colour format");
    const gfxRect& r = *sourceRect;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom)
        return invalid("gfxLoadSurfaceFromMemory: the source rectangle is empty");
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    const uint32_t bpp = gfxFormatBytes(sourceFormat);
    // The test uses the right edge and not the width, as the left offset counts too: columns 10 to
    // 20 at 4 bytes need a pitch of at least 80. The product is 64 bits wide so that a huge right
    // edge cannot wrap round and pass.
    if (uint64_t(r.right) * bpp > sourcePitch)
        return invalid("gfxLoadSurfaceFromMemory: the rows are wider than the pitch");
    std::vector<gfxRgba> pixels(size_t(w) * h);
    const auto* base = static_cast<const uint8_t*>(source);
    // With top 2, left 3, a pitch of 64 and 2 bytes a pixel, the first row starts at 2 * 64 + 3 *
    // 2 = 134.
    for (uint32_t y = 0; y < h; ++y)
        gfxDecodePixels(sourceFormat, base + size_t(r.top + y) * sourcePitch + size_t(r.left) * bpp,
                        w, pixels.data() + size_t(y) * w);
    return writeInto(destination, destRect, pixels, w, h, filter, colourKey);
}

gfxResult gfxLoadSurfaceFromSurface(gfxSurface* destination, const gfxPaletteEntry*,
                                    const gfxRect* destRect, gfxSurface* source,
                                    const gfxPaletteEntry*, const gfxRect* sourceRect,
                                    uint32_t filter, uint32_t colourKey) {
    if (!destination || !source)
        return invalid("gfxLoadSurfaceFromSurface: needs two surfaces");
    std::vector<gfxRgba> pixels;
    uint32_t w = 0, h = 0;
    // The source is copied out and unlocked before the destination is locked, so the two locks are
    // never held together.
    if (gfxResult res = readFrom(source, sourceRect, &pixels, &w, &h); gfxFailed(res))
        return res;
    return writeInto(destination, destRect, pixels, w, h, filter, colourKey);
}

gfxResult gfxFilterTexture(gfxTexture* texture, const gfxPaletteEntry*, uint32_t sourceLevel,
                           uint32_t filter) {
    if (!texture || sourceLevel >= texture->getLevelCount())
        return invalid("gfxFilterTexture: no such texture level");
    // The default is settled here as box, since writeInto would otherwise turn it into triangle.
    if ((filter & gfxFilterMask) == (gfxFilterDefault & gfxFilterMask))
        filter = gfxFilterBox;
    // Each level is made from the one just written, so the order must run downwards: from level 0
    // of four, 1 comes from 0, 2 from 1 and 3 from 2. When sourceLevel is the last level nothing
    // is done and the call succeeds. A failure part way leaves the levels already filled.
    for (uint32_t level = sourceLevel + 1; level < texture->getLevelCount(); ++level) {
        gfxSurface* above = nullptr;
        gfxSurface* below = nullptr;
        if (gfxFailed(texture->getSurfaceLevel(level - 1, &above)))
            return gfxErrInvalidCall;
        std::vector<gfxRgba> pixels;
        uint32_t w = 0, h = 0;
        gfxResult res = readFrom(above, nullptr, &pixels, &w, &h);
        // The result is kept until after the release, so the reference from getSurfaceLevel is
        // given back on failure as well.
        above->release();
        if (gfxFailed(res))
            return res;
        if (gfxFailed(texture->getSurfaceLevel(level, &below)))
            return gfxErrInvalidCall;
        res = writeInto(below, nullptr, pixels, w, h, filter, 0);
        below->release();
        if (gfxFailed(res))
            return res;
    }
    return gfxOk;
}
