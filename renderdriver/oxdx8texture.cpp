// The driver's device textures: loading from images and files, building the device textures
// (one per team palette for palettised images), binding, locked pixel access, mip levels and
// cleared borders.
#include "oxdx8texture.h"

#include "gfxsurfaceload.h"
#include "oxdx8context.h"
#include "oxdx8image.h"
#include "oxdx8pixels.h"
#include "oxpalette.h"
#include "oxtexture.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Keeps each texture's picture in system memory and makes device textures from it when they are
// first selected. loadImage fills the pixel copy, or keeps a palettised source for team colours,
// then refills the existing device texture or drops them all. select picks the variant for the
// context's team palette, builds it if missing, sends locked edits and binds it to stage 0; bindTo
// reuses that choice for other stages. Pixel access works on the system copy between lock and
// unlock. A failed creation stops further tries until a load or releaseDeviceTextures. Constructor
// and destructor keep a shared list of live textures.
oxDX8LiveObjects& oxCDX8Texture::live() {
    static oxDX8LiveObjects objects;
    return objects;
}

oxCDX8Texture::oxCDX8Texture(oxCDX8RenderContext* context_, const oxCName& name_)
    : oxCDeviceTexture(context_, name_) {
    pixelFormat = resolveFormat(OX_PIXEL_A8L8);
    live().add(this);
}

oxCDX8Texture::~oxCDX8Texture() {
    releaseTextures();
    delete teamSource;
    teamSource = nullptr;
    // The context must not be left pointing at a destroyed texture, so it is cleared when this one
    // is current.
    if (ctx()->getCurrentTexture() == this)
        ctx()->setCurrentTexture(nullptr);
    live().remove(this);
}

oxCDX8RenderContext* oxCDX8Texture::ctx() const {
    return static_cast<oxCDX8RenderContext*>(context);
}

// Each slot is nulled because select takes a null slot as the sign to build that variant again.
// The pixel copy, the team source and the border flag are kept for that rebuild.
void oxCDX8Texture::releaseTextures() {
    for (gfxTexture*& t : textures) {
        if (t)
            t->release();
        t = nullptr;
    }
}

void oxCDX8Texture::releaseDeviceTextures() {
    releaseTextures();
    // An open lock ends without an upload. Its edits are still in the pixel copy, from which the
    // next select builds the new texture.
    locked = false;
    failed = false;
}

// --- formats --------------------------------------------------------------------------------

bool oxCDX8Texture::isFormatSupported(oxImagePixelFormat format) {
    return oxDX8IsTextureFormatSupported(ctx(), format);
}

oxImagePixelFormat oxCDX8Texture::resolveFormat(oxImagePixelFormat format) {
    // The default format is answered without asking the device's table, while every other format
    // goes through the fallback chain and may come back as OX_PIXEL_UNKNOWN.
    if (format == OX_PIXEL_DEFAULT)
        return OX_PIXEL_R5G6B5;
    return oxDX8ResolveTextureFormat(ctx(), format);
}

bool oxCDX8Texture::hasAlpha() {
    return oxTextureFormatHasAlpha(pixelFormat);
}

// --- loading --------------------------------------------------------------------------------

bool oxCDX8Texture::uploadLevel0(gfxTexture* texture, const uint8_t* source, int w, int h) {
    gfxLockedRect locked0;
    if (!texture || gfxFailed(texture->lockRect(0, &locked0, nullptr, gfxLockNoSysLock)))
        return false;
    // The row length comes from the members size and bytesPerPixel, not from the source, so both
    // must describe the source's pixels before the call; buildVariant swaps bytesPerPixel for this
    // reason.
    const size_t rowBytes = size_t(size) * size_t(bytesPerPixel);
    const size_t sourceRow = size_t(std::min(w, size)) * size_t(bytesPerPixel);
    for (int y = 0; y < size; ++y) {
        // Device rows are pitch bytes apart, which may be more than the pixels need, while source
        // rows follow each other without gaps.
        uint8_t* row = static_cast<uint8_t*>(locked0.bits) + size_t(y) * size_t(locked0.pitch);
        size_t copied = 0;
        if (y < h && source) {
            std::memcpy(row, source + size_t(y) * size_t(w) * size_t(bytesPerPixel), sourceRow);
            copied = sourceRow;
        }
        // Fills what the source does not cover. A source 100 wide in a 128 texture at 2 bytes a
        // pixel copies 200 bytes and zeroes 56; rows below the source are zeroed whole.
        std::memset(row + copied, 0, rowBytes - copied);
    }
    texture->unlockRect(0);
    return true;
}

