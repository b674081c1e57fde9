// Pixel formats as the driver's images and device textures keep them (their codecs are the
// engine's, oxpixelconversion.h): the chains of fallback formats that lead from a wanted format to
// one the device accepts, and the device format of an engine format.
#pragma once

#include "gfxtypes.h"
#include "oxpixelconversion.h"
#include "oxpixelformat.h"

#include <cstdint>

class oxCDX8RenderContext;

// The device format that holds an engine format's pixels as they are (6, 7, 8, 9, 10, 11, 15);
// gfxFmtUnknown for the others.
gfxFormat oxDX8DeviceFormatOf(oxImagePixelFormat format);
// The engine format of a device colour format (X8R8G8B8 gives 11); OX_PIXEL_UNKNOWN otherwise.
oxImagePixelFormat oxDX8EngineFormatOf(gfxFormat format);

// Whether the device's texture-format table lists the format.
bool oxDX8IsTextureFormatSupported(const oxCDX8RenderContext* ctx, oxImagePixelFormat format);
// The device texture's chain: the wanted format, else its fallbacks in turn, until the table
// lists one; OX_PIXEL_UNKNOWN when none does.
oxImagePixelFormat oxDX8ResolveTextureFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat format);
// The images' chain (a few formats fall back differently from the texture's).
oxImagePixelFormat resolvePixelFormat(oxCDX8RenderContext* ctx, oxImagePixelFormat format);
