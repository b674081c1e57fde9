// Device formats and format chains of the driver's images and device textures.
#include "oxdx8pixels.h"

#include "oxadapterrecord.h"
#include "oxdx8context.h"

namespace {

// Adapter 0's record asks for 32-bit textures.
bool wideTextures(const oxCDX8RenderContext* ctx) {
    return ctx->getAdapterRecord(0).textureDepth == 32;
}

} // namespace

gfxFormat oxDX8DeviceFormatOf(oxImagePixelFormat format) {
    switch (format) {
    case OX_PIXEL_R5G6B5:
        return gfxFmtR5G6B5;
    case OX_PIXEL_A1R5G5B5:
        return gfxFmtA1R5G5B5;
    case OX_PIXEL_X1R5G5B5:
        return gfxFmtX1R5G5B5;
    case OX_PIXEL_A4R4G4B4:
        return gfxFmtA4R4G4B4;
    // Two engine formats share this device format, so the way back through oxDX8EngineFormatOf
    // gives OX_PIXEL_X8R8G8B8 for both, and OX_PIXEL_X8R8G8B8_10 does not survive a round trip.
    case OX_PIXEL_X8R8G8B8_10:
    case OX_PIXEL_X8R8G8B8:
        return gfxFmtX8R8G8B8;
    case OX_PIXEL_A8R8G8B8:
        return gfxFmtA8R8G8B8;
    default:
        return gfxFmtUnknown;
    }
}

oxImagePixelFormat oxDX8EngineFormatOf(gfxFormat format) {
    switch (format) {
    case gfxFmtR5G6B5:
        return OX_PIXEL_R5G6B5;
    case gfxFmtA1R5G5B5:
        return OX_PIXEL_A1R5G5B5;
    case gfxFmtX1R5G5B5:
        return OX_PIXEL_X1R5G5B5;
    case gfxFmtA4R4G4B4:
        return OX_PIXEL_A4R4G4B4;
    case gfxFmtX8R8G8B8:
        return OX_PIXEL_X8R8G8B8;
    case gfxFmtA8R8G8B8:
        return OX_PIXEL_A8R8G8B8;
    default:
        return OX_PIXEL_UNKNOWN;
    }
}

// Asks the device state's own table rather than the fixed mapping above, so a format that
// oxDX8DeviceFormatOf can name may still be refused here. With a null context no format counts as
// supported.
bool oxDX8IsTextureFormatSupported(const oxCDX8RenderContext* ctx, oxImagePixelFormat format) {
    return ctx && ctx->deviceState().deviceFormatOf(format) != gfxFmtUnknown;
}

oxImagePixelFormat oxDX8ResolveTextureFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat f) {
    if (!ctx)
        return OX_PIXEL_UNKNOWN;
    return oxResolvePixelFormat(
        oxPixelFormatChain::TEXTURE, f, wideTextures(ctx), ctx->getScreenPixelFormat(),
        [ctx](oxImagePixelFormat format) { return oxDX8IsTextureFormatSupported(ctx, format); });
}

// Differs from oxDX8ResolveTextureFormat only in the chain it names. oxCDX8Texture::buildVariant
// converts a team copy to this result and then requires the texture chain to leave that format
// unchanged, so a change to either chain can stop team textures from being made.
oxImagePixelFormat resolvePixelFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat f) {
    if (!ctx)
        return OX_PIXEL_UNKNOWN;
    return oxResolvePixelFormat(
        oxPixelFormatChain::IMAGE, f, wideTextures(ctx), ctx->getScreenPixelFormat(),
        [ctx](oxImagePixelFormat format) { return oxDX8IsTextureFormatSupported(ctx, format); });
}