bool oxCDX8Texture::loadImage(oxCImage* image, int) {
    auto* img = static_cast<oxCDX8Image*>(image);
    // Only square pictures with a positive side are taken. Refusals here and down to the
    // pixel-size check leave the texture as it was.
    if (!img || img->getWidth() <= 0 || img->getWidth() != img->getHeight())
        return false;
    const int side = img->getWidth();
    int newSize = 1;
    // Rounds the side up to a power of two: 100 gives 128, while 64 stays 64.
    while (newSize < side)
        newSize *= 2;

    // The source: the image itself, or a copy of it in a format the device takes. A
    // palettised image stays the source and is kept for the team colours.
    const oxImagePixelFormat imageFormat = img->getPixelFormat();
    std::unique_ptr<oxCDX8Image> temporary;
    std::unique_ptr<oxCDX8Image> newTeamSource;
    oxCDX8Image* source = img;
    // The caller's image is never converted itself. An unsupported palettised image is copied
    // unchanged, as its indices are needed to apply each team's colours later; other unsupported
    // formats are converted in a temporary copy.
    if (!isFormatSupported(imageFormat)) {
        if (imageFormat == OX_PIXEL_P8) {
            newTeamSource = std::make_unique<oxCDX8Image>(ctx(), oxCName("orginal_image"));
            newTeamSource->copyFrom(img);
        } else {
            const oxImagePixelFormat target = resolveFormat(imageFormat);
            if (target == OX_PIXEL_UNKNOWN)
                return false;
            temporary = std::make_unique<oxCDX8Image>(ctx(), oxCName("tmpimg"));
            temporary->copyFrom(img);
            temporary->convert(target, nullptr);
            // The conversion is judged by the format it leaves behind, since the pixels would
            // otherwise be read with the wrong layout.
            if (temporary->getPixelFormat() != target)
                return false;
            source = temporary.get();
        }
    }
    const oxImagePixelFormat sourceFormat = source->getPixelFormat();
    const int sourceBpp = oxBytesPerPixel(sourceFormat);
    const int sourceSide = source->getWidth();
    // The row copies below read this many bytes, so a source with fewer is refused before any
    // member changes.
    if (sourceBpp == 0 ||
        source->pixels().size() < size_t(sourceSide) * size_t(sourceSide) * size_t(sourceBpp))
        return false;

    // From here on the load no longer refuses, so the old team source can go and the new one
    // becomes owned by this texture.
    delete teamSource;
    teamSource = newTeamSource.release();
    locked = false;
    colourKey = oxCColour(255, 0, 255, 255);

    // Both are saved before being overwritten, to decide below whether the device texture can be
    // reused.
    const oxImagePixelFormat previousFormat = pixelFormat;
    const int32_t previousTotal = totalBytes;
    width = height = size = newSize;
    levels = 1;
    pixelFormat = sourceFormat;
    bytesPerPixel = sourceBpp;
    totalBytes = int32_t(size_t(size) * size_t(size) * size_t(bytesPerPixel));
    // A new picture has its borders intact; if the flag stayed set, buildVariant would clear them
    // on the next build.
    bordersCleared = false;

    // The pixel copy, rows padded with zero bytes up to the size.
    pixels.assign(size_t(totalBytes), 0);
    const size_t rowBytes = size_t(sourceSide) * size_t(bytesPerPixel);
    for (int y = 0; y < sourceSide; ++y)
        std::memcpy(at(0, y), source->pixels().data() + size_t(y) * rowBytes, rowBytes);
    palette.clear();
    if (const oxCPalette* p = img->getPalette()) {
        // Entries that the image's palette lacks stay opaque black: with 16 colours, entries 16 to
        // 255 keep 0xFF000000.
        palette.resize(256, 0xFF000000u);
        for (int i = 0; i < 256 && i < p->getSize(); ++i)
            palette[size_t(i)] = p->getColour(i).getARGB();
    }

    // A picture of the same size and format refills the device texture in place.
    if (textures[0] && !teamSource && totalBytes == previousTotal &&
        pixelFormat == previousFormat) {
        // Team variants can remain from an earlier palettised picture. They no longer match, and
        // without a team source currentVariant picks only slot 0.
        for (int v = 1; v < kVariants; ++v)
            if (textures[v]) {
                textures[v]->release();
                textures[v] = nullptr;
            }
        uploadLevel0(textures[0], pixels.data(), size, size);
        // The upload fills level 0 only, so the smaller levels have to be filtered again from the
        // new picture.
        buildMipMaps(ctx()->deviceState().mipMaps, false);
        return true;
    }
    // Otherwise the next select builds it anew; a new picture may succeed where an old one
    // failed.
    releaseTextures();
    failed = false;
    return true;
}

