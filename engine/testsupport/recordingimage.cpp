// Images of the recording context.
#include "recordingimage.h"

#include "oxpixelconversion.h"
#include "recordingcontext.h"

#include <cstring>

namespace oxtest {

namespace {
// Larger images are refused: nothing the engine makes comes near it.
constexpr int64_t kMaxPixels = 1 << 24;
} // namespace

// The name picks the format: with the prefix "t_" the image asks for OX_PIXEL_A8L8, otherwise for
// the screen's format. The context has the last word through resolveImageFormat.
RecordingImage::RecordingImage(RecordingContext* context, const oxCName& name)
    : oxCImage(context, name), log_label(std::string("image:") + name.getString()) {
    const bool alphaPicture = std::strncmp(name.getString(), "t_", 2) == 0;
    pixel_format =
        context->resolveImageFormat(alphaPicture ? OX_PIXEL_A8L8 : context->screenPixelFormat());
}

RecordingImage::~RecordingImage() = default;

// The cast relies on the constructor taking nothing but a RecordingContext.
RecordingContext& RecordingImage::rc() const {
    return *static_cast<RecordingContext*>(context);
}

// Reads without logging, so halveFrom can sample its source without adding getPixel entries.
// Outside the image the answer is colour 0. Pixels lie row by row: in a 16-bit image 10 wide,
// pixel (3, 2) is number 23 and starts at byte 46.
oxCColour RecordingImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixel_width || y >= pixel_height)
        return oxCColour(0u);
    const int bpp = oxBytesPerPixel(pixel_format);
    return oxDecodeImagePixel(
        pixel_format, oxReadRawPixel(&pixels[size_t(y * pixel_width + x) * size_t(bpp)], bpp),
        nullptr);
}

// Makes no range check; callers test x and y first.
uint8_t* RecordingImage::at(int x, int y) {
    return &pixels[size_t(y * pixel_width + x) * size_t(oxBytesPerPixel(pixel_format))];
}

void RecordingImage::resize(int width, int height) {
    // The product is taken in 64 bits because 65536 x 65536 does not fit an int. 4096 x 4096 is
    // exactly the limit and still accepted; anything larger, or a negative side, is noted as a
    // problem and leaves a 0 x 0 image.
    if (width < 0 || height < 0 || int64_t(width) * height > kMaxPixels) {
        rc().log().noteProblem("%s setSize: %d x %d refused", log_label.c_str(), width, height);
        width = height = 0;
    }
    pixel_width = width;
    pixel_height = height;
    // The buffer size follows from pixel_format, so a caller that changes the format must do so
    // before resizing. The old contents are lost, even when the size stays the same.
    pixels.assign(size_t(width) * size_t(height) * size_t(oxBytesPerPixel(pixel_format)), 0);
}

oxCColour RecordingImage::keyed(const oxCColour& colour) const {
    // Only red, green and blue are compared, so a colour matches the key whatever its alpha.
    if (key_enabled && (colour.getARGB() & 0xFFFFFFu) == (key_colour.getARGB() & 0xFFFFFFu))
        return oxCColour(0u);
    return colour;
}

void RecordingImage::setSize(int width, int height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setSize", "%d,%d", width, height);
    resize(width, height);
}

uint32_t RecordingImage::fill(const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "fill", "%08x", colour.getARGB());
    const uint32_t raw = oxEncodeImagePixel(pixel_format, keyed(colour), nullptr);
    const int bpp = oxBytesPerPixel(pixel_format);
    // A format with 0 bytes per pixel must not enter the loop, whose step would be 0 and never
    // end.
    for (size_t i = 0; bpp && i < pixels.size(); i += size_t(bpp))
        oxWriteRawPixel(&pixels[i], bpp, raw);
    return raw;
}

int RecordingImage::getWidth() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getWidth");
    return pixel_width;
}

int RecordingImage::getHeight() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getHeight");
    return pixel_height;
}

void* RecordingImage::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "lock");
    // The pointer goes straight into the pixel buffer and is null for an image without pixels. Do
    // not keep it across a call that resizes, such as setSize, convert, convertFrom, extractRows
    // or grabScreen.
    return pixels.empty() ? nullptr : pixels.data();
}

