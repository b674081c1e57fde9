// oxCImage: the render driver's 2-D bitmap in one of the engine's pixel formats: interface
// art drawn into the back buffer, cursor and font pictures, the source of device textures and
// screen grabs. Declared by the engine, implemented by the driver; the order of the operations
// is a contract.
#pragma once

#include "oxcolour.h"
#include "oxdeviceobject.h"
#include "oxpixelformat.h"

#include <cstdint>

class oxCPalette;

class oxCImage : public oxCDeviceObject {
  public:
    // Drops the pixels and makes width x height zeroed ones.
    virtual void setSize(int width, int height) = 0; // 0
    // Every pixel becomes the colour; answers its raw value.
    virtual uint32_t fill(const oxCColour& colour) = 0; // 1
    virtual int getWidth() = 0;                         // 2
    virtual int getHeight() = 0;                        // 3
    // The pixel store, rows of getWidth() pixels.
    virtual void* lock() = 0; // 4
    // Converts the pixels to another format.
    virtual void convert(oxImagePixelFormat format, oxCPalette* palette) = 0; // 5
    virtual oxImagePixelFormat getPixelFormat() = 0;                          // 6
    // (0, 0, 0, 0) outside the image.
    virtual oxCColour getPixel(int x, int y) = 0;           // 7
    virtual void setIndex(int x, int y, uint8_t index) = 0; // 8
    // Converted to the image's format; ignored outside the image.
    virtual void setPixel(int x, int y, const oxCColour& colour) = 0; // 9
    virtual void setColourKey(bool enable, const oxCColour& key) = 0; // 10
    // The point of the image placed at the drawing position.
    virtual void setOrigin(int x, int y) = 0; // 11
    virtual oxCPalette* getPalette() = 0;     // 12
    virtual bool hasAlpha() = 0;              // 13
    virtual bool reservedQuery14() = 0;       // 14
    virtual bool load(const char* fileName, oxImagePixelFormat format,
                      bool descramble) = 0;                                              // 15
    virtual bool loadMemory(const void* bytes, int size, oxImagePixelFormat format) = 0; // 16
    // Writes a 32-bit TGA file.
    virtual bool save(const char* fileName) = 0; // 17
    // Draws at (x, y) in virtual units.
    virtual void draw(int x, int y) = 0; // 18
    virtual void drawSection(int x, int y, int sourceX, int sourceY, int width,
                             int height) = 0; // 19
    // Copies the top-left of the screen into the image (sized by the caller).
    virtual int32_t grabScreen(int unused1, int unused2) = 0; // 20
    virtual void reserved21(int unused1, int unused2) = 0;    // 21
    // A square image of half the side of a square source, 2 x 2 pixels averaged.
    virtual void halveFrom(oxCImage* source) = 0;                               // 22
    virtual void convertFrom(oxCImage* source) = 0;                             // 23
    virtual void extractRows(oxCImage* source, int firstRow, int rowCount) = 0; // 24

  protected:
    oxCImage(oxCRenderContext* context, const oxCName& name) : oxCDeviceObject(context, name) {}
    ~oxCImage() = default;
};