void oxCDX8Texture::update(oxCTexture* texture) {
    if (!texture)
        return;
    const uint32_t changes = texture->getStateChanges();
    // Other kinds of change do nothing here; only a changed file causes a load.
    if (!(changes & OX_TEXTURE_CHANGE_FILE))
        return;
    const char* file = texture->getFilename();
    const bool named = file && file[0];
    oxCDX8Image image(ctx(), oxCName(file ? file : ""));
    if (named && !image.load(file, texture->getPixelFormat(), false)) {
        // A file that cannot be read shows as black with two white pixels on its diagonal.
        image.convert(resolveFormat(OX_PIXEL_R5G6B5), nullptr);
        image.setSize(2, 2);
        image.fill(oxCColour(0, 0, 0, 255));
        image.setPixel(0, 0, oxCColour(255, 255, 255, 255));
        image.setPixel(1, 1, oxCColour(255, 255, 255, 255));
    }
    loadImage(&image, 0);
    if (!named)
        return;
    // Without a team source there is a single variant, so one select is enough.
    if (!teamSource) {
        select();
        return;
    }
    // The textures of no team and of the first two team palettes are made at once. The team
    // palette in use is given back afterwards: the engine reloads a texture in the middle of
    // drawing something of its own team.
    oxCDX8RenderContext* c = ctx();
    const int inUse = c->getTeamPalette();
    // Each select builds for the palette set just before it: -1 makes variant 0, palette 0 makes
    // variant 1 and palette 1 makes variant 2.
    c->setTeamPalette(-1);
    select();
    c->setTeamPalette(0);
    select();
    c->setTeamPalette(1);
    select();
    c->setTeamPalette(inUse);
    // Leaves the variant of the restored palette bound, and builds it if it is none of the three
    // just made.
    select();
}

// --- device textures ------------------------------------------------------------------------

int oxCDX8Texture::currentVariant() const {
    if (!teamSource)
        return 0;
    const int v = ctx()->getTeamPalette() + 1;
    // Only eight team palettes have a texture of their own; the others draw without team
    // colours.
    return v > 0 && v < kVariants ? v : 0;
}

