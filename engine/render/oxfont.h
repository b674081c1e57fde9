// oxCFont: the render driver's bitmap font, selected on the render context for its print
// operation. Declared by the engine, implemented by the driver; the order of the operations is
// a contract. Texts are Windows-1252 bytes (or 16-bit characters for the wide variants).
#pragma once

#include "oxcolour.h"
#include "oxdeviceobject.h"

#include <cstdint>

class oxCFont : public oxCDeviceObject {
  public:
    // A cell width of 0 with proportional set measures each glyph in the image.
    virtual bool load(const char* fileName, int cellWidth, int cellHeight,
                      bool proportional) = 0;                              // 0
    virtual void setTextColour(uint8_t flag, const oxCColour& colour) = 0; // 1
    // While set, every glyph is also drawn one unit right and down in the colour.
    virtual void setShadow(bool on, const oxCColour& colour) = 0;                    // 2
    virtual void setThird(uint8_t flag, const oxCColour& colour) = 0;                // 3
    virtual void printWide(int x, int y, const uint16_t* text) = 0;                  // 4
    virtual void print(int x, int y, const char* text) = 0;                          // 5
    virtual void getTextSizeWide(const uint16_t* text, int* width, int* height) = 0; // 6
    virtual void getTextSize(const char* text, int* width, int* height) = 0;         // 7
    virtual void getCharSizeWide(uint16_t character, int* width, int* height) = 0;   // 8
    virtual void getCharSize(char character, int* width, int* height) = 0;           // 9
    // Prepares the context for printing with this font.
    virtual void prepare() = 0; // 10

  protected:
    oxCFont(oxCRenderContext* context, const oxCName& name) : oxCDeviceObject(context, name) {}
    ~oxCFont() = default;
};
