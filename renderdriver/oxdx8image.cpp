// The driver's images: pixels, colour key, conversions through the staging buffer, image files,
// drawing into the back buffer and screen grabs.
#include "oxdx8image.h"

#include "gfxsurfaceload.h"
#include "oxdx8context.h"
#include "oxdx8pixels.h"
#include "oximagefile.h"
#include "oxpalette.h"

#include <algorithm>
#include <cstring>

namespace {

// The driver-wide staging buffer: red, green, blue, alpha bytes of every pixel of the image
// being converted.
uint8_t gStaging[size_t(oxCDX8Image::kMaxPixels) * 4];

// Pixels of these formats hold an index into `palette`, so allocate gives every image of such a
// format a palette of its own.
bool isPaletteFormat(oxImagePixelFormat f) {
    return f == OX_PIXEL_P8 || f == OX_PIXEL_A8P8;
}

// A format an image can hold pixels in.
bool isImageFormat(oxImagePixelFormat f) {
    // A size of zero bytes marks a value that names no storable layout. The reserved format is
    // refused by name, whatever size is reported for it.
    return oxBytesPerPixel(f) != 0 && f != OX_PIXEL_RESERVED18;
}

// The arguments are 64-bit so that the product of two large ints cannot wrap and slip under the
// limit. Passing this test is what keeps a picture inside gStaging, which has four bytes for each
// of kMaxPixels pixels. An empty size such as 0 x 0 passes.
bool fitsStaging(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width * height <= oxCDX8Image::kMaxPixels;
}

} // namespace

// A local static is built on the first call, so the list exists before the first image registers,
// whatever the order of static initialisation.
oxDX8LiveObjects& oxCDX8Image::live() {
    static oxDX8LiveObjects objects;
    return objects;
}

oxCDX8Image::oxCDX8Image(oxCDX8RenderContext* context_, const oxCName& name_)
    : oxCImage(context_, name_) {
    // The name decides the starting format: "t_glow" asks for A8L8, "glow" for the format of the
    // screen. Either request goes through resolvePixelFormat, so the format held can differ from
    // the one asked for.
    const char* text = name_.getString();
    const bool alphaImage = text && text[0] == 't' && text[1] == '_';
    format =
        resolvePixelFormat(context_, alphaImage ? OX_PIXEL_A8L8 : context_->getScreenPixelFormat());
    live().add(this);
}

oxCDX8Image::~oxCDX8Image() {
    // The surface is a counted device object behind a raw pointer and has to be released by hand;
    // the pixels and the palette free themselves.
    dropSurface();
    live().remove(this);
}

// The cast is unchecked. It holds because the constructor accepts nothing but an
// oxCDX8RenderContext.
oxCDX8RenderContext* oxCDX8Image::ctx() const {
    return static_cast<oxCDX8RenderContext*>(context);
}

int oxCDX8Image::bytesPerPixel() const {
    return oxBytesPerPixel(format);
}

// --- pixels ---------------------------------------------------------------------------------

void oxCDX8Image::dropSurface() {
    // The surface is a copy of the pixels made for drawing. Every change to the pixels or the key
    // has to come through here, or the next draw would show the old picture. Clearing the pointer
    // makes a second call harmless and tells draw to build a new copy.
    if (surface) {
        surface->release();
        surface = nullptr;
    }
}

// Size, format, key and origin stay as they were, so width and height no longer describe the empty
// store until the caller allocates or sets them. Anything still needed from the old pixels or
// palette must be read before this call.
void oxCDX8Image::dropPixels() {
    dropSurface();
    store.clear();
    store.shrink_to_fit();
    palette.reset();
    unkeyedPicture = false;
}

// `format` must be set first, since it decides the bytes per pixel and whether a palette is made,
// and the size must have passed fitsStaging: a negative one would turn into a huge size_t. At two
// bytes per pixel, 64 x 32 gives 4096 zero bytes.
void oxCDX8Image::allocate(int w, int h) {
    width = w;
    height = h;
    if (isPaletteFormat(format))
        palette = std::make_unique<oxCPalette>(256);
    store.assign(size_t(w) * size_t(h) * size_t(bytesPerPixel()), 0);
}

