// Images of the recording context.
#include "recordingimage.h"

#include "recordingcontext.h"
#include "oxpixelconversion.h"

#include <cstring>

namespace oxtest {

namespace {
// Larger images are refused: nothing the engine makes comes near it.
constexpr int64_t kMaxPixels = 1 << 24;
} // namespace

RecordingImage::RecordingImage(RecordingContext* context, const oxCName& name)
    : oxCImage(context, name), label_(std::string("image:") + name.getString()) {
    const bool alphaPicture = std::strncmp(name.getString(), "t_", 2) == 0;
    format_ = context->resolveImageFormat(alphaPicture ? OX_PIXEL_A8L8
                                                       : context->screenPixelFormat());
}

RecordingImage::~RecordingImage() = default;

RecordingContext& RecordingImage::rc() const { return *static_cast<RecordingContext*>(context); }

oxCColour RecordingImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return oxCColour(0u);
    const int bpp = oxBytesPerPixel(format_);
    return oxDecodeImagePixel(format_, oxReadRawPixel(&pixels_[size_t(y * width_ + x) * size_t(bpp)], bpp), nullptr);
}

uint8_t* RecordingImage::at(int x, int y) {
    return &pixels_[size_t(y * width_ + x) * size_t(oxBytesPerPixel(format_))];
}

void RecordingImage::resize(int width, int height) {
    if (width < 0 || height < 0 || int64_t(width) * height > kMaxPixels) {
        rc().log().noteProblem("%s setSize: %d x %d refused", label_.c_str(), width, height);
        width = height = 0;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height) * size_t(oxBytesPerPixel(format_)), 0);
}

oxCColour RecordingImage::keyed(const oxCColour& colour) const {
    if (keyEnabled_ && (colour.getARGB() & 0xFFFFFFu) == (key_.getARGB() & 0xFFFFFFu))
        return oxCColour(0u);
    return colour;
}

void RecordingImage::setSize(int width, int height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setSize", "%d,%d", width, height);
    resize(width, height);
}

uint32_t RecordingImage::fill(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "fill", "%08x", colour.getARGB());
    const uint32_t raw = oxEncodeImagePixel(format_, keyed(colour), nullptr);
    const int bpp = oxBytesPerPixel(format_);
    for (size_t i = 0; bpp && i < pixels_.size(); i += size_t(bpp))
        oxWriteRawPixel(&pixels_[i], bpp, raw);
    return raw;
}

int RecordingImage::getWidth() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getWidth");
    return width_;
}

int RecordingImage::getHeight() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getHeight");
    return height_;
}

void* RecordingImage::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "lock");
    return pixels_.empty() ? nullptr : pixels_.data();
}

void RecordingImage::convert(oxImagePixelFormat format, oxCPalette* palette) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "convert", "%d", int(format)))
        c->pointers.push_back(palette);
    if (format == OX_PIXEL_AUTO || format == format_)
        return;
    std::vector<oxCColour> staged(size_t(width_) * size_t(height_));
    const bool magentaClears = format_ == OX_PIXEL_P8 ||
                               (format_ >= OX_PIXEL_X8R8G8B8_10 && format_ <= OX_PIXEL_A8R8G8B8);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            oxCColour c = pixelAt(x, y);
            if (magentaClears && c.getRed() >= 248 && c.getGreen() == 0 && c.getBlue() >= 248)
                c = oxCColour(0u);
            if (keyEnabled_ && c == key_)
                c = oxCColour(0u);
            staged[size_t(y * width_ + x)] = c;
        }
    format_ = format;
    resize(width_, height_);
    const int bpp = oxBytesPerPixel(format_);
    for (int y = 0; bpp && y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            oxWriteRawPixel(at(x, y), bpp, oxEncodeImagePixel(format_, staged[size_t(y * width_ + x)], nullptr));
}

oxImagePixelFormat RecordingImage::getPixelFormat() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getPixelFormat");
    return format_;
}

oxCColour RecordingImage::getPixel(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getPixel", "%d,%d", x, y);
    return pixelAt(x, y);
}

void RecordingImage::setIndex(int x, int y, uint8_t index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setIndex", "%d,%d,%d", x, y, int(index));
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    if (format_ == OX_PIXEL_P8 || format_ == OX_PIXEL_L8)
        *at(x, y) = index;
}

