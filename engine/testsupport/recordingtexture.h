// The recording context's device textures: square power-of-two pixel stores filled from images,
// locked and written pixel by pixel as the driver's are. An update from an engine texture takes
// its change bits through its getters as the driver does and notes what it took; since the
// recording context decodes no image file, a file load gets the driver's placeholder for a file
// it cannot read (2 x 2, black with white at (0, 0) and (1, 1)).
#pragma once

#include "oxdevicetexture.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingContext;

class RecordingTexture final : public oxCDeviceTexture {
  public:
    RecordingTexture(RecordingContext* context, const oxCName& name);
    ~RecordingTexture();

    const std::string& label() const { return log_label; }
    // Without logging.
    int size() const { return texture_side; }
    oxImagePixelFormat format() const { return pixel_format; }
    bool isLocked() const { return locked; }
    oxCColour pixelAt(int x, int y) const;
    int selectCount() const { return selects; }
    int updateCount() const { return updates; }
    // The change bits the last update took (0 when none), how many file loads the updates ran,
    // and the file name and pixel format the last of them asked for.
    uint32_t lastTakenBits() const { return last_taken; }
    int fileLoadCount() const { return file_loads; }
    const std::string& lastFilename() const { return last_filename; }
    oxImagePixelFormat lastRequestedFormat() const { return last_requested; }
    bool mipMapped() const { return mip_mapped; }
    bool bordersCleared() const { return borders_cleared; }

    bool isFormatSupported(oxImagePixelFormat format) override;
    oxImagePixelFormat resolveFormat(oxImagePixelFormat format) override;
    oxImagePixelFormat getPixelFormat() override;
    int getSize() override;
    int getBytesPerPixel() override;
    void update(oxCTexture* texture) override;
    bool loadImage(oxCImage* image, int unused) override;
    void select() override;
    bool hasAlpha() override;
    oxCColour* getColourKey() override;
    void* lock() override;
    void unlock() override;
    void getPixel(oxCColour* out, int x, int y) override;
    void setPixel(int x, int y, const oxCColour& colour) override;
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                      const oxCColour& colour) override;
    uint32_t getRawPixel(int x, int y) override;
    void setRawPixel(int x, int y, uint32_t raw) override;
    void fill(const oxCColour& colour) override;
    void buildMipMaps(bool build, bool clearBorders) override;

  private:
    RecordingContext& rc() const;
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < texture_side && y < texture_side;
    }
    uint8_t* at(int x, int y);
    bool formatHasAlpha() const;
    // Takes the placeholder a file that cannot be read gives.
    void loadPlaceholder();

    std::string log_label;
    int texture_side = 0;
    oxImagePixelFormat pixel_format;
    std::vector<uint8_t> pixels;
    oxCColour colour_key{0xFFFFFFFFu};
    bool locked = false;
    bool mip_mapped = false;
    bool borders_cleared = false;
    int selects = 0;
    int updates = 0;
    uint32_t last_taken = 0;
    int file_loads = 0;
    std::string last_filename;
    oxImagePixelFormat last_requested = OX_PIXEL_DEFAULT;
};

} // namespace oxtest