void oxCDX8Image::setSize(int w, int h) {
    dropPixels();
    // A refused size leaves an empty 0 x 0 image; the old picture is already gone.
    if (!fitsStaging(w, h)) {
        width = height = 0;
        return;
    }
    allocate(w, h);
}

void* oxCDX8Image::lock() {
    if (store.empty())
        return nullptr;
    // Whatever the caller writes must reach the next draw.
    dropSurface();
    // The pointer lasts only until the pixels are next dropped or replaced. The surface is given
    // up once, here, so writes made through an old pointer after a draw do not show; lock again
    // before writing more.
    return store.data();
}

// Gives the raw value to store for a colour, with the key applied twice. The first test compares
// the 24 colour bits and ignores alpha. The second compares encoded values, because a narrow
// format can merge neighbours: with five bits for red and blue, 254,0,254 and a key of 255,0,255
// can encode alike, and both must then be stored as 0.
uint32_t oxCDX8Image::encodeKeyed(const oxCColour& colour) const {
    oxCColour c = colour;
    if (keyEnabled && (c.getARGB() & 0xFFFFFFu) == (key.getARGB() & 0xFFFFFFu))
        c = oxCColour(0u);
    uint32_t raw = oxEncodeImagePixel(format, c, palette.get());
    if (keyEnabled && raw == oxEncodeImagePixel(format, key, palette.get()))
        raw = 0;
    return raw;
}

uint32_t oxCDX8Image::fill(const oxCColour& colour) {
    const uint32_t raw = encodeKeyed(colour);
    const int bpp = bytesPerPixel();
    // A pixel size of zero would keep the loop below from advancing. The encoded value is returned
    // even when there is nothing to fill.
    if (bpp == 0 || store.empty())
        return raw;
    dropSurface();
    for (size_t i = 0; i < store.size(); i += size_t(bpp))
        oxWriteRawPixel(&store[i], bpp, raw);
    return raw;
}

oxCColour oxCDX8Image::getPixel(int x, int y) {
    if (!inside(x, y) || store.empty())
        return oxCColour(0u);
    return oxDecodeImagePixel(format, oxReadRawPixel(at(x, y), bytesPerPixel()), palette.get());
}

// Writes the byte as it is, without a palette search or the colour key. Only formats of one byte
// per pixel qualify; in a two-byte format this would change half a pixel.
void oxCDX8Image::setIndex(int x, int y, uint8_t index) {
    if ((format != OX_PIXEL_P8 && format != OX_PIXEL_L8) || !inside(x, y) || store.empty())
        return;
    dropSurface();
    *at(x, y) = index;
}

// A colour equal to the key is stored in its cleared form, so reading the pixel back need not
// return the colour that was set.
void oxCDX8Image::setPixel(int x, int y, const oxCColour& colour) {
    if (!inside(x, y) || store.empty())
        return;
    dropSurface();
    oxWriteRawPixel(at(x, y), bytesPerPixel(), encodeKeyed(colour));
}

// Pixels already stored are not touched: the key acts on colours written later and on the next
// pass through stage. Disabling keeps the old key colour.
void oxCDX8Image::setColourKey(bool enable, const oxCColour& colour) {
    keyEnabled = enable;
    if (enable)
        key = colour;
    // A scaled drawing surface was made with the old key.
    dropSurface();
}

// The origin is subtracted from the position at draw time, so the surface stays valid. With origin
// (8, 8), draw(100, 50) puts the top-left corner at (92, 42).
void oxCDX8Image::setOrigin(int x, int y) {
    originX = x;
    originY = y;
}

bool oxCDX8Image::hasAlpha() {
    return oxImageFormatHasAlpha(format);
}

// --- conversion -----------------------------------------------------------------------------

