// Device textures of the recording context.
#include "recordingtexture.h"

#include "oxtexture.h"

#include "oxpixelconversion.h"
#include "recordingcontext.h"
#include "recordingimage.h"

#include <algorithm>
#include <cstring>

namespace oxtest {

// Keeps a square texture in a byte vector and logs the driver calls made on it. Pixels arrive
// through loadImage or through the placeholder that update loads, and both set the format, the
// side and the colour key together, since the pixel methods work out offsets from format and side.
// Drawing calls then need lock first, and select or unlock ends that state. pixelAt reads the same
// store without a lock, so a test can check the result at any point.
RecordingTexture::RecordingTexture(RecordingContext* context, const oxCName& name)
    : oxCDeviceTexture(context, name), log_label(std::string("texture:") + name.getString()) {
    // Gives the texture a usable format before anything is loaded. The side is still 0 and the
    // store empty, which is what the checks below test for.
    pixel_format = context->resolveTextureFormat(OX_PIXEL_A8L8);
}

RecordingTexture::~RecordingTexture() = default;

// An unchecked downcast that holds because the constructor accepts only a RecordingContext.
RecordingContext& RecordingTexture::rc() const {
    return *static_cast<RecordingContext*>(context);
}

// Checks nothing: the caller must have tested inside() or be looping within the side. With side 2
// and two bytes per pixel, (1, 1) is at byte (1 * 2 + 1) * 2 = 6.
uint8_t* RecordingTexture::at(int x, int y) {
    return &pixels[size_t(y * texture_side + x) * size_t(oxBytesPerPixel(pixel_format))];
}

oxCColour RecordingTexture::pixelAt(int x, int y) const {
    if (!inside(x, y) || pixels.empty())
        return oxCColour(0u);
    const int bpp = oxBytesPerPixel(pixel_format);
    return oxDecodeTexturePixel(
        pixel_format, oxReadRawPixel(&pixels[size_t(y * texture_side + x) * size_t(bpp)], bpp));
}

bool RecordingTexture::formatHasAlpha() const {
    return oxTextureFormatHasAlpha(pixel_format);
}

bool RecordingTexture::isFormatSupported(oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "isFormatSupported", "%d", int(format));
    return rc().isPixelFormatSupported(format);
}

oxImagePixelFormat RecordingTexture::resolveFormat(oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "resolveFormat", "%d", int(format));
    // The default is answered here and never reaches the context, so this result does not depend
    // on which formats the context supports.
    if (format == OX_PIXEL_DEFAULT)
        return OX_PIXEL_R5G6B5;
    return rc().resolveTextureFormat(format);
}

oxImagePixelFormat RecordingTexture::getPixelFormat() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPixelFormat");
    return pixel_format;
}

int RecordingTexture::getSize() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getSize");
    return texture_side;
}

int RecordingTexture::getBytesPerPixel() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getBytesPerPixel");
    // The format is set from construction on, so the side has to tell whether there are any pixels
    // to measure.
    return texture_side ? oxBytesPerPixel(pixel_format) : 0;
}

void RecordingTexture::update(oxCTexture* texture) {
    CallLog::Scope scope(rc().log());
    ++updates;
    const uint32_t bits = texture ? texture->getStateChanges() : 0;
    last_taken = bits;
    if (Call* c = rc().log().record(this, log_label, "update", "%#x", bits))
        c->pointers.push_back(texture);
    // Also guards the calls on texture below: a null texture gave 0 bits and leaves here.
    if (!(bits & OX_TEXTURE_CHANGE_FILE))
        return;
    // Counted before the name is checked, so a request with an empty name still shows in the count
    // and in the last name and format, while the old pixels stay.
    ++file_loads;
    last_filename = texture->getFilename();
    last_requested = texture->getPixelFormat();
    // An empty name loads an empty image, which the texture refuses.
    if (last_filename.empty())
        return;
    loadPlaceholder();
    // Logs a select of its own inside the update, makes this texture the current one and ends a
    // lock that was held.
    select();
}

void RecordingTexture::loadPlaceholder() {
    colour_key = oxCColour(255, 0, 255, 255);
    pixel_format = rc().resolveTextureFormat(OX_PIXEL_R5G6B5);
    texture_side = 2;
    const int bpp = oxBytesPerPixel(pixel_format);
    // Four pixels for the 2 x 2 square. The assignment may move the store, so a pointer from an
    // earlier lock must not be used afterwards.
    pixels.assign(size_t(4 * bpp), 0);
    const uint32_t black = oxEncodeTexturePixel(pixel_format, oxCColour(0, 0, 0, 255));
    const uint32_t white = oxEncodeTexturePixel(pixel_format, oxCColour(255, 255, 255, 255));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            oxWriteRawPixel(at(x, y), bpp, x == y ? white : black);
}