void RecordingImage::convert(oxImagePixelFormat format, oxCPalette* palette) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "convert", "%d", int(format)))
        c->pointers.push_back(palette);
    // With nothing to convert, the pixels stay as they are, and the colour-key pass in stage is
    // skipped too.
    if (format == OX_PIXEL_AUTO || format == pixel_format)
        return;
    // The pixels must be staged before the format changes: resize clears the buffer, and stage
    // reads it by the old format.
    const std::vector<uint8_t> staged = stage(*this);
    pixel_format = format;
    resize(pixel_width, pixel_height);
    unstage(staged);
}

// The image's pixels in the staging form of a conversion, as the driver's images stage them;
// the colour-key pass uses this image's key.
std::vector<uint8_t> RecordingImage::stage(const RecordingImage& source) const {
    // The staging form takes 4 bytes per pixel, so a 64 x 64 image stages into 16384 bytes.
    const size_t n = size_t(source.pixel_width) * size_t(source.pixel_height);
    std::vector<uint8_t> staged(n * 4, 0);
    // If the source buffer is too short for its size and format, the staged pixels stay 0 instead
    // of being read past its end.
    if (source.pixels.size() >= n * size_t(oxBytesPerPixel(source.pixel_format)))
        oxStagePixels(source.pixel_format, source.pixels.data(), n, nullptr, staged.data());
    if (key_enabled)
        oxClearStagedKey(staged.data(), n, key_colour);
    return staged;
}

// Expects the image to have its new format and size already. If the staged data is too short for
// that size, nothing is written.
void RecordingImage::unstage(const std::vector<uint8_t>& staged) {
    const size_t n = size_t(pixel_width) * size_t(pixel_height);
    if (oxBytesPerPixel(pixel_format) != 0 && staged.size() >= n * 4)
        oxUnstagePixels(pixel_format, staged.data(), n, nullptr, pixels.data());
}

oxImagePixelFormat RecordingImage::getPixelFormat() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPixelFormat");
    return pixel_format;
}

oxCColour RecordingImage::getPixel(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPixel", "%d,%d", x, y);
    return pixelAt(x, y);
}

void RecordingImage::setIndex(int x, int y, uint8_t index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setIndex", "%d,%d,%d", x, y, int(index));
    if (x < 0 || y < 0 || x >= pixel_width || y >= pixel_height)
        return;
    // Only these two formats take the index as the pixel's byte; with others the call is logged
    // and changes nothing.
    if (pixel_format == OX_PIXEL_P8 || pixel_format == OX_PIXEL_L8)
        *at(x, y) = index;
}

void RecordingImage::setPixel(int x, int y, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setPixel", "%d,%d,%08x", x, y, colour.getARGB());
    const int bpp = oxBytesPerPixel(pixel_format);
    if (x < 0 || y < 0 || x >= pixel_width || y >= pixel_height || !bpp)
        return;
    // The key is applied on writing, so a colour equal to the key is stored as colour 0.
    oxWriteRawPixel(at(x, y), bpp, oxEncodeImagePixel(pixel_format, keyed(colour), nullptr));
}

void RecordingImage::setColourKey(bool enable, const oxCColour& key) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setColourKey", "%d,%08x", int(enable), key.getARGB());
    // Affects later writes and conversions, not pixels already stored. Switching the key off keeps
    // its colour.
    key_enabled = enable;
    if (enable)
        key_colour = key;
}

void RecordingImage::setOrigin(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setOrigin", "%d,%d", x, y);
    origin_x = x;
    origin_y = y;
}

oxCPalette* RecordingImage::getPalette() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPalette");
    return nullptr;
}

bool RecordingImage::hasAlpha() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "hasAlpha");
    return oxImageFormatHasAlpha(pixel_format);
}

bool RecordingImage::reservedQuery14() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reservedQuery14");
    return false;
}

// Answers false for any file and leaves the image as it was, so callers take their path for a
// failed load.
bool RecordingImage::load(const char* fileName, oxImagePixelFormat format, bool descramble) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "load", "%s,%d,%d", fileName ? fileName : "(null)",
                      int(format), int(descramble));
    return false;
}

bool RecordingImage::loadMemory(const void* bytes, int size, oxImagePixelFormat format) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "loadMemory", "%d,%d", size, int(format)))
        c->pointers.push_back(bytes);
    return false;
}