void oxCDX8Image::stage(const oxCDX8Image& source) {
    // Decodes the source into gStaging, clearing pixels of this image's key, not the source's. The
    // buffer is shared by all images, so unstage must follow before anything else is staged. The
    // pixel count is not checked here; it relies on fitsStaging having passed when the source got
    // its size.
    const size_t n = size_t(source.width) * size_t(source.height);
    const int bpp = source.bytesPerPixel();
    // Without enough source pixels the buffer is zeroed, or unstage would write out what an
    // earlier conversion left there.
    if (source.store.size() < n * size_t(bpp) || bpp == 0) {
        std::memset(gStaging, 0, n * 4);
        return;
    }
    oxStagePixels(source.format, source.store.data(), n, source.palette.get(), gStaging);
    if (keyEnabled)
        oxClearStagedKey(gStaging, n, key);
}

void oxCDX8Image::unstage() {
    // The count comes from this image's size, so width, height, format and palette must already be
    // those of the result, with as many pixels as were staged.
    const size_t n = size_t(width) * size_t(height);
    const int bpp = bytesPerPixel();
    if (store.size() < n * size_t(bpp) || bpp == 0)
        return;
    oxUnstagePixels(format, gStaging, n, palette.get(), store.data());
}

void oxCDX8Image::convert(oxImagePixelFormat f, oxCPalette* given) {
    // DEFAULT and AUTO are requests for a choice, not layouts, and leave the image alone.
    if (f == OX_PIXEL_DEFAULT || f == OX_PIXEL_AUTO || !isImageFormat(f))
        return;
    // The same format is still converted when a palette is given, because the indices have to be
    // matched against the new colours.
    if (f == format && !(given && isPaletteFormat(f)))
        return;
    // The caller keeps its palette; the image works with a copy.
    std::unique_ptr<oxCPalette> newPalette;
    if (given && isPaletteFormat(f))
        newPalette = std::make_unique<oxCPalette>(*given);
    const int w = width, h = height;
    const bool hasPixels = !store.empty();
    // Staging has to come before dropPixels, which frees both the pixels and the palette needed to
    // decode them.
    if (hasPixels)
        stage(*this);
    dropPixels();
    format = f;
    allocate(w, h);
    // The palette must be in place before unstage, which encodes the staged colours against it.
    if (newPalette)
        palette = std::move(newPalette);
    if (hasPixels)
        unstage();
}

void oxCDX8Image::convertFrom(oxCImage* other) {
    auto* source = static_cast<oxCDX8Image*>(other);
    if (!source)
        return;
    const oxImagePixelFormat f = resolvePixelFormat(ctx(), source->format);
    if (!isImageFormat(f))
        return;
    // Everything wanted from the source is read or staged before dropPixels, so an image can be
    // converted from itself.
    const int w = source->width, h = source->height;
    const bool sourceKey = source->keyEnabled;
    const int ox = source->originX, oy = source->originY;
    stage(*source);
    dropPixels();
    format = f;
    allocate(w, h);
    unstage();
    keyEnabled = sourceKey;
    originX = ox;
    originY = oy;
}

void oxCDX8Image::copyFrom(oxCImage* other) {
    auto* source = static_cast<oxCDX8Image*>(other);
    // Copying from itself would lose the picture, since dropPixels empties the store before it is
    // read.
    if (!source || source == this)
        return;
    // The bytes are taken over unconverted, together with palette, key and origin. The drawing
    // surface is not shared; the copy builds its own at its first draw.
    dropPixels();
    format = source->format;
    width = source->width;
    height = source->height;
    if (source->palette)
        palette = std::make_unique<oxCPalette>(*source->palette);
    store = source->store;
    unkeyedPicture = source->unkeyedPicture;
    keyEnabled = source->keyEnabled;
    key = source->key;
    originX = source->originX;
    originY = source->originY;
}