void RecordingImage::setPixel(int x, int y, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setPixel", "%d,%d,%08x", x, y, colour.getARGB());
    const int bpp = oxBytesPerPixel(format_);
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !bpp)
        return;
    oxWriteRawPixel(at(x, y), bpp, oxEncodeImagePixel(format_, keyed(colour), nullptr));
}

void RecordingImage::setColourKey(bool enable, const oxCColour& key) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setColourKey", "%d,%08x", int(enable), key.getARGB());
    keyEnabled_ = enable;
    if (enable)
        key_ = key;
}

void RecordingImage::setOrigin(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setOrigin", "%d,%d", x, y);
    originX_ = x;
    originY_ = y;
}

oxCPalette* RecordingImage::getPalette() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getPalette");
    return nullptr;
}

bool RecordingImage::hasAlpha() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "hasAlpha");
    return oxImageFormatHasAlpha(format_);
}

bool RecordingImage::reservedQuery14() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "reservedQuery14");
    return false;
}

bool RecordingImage::load(const char* fileName, oxImagePixelFormat format, bool descramble) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "load", "%s,%d,%d", fileName ? fileName : "(null)",
                      int(format), int(descramble));
    return false;
}

bool RecordingImage::loadMemory(const void* bytes, int size, oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "loadMemory", "%d,%d", size, int(format)))
        c->pointers.push_back(bytes);
    return false;
}

bool RecordingImage::save(const char* fileName) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "save", "%s", fileName ? fileName : "(null)");
    return false;
}

void RecordingImage::draw(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "draw", "%d,%d", x, y);
    ++draws_;
}

void RecordingImage::drawSection(int x, int y, int sourceX, int sourceY, int width, int height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "drawSection", "%d,%d,%d,%d,%d,%d", x, y, sourceX, sourceY,
                      width, height);
    ++draws_;
}

int32_t RecordingImage::grabScreen(int unused1, int unused2) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "grabScreen", "%d,%d", unused1, unused2);
    format_ = rc().screenPixelFormat();
    resize(width_, height_);
    return 0;
}

void RecordingImage::reserved21(int unused1, int unused2) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "reserved21", "%d,%d", unused1, unused2);
}

void RecordingImage::halveFrom(oxCImage* source) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "halveFrom"))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    if (!src || src->width_ != src->height_ || width_ != height_ || width_ * 2 != src->width_)
        return;
    for (int j = 0; j < height_; ++j)
        for (int i = 0; i < width_; ++i) {
            const oxCColour p[4] = {src->pixelAt(2 * i, 2 * j), src->pixelAt(2 * i + 1, 2 * j),
                                    src->pixelAt(2 * i, 2 * j + 1),
                                    src->pixelAt(2 * i + 1, 2 * j + 1)};
            int r = 2, g = 2, b = 2;
            for (const oxCColour& c : p) {
                r += c.getRed();
                g += c.getGreen();
                b += c.getBlue();
            }
            setPixel(i, j, oxCColour(r / 4, g / 4, b / 4, 255));
        }
}

void RecordingImage::convertFrom(oxCImage* source) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "convertFrom"))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    if (!src || src == this)
        return;
    format_ = rc().resolveImageFormat(src->format_);
    resize(src->width_, src->height_);
    const int bpp = oxBytesPerPixel(format_);
    for (int y = 0; bpp && y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            oxWriteRawPixel(at(x, y), bpp, oxEncodeImagePixel(format_, keyed(src->pixelAt(x, y)), nullptr));
    keyEnabled_ = src->keyEnabled_;
    originX_ = src->originX_;
    originY_ = src->originY_;
}

void RecordingImage::extractRows(oxCImage* source, int firstRow, int rowCount) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "extractRows", "%d,%d", firstRow, rowCount))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    if (!src || src == this || firstRow < 0 || rowCount < 0 || firstRow + rowCount > src->height_) {
        rc().log().noteProblem("%s extractRows: rows %d + %d outside the source", label_.c_str(),
                               firstRow, rowCount);
        return;
    }
    format_ = src->format_;
    resize(src->width_, rowCount);
    const size_t row = size_t(width_) * size_t(oxBytesPerPixel(format_));
    if (row)
        std::memcpy(pixels_.data(), src->pixels_.data() + size_t(firstRow) * row,
                    row * size_t(rowCount));
    keyEnabled_ = src->keyEnabled_;
    originX_ = originY_ = 0;
}

} // namespace oxtest
