// Device textures of the recording context.
#include "recordingtexture.h"

#include "oxtexture.h"

#include "recordingcontext.h"
#include "recordingimage.h"
#include "oxpixelconversion.h"

#include <algorithm>
#include <cstring>

namespace oxtest {

RecordingTexture::RecordingTexture(RecordingContext* context, const oxCName& name)
    : oxCDeviceTexture(context, name), label_(std::string("texture:") + name.getString()) {
    format_ = context->resolveTextureFormat(OX_PIXEL_A8L8);
}

RecordingTexture::~RecordingTexture() = default;

RecordingContext& RecordingTexture::rc() const {
    return *static_cast<RecordingContext*>(context);
}

uint8_t* RecordingTexture::at(int x, int y) {
    return &pixels_[size_t(y * size_ + x) * size_t(oxBytesPerPixel(format_))];
}

oxCColour RecordingTexture::pixelAt(int x, int y) const {
    if (!inside(x, y) || pixels_.empty())
        return oxCColour(0u);
    const int bpp = oxBytesPerPixel(format_);
    return oxDecodeTexturePixel(format_, oxReadRawPixel(&pixels_[size_t(y * size_ + x) * size_t(bpp)], bpp));
}

bool RecordingTexture::formatHasAlpha() const { return oxTextureFormatHasAlpha(format_); }

bool RecordingTexture::isFormatSupported(oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "isFormatSupported", "%d", int(format));
    return rc().isPixelFormatSupported(format);
}

oxImagePixelFormat RecordingTexture::resolveFormat(oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "resolveFormat", "%d", int(format));
    if (format == OX_PIXEL_DEFAULT)
        return OX_PIXEL_R5G6B5;
    return rc().resolveTextureFormat(format);
}

oxImagePixelFormat RecordingTexture::getPixelFormat() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getPixelFormat");
    return format_;
}

int RecordingTexture::getSize() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getSize");
    return size_;
}

int RecordingTexture::getBytesPerPixel() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getBytesPerPixel");
    return size_ ? oxBytesPerPixel(format_) : 0;
}

void RecordingTexture::update(oxCTexture* texture) {
    CallLog::Scope scope(rc().log());
    ++updates_;
    const uint32_t bits = texture ? texture->getStateChanges() : 0;
    lastTaken_ = bits;
    if (Call* c = rc().log().record(this, label_, "update", "%#x", bits))
        c->pointers.push_back(texture);
    if (!(bits & OX_TEXTURE_CHANGE_FILE))
        return;
    ++fileLoads_;
    lastFilename_ = texture->getFilename();
    lastRequested_ = texture->getPixelFormat();
    // An empty name loads an empty image, which the texture refuses.
    if (lastFilename_.empty())
        return;
    loadPlaceholder();
    select();
}

void RecordingTexture::loadPlaceholder() {
    colourKey_ = oxCColour(255, 0, 255, 255);
    format_ = rc().resolveTextureFormat(OX_PIXEL_R5G6B5);
    size_ = 2;
    const int bpp = oxBytesPerPixel(format_);
    pixels_.assign(size_t(4 * bpp), 0);
    const uint32_t black = oxEncodeTexturePixel(format_, oxCColour(0, 0, 0, 255));
    const uint32_t white = oxEncodeTexturePixel(format_, oxCColour(255, 255, 255, 255));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            oxWriteRawPixel(at(x, y), bpp, x == y ? white : black);
}

bool RecordingTexture::loadImage(oxCImage* image, int unused) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "loadImage", "%d", unused))
        c->pointers.push_back(image);
    auto* img = static_cast<RecordingImage*>(image);
    if (!img || img->width() == 0 || img->width() != img->height())
        return false;
    colourKey_ = oxCColour(255, 0, 255, 255);
    const int side = img->width();
    int size = 1;
    while (size < side)
        size *= 2;
    const oxImagePixelFormat source = img->format();
    format_ = rc().isPixelFormatSupported(source) || source == OX_PIXEL_P8
                  ? source
                  : rc().resolveTextureFormat(source);
    size_ = size;
    const int bpp = oxBytesPerPixel(format_);
    pixels_.assign(size_t(size) * size_t(size) * size_t(bpp), 0);
    for (int y = 0; bpp && y < side; ++y) {
        if (format_ == source) {
            const size_t row = size_t(side) * size_t(bpp);
            std::memcpy(at(0, y), img->bytes().data() + size_t(y) * row, row);
        } else {
            for (int x = 0; x < side; ++x)
                oxWriteRawPixel(at(x, y), bpp, oxEncodeTexturePixel(format_, img->pixelAt(x, y)));
        }
    }
    return true;
}