// Makes a zeroed image that copyPixels can fill from the model: same format and, for indexed
// pixels, the same palette. The model must be another image, because dropPixels would free its
// palette before it is copied.
bool oxCDX8Image::resetLike(const oxCDX8Image& model, int w, int h) {
    dropPixels();
    keyEnabled = false;
    originX = originY = 0;
    format = model.format;
    if (!fitsStaging(w, h)) {
        width = height = 0;
        return false;
    }
    allocate(w, h);
    if (model.palette)
        palette = std::make_unique<oxCPalette>(*model.palette);
    return true;
}

// `p` and `pixels` must not belong to this image, as its own are dropped first. Without `p` the
// palette stays null, even in a palette format.
bool oxCDX8Image::resetTo(oxImagePixelFormat f, const oxCPalette* p, int w, int h,
                          const std::vector<uint8_t>& pixels) {
    dropPixels();
    keyEnabled = false;
    originX = originY = 0;
    format = f;
    // The byte count must match exactly, since later code finds pixels from width and height
    // alone: 256 x 256 at two bytes needs 131072. A mismatch leaves the image empty.
    if (!fitsStaging(w, h) || pixels.size() != size_t(w) * size_t(h) * size_t(bytesPerPixel())) {
        width = height = 0;
        return false;
    }
    width = w;
    height = h;
    if (p)
        palette = std::make_unique<oxCPalette>(*p);
    store = pixels;
    return true;
}

// Copies raw bytes, so the formats must be equal, palettes are not compared and the key is not
// applied. When source is this image, the two areas must not overlap, because rows are copied with
// memcpy.
void oxCDX8Image::copyPixels(const oxCDX8Image& source, int sx, int sy, int w, int h, int x,
                             int y) {
    const int bpp = bytesPerPixel();
    if (source.format != format || bpp == 0 || store.empty() || source.store.empty())
        return;
    // Clip against the source, then against this image, moving both corners together.
    int64_t left = sx, top = sy, dx = x, dy = y, cw = w, ch = h;
    // Clips one axis. From -3, to -5, size 10: the first step gives from 0, to -2, size 7, the
    // second from 2, to 0, size 5. Both steps only raise the positions, so neither turns negative
    // again. The size can end at zero or below, which the caller tests.
    auto clip = [&](int64_t& from, int64_t& to, int64_t& size, int64_t limitFrom, int64_t limitTo) {
        if (from < 0) {
            size += from;
            to -= from;
            from = 0;
        }
        if (to < 0) {
            size += to;
            from -= to;
            to = 0;
        }
        size = std::min(size, std::min(limitFrom - from, limitTo - to));
    };
    clip(left, dx, cw, source.width, width);
    clip(top, dy, ch, source.height, height);
    if (cw <= 0 || ch <= 0)
        return;
    dropSurface();
    const size_t rowBytes = size_t(cw) * size_t(bpp);
    for (int64_t row = 0; row < ch; ++row) {
        const uint8_t* from =
            source.store.data() +
            (size_t(top + row) * size_t(source.width) + size_t(left)) * size_t(bpp);
        std::memcpy(at(int(dx), int(dy + row)), from, rowBytes);
    }
}

void oxCDX8Image::extractRows(oxCImage* other, int firstRow, int rowCount) {
    auto* source = static_cast<oxCDX8Image*>(other);
    if (!source || firstRow < 0 || rowCount < 0 ||
        int64_t(firstRow) + rowCount > int64_t(source->height))
        return;
    // The rows go into a separate buffer before dropPixels, so the source may be this image. For
    // 64 two-byte pixels a row is 128 bytes, and 16 rows from row 32 are bytes 4096 up to 6144.
    const size_t rowBytes = size_t(source->width) * size_t(source->bytesPerPixel());
    std::vector<uint8_t> rows;
    if (source->store.size() >= (size_t(firstRow) + size_t(rowCount)) * rowBytes)
        rows.assign(source->store.begin() + std::ptrdiff_t(size_t(firstRow) * rowBytes),
                    source->store.begin() +
                        std::ptrdiff_t((size_t(firstRow) + size_t(rowCount)) * rowBytes));
    std::unique_ptr<oxCPalette> pal;
    if (source->palette)
        pal = std::make_unique<oxCPalette>(*source->palette);
    const oxImagePixelFormat f = source->format;
    const int w = source->width;
    const bool sourceKey = source->keyEnabled;
    const bool sourceUnkeyed = source->unkeyedPicture;
    dropPixels();
    format = f;
    allocate(w, rowCount);
    // A source without pixels gives no rows; the image then keeps the zeroes from allocate.
    if (rows.size() == store.size())
        store = std::move(rows);
    if (pal)
        palette = std::move(pal);
    unkeyedPicture = sourceUnkeyed;
    keyEnabled = sourceKey;
    originX = originY = 0;
}