// Makes the device texture of one variant and stores it in its slot, or returns false with the
// slot untouched. Only a failed createTexture sets the failed flag; after the other failures a
// later select tries again.
bool oxCDX8Texture::buildVariant(int v) {
    oxCDX8RenderContext* c = ctx();
    gfxDevice* d = c->device();
    if (!d)
        return false;
    const uint8_t* source = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    oxImagePixelFormat sourceFormat = pixelFormat;
    std::unique_ptr<oxCDX8Image> temporary;
    if (!teamSource) {
        if (size == 0) {
            // A texture that never had a picture becomes a blank 256 x 256 one to draw into.
            if (oxBytesPerPixel(pixelFormat) == 0)
                pixelFormat = resolveFormat(OX_PIXEL_A8L8);
            const int bpp = oxBytesPerPixel(pixelFormat);
            if (bpp == 0)
                return false;
            width = height = size = 256;
            bytesPerPixel = bpp;
            totalBytes = 256 * 256 * bpp;
            pixels.assign(size_t(totalBytes), 0);
            sourceFormat = pixelFormat;
        }
        source = pixels.data();
        sourceWidth = sourceHeight = size;
    } else {
        temporary = std::make_unique<oxCDX8Image>(c, oxCName("tmpimg"));
        // Works on a copy because the recolouring and conversion below change the image, and
        // teamSource must stay palettised for the other variants.
        temporary->copyFrom(teamSource);
        const oxDX8TeamPalette* team = v > 0 ? c->getTeamPaletteTable() : nullptr;
        if (team && temporary->getPalette()) {
            // Team colours replace the first eight palette entries; the rest of the picture's
            // palette stays. Variant 0 skips this and shows the picture's own colours.
            for (int i = 0; i < 8; ++i) {
                const gfxPaletteEntry& e = team->entries[i];
                temporary->getPalette()->setColour(i, oxCColour(e.red, e.green, e.blue, e.flags));
            }
        }
        temporary->convert(resolvePixelFormat(c, temporary->getPixelFormat()), nullptr);
        sourceFormat = temporary->getPixelFormat();
        source = temporary->pixels().data();
        sourceWidth = temporary->getWidth();
        sourceHeight = temporary->getHeight();
        if (temporary->pixels().size() <
            size_t(sourceWidth) * size_t(sourceHeight) * size_t(oxBytesPerPixel(sourceFormat)))
            return false;
    }
    const oxImagePixelFormat resolved = resolveFormat(sourceFormat);
    const gfxFormat deviceFormat = c->deviceState().deviceFormatOf(resolved);
    // Without a device format for the pixels nothing is made.
    if (deviceFormat == gfxFmtUnknown || resolved != sourceFormat)
        return false;
    gfxTexture* texture = nullptr;
    const bool mip = c->deviceState().mipMaps;
    if (gfxFailed(d->createTexture(uint32_t(size), uint32_t(size), mip ? 0u : 1u, 0, deviceFormat,
                                   gfxPoolManaged, &texture)) ||
        !texture) {
        // Stops select from trying the creation again on every draw.
        failed = true;
        return false;
    }
    // A team texture's rows are in the converted copy's bytes per pixel, not the palettised
    // pixel copy's.
    const int32_t keptBpp = bytesPerPixel;
    bytesPerPixel = oxBytesPerPixel(sourceFormat);
    uploadLevel0(texture, source, sourceWidth, sourceHeight);
    bytesPerPixel = keptBpp;
    // The slot must be filled before buildMipMaps runs: finding no texture at all, that method
    // calls select, which would lead back here.
    textures[v] = texture;
    buildMipMaps(mip, false);
    // Repeats an earlier border clearing on a texture made later, and does so after filtering so
    // that the smaller levels are cleared too.
    if (bordersCleared)
        clearBordersOf(texture);
    return true;
}

void oxCDX8Texture::select() {
    if (failed)
        return;
    oxCDX8RenderContext* c = ctx();
    gfxDevice* d = c->device();
    if (!d)
        return;
    const int v = currentVariant();
    if (!textures[v] && !buildVariant(v))
        return;
    // Sends pending edits before drawing and ends the lock, so setPixel and the other pixel
    // methods do nothing until lock is called again.
    if (locked)
        unlock();
    d->setTexture(0, textures[v]);
    boundVariant = v;
    c->setCurrentTexture(this);
    c->noteTextureAfterMaterial();
}

void oxCDX8Texture::bindTo(uint32_t stage) {
    // Builds nothing: it binds the variant of the last successful select, and passes null if that
    // texture has been released since.
    if (gfxDevice* d = ctx()->device())
        d->setTexture(stage, textures[boundVariant]);
}

// --- locked pixels --------------------------------------------------------------------------

void* oxCDX8Texture::lock() {
    // A lock needs an existing device texture, so select must have succeeded first. Palettised
    // pictures are refused, as their device pixels are not in the pixel copy's format. The pointer
    // returned is to the system copy, with rows of size pixels and no padding.
    if (pixelFormat == OX_PIXEL_P8 || teamSource || !textures[0] || pixels.empty())
        return nullptr;
    locked = true;
    return pixels.data();
}

void oxCDX8Texture::unlock() {
    if (!locked)
        return;
    locked = false;
    // Sends the whole of level 0, however little was changed. Smaller levels keep their old
    // contents until buildMipMaps runs.
    uploadLevel0(textures[0], pixels.data(), size, size);
}

void oxCDX8Texture::getPixel(oxCColour* out, int x, int y) {
    // Outside a lock or outside the picture the caller's colour is left as it was, not set to
    // zero.
    if (!out || !locked || !inside(x, y))
        return;
    *out = oxDecodeTexturePixel(pixelFormat, oxReadRawPixel(at(x, y), bytesPerPixel));
}

