// oxCDX8Image: the driver's 2-D bitmap (interface art, cursor and font pictures, the source of
// device textures, screen grabs). Its pixels live in memory in one of the engine's pixel
// formats; conversions pass through one driver-wide staging buffer of 1,048,576 pixels, which
// is also the largest image there can be. Drawing copies a device image surface made from the
// pixels (scaled once to the window's scale) into the back buffer; any change of the pixels
// drops that surface, and the next draw makes it again.
#pragma once

#include "gfxdevice.h"
#include "oxdx8liveobjects.h"
#include "oximage.h"

#include <cstdint>
#include <memory>
#include <vector>

class oxCDX8RenderContext;
class oxCImageFile;
class oxCPalette;

class oxCDX8Image final : public oxCImage {
  public:
    // The largest image: the staging buffer's size in pixels.
    static constexpr int kMaxPixels = 1048576;

    // The format is the screen's, or 5 for a name beginning "t_", each resolved to one the
    // device supports; no pixels, origin (0, 0), the key off.
    oxCDX8Image(oxCDX8RenderContext* context, const oxCName& name);
    ~oxCDX8Image();
    oxCDX8Image(const oxCDX8Image&) = delete;
    oxCDX8Image& operator=(const oxCDX8Image&) = delete;

    // A size that is negative or holds more than kMaxPixels pixels leaves the image empty
    // (0 x 0, no pixels).
    void setSize(int width, int height) override;
    uint32_t fill(const oxCColour& colour) override;
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    // The pixel store (rows of getWidth() pixels), null without pixels. The caller may write
    // through it, so the drawing surface is dropped.
    void* lock() override;
    // Formats 0, 1, 18 and anything unknown are refused; so is the current format unless a
    // palette is given for format 2 or 3. A given palette is copied, never taken over.
    void convert(oxImagePixelFormat format, oxCPalette* palette) override;
    oxImagePixelFormat getPixelFormat() override { return format; }
    oxCColour getPixel(int x, int y) override;
    void setIndex(int x, int y, uint8_t index) override;
    void setPixel(int x, int y, const oxCColour& colour) override;
    void setColourKey(bool enable, const oxCColour& key) override;
    void setOrigin(int x, int y) override;
    oxCPalette* getPalette() override { return palette.get(); }
    bool hasAlpha() override;
    bool reservedQuery14() override { return false; }
    bool load(const char* fileName, oxImagePixelFormat format, bool noAlphaRule) override;
    bool loadMemory(const void* bytes, int size, oxImagePixelFormat format) override;
    bool save(const char* fileName) override;
    void draw(int x, int y) override;
    void drawSection(int x, int y, int sourceX, int sourceY, int width, int height) override;
    int32_t grabScreen(int unused1, int unused2) override;
    void reserved21(int, int) override {}
    void halveFrom(oxCImage* source) override;
    void convertFrom(oxCImage* source) override;
    void extractRows(oxCImage* source, int firstRow, int rowCount) override;

    // An exact copy of another image of this driver: format, size, palette, pixels, colour key
    // and origin.
    void copyFrom(oxCImage* source);
    // Takes a decoded image file's pixels in the format asked for (0 keeps the current one,
    // 1 follows the file's own layout); false for an unknown format or a size over the limit.
    bool fromImageFile(oxCImageFile& file, oxImagePixelFormat format);
    // Becomes a width x height image in the model's format, with a copy of its palette, every
    // pixel bytes 0, the key off and origin (0, 0); false (and empty) for a size over the limit.
    bool resetLike(const oxCDX8Image& model, int width, int height);
    // Becomes a width x height image of these pixel bytes in this format, with a copy of the
    // palette (none: no palette), the key off and origin (0, 0): what resetLike and copyPixels
    // left in an image whose format, palette and pixels were kept. False (and empty) for a size
    // over the limit or bytes that are not the size's.
    bool resetTo(oxImagePixelFormat format, const oxCPalette* palette, int width, int height,
                 const std::vector<uint8_t>& pixels);
    // Copies a rectangle of the source's pixels (same format) to (x, y), byte for byte; the parts
    // outside either image are left out.
    void copyPixels(const oxCDX8Image& source, int sourceX, int sourceY, int width, int height,
                    int x, int y);

    // For the driver's device textures and tests.
    const std::vector<uint8_t>& pixels() const { return store; }
    int bytesPerPixel() const;
    bool isColourKeyEnabled() const { return keyEnabled; }
    const oxCColour& getColourKey() const { return key; }
    int getOriginX() const { return originX; }
    int getOriginY() const { return originY; }
    // The surface the last draw copied from (null until a draw made one).
    gfxSurface* getDrawingSurface() const { return surface; }
    const gfxSurfaceDesc& getSurfaceDesc() const { return surfaceDesc; }
    // The images of this driver that exist now.
    static oxDX8LiveObjects& live();

  private:
    oxCDX8RenderContext* ctx() const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int x, int y) {
        return store.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel());
    }
    // The colour as it is stored: the key's colour becomes transparent black, and a raw value
    // equal to the key's becomes 0.
    uint32_t encodeKeyed(const oxCColour& colour) const;
    // Drops pixels, palette and surface.
    void dropPixels();
    void dropSurface();
    // Sizes the store for the current format (and a fresh palette for 2 and 3).
    void allocate(int width, int height);
    // Reads every pixel of source into the staging buffer, with the magenta and key passes.
    void stage(const oxCDX8Image& source);
    // Writes the staging buffer into this image's store in its format.
    void unstage();
    bool makeDrawingSurface();

    int width = 0;
    int height = 0;
    oxImagePixelFormat format;
    std::unique_ptr<oxCPalette> palette;
    std::vector<uint8_t> store;
    bool keyEnabled = false;
    oxCColour key{0u};
    int originX = 0;
    int originY = 0;
    // The pixels were read from a file into a 32-bit format and have not been through a
    // conversion: their magenta is still to be keyed (see makeDrawingSurface).
    bool unkeyedPicture = false;
    gfxSurface* surface = nullptr;
    gfxSurfaceDesc surfaceDesc;
};