void oxCDX8Image::halveFrom(oxCImage* source) {
    if (!source)
        return;
    const int side = source->getWidth();
    // Works only from a square exactly twice this image's side, and otherwise changes nothing.
    // This image must already have its size and format.
    if (side != source->getHeight() || width != height || width * 2 != side)
        return;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const oxCColour a = source->getPixel(2 * i, 2 * j);
            const oxCColour b = source->getPixel(2 * i + 1, 2 * j);
            const oxCColour c = source->getPixel(2 * i, 2 * j + 1);
            const oxCColour d = source->getPixel(2 * i + 1, 2 * j + 1);
            // Each pixel is the mean of a 2 x 2 block. Adding 2 rounds to nearest: 1, 2, 2, 2 sum
            // to 7, and (7 + 2) / 4 gives 2 where 7 / 4 would give 1. The alpha of the source is
            // ignored and the result is opaque.
            setPixel(i, j,
                     oxCColour((a.getRed() + b.getRed() + c.getRed() + d.getRed() + 2) / 4,
                               (a.getGreen() + b.getGreen() + c.getGreen() + d.getGreen() + 2) / 4,
                               (a.getBlue() + b.getBlue() + c.getBlue() + d.getBlue() + 2) / 4,
                               255));
        }
    }
}

// --- image files ----------------------------------------------------------------------------

bool oxCDX8Image::fromImageFile(oxCImageFile& file, oxImagePixelFormat f) {
    oxImagePixelFormat chosen;
    // DEFAULT is tested first, so the image keeps its own format even for an alpha-only file.
    // Otherwise alpha-only files get A8L8, AUTO goes by the file's layout, and an explicit format
    // is used unresolved.
    if (f == OX_PIXEL_DEFAULT) {
        if (format == OX_PIXEL_UNKNOWN)
            return false;
        chosen = format;
    } else if (file.useAlphaOnly()) {
        chosen = OX_PIXEL_A8L8;
    } else if (f == OX_PIXEL_AUTO) {
        switch (file.getFormat()) {
        case oxIMAGEFILE_GREY:
            chosen = resolvePixelFormat(ctx(), OX_PIXEL_L8);
            break;
        case oxIMAGEFILE_INDEXED:
            chosen = OX_PIXEL_P8;
            break;
        default:
            chosen =
                resolvePixelFormat(ctx(), file.hasAlpha() ? OX_PIXEL_R8G8B8A8 : OX_PIXEL_X8R8G8B8);
            break;
        }
    } else {
        chosen = f;
    }
    const int w = file.getWidth(), h = file.getHeight();
    // Refused before anything changes: an unknown format, or more pixels than the limit.
    if (!isImageFormat(chosen) || !fitsStaging(w, h))
        return false;

    dropPixels();
    format = chosen;
    allocate(w, h);
    if (const oxCPalette* filePalette = file.getPalette())
        palette = std::make_unique<oxCPalette>(*filePalette);

    const size_t n = size_t(w) * size_t(h);
    const unsigned char* raw = file.getRaw();
    const oxImageFileFormat layout = file.getFormat();
    const bool oneByteFile = (layout == oxIMAGEFILE_GREY || layout == oxIMAGEFILE_INDEXED) &&
                             !file.useAlphaOnly() && raw;
    // Grey bytes are about to be stored as palette indices, so the palette needs an entry for each
    // of the 256 byte values, running through the greys.
    if (oneByteFile && layout == oxIMAGEFILE_GREY && isPaletteFormat(format)) {
        if (!palette)
            palette = std::make_unique<oxCPalette>(256);
        if (palette->getSize() != 256)
            palette->setSize(256);
        palette->fillGreyscale();
    }
    // File bytes that already are the stored pixels are copied directly. Neither this path nor the
    // paired one applies the colour key.
    const bool raw8 =
        oneByteFile &&
        ((layout == oxIMAGEFILE_GREY && (format == OX_PIXEL_P8 || format == OX_PIXEL_L8)) ||
         (layout == oxIMAGEFILE_INDEXED && format == OX_PIXEL_P8));
    const bool pairs =
        oneByteFile &&
        ((layout == oxIMAGEFILE_GREY && (format == OX_PIXEL_A8P8 || format == OX_PIXEL_A8L8)) ||
         (layout == oxIMAGEFILE_INDEXED && format == OX_PIXEL_A8P8));
    if (raw8) {
        std::memcpy(store.data(), raw, n);
    } else if (pairs) {
        // The index or grey byte comes first, then full alpha: file bytes 7, 9 become 7, 255, 9,
        // 255.
        for (size_t i = 0; i < n; ++i) {
            store[i * 2] = raw[i];
            store[i * 2 + 1] = 255;
        }
    } else {
        // Every other pair goes through the colours, so that the colour key applies.
        const int bpp = bytesPerPixel();
        uint8_t* d = store.data();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, d += bpp)
                oxWriteRawPixel(d, bpp, encodeKeyed(file.getPixel(x, y)));
    }
    // The range test depends on the order of the enum's values. The flag lets makeDrawingSurface
    // apply a key that was set after loading; any dropPixels, and so any conversion, clears it.
    unkeyedPicture = format >= OX_PIXEL_X8R8G8B8_10 && format <= OX_PIXEL_A8R8G8B8;
    return true;
}

