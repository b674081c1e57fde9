// oxCDeviceTexture: the render driver's side of an engine texture: a square power-of-two
// texture kept with a copy of its pixels so that it can be rebuilt, recoloured per team and
// read or written pixel by pixel. Declared by the engine, implemented by the driver; callers
// reach the operations by position, so the order below is a contract.
#pragma once

#include "oxcolour.h"
#include "oxdeviceobject.h"
#include "oxpixelformat.h"

#include <cstdint>

class oxCImage;
class oxCTexture;

class oxCDeviceTexture : public oxCDeviceObject {
  public:
    virtual bool isFormatSupported(oxImagePixelFormat format) = 0;           // 0
    virtual oxImagePixelFormat resolveFormat(oxImagePixelFormat format) = 0; // 1
    virtual oxImagePixelFormat getPixelFormat() = 0;                         // 2
    // Edge length in pixels.
    virtual int getSize() = 0;          // 3
    virtual int getBytesPerPixel() = 0; // 4
    // Reloads from the texture's file when its pending changes ask for it.
    virtual void update(oxCTexture* texture) = 0; // 5
    // Takes a square image's pixels; false for null, empty or non-square images.
    virtual bool loadImage(oxCImage* image, int unused) = 0; // 6
    // Binds the texture for drawing (building it for the current team palette if needed).
    virtual void select() = 0;   // 7
    virtual bool hasAlpha() = 0; // 8
    // The engine stores it as the texture's colour.
    virtual oxCColour* getColourKey() = 0; // 9
    // Address of the pixels (rows of getSize() pixels) or null; valid until unlock.
    virtual void* lock() = 0;  // 10
    virtual void unlock() = 0; // 11
    // The pixel operations work only while the texture is locked.
    virtual void getPixel(oxCColour* out, int x, int y) = 0;          // 12
    virtual void setPixel(int x, int y, const oxCColour& colour) = 0; // 13
    virtual void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3,
                              const oxCColour& colour) = 0;   // 14
    virtual uint32_t getRawPixel(int x, int y) = 0;           // 15
    virtual void setRawPixel(int x, int y, uint32_t raw) = 0; // 16
    virtual void fill(const oxCColour& colour) = 0;           // 17
    // With build and the driver's mip-map switch on, computes the lower levels; with
    // clearBorders the outermost ring of every level becomes transparent.
    virtual void buildMipMaps(bool build, bool clearBorders) = 0; // 18

  protected:
    oxCDeviceTexture(oxCRenderContext* context, const oxCName& name)
        : oxCDeviceObject(context, name) {}
    ~oxCDeviceTexture() = default;
};