bool RecordingImage::save(const char* fileName) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "save", "%s", fileName ? fileName : "(null)");
    return false;
}

void RecordingImage::draw(int x, int y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "draw", "%d,%d", x, y);
    ++draws;
}

void RecordingImage::drawSection(int x, int y, int sourceX, int sourceY, int width, int height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "drawSection", "%d,%d,%d,%d,%d,%d", x, y, sourceX, sourceY,
                      width, height);
    ++draws;
}

// There is no screen content to copy: the image keeps its size, takes the screen's format and ends
// up with all bytes 0.
int32_t RecordingImage::grabScreen(int unused1, int unused2) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "grabScreen", "%d,%d", unused1, unused2);
    pixel_format = rc().screenPixelFormat();
    resize(pixel_width, pixel_height);
    return 0;
}

void RecordingImage::reserved21(int unused1, int unused2) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reserved21", "%d,%d", unused1, unused2);
}

void RecordingImage::halveFrom(oxCImage* source) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "halveFrom"))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    // Works only from a square source onto a square image of exactly half its side, such as 64 to
    // 32. Otherwise the call is logged and the pixels stay.
    if (!src || src->pixel_width != src->pixel_height || pixel_width != pixel_height ||
        pixel_width * 2 != src->pixel_width)
        return;
    for (int j = 0; j < pixel_height; ++j)
        for (int i = 0; i < pixel_width; ++i) {
            const oxCColour p[4] = {src->pixelAt(2 * i, 2 * j), src->pixelAt(2 * i + 1, 2 * j),
                                    src->pixelAt(2 * i, 2 * j + 1),
                                    src->pixelAt(2 * i + 1, 2 * j + 1)};
            // Starting at 2 rounds the division by 4 to the nearest value: 10, 10, 11 and 11 add
            // up to 44 and give 11, where plain truncation would give 10.
            int r = 2, g = 2, b = 2;
            for (const oxCColour& c : p) {
                r += c.getRed();
                g += c.getGreen();
                b += c.getBlue();
            }
            // Going through setPixel applies this image's colour key and format. The source's
            // alpha is not averaged; each result is opaque before keying.
            setPixel(i, j, oxCColour(r / 4, g / 4, b / 4, 255));
        }
}

void RecordingImage::convertFrom(oxCImage* source) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "convertFrom"))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    if (!src || src == this)
        return;
    // Staging comes before key_enabled is taken from the source, so this image's own key setting
    // decides which pixels are cleared.
    const std::vector<uint8_t> staged = stage(*src);
    // The resolved format may differ from the source's, which is why the pixels pass through the
    // staging form and are not copied as bytes.
    pixel_format = rc().resolveImageFormat(src->pixel_format);
    resize(src->pixel_width, src->pixel_height);
    unstage(staged);
    key_enabled = src->key_enabled;
    origin_x = src->origin_x;
    origin_y = src->origin_y;
}

void RecordingImage::extractRows(oxCImage* source, int firstRow, int rowCount) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, log_label, "extractRows", "%d,%d", firstRow, rowCount))
        c->pointers.push_back(source);
    auto* src = static_cast<RecordingImage*>(source);
    // Extracting from itself is refused because resize would clear the rows before they were
    // copied. From a source 48 rows high, rows 32 + 16 are accepted and 32 + 17 are not.
    if (!src || src == this || firstRow < 0 || rowCount < 0 ||
        firstRow + rowCount > src->pixel_height) {
        rc().log().noteProblem("%s extractRows: rows %d + %d outside the source", log_label.c_str(),
                               firstRow, rowCount);
        return;
    }
    // The format is taken over unresolved, so that whole rows can be copied byte for byte.
    pixel_format = src->pixel_format;
    resize(src->pixel_width, rowCount);
    const size_t row = size_t(pixel_width) * size_t(oxBytesPerPixel(pixel_format));
    // With a row of 0 bytes the buffers may be empty and have no address to copy from. For a
    // 16-bit source 64 wide, a row is 128 bytes and row 32 starts at byte 4096.
    if (row)
        std::memcpy(pixels.data(), src->pixels.data() + size_t(firstRow) * row,
                    row * size_t(rowCount));
    key_enabled = src->key_enabled;
    origin_x = origin_y = 0;
}

} // namespace oxtest