// On failure the old picture survives: the file is decoded into a separate object, and
// fromImageFile refuses before it drops anything.
bool oxCDX8Image::load(const char* fileName, oxImagePixelFormat f, bool noAlphaRule) {
    if (!fileName)
        return false;
    oxCImageFile file;
    if (!file.load(fileName, noAlphaRule))
        return false;
    return fromImageFile(file, f);
}

bool oxCDX8Image::loadMemory(const void* bytes, int size, oxImagePixelFormat f) {
    if (!bytes || size <= 0)
        return false;
    oxCImageFile file;
    if (!file.loadMemory(static_cast<const unsigned char*>(bytes), size))
        return false;
    return fromImageFile(file, f);
}

bool oxCDX8Image::save(const char* fileName) {
    if (!fileName || store.empty())
        return false;
    oxCImageFile file;
    if (!file.setSize(width, height, oxIMAGEFILE_COLOUR))
        return false;
    // Going through getPixel turns palette indices into colours, so any format can be saved. Keyed
    // pixels are written as they are stored, not in the key colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            file.setPixel(x, y, getPixel(x, y));
    return file.save(fileName);
}

// --- drawing --------------------------------------------------------------------------------

bool oxCDX8Image::makeDrawingSurface() {
    // Call only while `surface` is null, as both draw functions do; an existing one would be
    // overwritten without release. On failure it stays null and the next draw tries again.
    oxCDX8RenderContext* c = ctx();
    gfxDevice* d = c->device();
    if (!d || store.empty())
        return false;
    const oxDX8DeviceState& state = c->deviceState();
    const gfxFormat want =
        state.presentParams.backBufferFormat == gfxFmtX8R8G8B8 ? gfxFmtX8R8G8B8 : state.format16;
    // Pixels in another layout than the back buffer's cannot be copied into it.
    if (oxDX8DeviceFormatOf(format) != want)
        return false;
    // A 32-bit picture drawn on a 16-bit screen has its magenta keyed by the conversion of its
    // first draw; on a 32-bit screen, which takes its format as it is, the same pass runs here,
    // so that a picture looks the same on both.
    if (unkeyedPicture) {
        // Staging an image onto itself rewrites its stored pixels with the key cleared. Resetting
        // the flag makes this happen once per load.
        stage(*this);
        unstage();
        unkeyedPicture = false;
    }
    gfxSurface* s = nullptr;
    if (gfxFailed(d->createImageSurface(uint32_t(width), uint32_t(height), want, &s)) || !s)
        return false;
    gfxLockedRect locked;
    if (gfxFailed(s->lockRect(&locked, nullptr, gfxLockNoSysLock))) {
        s->release();
        return false;
    }
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel());
    // Copied row by row because the surface's pitch can be larger than a row of pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    store.data() + size_t(y) * rowBytes, rowBytes);
    s->unlockRect();

    const float sx = c->getScaleX(), sy = c->getScaleY();
    if (sx != 1.0f || sy != 1.0f) {
        // Sizes are truncated: 64 x 32 at scales 1.25 and 1.5 gives 80 x 48.
        const int sw = int(float(width) * sx), sh = int(float(height) * sy);
        gfxSurface* scaled = nullptr;
        if (sw >= 1 && sh >= 1 &&
            gfxSucceeded(d->createImageSurface(uint32_t(sw), uint32_t(sh), want, &scaled)) &&
            scaled) {
            // Exactly one of the two surfaces is released on either path, and `s` names the
            // survivor, which `surface` then owns until dropSurface.
            if (gfxSucceeded(gfxLoadSurfaceFromSurface(scaled, nullptr, nullptr, s, nullptr,
                                                       nullptr, gfxFilterDefault,
                                                       keyEnabled ? key.getARGB() : 0u))) {
                s->release();
                s = scaled;
            } else {
                scaled->release();
            }
        }
    }
    surface = s;
    surface->getDesc(&surfaceDesc);
    return true;
}