void RecordingTexture::select() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "select");
    ++selects_;
    locked_ = false;
    rc().makeCurrentTexture(this);
}

bool RecordingTexture::hasAlpha() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "hasAlpha");
    return formatHasAlpha();
}

oxCColour* RecordingTexture::getColourKey() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getColourKey");
    return &colourKey_;
}

void* RecordingTexture::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "lock");
    if (pixels_.empty() || format_ == OX_PIXEL_P8)
        return nullptr;
    locked_ = true;
    return pixels_.data();
}

void RecordingTexture::unlock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "unlock");
    locked_ = false;
}

void RecordingTexture::getPixel(oxCColour* out, int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getPixel", "%d,%d", x, y);
    if (!locked_) {
        rc().log().noteProblem("%s getPixel while unlocked", label_.c_str());
        return;
    }
    if (out && inside(x, y))
        *out = pixelAt(x, y);
}

void RecordingTexture::setPixel(int x, int y, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setPixel", "%d,%d,%08x", x, y, colour.getARGB());
    if (!locked_) {
        rc().log().noteProblem("%s setPixel while unlocked", label_.c_str());
        return;
    }
    if (inside(x, y))
        oxWriteRawPixel(at(x, y), oxBytesPerPixel(format_), oxEncodeTexturePixel(format_, colour));
}

void RecordingTexture::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                                    const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "fillTriangle", "%d,%d,%d,%d,%d,%d,%08x", x1, y1, x2, y2, x3,
                      y3, colour.getARGB());
    if (!locked_ || size_ == 0)
        return;
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    oxFillTriangle(pixels_.data(), size_, oxBytesPerPixel(format_), xs, ys,
                   oxEncodeTexturePixel(format_, colour));
}

uint32_t RecordingTexture::getRawPixel(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getRawPixel", "%d,%d", x, y);
    if (!locked_ || !inside(x, y))
        return 0;
    return oxReadRawPixel(at(x, y), oxBytesPerPixel(format_));
}

void RecordingTexture::setRawPixel(int x, int y, uint32_t raw) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setRawPixel", "%d,%d,%08x", x, y, raw);
    if (locked_ && inside(x, y))
        oxWriteRawPixel(at(x, y), oxBytesPerPixel(format_), raw);
}

void RecordingTexture::fill(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "fill", "%08x", colour.getARGB());
    if (!locked_)
        return;
    const uint32_t raw = oxEncodeTexturePixel(format_, colour);
    const int bpp = oxBytesPerPixel(format_);
    for (size_t i = 0; bpp && i < pixels_.size(); i += size_t(bpp))
        oxWriteRawPixel(&pixels_[i], bpp, raw);
}

void RecordingTexture::buildMipMaps(bool build, bool clearBorders) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "buildMipMaps", "%d,%d", int(build), int(clearBorders));
    if (!build || !rc().mipMapSwitch())
        return;
    mipMapped_ = true;
    if (!clearBorders || !formatHasAlpha() || pixels_.empty())
        return;
    bordersCleared_ = true;
    const int bpp = oxBytesPerPixel(format_);
    for (int i = 0; i < size_; ++i) {
        oxWriteRawPixel(at(i, 0), bpp, 0);
        oxWriteRawPixel(at(i, size_ - 1), bpp, 0);
        oxWriteRawPixel(at(0, i), bpp, 0);
        oxWriteRawPixel(at(size_ - 1, i), bpp, 0);
    }
}

} // namespace oxtest
