// oxCDX8Texture: the driver's side of an engine texture: a square, power-of-two device texture
// in the managed pool with a system-memory copy of its pixels, so that it can be rebuilt,
// recoloured per team and read or written pixel by pixel. A palettised image keeps a copy of
// itself as the team source, from which one device texture per team palette is built when it
// is first drawn (slot 0 for no team, t + 1 for team palette t).
#pragma once

#include "gfxdevice.h"
#include "oxdevicetexture.h"
#include "oxdx8liveobjects.h"

#include <cstdint>
#include <vector>

class oxCDX8Image;
class oxCDX8RenderContext;

class oxCDX8Texture final : public oxCDeviceTexture {
  public:
    static constexpr int kVariants = 9;

    // Empty; the pixel format is the one the device gives for 5 (alpha and grey).
    oxCDX8Texture(oxCDX8RenderContext* context, const oxCName& name);
    ~oxCDX8Texture();
    oxCDX8Texture(const oxCDX8Texture&) = delete;
    oxCDX8Texture& operator=(const oxCDX8Texture&) = delete;

    bool isFormatSupported(oxImagePixelFormat format) override;
    // 0 gives 6; otherwise the first format of the texture's chain the device supports
    // (OX_PIXEL_UNKNOWN when none).
    oxImagePixelFormat resolveFormat(oxImagePixelFormat format) override;
    oxImagePixelFormat getPixelFormat() override { return pixelFormat; }
    int getSize() override { return size; }
    int getBytesPerPixel() override { return bytesPerPixel; }
    // Takes the texture's change bits; with the file bit, loads the file (a 2 x 2 placeholder
    // when it cannot be read) and builds the device textures.
    void update(oxCTexture* texture) override;
    // Refuses null, empty and non-square images, and images no device format can hold.
    bool loadImage(oxCImage* image, int unused) override;
    void select() override;
    bool hasAlpha() override;
    oxCColour* getColourKey() override { return &colourKey; }
    // The pixels of level 0 (rows of getSize() pixels), which unlock sends to the device
    // texture; null for palettised textures and before the device texture exists.
    void* lock() override;
    void unlock() override;
    // Pixel operations work on the locked pixels only and ignore places outside the texture.
    void getPixel(oxCColour* out, int x, int y) override;
    void setPixel(int x, int y, const oxCColour& colour) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                      const oxCColour& colour) override;
    uint32_t getRawPixel(int x, int y) override;
    void setRawPixel(int x, int y, uint32_t raw) override;
    void fill(const oxCColour& colour) override;
    void buildMipMaps(bool build, bool clearBorders) override;

    // For the rest of the driver: binds the device texture the last select bound (none: the
    // stage is unbound) to a stage, as the two-texture blend needs.
    void bindTo(uint32_t stage);
    // The device is going: every device texture is given up, to be built again from the
    // pixel copy or team source by the next select on a device.
    void releaseDeviceTextures();
    // The device textures of this driver that exist now.
    static oxDX8LiveObjects& live();

    // For tests.
    gfxTexture* getVariant(int v) const { return v >= 0 && v < kVariants ? textures[v] : nullptr; }
    bool hasFailed() const { return failed; }
    bool isLocked() const { return locked; }
    bool isMipMapped() const { return mipMapped; }
    bool areBordersCleared() const { return bordersCleared; }
    int getTotalBytes() const { return totalBytes; }
    int getLevels() const { return levels; }
    const std::vector<uint8_t>& getPixelCopy() const { return pixels; }
    const oxCDX8Image* getTeamSource() const { return teamSource; }

  private:
    oxCDX8RenderContext* ctx() const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    uint8_t* at(int x, int y) {
        return pixels.data() + (size_t(y) * size_t(size) + size_t(x)) * size_t(bytesPerPixel);
    }
    // The variant the current team palette asks for.
    int currentVariant() const;
    // Creates device texture v from the pixel copy or the team source; false when it could not
    // be made (the texture is then marked failed, unless no device format exists).
    bool buildVariant(int v);
    // Writes rows of width x height pixels into level 0, padding every row and the rows below
    // with zero bytes up to the texture's size.
    bool uploadLevel0(gfxTexture* texture, const uint8_t* source, int width, int height);
    void clearBordersOf(gfxTexture* texture);
    void releaseTextures();

    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
    int32_t bytesPerPixel = 0;
    std::vector<uint8_t> pixels;
    oxImagePixelFormat pixelFormat;
    std::vector<uint32_t> palette; // 256 ARGB words of a palettised image, else empty
    int32_t size = 0;
    oxCColour colourKey{0xFFFFFFFFu};
    gfxTexture* textures[kVariants] = {};
    bool failed = false;
    bool locked = false;
    oxCDX8Image* teamSource = nullptr; // owned
    bool mipMapped = false;
    bool bordersCleared = false;
    int32_t totalBytes = 0;
    int boundVariant = 0;
};
