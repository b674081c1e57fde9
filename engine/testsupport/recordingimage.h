// The recording context's images: pixels kept in memory in the image's format, converted
// through the staging form the driver's images use. Loading and saving files are refused (the
// recording context decodes no image file); drawing is only logged.
#pragma once

#include "oximage.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingContext;

// Two sets of members overlap on purpose: const accessors such as width and pixelAt inspect an
// image without adding to the log, while overrides such as getWidth and getPixel are what a caller
// reaches through oxCImage. Using an override merely to check a result goes through the interface
// under observation.
class RecordingImage final : public oxCImage {
  public:
    RecordingImage(RecordingContext* context, const oxCName& name);
    ~RecordingImage();

    const std::string& label() const { return log_label; }
    // Without logging.
    int width() const { return pixel_width; }
    int height() const { return pixel_height; }
    oxImagePixelFormat format() const { return pixel_format; }
    // Refers to the live buffer and not a snapshot, so a copy is needed to compare the pixels
    // before and after an operation that may resize or rewrite them.
    const std::vector<uint8_t>& bytes() const { return pixels; }
    oxCColour pixelAt(int x, int y) const;
    bool colourKeyEnabled() const { return key_enabled; }
    const oxCColour& colourKey() const { return key_colour; }
    int originX() const { return origin_x; }
    int originY() const { return origin_y; }
    int drawCount() const { return draws; }

    void setSize(int width, int height) override;
    uint32_t fill(const oxCColour& colour) override;
    int getWidth() override;
    int getHeight() override;
    void* lock() override;
    void convert(oxImagePixelFormat format, oxCPalette* palette) override;
    oxImagePixelFormat getPixelFormat() override;
    oxCColour getPixel(int x, int y) override;
    void setIndex(int x, int y, uint8_t index) override;
    void setPixel(int x, int y, const oxCColour& colour) override;
    void setColourKey(bool enable, const oxCColour& key) override;
    void setOrigin(int x, int y) override;
    oxCPalette* getPalette() override;
    bool hasAlpha() override;
    bool reservedQuery14() override;
    bool load(const char* fileName, oxImagePixelFormat format, bool descramble) override;
    bool loadMemory(const void* bytes, int size, oxImagePixelFormat format) override;
    bool save(const char* fileName) override;
    void draw(int x, int y) override;
    void drawSection(int x, int y, int sourceX, int sourceY, int width, int height) override;
    int32_t grabScreen(int unused1, int unused2) override;
    void reserved21(int unused1, int unused2) override;
    void halveFrom(oxCImage* source) override;
    void convertFrom(oxCImage* source) override;
    void extractRows(oxCImage* source, int firstRow, int rowCount) override;

  private:
    // Const yet returning a mutable context, so that const members can reach it too.
    RecordingContext& rc() const;
    void resize(int width, int height);
    oxCColour keyed(const oxCColour& colour) const;
    // Takes the concrete class because it needs the source's private pixels, whereas the overrides
    // that read another image are handed an oxCImage.
    std::vector<uint8_t> stage(const RecordingImage& source) const;
    void unstage(const std::vector<uint8_t>& staged);
    // A raw pointer into pixels: anything that reallocates the vector leaves it dangling, so it
    // should not be held across a resize.
    uint8_t* at(int x, int y);

    std::string log_label;
    int pixel_width = 0, pixel_height = 0;
    // Has no default initialiser, unlike its neighbours, so the constructor has to set it before
    // format() is read.
    oxImagePixelFormat pixel_format;
    std::vector<uint8_t> pixels;
    bool key_enabled = false;
    oxCColour key_colour{0u};
    int origin_x = 0, origin_y = 0;
    int draws = 0;
};

} // namespace oxtest
