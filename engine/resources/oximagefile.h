// oxCImageFile: the engine's in-memory image (8-bit grey, 8-bit palette indices with a
// 256-colour palette, or 32-bit colours) with its TGA reader and writer. The terrain keeps its
// height and colour images in it; the render driver reads texture files and saves screen
// grabs through it.
#pragma once

#include "oxcolour.h"

#include <cstddef>

class oxCPalette;

enum oxImageFileFormat : int {
    oxIMAGEFILE_GREY = 0,    // 1 byte a pixel: grey value
    oxIMAGEFILE_INDEXED = 1, // 1 byte a pixel: index into the 256-colour palette
    oxIMAGEFILE_COLOUR = 2   // 4 bytes a pixel: the oxCColour word (blue, green, red, alpha)
};

class oxCImageFile {
  public:
    oxCImageFile();
    // Copies are deep: each image owns its pixels and palette.
    oxCImageFile(const oxCImageFile& other);
    oxCImageFile& operator=(const oxCImageFile& other);
    virtual ~oxCImageFile();

    // Drops the old pixels and palette and makes width x height new ones: colour images all
    // opaque white, indexed ones with a fresh 256-colour palette, grey ones undefined; other
    // formats hold no pixels. False, leaving an empty 0 x 0 image, for a non-positive size
    // with a pixel format or when the pixels cannot be allocated.
    bool setSize(int width, int height, oxImageFileFormat format);

    // Ignored outside the image. Grey images keep the intensity, indexed ones the nearest
    // palette entry.
    void setPixel(int x, int y, const oxCColour& colour);
    // Opaque black outside the image. Alpha-only colour images answer (r, r, r, a).
    oxCColour getPixel(int x, int y) const;
    // A colour image with at least one pixel whose alpha is not 255.
    bool hasAlpha() const;

    unsigned char* getRaw() { return data; }
    const unsigned char* getRaw() const { return data; }
    int getRawBPP() const { return bytesPerPixel(format); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    oxImageFileFormat getFormat() const { return format; }
    oxCPalette* getPalette() { return palette; }
    const oxCPalette* getPalette() const { return palette; }
    bool useAlphaOnly() const { return alpha_only; }

    // Reads a TGA file of type 1, 2, 3, 9, 10 or 11 through the search paths, descrambled
    // when data files are scrambled. Unless noAlphaRule, a name containing "_a.tga" (exactly
    // so, lower case) makes an alpha-only image. False for an unreadable file, an unsupported
    // or malformed one, or data that ends early. An image is only sized once its header and
    // colour map are sound and the data can hold its pixels; when run-length data then ends
    // early it keeps the rows decoded so far.
    bool load(const char* name, bool noAlphaRule = false);
    // Decodes a TGA file held in memory (not descrambled; the alpha-only flag is kept).
    bool loadMemory(const unsigned char* data, int length);
    // Writes an uncompressed type-2 TGA, bottom row first: 32 bits when hasAlpha, else 24.
    // False when the image has no pixels, does not fit a TGA header, or the file cannot be
    // created or written completely.
    bool save(const char* name) const;

    static int bytesPerPixel(oxImageFileFormat format);

  private:
    void clear();
    // alphaOnly: 1 or 0 sets the flag once the header is accepted, -1 keeps it.
    bool decode(const unsigned char* data, size_t length, int alphaOnly);

    int width = 0;
    int height = 0;
    oxImageFileFormat format = oxIMAGEFILE_GREY;
    oxCPalette* palette = nullptr;
    unsigned char* data = nullptr;
    bool alpha_only = false;
};