void oxCDX8Texture::setPixel(int x, int y, const oxCColour& colour) {
    if (!locked || !inside(x, y))
        return;
    oxWriteRawPixel(at(x, y), bytesPerPixel, oxEncodeTexturePixel(pixelFormat, colour));
}

uint32_t oxCDX8Texture::getRawPixel(int x, int y) {
    // The 0 returned here cannot be told from a pixel whose raw value is 0.
    if (!locked || !inside(x, y))
        return 0;
    return oxReadRawPixel(at(x, y), bytesPerPixel);
}

void oxCDX8Texture::setRawPixel(int x, int y, uint32_t raw) {
    if (!locked || !inside(x, y))
        return;
    oxWriteRawPixel(at(x, y), bytesPerPixel, raw);
}

void oxCDX8Texture::fill(const oxCColour& colour) {
    if (!locked || bytesPerPixel == 0)
        return;
    const uint32_t raw = oxEncodeTexturePixel(pixelFormat, colour);
    // The bound takes in the whole last pixel, so no write runs past the end of the copy.
    for (size_t i = 0; i + size_t(bytesPerPixel) <= pixels.size(); i += size_t(bytesPerPixel))
        oxWriteRawPixel(&pixels[i], bytesPerPixel, raw);
}

void oxCDX8Texture::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                                 const oxCColour& colour) {
    if (!locked || size == 0)
        return;
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    oxFillTriangle(pixels.data(), size, bytesPerPixel, xs, ys,
                   oxEncodeTexturePixel(pixelFormat, colour));
}

// --- mip levels and borders -----------------------------------------------------------------

void oxCDX8Texture::clearBordersOf(gfxTexture* texture) {
    const uint32_t count = texture->getLevelCount();
    for (uint32_t level = 0; level < count; ++level) {
        gfxSurfaceDesc desc;
        gfxLockedRect r;
        if (gfxFailed(texture->getLevelDesc(level, &desc)) ||
            gfxFailed(texture->lockRect(level, &r, nullptr, gfxLockNoSysLock)))
            continue;
        // Taken from the level itself, since a team variant's pixels differ in size from the
        // palettised copy that bytesPerPixel describes.
        const uint32_t bpp = gfxFormatBytes(desc.format);
        const uint32_t w = desc.width, h = desc.height;
        auto* bits = static_cast<uint8_t*>(r.bits);
        if (w > 0 && h > 0) {
            // Zeroes the first and last rows, then both ends of every row. A 4 x 4 level keeps its
            // inner 2 x 2 pixels, while 2 x 2 and 1 x 1 levels become all zero.
            std::memset(bits, 0, size_t(w) * bpp);
            std::memset(bits + size_t(h - 1) * size_t(r.pitch), 0, size_t(w) * bpp);
            for (uint32_t y = 0; y < h; ++y) {
                uint8_t* row = bits + size_t(y) * size_t(r.pitch);
                std::memset(row, 0, bpp);
                std::memset(row + size_t(w - 1) * bpp, 0, bpp);
            }
        }
        texture->unlockRect(level);
    }
}

void oxCDX8Texture::buildMipMaps(bool build, bool clearBorders) {
    oxCDX8RenderContext* c = ctx();
    // Needs both the caller's request and the device setting, so with mip maps off the borders are
    // not cleared either.
    if (!build || !c->deviceState().mipMaps)
        return;
    mipMapped = true;
    bool any = false;
    for (gfxTexture* t : textures) {
        if (!t)
            continue;
        any = true;
        gfxFilterTexture(t, nullptr, 0, gfxFilterDefault);
    }
    if (any && clearBorders && oxTextureFormatHasAlpha(pixelFormat)) {
        // Remembered so that buildVariant clears the borders of textures made after this call.
        bordersCleared = true;
        for (gfxTexture* t : textures)
            if (t)
                clearBordersOf(t);
    }
    if (!any && !pixels.empty()) {
        // Made now, then treated; a texture that cannot be made is left alone.
        select();
        for (gfxTexture* t : textures)
            if (t) {
                // Runs again only when select has made a texture, so the second call finds one and
                // cannot recurse further.
                buildMipMaps(build, clearBorders);
                break;
            }
    }
}