void oxCDX8Image::draw(int x, int y) {
    oxCDX8RenderContext* c = ctx();
    gfxSurface* backBuffer = c->deviceState().backBuffer;
    if (!c->device() || !backBuffer)
        return;
    const oxImagePixelFormat screen = c->getScreenPixelFormat();
    if (screen == OX_PIXEL_UNKNOWN)
        return;
    // This changes the image for good, not just for this draw. Once it has the screen's format the
    // call does nothing and the surface is reused.
    convert(screen, nullptr);
    if (!surface && !makeDrawingSurface())
        return;
    const int64_t left = int64_t(x) - originX, top = int64_t(y) - originY;
    const int64_t right = left + width, bottom = top + height;
    // The screen in the units of the draw: the virtual screen, or pixels without one.
    const int64_t screenW =
        c->usesVirtualCoordinates() ? c->getVirtualWidth() : c->getScreenWidthPixels();
    const int64_t screenH =
        c->usesVirtualCoordinates() ? c->getVirtualHeight() : c->getScreenHeightPixels();
    if (left < 0 || top < 0 || right > screenW || bottom > screenH) {
        // `sx` and `sy` are what the left and top edges cut off. An image 100 wide at left -30
        // draws 70 columns from column 30; at left 600 on a 640 screen it draws the first 40.
        const int64_t sx = std::max<int64_t>(0, -left), sy = std::max<int64_t>(0, -top);
        const int64_t w = width - sx - std::max<int64_t>(0, right - screenW);
        const int64_t h = height - sy - std::max<int64_t>(0, bottom - screenH);
        if (w < 1 || h < 1)
            return;
        // The origin is added back because drawSection subtracts it again.
        drawSection(int(std::max<int64_t>(left, 0) + originX),
                    int(std::max<int64_t>(top, 0) + originY), int(sx), int(sy), int(w), int(h));
        return;
    }
    const float kx = c->getScaleX(), ky = c->getScaleY();
    gfxRect source;
    // The surface was scaled when it was made, so the source size is given in scaled pixels, like
    // the position.
    source.right = int32_t(float(width) * kx);
    source.bottom = int32_t(float(height) * ky);
    gfxPoint at;
    at.x = int32_t(float(left) * kx);
    at.y = int32_t(float(top) * ky);
    c->device()->copyRects(surface, &source, 1, backBuffer, &at);
}