bool RecordingTexture::loadImage(oxCImage* image, int unused) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "loadImage", "%d", unused))
        c->pointers.push_back(image);
    auto* img = static_cast<RecordingImage*>(image);
    // Refused images leave format, pixels and colour key as they were.
    if (!img || img->width() == 0 || img->width() != img->height())
        return false;
    colour_key = oxCColour(255, 0, 255, 255);
    const int side = img->width();
    // Rounds the side up to a power of two: 5 gives 8, while 4 stays 4. The image is not scaled;
    // it sits at the top left and the rest keeps the zero bytes from the assignment below.
    int size = 1;
    while (size < side)
        size *= 2;
    const oxImagePixelFormat source = img->format();
    // P8 is kept even when the context does not support it, so palette indices are copied as they
    // are and not turned into colours.
    pixel_format = rc().isPixelFormatSupported(source) || source == OX_PIXEL_P8
                       ? source
                       : rc().resolveTextureFormat(source);
    texture_side = size;
    const int bpp = oxBytesPerPixel(pixel_format);
    pixels.assign(size_t(size) * size_t(size) * size_t(bpp), 0);
    // A format of 0 bytes per pixel skips the copy, since the store is then empty and at() would
    // have nothing to point to.
    for (int y = 0; bpp && y < side; ++y) {
        if (pixel_format == source) {
            // The length of an image row, which can be shorter than a texture row. With side 5,
            // size 8 and two bytes per pixel, 10 bytes go to the start of each 16-byte row.
            const size_t row = size_t(side) * size_t(bpp);
            std::memcpy(at(0, y), img->bytes().data() + size_t(y) * row, row);
        } else {
            for (int x = 0; x < side; ++x)
                oxWriteRawPixel(at(x, y), bpp,
                                oxEncodeTexturePixel(pixel_format, img->pixelAt(x, y)));
        }
    }
    return true;
}

void RecordingTexture::select() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "select");
    ++selects;
    // Selecting ends the lock, so a setPixel after it is noted as a problem until lock is called
    // again.
    locked = false;
    rc().makeCurrentTexture(this);
}

bool RecordingTexture::hasAlpha() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "hasAlpha");
    return formatHasAlpha();
}

oxCColour* RecordingTexture::getColourKey() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getColourKey");
    // Points at the member itself, so a caller's write changes the key, and the next load
    // overwrites it.
    return &colour_key;
}

void* RecordingTexture::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "lock");
    // A refused lock leaves the flag alone, so later pixel calls still count as unlocked unless an
    // earlier lock holds.
    if (pixels.empty() || pixel_format == OX_PIXEL_P8)
        return nullptr;
    locked = true;
    return pixels.data();
}

void RecordingTexture::unlock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "unlock");
    locked = false;
}

void RecordingTexture::getPixel(oxCColour* out, int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPixel", "%d,%d", x, y);
    // Noted as a problem, unlike getRawPixel, which quietly returns 0. Here and for a position
    // outside the texture, out keeps its old value.
    if (!locked) {
        rc().log().noteProblem("%s getPixel while unlocked", log_label.c_str());
        return;
    }
    if (out && inside(x, y))
        *out = pixelAt(x, y);
}

void RecordingTexture::setPixel(int x, int y, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setPixel", "%d,%d,%08x", x, y, colour.getARGB());
    if (!locked) {
        rc().log().noteProblem("%s setPixel while unlocked", log_label.c_str());
        return;
    }
    if (inside(x, y))
        oxWriteRawPixel(at(x, y), oxBytesPerPixel(pixel_format),
                        oxEncodeTexturePixel(pixel_format, colour));
}

void RecordingTexture::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                                    const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "fillTriangle", "%d,%d,%d,%d,%d,%d,%08x", x1, y1, x2, y2, x3,
                      y3, colour.getARGB());
    if (!locked || texture_side == 0)
        return;
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    oxFillTriangle(pixels.data(), texture_side, oxBytesPerPixel(pixel_format), xs, ys,
                   oxEncodeTexturePixel(pixel_format, colour));
}

uint32_t RecordingTexture::getRawPixel(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getRawPixel", "%d,%d", x, y);
    if (!locked || !inside(x, y))
        return 0;
    return oxReadRawPixel(at(x, y), oxBytesPerPixel(pixel_format));
}

void RecordingTexture::setRawPixel(int x, int y, uint32_t raw) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setRawPixel", "%d,%d,%08x", x, y, raw);
    if (locked && inside(x, y))
        oxWriteRawPixel(at(x, y), oxBytesPerPixel(pixel_format), raw);
}

void RecordingTexture::fill(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "fill", "%08x", colour.getARGB());
    if (!locked)
        return;
    const uint32_t raw = oxEncodeTexturePixel(pixel_format, colour);
    const int bpp = oxBytesPerPixel(pixel_format);
    // The test of bpp ends the loop at once for a format without a size; a step of 0 would never
    // advance i.
    for (size_t i = 0; bpp && i < pixels.size(); i += size_t(bpp))
        oxWriteRawPixel(&pixels[i], bpp, raw);
}

void RecordingTexture::buildMipMaps(bool build, bool clearBorders) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "buildMipMaps", "%d,%d", int(build), int(clearBorders));
    if (!build || !rc().mipMapSwitch())
        return;
    // Only the flag records the mip maps; no smaller levels are stored. Nothing here sets it back,
    // so a later call with build false leaves it true.
    mip_mapped = true;
    if (!clearBorders || !formatHasAlpha() || pixels.empty())
        return;
    borders_cleared = true;
    const int bpp = oxBytesPerPixel(pixel_format);
    // Writes raw 0 along all four edges, touching each corner twice. In a 4 x 4 texture that
    // clears 12 of the 16 pixels. No lock is needed.
    for (int i = 0; i < texture_side; ++i) {
        oxWriteRawPixel(at(i, 0), bpp, 0);
        oxWriteRawPixel(at(i, texture_side - 1), bpp, 0);
        oxWriteRawPixel(at(0, i), bpp, 0);
        oxWriteRawPixel(at(texture_side - 1, i), bpp, 0);
    }
}

} // namespace oxtest