void oxCDX8Image::drawSection(int x, int y, int sx, int sy, int w, int h) {
    oxCDX8RenderContext* c = ctx();
    gfxSurface* backBuffer = c->deviceState().backBuffer;
    if (!c->device() || !backBuffer)
        return;
    const oxImagePixelFormat screen = c->getScreenPixelFormat();
    // Unlike draw, this does not convert: an image not yet in the screen's format is not drawn.
    if (screen == OX_PIXEL_UNKNOWN || format != screen)
        return;
    // The section must lie wholly inside the image. Nothing is clipped against the screen here;
    // draw does that before calling.
    if (sx < 0 || sy < 0 || w < 1 || h < 1 || int64_t(sx) + w > width || int64_t(sy) + h > height)
        return;
    if (!surface && !makeDrawingSurface())
        return;
    const float kx = c->getScaleX(), ky = c->getScaleY();
    const int64_t left = int64_t(x) - originX, top = int64_t(y) - originY;
    gfxPoint at;
    at.x = int32_t(float(left) * kx);
    at.y = int32_t(float(top) * ky);
    // The copy takes only a position, so these two edges serve just to reject a section that
    // scales to nothing: at scale 0.5, column 2 alone runs from 1 to 1.
    const int32_t destRight = int32_t(float(left + w) * kx);
    const int32_t destBottom = int32_t(float(top + h) * ky);
    gfxRect source;
    // Both edges are scaled and truncated, not the width, so neighbouring sections meet. At scale
    // 1.5, columns 0 to 5 end at 7, where a section starting at column 5 begins.
    source.left = int32_t(float(sx) * kx);
    source.top = int32_t(float(sy) * ky);
    source.right = int32_t(float(int64_t(sx) + w) * kx);
    source.bottom = int32_t(float(int64_t(sy) + h) * ky);
    if (destRight - at.x < 1 || destBottom - at.y < 1 || source.right - source.left < 1 ||
        source.bottom - source.top < 1)
        return;
    c->device()->copyRects(surface, &source, 1, backBuffer, &at);
}

// The position arguments are ignored: the grab starts at the frame's top-left corner and fills the
// size the image already has.
int32_t oxCDX8Image::grabScreen(int, int) {
    oxCDX8RenderContext* c = ctx();
    const oxImagePixelFormat screen = c->getScreenPixelFormat();
    gfxSurface* backBuffer = c->deviceState().backBuffer;
    if (screen == OX_PIXEL_UNKNOWN || !backBuffer)
        return gfxErrInvalidCall;
    const int w = width, h = height;
    dropPixels();
    format = screen;
    allocate(w, h);
    gfxLockedRect locked;
    const gfxResult r = backBuffer->lockRect(
        &locked, nullptr, gfxLockReadOnly | gfxLockNoSysLock | gfxLockNoDirtyUpdate);
    // By now the old picture has been replaced by zeroes, so a failed lock leaves a blank image in
    // the screen's format.
    if (gfxFailed(r))
        return r;
    gfxSurfaceDesc desc;
    backBuffer->getDesc(&desc);
    // Only the part of the image that the frame covers can be read.
    const int rows = std::min<int64_t>(h, desc.height), columns = std::min<int64_t>(w, desc.width);
    const int bpp = bytesPerPixel();
    // Pixels beyond the frame keep the zeroes from allocate. The rest are decoded and encoded
    // again one by one so that the colour key applies to the grabbed picture.
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        for (int x = 0; x < columns; ++x)
            oxWriteRawPixel(
                at(x, y), bpp,
                encodeKeyed(oxDecodeImagePixel(
                    format, oxReadRawPixel(row + size_t(x) * size_t(bpp), bpp), nullptr)));
    }
    return backBuffer->unlockRect();
}
